/*
 * Builds the combined scroll shortcut editor and runs its save command. The operator picks with
 * chooseInsertMode whether the next segment is text or a short message number, types it into the
 * input field and adds it with "<< 添加". m_segments holds the segments, and every change to them
 * goes through showPreview, which refreshes the read-only preview and emits previewChanged. save
 * checks the segments and the body length here, then hands the command guard a LineCommand whose
 * run lambda stores the body over the line. Its report callback then rewrites the slot's line in
 * the record file and emits recordUpdated.
 */
#include "ui/panels/shortcuts/ShortcutPanel.h"

#include "common/Prompter.h"
#include "engine/LineChoice.h"
#include "engine/LineSession.h"
#include "link/SerialLink.h"
#include "records/RecordLists.h"
#include "send/SendPreview.h"
#include "ui/shell/AddressSource.h"
#include "ui/shell/CommandGuard.h"
#include "ui/shell/PanelContext.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/FormLists.h"
#include "ui/windows/Form2.h"
#include "ui/windows/SecondaryWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace {

// Every refusal prompt of this panel uses this title.
const QString kErrorTitle = QStringLiteral("错误");
const QString kRecordFile = QStringLiteral("ZhKj16");
// A save whose body the line estimate puts at 1000 ms or more shows a progress note and follows
// the transfer; shorter saves run without one.
constexpr int kProgressAfterMs = 1000;

// Whichever insert button is bold shows the mode that "<< 添加" uses next.
void setBold(QPushButton* button, bool bold)
{
    QFont font = button->font();
    font.setBold(bold);
    button->setFont(font);
}

} // namespace

ShortcutPanel::ShortcutPanel(QWidget* form, PanelContext& context) : WorkPanel(form), m_context(context)
{
    using namespace Controls;
    m_frame = Controls::frame(form, QStringLiteral("Frame14"), QStringLiteral("编辑组合滚动快捷"), 120, 1260, 9255, 2630);
    // The preview on the left, what is added on the right: "<< 添加" points from one to the other.
    m_preview = editor(m_frame, QStringLiteral("Text14"), 120, 300, 4300, 2200);
    m_preview->setReadOnly(true);
    m_preview->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_add = button(m_frame, QStringLiteral("Command40"), QStringLiteral("<< 添加"), 4520, 1100, 1000, 400);
    m_insert[2] = button(m_frame, QStringLiteral("Command39(2)"), QStringLiteral("撤销"), 4520, 1600, 1000, 375);
    m_clear = button(m_frame, QStringLiteral("Command42"), QStringLiteral("全撤"), 4520, 2050, 1000, 375);

    m_sizeLabel = label(m_frame, QStringLiteral("Label17(0)"), QStringLiteral("字符尺寸"), 5650, 340, 800, 255);
    m_size = list(m_frame, QStringLiteral("Combo18"), FormLists::characterSizes(), 6450, 300, 750);
    m_numberLabel = label(m_frame, QStringLiteral("Label17(1)"), QStringLiteral("组合滚动编号"), 7300, 340, 1180, 255);
    // Entries start at 1, so the slot number used by the preview and by save is the index plus
    // one: index 0 gives slot 1.
    m_number = list(m_frame, QStringLiteral("Combo19"), FormLists::numbers(1, kShortcutSlots), 8500, 300, 650);
    m_insert[0] = button(m_frame, QStringLiteral("Command39(0)"), QStringLiteral("插入字符"), 5650, 750, 1500, 375);
    m_insert[1] = button(m_frame, QStringLiteral("Command39(1)"), QStringLiteral("插入图文短信"), 7250, 750, 1900, 375);
    m_prompt = label(m_frame, QStringLiteral("Label18(0)"), QStringLiteral("输入要插入的字符："), 5650, 1200, 3500, 230);
    // Twice the 510 characters a segment takes, so the segment's own limit is what the operator meets.
    m_input = cappedEditor(m_frame, QStringLiteral("Text15"), 1020, 5650, 1450, 3500, 600);
    m_input->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Mouse clicks on a QPlainTextEdit reach its viewport, not the editor itself, so the filter is
    // installed there to catch clicks into the field.
    m_input->viewport()->installEventFilter(this);
    m_boot = check(m_frame, QStringLiteral("Check5"), QStringLiteral("并设为开机滚动"), 5650, 2160, 2000, 300);
    m_save = button(m_frame, QStringLiteral("Command41"), QStringLiteral("保存"), 8000, 2110, 1150, 400);
    m_frame->hide();

    connect(m_insert[0], &QPushButton::clicked, this, [this] { chooseInsertMode(false); });
    connect(m_insert[1], &QPushButton::clicked, this, [this] { chooseInsertMode(true); });
    connect(m_insert[2], &QPushButton::clicked, this, &ShortcutPanel::undoSegment);
    connect(m_add, &QPushButton::clicked, this, &ShortcutPanel::addSegment);
    connect(m_clear, &QPushButton::clicked, this, &ShortcutPanel::clearSegments);
    connect(m_save, &QPushButton::clicked, this, &ShortcutPanel::save);
    m_context.guard.addCommandControl(m_save);
    // The character size feeds the preview, so a new size asks for a fresh preview at once.
    connect(m_size, &QComboBox::currentIndexChanged, this, &WorkPanel::previewChanged);
}

