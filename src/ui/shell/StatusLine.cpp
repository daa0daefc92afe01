#include "ui/shell/StatusLine.h"

#include "engine/LineCommand.h"
#include "ui/widgets/Controls.h"

#include <QLocale>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTime>

namespace {

const QString kQueuePrefix = QStringLiteral("地址队列：");
constexpr qsizetype kHistoryLines = 500;

// The status row: holds the whole text and draws as much of it as the row has room for. The
// shorter forms are tried in turn; the last is cut in the middle, so what happened stays in view.
class StatusLabel : public ClickLabel
{
public:
    using ClickLabel::ClickLabel;

    void setShorterForms(const QStringList& forms)
    {
        m_shorter = forms;
        update();
    }

    QString shownText() const
    {
        const int room = contentsRect().width() - 2 * margin() - 2 * kPadding;
        const QFontMetrics metrics = fontMetrics();
        if (metrics.horizontalAdvance(text()) <= room)
            return text();
        for (const QString& form : m_shorter) {
            if (metrics.horizontalAdvance(form) <= room)
                return form;
        }
        return metrics.elidedText(m_shorter.isEmpty() ? text() : m_shorter.last(), Qt::ElideMiddle, room);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        drawFrame(&painter);
        const QRect area = contentsRect().adjusted(margin() + kPadding, margin(), -margin() - kPadding, -margin());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
        if (hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = contentsRect().adjusted(1, 1, -1, -1);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
        }
    }

private:
    static constexpr int kPadding = 2;
    QStringList m_shorter;
};

} // namespace

StatusLine::StatusLine(QWidget* form) : QObject(form)
{
    m_label = new StatusLabel(form);
    m_label->setObjectName(QStringLiteral("StatusLine"));
    Controls::place(m_label, 120, 6000, 9255, 300);
    m_label->setFrameShape(QFrame::StyledPanel);
    m_label->setFrameShadow(QFrame::Sunken);
    m_label->setCursor(Qt::PointingHandCursor);
    m_label->setFocusPolicy(Qt::TabFocus);
    m_label->setText(QStringLiteral("发送命令后，这里显示命令发往哪里、写入了多少字节、设备是否确认"));
    m_label->setToolTip(QStringLiteral("单击查看本次运行的全部命令记录"));
    m_label->hide();
    connect(m_label, &ClickLabel::clicked, this, &StatusLine::historyRequested);
}

QLabel* StatusLine::label() const
{
    return m_label;
}

QString StatusLine::shownText() const
{
    return static_cast<const StatusLabel*>(m_label)->shownText();
}

QString StatusLine::describe(const CommandReport& r)
{
    return describe(r, -1, true);
}

QString StatusLine::describe(const CommandReport& r, int addresses, bool withPort)
{
    QStringList parts;
    QString head = r.what;
    if (!r.target.isEmpty()) {
        QString target = r.target;
        const QStringList queue = target.startsWith(kQueuePrefix)
                                      ? target.mid(kQueuePrefix.size()).split(QLatin1Char(' '), Qt::SkipEmptyParts)
                                      : QStringList();
        if (addresses == 0 && !queue.isEmpty())
            target = kQueuePrefix + QStringLiteral("%1 个地址").arg(queue.size());
        else if (addresses > 0 && queue.size() > addresses)
            target = kQueuePrefix + queue.mid(0, addresses).join(QLatin1Char(' ')) +
                     QStringLiteral(" …（共 %1 个）").arg(queue.size());
        head += QStringLiteral(" → ") + target;
    }
    parts << head;
    const Outcome outcome = r.result.outcome;
    if (r.bytesWritten == 0 && outcome != Outcome::Cancelled) {
        parts << (outcome == Outcome::Busy ? outcomeWords(outcome) : QStringLiteral("未发送"));
        return parts.join(QStringLiteral("，"));
    }
    if (r.bytesWritten > 0) {
        if (withPort)
            parts << QStringLiteral("%1，%2 波特").arg(r.portText()).arg(r.baud);
        parts << QStringLiteral("已写入 %1 字节").arg(QLocale(QLocale::English).toString(r.bytesWritten));
    }
    parts << outcomeWords(outcome);
    if (!r.result.detail.isEmpty())
        parts << r.result.detail;
    return parts.join(QStringLiteral("，"));
}

void StatusLine::showReport(const CommandReport& report)
{
    // A queue gives way first (its first addresses and their count, fewer and fewer), then the
    // port and its rate, which the top bar shows as well.
    QString tail;
    if (!m_refusalNote.isEmpty() && report.bytesWritten == 0 && report.result.outcome == Outcome::Refused)
        tail += QStringLiteral("：") + m_refusalNote;
    if (!m_saveNote.isEmpty())
        tail += QStringLiteral("；") + m_saveNote;
    m_refusalNote.clear();
    m_saveNote.clear();
    QStringList shorter;
    for (bool withPort : {true, false}) {
        for (int addresses : {-1, 8, 4, 2, 1, 0}) {
            const QString form = describe(report, addresses, withPort) + tail;
            if (!shorter.contains(form))
                shorter << form;
        }
    }
    setLine(describe(report) + tail, shorter);
}

void StatusLine::noteSaveFailure(const QString& path, const QString& reason)
{
    m_saveNote = QStringLiteral("无法保存 %1：%2").arg(path, reason);
    setLine(m_saveNote, {});
}

void StatusLine::noteRefusal(const QString& why)
{
    m_refusalNote = why;
}

void StatusLine::setLine(const QString& text, const QStringList& shorter)
{
    auto* label = static_cast<StatusLabel*>(m_label);
    label->setText(text);
    label->setShorterForms(shorter);
    label->setToolTip(text + QStringLiteral("\n（单击查看本次运行的全部命令记录）"));
    m_history.append(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  ") + text);
    if (m_history.size() > kHistoryLines)
        m_history.removeFirst();
}
