/*
 * Builds the short message editor frame and a hidden device-model frame, then turns the typed text
 * or a picture into a queued line command. Text goes from downloadText, which strips trailing line
 * breaks, through textInput, which gathers the panel's fields, into
 * ShortMessageDownload::prepareText, and then into submit, which hands a LineCommand to the
 * context's guard; the guard's report callback records the message and emits recordUpdated. Any
 * edit to the text, font, size, shift, zoom, bold or show-now controls emits previewChanged, and
 * preview builds its writes from the same textInput. The shift and zoom lists get their 41 pixel
 * entries only in opened().
 */
#include "ui/panels/messages/ShortMessagePanel.h"

#include "common/ProgramDirs.h"
#include "common/Prompter.h"
#include "common/TextFile.h"
#include "content/ShortMessage.h"
#include "engine/LineChoice.h"
#include "engine/LineSession.h"
#include "imaging/WorkCanvas.h"
#include "link/SerialLink.h"
#include "ui/shell/AddressSource.h"
#include "ui/shell/CommandGuard.h"
#include "ui/shell/PanelContext.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/FormLists.h"
#include "ui/windows/Form2.h"
#include "ui/windows/SecondaryWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

namespace {
// The short message font defaults to entry 50 of the installed fonts.
constexpr int kDefaultFontEntry = 50;
// The shift and zoom lists as the panel fills them: entry 20 is "原形".
constexpr int kAdjustmentEntries = 41;
// The 41 entries run from 20 steps one way, through this unchanged entry, to 20 steps the other
// way.
constexpr int kUnchangedEntry = 20;
// Transfers shorter than this on the line go without a progress window.
constexpr int kProgressAfterMs = 1000;

// Pixels of shift or zoom the list stands at. Until the panel first opens the lists still hold
// the form's entries, which say nothing about pixels: the text is then drawn as it is.
int adjustment(const QComboBox* list)
{
    // Example: with the 41 entries in place, index 25 gives 25 − 20 = 5 pixels, index 17 gives −3
    // and index 20 gives 0.
    return list->count() == kAdjustmentEntries ? list->currentIndex() - kUnchangedEntry : 0;
}
} // namespace

ShortMessagePanel::ShortMessagePanel(QWidget* form, PanelContext& context) : WorkPanel(form), m_context(context)
{
    using namespace Controls;
    m_frame = Controls::frame(form, QStringLiteral("Frame10"), QStringLiteral("编辑滚动图文短信"), 120, 1260, 9255, 2430);
    // The editor keeps each message line whole: its lines are what gets rendered.
    // At most twice the 94 cells of a small message: the cell limit's message stays within reach.
    m_editor = Controls::cappedEditor(m_frame, QStringLiteral("Text7"), 200, 120, 360, 6755, 1230);
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    Controls::setEditorText(m_editor, QStringLiteral("编辑滚动图文短信\r\n"));
    m_fontLabel = label(m_frame, QStringLiteral("Label13"), QStringLiteral("字体"), 6975, 560, 400, 255);
    m_font = list(m_frame, QStringLiteral("Combo11"), {}, 7375, 560, 1800);
    m_showNow = check(m_frame, QStringLiteral("Check3"), QStringLiteral("下载完毕立即显示"), 6975, 1160, 2200, 300);
    m_showNow->setChecked(true);
    m_sendText = button(m_frame, QStringLiteral("Command2"), QStringLiteral("下载字符"), 6975, 1560, 950, 375);
    m_sendPicture = button(m_frame, QStringLiteral("Command24"), QStringLiteral("下载图片"), 8075, 1560, 950, 375);
    m_size = list(m_frame, QStringLiteral("Combo10(0)"), FormLists::characterSizes(), 120, 2060, 1100);
    m_shift = list(m_frame, QStringLiteral("Combo10(1)"), FormLists::numbers(-10, 10), 1320, 2060, 1500);
    m_zoom = list(m_frame, QStringLiteral("Combo10(2)"), FormLists::numbers(1, 30), 2920, 2060, 1100);
    // Index 0 of this list is slot 1; textInput and downloadPicture add one to the index.
    m_slot = list(m_frame, QStringLiteral("Combo10(3)"), FormLists::numbers(1, kMessageSlots), 4120, 2060, 800);
    const char* const captions[4] = {"字符大小", "字符垂直调整", "缩放", "保存位置"};
    for (int i = 0; i < 4; ++i)
        m_listLabels[i] = label(m_frame, QStringLiteral("Label14(%1)").arg(i), QString::fromUtf8(captions[i]), 0, 1840,
                                1500, 220);
    m_bold = check(m_frame, QStringLiteral("Check1"), QStringLiteral("粗体"), 5020, 2060, 800, 300);
    arrange();
    m_frame->hide();

    m_modelFrame = Controls::frame(form, QStringLiteral("Frame11"), QStringLiteral("产品型号"), 120, 4000, 3600, 400);
    m_models[0] = option(m_modelFrame, QStringLiteral("Option4(0)"), QStringLiteral("Type-A"), 60, 100, 1100, 270);
    m_models[1] = option(m_modelFrame, QStringLiteral("Option4(1)"), QStringLiteral("Type-B"), 1200, 100, 1100, 270);
    m_models[2] = option(m_modelFrame, QStringLiteral("Option4(2)"), QStringLiteral("Type-C"), 2400, 100, 1100, 270);
    // Checking the box in code does not emit clicked, so chooseModel does not run here: shift and
    // zoom stay enabled and nothing is saved until restoreSettings or a click.
    m_models[1]->setChecked(true);
    m_modelFrame->hide();
    for (int i = 0; i < 3; ++i)
        connect(m_models[i], &QRadioButton::clicked, this, [this, i] { chooseModel(i); });
    connect(m_sendText, &QPushButton::clicked, this, &ShortMessagePanel::downloadText);
    // One lambda serves every control that changes the preview, so each edit triggers a single
    // previewChanged.
    const auto changed = [this] { emit previewChanged(); };
    connect(m_editor, &QPlainTextEdit::textChanged, this, changed);
    for (QComboBox* list : {m_font, m_size, m_shift, m_zoom})
        connect(list, &QComboBox::currentIndexChanged, this, changed);
    for (QCheckBox* box : {m_bold, m_showNow})
        connect(box, &QCheckBox::toggled, this, changed);
    connect(m_sendPicture, &QPushButton::clicked, this, &ShortMessagePanel::downloadPicture);
    // Both send buttons go to the same guard that queues their commands in submit.
    m_context.guard.addCommandControl(m_sendText);
    m_context.guard.addCommandControl(m_sendPicture);
}

