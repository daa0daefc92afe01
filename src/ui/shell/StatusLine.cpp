/*
 * Builds the status label under the work area and turns each command report into one line of text.
 * A save failure noted between reports is shown at once and then joined to the next report's text.
 */
#include "ui/shell/StatusLine.h"

#include "engine/LineCommand.h"
#include "ui/widgets/Controls.h"

#include <QLabel>
#include <QLocale>

StatusLine::StatusLine(QWidget* form) : QObject(form)
{
    m_label = Controls::label(form, QStringLiteral("StatusLine"), QString(), 120, 6000, 9255, 300);
    m_label->setFrameShape(QFrame::StyledPanel);
    m_label->setFrameShadow(QFrame::Sunken);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_label->setText(QStringLiteral("发送命令后，这里显示命令发往哪里、写入了多少字节、设备是否确认"));
    m_label->hide();
}

QString StatusLine::describe(const CommandReport& r)
{
    QStringList parts;
    QString head = r.what;
    if (!r.target.isEmpty())
        head += QStringLiteral(" → ") + r.target;
    parts << head;
    const Outcome outcome = r.result.outcome;
    // When nothing was written and the command was not cancelled, the line ends after the busy
    // words, or after 未发送 for any other outcome, with no port, byte count or detail.
    if (r.bytesWritten == 0 && outcome != Outcome::Cancelled) {
        parts << (outcome == Outcome::Busy ? outcomeWords(outcome) : QStringLiteral("未发送"));
        return parts.join(QStringLiteral("，"));
    }
    if (r.bytesWritten > 0) {
        parts << QStringLiteral("%1，%2 波特").arg(r.portText()).arg(r.baud);
        // The byte count is grouped in English style, so 12345 shows as 12,345.
        parts << QStringLiteral("已写入 %1 字节").arg(QLocale(QLocale::English).toString(r.bytesWritten));
    }
    parts << outcomeWords(outcome);
    if (!r.result.detail.isEmpty())
        parts << r.result.detail;
    return parts.join(QStringLiteral("，"));
}

void StatusLine::showReport(const CommandReport& report)
{
    QString text = describe(report);
    if (!m_saveNote.isEmpty())
        text += QStringLiteral("；") + m_saveNote;
    // The note is cleared even when it is empty, so it belongs to one report only.
    m_saveNote.clear();
    m_label->setText(text);
}

void StatusLine::noteSaveFailure(const QString& path, const QString& reason)
{
    m_saveNote = QStringLiteral("无法保存 %1：%2").arg(path, reason);
    m_label->setText(m_saveNote);
}
