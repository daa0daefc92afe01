#include "ui/shell/StatusLine.h"

#include "ui/shell/CommandGuard.h"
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
    if (r.bytesWritten == 0 && !r.failed) {
        parts << QStringLiteral("未发送");
        return parts.join(QStringLiteral("，"));
    }
    parts << QStringLiteral("%1，%2 波特").arg(r.port).arg(r.baud);
    parts << QStringLiteral("已写入 %1 字节").arg(QLocale(QLocale::English).toString(r.bytesWritten));
    if (r.failed)
        parts << QStringLiteral("写入失败，命令已中止");
    else if (r.acknowledged)
        parts << QStringLiteral("设备已确认");
    else if (r.unconfirmed)
        parts << QStringLiteral("设备对此命令不回复确认");
    else
        parts << QStringLiteral("设备没有确认");
    return parts.join(QStringLiteral("，"));
}

void StatusLine::showReport(const CommandReport& report)
{
    QString text = describe(report);
    if (!m_saveNote.isEmpty())
        text += QStringLiteral("；") + m_saveNote;
    m_saveNote.clear();
    m_label->setText(text);
}

void StatusLine::noteSaveFailure(const QString& path, const QString& reason)
{
    m_saveNote = QStringLiteral("无法保存 %1：%2").arg(path, reason);
    m_label->setText(m_saveNote);
}