void ShortMessagePanel::initialise(const QStringList& fonts)
{
    m_font->clear();
    m_font->addItems(fonts);
    // With fewer than 51 fonts installed the default falls back to the last one.
    if (m_font->count() > 0)
        m_font->setCurrentIndex(std::min(kDefaultFontEntry, m_font->count() - 1));
    // Entry 0 reads as Large in size(). The shift and zoom entries at 10 still belong to the
    // form's lists, which adjustment() ignores.
    m_size->setCurrentIndex(0);
    m_shift->setCurrentIndex(10);
    m_zoom->setCurrentIndex(10);
}

void ShortMessagePanel::restoreSettings()
{
    const std::optional<QString> model = TextFile::readFirstLine(m_context.dirs.saveFile(QStringLiteral("xinghao.txt")));
    if (!model)
        return;
    // "0" maps to 0, "1" to 1, and any other first line, including "2" or stray text, to 2.
    const int index = *model == QLatin1String("0") ? 0 : *model == QLatin1String("1") ? 1 : 2;
    m_models[index]->setChecked(true);
    // chooseModel writes the index back, so an unrecognised line in the file is replaced by "2".
    chooseModel(index);
}

void ShortMessagePanel::chooseModel(int index)
{
    const bool adjustable = index == 0;
    m_shift->setEnabled(adjustable);
    m_zoom->setEnabled(adjustable);
    emit adjustableChanged(adjustable);
    // The choice is saved on every call, and restoreSettings reads it at the next start-up.
    m_context.dirs.saveText(QStringLiteral("xinghao.txt"), QString::number(index));
}

void ShortMessagePanel::hideEditor()
{
    m_editor->hide();
}

void ShortMessagePanel::opened()
{
    // m_lastText is set only after a render, so an empty value leaves the editor as it stands.
    if (!m_lastText.isEmpty())
        Controls::setEditorText(m_editor, m_lastText);
    m_shift->clear();
    m_shift->addItems(FormLists::shifts(QStringLiteral("上移"), QStringLiteral("下移")));
    // The lists are refilled on every opening, so any earlier shift or zoom goes back to
    // unchanged.
    m_shift->setCurrentIndex(kUnchangedEntry);
    m_zoom->clear();
    m_zoom->addItems(FormLists::shifts(QStringLiteral("缩小"), QStringLiteral("放大")));
    m_zoom->setCurrentIndex(kUnchangedEntry);
    m_slot->setCurrentIndex(0);
    arrange();
    m_editor->show();
}

void ShortMessagePanel::arrange()
{
    // Inside the panel: the editor takes all but 2500 twips of the width and 1200 of the height.
    Controls::place(m_editor, 120, 360, Controls::width(m_frame) - 2500, Controls::height(m_frame) - 1200);
    Controls::move(m_fontLabel, 6975, 560);
    Controls::move(m_font, 7375, 560);
    Controls::move(m_showNow, 6975, 1160);
    // Each button keeps its current height; only its left, top and width are set.
    const int buttonHeight = Controls::height(m_sendText);
    Controls::place(m_sendText, 6975, 1560, 950, buttonHeight);
    Controls::place(m_sendPicture, 8075, 1560, 950, buttonHeight);
    const int lefts[4] = {120, 1320, 2920, 4120};
    QComboBox* const lists[4] = {m_size, m_shift, m_zoom, m_slot};
    for (int i = 0; i < 4; ++i) {
        Controls::move(lists[i], lefts[i], 2060);
        // Each caption as wide as the room up to the next list, and clear of the list below it.
        const int right = i < 3 ? lefts[i + 1] : 5020;
        Controls::place(m_listLabels[i], lefts[i], 1840, right - lefts[i] - 60, 200);
    }
    Controls::move(m_bold, 5020, 2060);
}