void ShortcutPanel::initialise()
{
    m_size->setCurrentIndex(0);
    m_number->setCurrentIndex(0);
    m_frame->hide();
    m_segments.clear();
    showPreview();
    setBold(m_insert[0], true);
    setBold(m_insert[1], false);
}

bool ShortcutPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Only a left-button release on the input's viewport counts as a click into the field.
    if (watched == m_input->viewport() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        inputClicked();
    // The event is never consumed here, so the editor still handles the click as usual.
    return WorkPanel::eventFilter(watched, event);
}

void ShortcutPanel::setInputShaded(bool shaded)
{
    // Starting from the application palette each time means unshading restores the default base
    // colour instead of keeping the shaded one.
    QPalette palette = QApplication::palette();
    if (shaded)
        palette.setColor(QPalette::Base, palette.color(QPalette::Inactive, QPalette::Mid));
    m_input->setPalette(palette);
}

void ShortcutPanel::chooseInsertMode(bool message)
{
    // The field is emptied and unshaded on every switch, including a click on the mode already
    // chosen.
    m_input->clear();
    setInputShaded(false);
    m_messageMode = message;
    m_prompt->setText(message ? QStringLiteral("输入插入短信编号：") : QStringLiteral("输入要插入的字符："));
    setBold(m_insert[0], !message);
    setBold(m_insert[1], message);
}

void ShortcutPanel::showPreview()
{
    Controls::setEditorText(m_preview, m_segments.preview());
    // Moving to the end keeps the newest segment in view.
    m_preview->moveCursor(QTextCursor::End);
    emit previewChanged();
}

std::optional<PanelPreview> ShortcutPanel::preview()
{
    PanelPreview p;
    p.commands = {m_save->text()};
    // Only index 1 gives the small size; index 0 and any other index give the large one.
    const MessageSize size = m_size->currentIndex() == 1 ? MessageSize::Small : MessageSize::Large;
    p.writes = shortcutPreviewWrites(m_segments, m_number->currentIndex() + 1, size);
    return p;
}

void ShortcutPanel::addSegment()
{
    const QString field = Controls::editorText(m_input);
    // None means the segment was added; any other value is a refusal, and nothing is added.
    const SegmentRefusal refusal = m_messageMode ? m_segments.addMessage(field) : m_segments.addText(field);
    if (refusal != SegmentRefusal::None) {
        m_context.prompter.critical(segmentRefusalText(refusal), kErrorTitle);
        // Only a bad message number empties the field; after other refusals the text stays, so the
        // operator can shorten or correct it.
        if (refusal == SegmentRefusal::BadNumber)
            m_input->clear();
        return;
    }
    showPreview();
    m_input->clear();
    // Shaded until the operator clicks into the field for the next segment.
    setInputShaded(true);
    m_input->moveCursor(QTextCursor::Start);
}

void ShortcutPanel::undoSegment()
{
    m_input->clear();
    setInputShaded(false);
    // As with a mode switch, the field is emptied and unshaded before the last segment is taken
    // back.
    m_segments.undo();
    showPreview();
}

void ShortcutPanel::clearSegments()
{
    m_segments.clear();
    showPreview();
}

void ShortcutPanel::inputClicked()
{
    setInputShaded(false);
    // Message numbers are not length-checked; only text is judged on a click.
    if (m_messageMode)
        return;
    // Text left in the field after a refusal is checked again when the operator clicks back into
    // it.
    if (segmentTooLong(Controls::editorText(m_input)))
        m_context.prompter.critical(SegmentTooLongOnClick.toString(), kErrorTitle);
}

void ShortcutPanel::save()
{
    if (m_segments.isEmpty()) {
        m_context.prompter.critical(NothingToStore.toString(), kErrorTitle);
        return;
    }
    const MessageSize size = m_size->currentIndex() == 1 ? MessageSize::Small : MessageSize::Large;
    const ShortcutContent content = buildShortcut(m_segments.preview(), size);
    // The length limit is checked before any address is resolved, so an over-long shortcut never
    // reaches the line.
    if (content.body.size() > kMaxShortcutBody) {
        m_context.prompter.critical(shortcutTooLongText(content.body.size()), kErrorTitle);
        return;
    }
    const int number = m_number->currentIndex() + 1;
    const QString what = QStringLiteral("保存组合滚动快捷 %1").arg(number);
    const std::optional<AddressTarget> to = m_context.addresses.resolve();
    // Without an address target, the guard records the refusal and nothing is submitted.
    if (!to)
        return m_context.guard.refused(what);
    LineCommand command = m_context.guard.command(what);
    command.target = targetText(*to);
    command.summary = content.readable;
    // The progress decision is made here, from the body's size, and captured, so the run lambda
    // does not have to estimate it on the line.
    const bool progress = m_context.line.msOnLine(content.body.size()) >= kProgressAfterMs;
    // Everything the run needs is captured by value, so it does not read the panel's widgets while
    // it runs on the line.
    command.run = [to = *to, number, size, boot = m_boot->isChecked(), body = content.body,
                   progress](LineSession& session) {
        if (progress) {
            session.showProgress(QStringLiteral("正在保存组合滚动快捷，请稍候……"));
            session.followTransfer();
        }
        const bool sent = StoreShortcut(session.link(), to, number, size, boot, body);
        session.hideProgress();
        // The devices never confirm a stored shortcut.
        return session.result(sent ? Outcome::Unconfirmed : Outcome::Refused);
    };
    // The report may arrive after the panel is gone; the QPointer turns the callback into a no-op
    // then.
    QPointer<ShortcutPanel> self(this);
    m_context.guard.submit(std::move(command), [self, number, readable = content.readable](const CommandReport& report) {
        // The record file is touched only when the outcome counts as having gone out to the
        // devices.
        if (!self || !wentOut(report.result.outcome))
            return;
        QString error;
        // A failed record update is only reported; the shortcut has already been sent.
        if (!self->m_context.records.UpdateRecordSlot(kRecordFile, number, readable, &error))
            self->m_context.prompter.inform(
                QStringLiteral("组合滚动快捷已发送，但无法更新记录文件%1.TXT：%2").arg(kRecordFile, error),
                MsgIcon::Exclamation);
        // Emitted even when the update failed, so listeners reload the file as it now stands.
        emit self->recordUpdated(kRecordFile);
    });
}