MessageSize ShortMessagePanel::size() const
{
    // Only entry 1 is Small; entry 0, any other entry, or no selection gives Large.
    return m_size->currentIndex() == 1 ? MessageSize::Small : MessageSize::Large;
}

void ShortMessagePanel::submit(const QString& what, const std::optional<PreparedMessage>& message)
{
    // With nothing prepared, nothing is queued and the guard reports that the command was refused.
    if (!message)
        return m_context.guard.refused(what);
    LineCommand command = m_context.guard.command(what);
    command.target = targetText(message->to);
    command.summary = message->recordText;
    // The transfer time is estimated from the byte count. At 1000 ms or more, the command shows a
    // progress window and follows the transfer.
    const bool long_ = m_context.line.msOnLine(message->data.size()) >= kProgressAfterMs;
    // The message is copied into the command, so it outlives the optional that the caller passed
    // in.
    command.run = [message = *message, long_](LineSession& session) {
        if (long_) {
            session.showProgress(QStringLiteral("正在下载图文短信，请稍候……"));
            session.followTransfer();
        }
        const bool sent = SendShortMessage(session.link(), message);
        session.hideProgress();
        // The devices never confirm a stored message.
        return session.result(sent ? Outcome::Unconfirmed : Outcome::Refused);
    };
    // The report can arrive after the panel is gone; the QPointer turns the callback into a no-op
    // then.
    QPointer<ShortMessagePanel> self(this);
    m_context.guard.submit(std::move(command), [self, message = *message](const CommandReport& report) {
        // Recorded, and told, only once its last byte had its time on the line.
        if (!self || !wentOut(report.result.outcome))
            return;
        // A fresh download object records the message, and the record file named in the signal
        // follows the header's size.
        ShortMessageDownload(self->m_context.prompter, self->m_context.canvas, self->m_context.records,
                             self->m_context.dirs)
            .record(message);
        emit self->recordUpdated(messageRecordFile(message.header.size));
        self->m_context.prompter.inform(QStringLiteral("操作完成！"));
    });
}

void ShortMessagePanel::downloadText()
{
    // Trailing line breaks would render as empty lines and shrink every character; they go for good.
    const QString text = withoutTrailingLineBreaks(Controls::editorText(m_editor));
    // The editor is rewritten only when something was actually stripped.
    if (text != Controls::editorText(m_editor))
        Controls::setEditorText(m_editor, text);

    const MessageTextInput in = textInput(text);

    ShortMessageDownload download(m_context.prompter, m_context.canvas, m_context.records, m_context.dirs);
    bool rendered = false;
    const std::optional<PreparedMessage> message =
        download.prepareText(in, [this] { return m_context.addresses.resolve(); }, &rendered);
    // The text is remembered once it has rendered, whether or not a message was then prepared.
    if (rendered)
        m_lastText = text;
    submit(QStringLiteral("下载字符（图文短信）"), message);
}

void ShortMessagePanel::downloadPicture()
{
    MessagePictureInput in;
    in.size = size();
    // Pictures take only size, slot and show-now; the font, shift, zoom and bold settings play no
    // part.
    in.slot = m_slot->currentIndex() + 1;
    in.showNow = m_showNow->isChecked();
    ShortMessageDownload download(m_context.prompter, m_context.canvas, m_context.records, m_context.dirs);
    submit(QStringLiteral("下载图片（图文短信）"),
           download.preparePicture(in, [this] { return m_context.addresses.resolve(); }));
}

MessageTextInput ShortMessagePanel::textInput(const QString& text) const
{
    MessageTextInput in;
    in.text = text;
    in.style.family = m_font->currentText();
    // Zoom feeds the size change and shift feeds the vertical shift. Both are 0 until opened() has
    // refilled the lists.
    in.style.sizeChange = adjustment(m_zoom);
    in.style.shift = adjustment(m_shift);
    in.style.bold = m_bold->isChecked();
    in.size = size();
    in.slot = m_slot->currentIndex() + 1;
    in.showNow = m_showNow->isChecked();
    return in;
}

std::optional<PanelPreview> ShortMessagePanel::preview()
{
    PanelPreview p;
    p.commands = {m_sendText->text()};
    // The preview strips trailing line breaks the same way the download does, but leaves the
    // editor untouched.
    p.writes = messageTextWrites(textInput(withoutTrailingLineBreaks(Controls::editorText(m_editor))));
    return p;
}
