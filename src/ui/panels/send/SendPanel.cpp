/*
 * Builds the send panel's controls, switches them for each send mode, and turns what they hold
 * into a send. ModeChange drives the switching. It shows or hides controls, fills the editor with
 * the mode's last sent text, a stored record list or its memo file, restores saved static
 * parameters, and emits previewChanged. While the operator types, unsent text is kept per mode in
 * m_drafts and written to disk by a one-second debounce timer. m_programSetsText marks editor
 * changes made by code, so editorChanged does not treat them as typing. SendActionClicked
 * snapshots the controls with inputs(), prepares a plan through SendAction and submits it through
 * the command guard. When the command has gone out, it records the sent text, clears a matching
 * draft and may start a countdown in the seconds field.
 */
#include "ui/panels/send/SendPanel.h"

#include "common/ProgramDirs.h"
#include "common/Prompter.h"
#include "common/TextFile.h"
#include "imaging/TextRaster.h"
#include "records/RecordLists.h"
#include "send/SendAction.h"
#include "ui/desk/ItemCommands.h"
#include "send/SendLimits.h"
#include "send/SendPreview.h"
#include "send/StaticParamFile.h"
#include "send/TextUse.h"
#include "engine/LineSession.h"
#include "ui/shell/AddressSource.h"
#include "ui/shell/CommandGuard.h"
#include "ui/shell/PanelContext.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/FormLists.h"
#include "ui/widgets/InputRules.h"
#include "ui/widgets/TextHolder.h"
#include "ui/widgets/Twips.h"
#include "ui/windows/Form2.h"
#include "ui/windows/SecondaryWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextEdit>

namespace {

// showModeCaption puts this in front of the mode list's current text to make the frame title.
const QString kCaptionPrefix = QStringLiteral("当前发送模式 >> ");
// The picture options of the temporary picture.
const QString kPictureOptionsFile = QStringLiteral("ls_pic_dots.txt");
// Picture options are written 500 ms after the last change, so a run of quick changes writes the
// file once.
constexpr int kKeepOptionsAfterMs = 500;
// Background of the seconds field while a countdown runs; countdownTick puts the application
// palette back when it ends.
const QColor kCountdownColour(255, 128, 128);
// Long enough that a typist's pauses between words do not each write the file.
constexpr int kKeepDraftAfterMs = 1000;

// An empty name means the mode has no record file.
QString recordFileName(SendMode mode)
{
    return QString::fromLatin1(recordFileOf(mode));
}

// List modes are exactly the modes with a record file. They show the slot fields, and a click in
// the editor selects a whole line.
bool isListMode(SendMode mode)
{
    return !recordFileName(mode).isEmpty();
}

// Depends on the enum's order: StaticCustomFont and every mode declared after it count as
// dot/static modes, so reordering SendMode changes which modes get the static row and the font
// group.
bool isDotStaticMode(SendMode mode)
{
    return int(mode) >= int(SendMode::StaticCustomFont);
}

// An index from a saved file that is out of range (or -1) leaves the list's selection as it was
// instead of clearing it.
void selectIfValid(QComboBox* list, int index)
{
    if (index >= 0 && index < list->count())
        list->setCurrentIndex(index);
}

} // namespace

SendPanel::SendPanel(QWidget* form, PanelContext& context)
    : WorkPanel(form), m_context(context),
      m_drafts(context.dirs.saveFile(QString::fromLatin1(SendDrafts::kFileName))),
      m_pictureChoice(context.dirs, kPictureOptionsFile, ImageUse::SendPicture)
{
    // Must come before the connections below, because it creates m_editor and every list, field
    // and button they connect to.
    buildControls(form);
    // Single shot and restarted by editorChanged on each kept edit: the draft file is written once
    // typing has paused for a second.
    m_keepDraft.setSingleShot(true);
    m_keepDraft.setInterval(kKeepDraftAfterMs);
    connect(&m_keepDraft, &QTimer::timeout, this, &SendPanel::keepDraft);
    // Qt calls slots in the order they were connected. The holder update connected in
    // buildControls therefore runs before editorChanged, and the preview signal runs after both.
    connect(m_editor, &QPlainTextEdit::textChanged, this, &SendPanel::editorChanged);
    // Repeats every second until countdownTick stops it.
    m_countdown.setInterval(1000);
    connect(&m_countdown, &QTimer::timeout, this, &SendPanel::countdownTick);

    m_keepOptions.setSingleShot(true);
    m_keepOptions.setInterval(kKeepOptionsAfterMs);
    connect(&m_keepOptions, &QTimer::timeout, this, [this] { m_pictureChoice.keep(); });
    // Everything a send reads is something the preview draws from.
    const auto changed = [this] { emit previewChanged(); };
    // Each of these controls is read by inputs(), so a change to any of them asks for a fresh
    // preview.
    connect(m_editor, &QPlainTextEdit::textChanged, this, changed);
    for (QComboBox* list : {m_background, m_brightness, m_offset, m_lineSpacing, m_shift, m_heightIncrease, m_font})
        connect(list, &QComboBox::currentIndexChanged, this, changed);
    for (QLineEdit* f : {m_vertical, m_dotSize, m_slotRow})
        connect(f, &QLineEdit::textChanged, this, changed);
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{m_bold, m_bootScroll, m_across})
        connect(b, &QAbstractButton::toggled, this, changed);
}

// A running debounce timer means the latest draft is not yet on disk. Writing it now keeps text
// typed less than a second before closing.
SendPanel::~SendPanel()
{
    if (m_keepDraft.isActive())
        keepDraft();
}

void SendPanel::buildControls(QWidget* form)
{
    using namespace Controls;
    m_frame = Controls::frame(form, QStringLiteral("Frame4"), kCaptionPrefix, 120, 1020, 9255, 2415);
    m_modeButton = button(m_frame, QStringLiteral("Command8"), QStringLiteral("发送模式选择"), 7200, 300, 1900, 495);
    m_modeList = list(m_frame, QStringLiteral("Combo8"), FormLists::sendModes(), 7200, 515, 1900);
    // Hidden until the mode button pops it up under itself.
    m_modeList->hide();
    m_editor = Controls::cappedEditor(m_frame, QStringLiteral("RichTextBox1(0)"), kMaxSendEditorCharacters, 120, 360,
                                      6855, 1920);
    // The viewport gets the mouse releases that choose a row. The editor itself gets the key
    // presses that catch Ctrl+Enter.
    m_editor->viewport()->installEventFilter(this);
    m_editor->installEventFilter(this); // Ctrl+Enter
    // On the caption's row, flush with the editor's right edge: the room above the editor.
    m_draftOffer =
        clickLabel(m_frame, QStringLiteral("DraftOffer"), QStringLiteral("恢复未发送的草稿"), 4975, 0, 2000, 255);
    // Drawn as a link: the palette's link colour and an underline.
    m_draftOffer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette link = m_draftOffer->palette();
    link.setColor(QPalette::WindowText, link.color(QPalette::Link));
    m_draftOffer->setPalette(link);
    QFont underlined = m_draftOffer->font();
    underlined.setUnderline(true);
    m_draftOffer->setFont(underlined);
    // Stays hidden until showDraftOffer finds a draft that differs from the editor's text.
    m_draftOffer->hide();
    connect(m_draftOffer, &ClickLabel::clicked, this, &SendPanel::restoreDraft);
    // Between the mode button and the seconds field, which leave a row's room.
    m_textUse = label(m_frame, QStringLiteral("TextUse"), QString(), 7200, 800, 1900, 250);
    m_textUse->setAlignment(Qt::AlignCenter);
    QFont small = m_textUse->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    m_textUse->setFont(small);
    // Shown only when showTextUse gets a usage figure for the current mode.
    m_textUse->hide();
    buildStaticRow();

    // Font and direction of custom-font text.
    m_fontGroup = Controls::frame(m_frame, QStringLiteral("Frame16"), QString(), 5200, 300, 1900, 1350);
    m_font = list(m_fontGroup, QStringLiteral("Combo24"), {}, 60, 200, 1780);
    m_across = option(m_fontGroup, QStringLiteral("Option1(0)"), QStringLiteral("文字横排"), 60, 600, 1700, 300);
    m_down = option(m_fontGroup, QStringLiteral("Option1(1)"), QStringLiteral("文字纵排"), 60, 950, 1700, 300);
    // The text starts horizontal; VerticalText moves between the two layouts.
    m_across->setChecked(true);
    m_fontGroup->hide();

    m_seconds = field(m_frame, QStringLiteral("Text18"), QStringLiteral("0"), 7135, 1060, 500, 300);
    m_secondsLabel = label(m_frame, QStringLiteral("Label7"), QStringLiteral("秒后自动关闭"), 7680, 1090, 1400, 255);
    m_bootScroll = check(m_frame, QStringLiteral("Check8"), QStringLiteral("并设为开机滚动"), 7435, 1440, 1700, 300);
    // Index 1 is the secondary button (append, set as boot, or hidden) and index 0 the main send.
    // The index travels to SendActionClicked as the button number.
    m_send[1] = button(m_frame, QStringLiteral("Command25(1)"), QStringLiteral("追加"), 7135, 1480, 955, 735);
    m_send[0] = button(m_frame, QStringLiteral("Command25(0)"), QStringLiteral("刷新发送"), 8135, 1480, 955, 735);

    // Under the panel on the window itself.
    m_slotText = field(form, QStringLiteral("Text10"), QString(), 120, 3480, 7000, 300);
    // Filled by chooseRow from the record list, never typed into.
    m_slotText->setReadOnly(true);
    m_slotRow = field(form, QStringLiteral("Text11"), QString(), 7200, 3480, 600, 300);
    // Captions of the slot fields, where the window has room for them.
    m_slotTextLabel = label(form, QStringLiteral("SlotTextLabel"), QStringLiteral("选中的信息"), 120, 3480, 1000, 300);
    m_slotRowLabel = label(form, QStringLiteral("SlotRowLabel"), QStringLiteral("序号"), 7200, 3480, 500, 300);
    m_slotTextLabel->hide();
    m_slotRowLabel->hide();

    for (QLineEdit* f : {m_seconds, m_vertical, m_dotSize})
        bindInputRule(f, m_context.prompter);

    connect(m_modeButton, &QPushButton::clicked, this, [this] {
        Controls::move(m_modeList, Controls::left(m_modeButton),
                       Controls::top(m_modeButton) + Controls::height(m_modeButton) - 280);
        m_modeList->showPopup();
    });
    // activated fires only on the operator's choice, not on setCurrentIndex. This is why
    // initialise and opened call ModeChange themselves.
    connect(m_modeList, &QComboBox::activated, this, &SendPanel::ModeChange);
    for (int i = 0; i < 2; ++i) {
        connect(m_send[i], &QPushButton::clicked, this, [this, i] { SendActionClicked(i); });
        // Registered with the guard, whose busy state shows on these buttons. Ctrl+Enter checks
        // m_send[0]'s enabled state before sending.
        m_context.guard.addCommandControl(m_send[i]);
        // Mouse tracking delivers MouseMove without a pressed button, so eventFilter can close the
        // mode popup as the pointer reaches a send button.
        m_send[i]->setMouseTracking(true);
        m_send[i]->installEventFilter(this);
    }
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        // In custom-font mode the holder follows every edit, so its lines match the editor's.
        if (mode() == SendMode::StaticCustomFont)
            m_context.holder.setText(Controls::editorText(m_editor));
    });
    // clicked fires only on the operator's click, not on the setChecked calls in VerticalText.
    connect(m_across, &QRadioButton::clicked, this, [this] { VerticalText(false); });
    connect(m_down, &QRadioButton::clicked, this, [this] { VerticalText(true); });
}

void SendPanel::buildStaticRow()
{
    using namespace Controls;
    // The static display parameters row, under the editor and clear of the send buttons: small
    // captions above the fields say what each one sets.
    m_staticRow = Controls::frame(m_frame, QStringLiteral("Frame7"), QString(), 120, 1720, 6960, 680);
    struct Caption
    {
        const char* text;
        int left;
        int width;
    };
    // Each caption's left and width match the field placed under it further down.
    static constexpr Caption kCaptions[] = {
        {"背景", 40, 1400},    {"亮度", 1460, 1060}, {"水平", 2540, 560},     {"垂直位置", 3120, 560},
        {"行距", 3700, 560},   {"字符点阵", 4280, 540}, {"垂直调整", 4840, 900}, {"加高", 5760, 580},
    };
    QFont small = m_staticRow->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    // The smaller font is set on the row frame, so the captions and fields created in it
    // afterwards inherit it.
    m_staticRow->setFont(small);
    for (int i = 0; i < int(std::size(kCaptions)); ++i) {
        const Caption& c = kCaptions[i];
        label(m_staticRow, QStringLiteral("Label7_%1").arg(i), QString::fromUtf8(c.text), c.left, 20, c.width, 220);
    }
    m_background = list(m_staticRow, QStringLiteral("Combo21"), FormLists::backgrounds(), 40, 260, 1400);
    m_brightness = list(m_staticRow, QStringLiteral("Combo26"), FormLists::captionBrightness(), 1460, 260, 1060);
    m_offset = list(m_staticRow, QStringLiteral("Combo25"), FormLists::numbers(0, 62), 2540, 260, 560);
    m_vertical = field(m_staticRow, QStringLiteral("Text21"), QStringLiteral("150"), 3120, 260, 560, 330);
    m_lineSpacing = list(m_staticRow, QStringLiteral("Combo5"), FormLists::numbers(0, 16), 3700, 260, 560);
    m_dotSize = field(m_staticRow, QStringLiteral("Text19"), QStringLiteral("32"), 4280, 260, 540, 330);
    // The index becomes the shift as index − 20 in inputs(). Index 20, which initialise selects,
    // is no shift, and index 17 is −3.
    m_shift = list(m_staticRow, QStringLiteral("Combo22"), FormLists::shifts(QStringLiteral("上移"), QStringLiteral("下移")),
                   4840, 260, 900);
    m_heightIncrease = list(m_staticRow, QStringLiteral("Combo23"), FormLists::heightIncrease(), 5760, 260, 580);
    m_bold = check(m_staticRow, QStringLiteral("Check2"), QStringLiteral("粗体"), 6360, 260, 600, 330);
    m_staticRow->hide();
}

void SendPanel::initialise(const QStringList& fonts)
{
    // Loaded before ModeChange, whose showDraftOffer reads the drafts.
    m_drafts.load();
    m_modeList->setCurrentIndex(0);
    ModeChange(0);
    clearLastTexts();
    m_offset->setCurrentIndex(3);
    m_brightness->setCurrentIndex(1);
    m_font->clear();
    // With no fonts the list stays empty and its index −1 goes into inputs().
    m_font->addItems(fonts);
    if (m_font->count() > 0)
        m_font->setCurrentIndex(0);
    m_shift->setCurrentIndex(20);
    m_heightIncrease->setCurrentIndex(0);
    m_background->setCurrentIndex(16);
    m_lineSpacing->setCurrentIndex(5);
    // Puts back the picture options kept in kPictureOptionsFile.
    m_pictureChoice.restore();
}

void SendPanel::opened()
{
    m_modeList->setEnabled(true);
    // Rerunning ModeChange refills the editor and controls from records and files that may have
    // changed while the panel was away.
    ModeChange(m_modeList->currentIndex());
    // Lets the relayout and repaints from ModeChange happen before the caller goes on.
    QCoreApplication::processEvents();
}

void SendPanel::hideSendControls()
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_slotText, m_slotRow, m_send[0], m_send[1]})
        w->hide();
    // The captions follow the slot fields they name, now hidden.
    showSlotLabels();
}

void SendPanel::moveTo(int left, int top)
{
    Controls::move(m_frame, left, top);
    // The slot field sits 2460 below the frame's top. setSlotLabels then places everything else on
    // that row from it.
    Controls::move(m_slotText, left, top + 2460);
    setSlotLabels(m_slotLabels);
}

void SendPanel::setSlotLabels(bool labelled)
{
    // With captions the fields make room for them on their row; without, they stand as shipped.
    m_slotLabels = labelled;
    const int top = Controls::top(m_slotText);
    const int left = Controls::left(m_frame);
    // With captions: text caption at left, text field from left+1000 to left+6900, row caption at
    // left+7000, row field at left+7500. Without captions: text field 7000 wide from left, row
    // field at left+7080.
    if (labelled) {
        Controls::place(m_slotTextLabel, left, top + 30, 1000, 270);
        Controls::place(m_slotText, left + 1000, top, 5900, 300);
        Controls::place(m_slotRowLabel, left + 7000, top + 30, 500, 270);
        Controls::place(m_slotRow, left + 7500, top, 600, 300);
    } else {
        Controls::place(m_slotText, left, top, 7000, 300);
        Controls::place(m_slotRow, left + 7080, top, 600, 300);
    }
    showSlotLabels();
}

void SendPanel::showSlotLabels()
{
    // isHidden is used rather than isVisible, so a caption follows its field's own hide or show
    // even while the window is not on screen.
    m_slotTextLabel->setVisible(m_slotLabels && !m_slotText->isHidden());
    m_slotRowLabel->setVisible(m_slotLabels && !m_slotRow->isHidden());
}

void SendPanel::recordUpdated(const QString& recordFile)
{
    // Only the mode whose record file changed shows the new list; other modes keep their editor
    // text.
    if (recordFileName(mode()) == recordFile)
        setShownText(m_context.records.displayText(recordFile));
}

void SendPanel::showInEditor(const QString& text)
{
    // Laying out a long text again costs milliseconds; start-up restores the same text more than once.
    if (Controls::editorText(m_editor) != text)
        setShownText(text);
}

void SendPanel::setShownText(const QString& text)
{
    // textChanged reaches editorChanged synchronously inside this call, so the flag is set only
    // for the span of the change.
    m_programSetsText = true;
    Controls::setEditorText(m_editor, text);
    m_programSetsText = false;
}

void SendPanel::editorChanged()
{
    const SendMode current = mode();
    // Typing counts only in a text mode with a writable editor; locked record lists and transposed
    // vertical text are never drafted.
    if (!m_programSetsText && isTextMode(current) && !m_editor->isReadOnly()) {
        // The text last sent comes back on its own, and an emptied editor holds nothing to keep: both
        // leave the draft as it was, so an undo or a slip of Ctrl+A and Delete never loses it. Only
        // sending it ends a draft.
        const QString text = Controls::editorText(m_editor);
        // The timer restarts only when m_drafts.set reports a change.
        if (!text.isEmpty() && text != m_lastText[size_t(current)] && m_drafts.set(current, text))
            m_keepDraft.start();
    }
    showDraftOffer();
    showTextUse();
}

void SendPanel::keepDraft()
{
    // Stopping the timer first lets a direct call (the destructor, or after a send) stand in for
    // the pending timeout.
    m_keepDraft.stop();
    if (!m_drafts.save())
        qWarning("cannot keep the send editor's draft");
}

void SendPanel::showDraftOffer()
{
    const SendMode current = mode();
    const QString draft = isTextMode(current) ? m_drafts.draft(current) : QString();
    // The offer shows only when there is a draft, the editor can be written and the draft differs
    // from what is shown. Restoring the draft therefore hides the offer again.
    m_draftOffer->setVisible(!draft.isEmpty() && !m_editor->isReadOnly() &&
                             draft != Controls::editorText(m_editor));
}

void SendPanel::restoreDraft()
{
    const QString draft = m_drafts.draft(mode());
    if (draft.isEmpty() || m_editor->isReadOnly())
        return;
    // As one edit, so that Ctrl+Z brings back the text it replaced.
    QTextCursor all(m_editor->document());
    all.select(QTextCursor::Document);
    QString lines = draft;
    // Draft line ends are converted to \n before insertion.
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Keeps the restored text from being stored again as a fresh draft.
    m_programSetsText = true;
    all.insertText(lines);
    m_programSetsText = false;
    m_editor->moveCursor(QTextCursor::End);
    m_editor->setFocus();
}

void SendPanel::showTextUse()
{
    // The line spacing index is passed along with the text, so changing line spacing can change
    // the figure.
    const std::optional<TextUse> use =
        TextUseOf(mode(), Controls::editorText(m_editor), m_lineSpacing->currentIndex());
    m_textUse->setVisible(use.has_value());
    if (!use)
        return;
    const QString unit = use->unit == TextUse::Unit::Bytes ? QStringLiteral("字节") : QStringLiteral("字");
    // Reads like "130 / 120 字", with the unit in bytes or characters as TextUseOf reports.
    m_textUse->setText(QStringLiteral("%1 / %2 %3").arg(use->used).arg(use->limit).arg(unit));
    switch (mode()) {
    case SendMode::ScrollLargeFont:
    case SendMode::ScrollSmallFont:
        m_textUse->setToolTip(QStringLiteral("滚动字幕最多 %1 个字；每个换行算半个字，末尾的空格和换行不发送").arg(use->limit));
        break;
    case SendMode::StaticCustomFont:
        m_textUse->setToolTip(QStringLiteral("自定义字体的文字按点阵发送，编辑框最多 %1 个字符").arg(use->limit));
        break;
    default:
        m_textUse->setToolTip(
            QStringLiteral("内置字库的静止文字最多 %1 字节：每个字 2 字节，每个换行 1 字节"
                           "（大号字每行 16 个字、小号字 24 个字后自动换行）")
                .arg(use->limit));
        break;
    }
    QPalette palette = QApplication::palette();
    // Over the limit the figure turns red; otherwise the application palette resets any earlier
    // red.
    if (use->over())
        palette.setColor(QPalette::WindowText, Qt::red);
    m_textUse->setPalette(palette);
}

SendMode SendPanel::mode() const
{
    const int index = m_modeList->currentIndex();
    // No selection (−1) or an index outside the enum falls back to ScrollLargeFont.
    return index >= 0 && index < kSendModeCount ? SendMode(index) : SendMode::ScrollLargeFont;
}

bool SendPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Closes the open mode popup when the pointer moves onto either send button.
    if (event->type() == QEvent::MouseMove && (watched == m_send[0] || watched == m_send[1]) &&
        m_modeList->isVisible())
        m_modeList->hide();
    if (watched == m_editor && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is masked off so keypad Enter counts too. Any other modifier with Enter,
        // such as Shift, falls through to the editor.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
            // What the editor holds goes out as "刷新发送" would send it; never a line break.
            if (m_send[0]->isEnabled())
                SendActionClicked(0);
            else
                QApplication::beep(); // the line is busy, as the button shows
            // The key is swallowed, so Ctrl+Enter never inserts a line break, whether it sent or
            // beeped.
            return true;
        }
    }
    if (watched == m_editor->viewport() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Let the editor place the caret first, then pick the row as a click does.
        m_editor->viewport()->removeEventFilter(this);
        QCoreApplication::sendEvent(m_editor->viewport(), event);
        m_editor->viewport()->installEventFilter(this);
        if (isListMode(mode()))
            SetTextLength();
        // Modes at or after ScrollLargeMessage in enum order fill the slot row from the click.
        if (int(mode()) >= int(SendMode::ScrollLargeMessage))
            chooseRow();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void SendPanel::ModeChange(int index)
{
    // Out-of-range indexes are ignored, so the panel keeps its current mode.
    if (index < 0 || index >= kSendModeCount)
        return;
    const SendMode mode = SendMode(index);

    m_editor->setPalette(QApplication::palette());
    m_send[0]->show();
    m_send[1]->show();
    Controls::move(m_send[0], 8135, 1480);
    // Only the first two entries offer the boot-scroll box; SendPanelLayout makes room for it.
    m_bootScroll->setVisible(index <= 1);
    m_slotText->setVisible(isListMode(mode));
    m_slotRow->setVisible(isListMode(mode));
    showSlotLabels();

    // Static modes narrow and shorten the editor to free the space the font group uses.
    if (isDotStaticMode(mode))
        Controls::place(m_editor, 120, 360, 5000, 1350);
    else
        Controls::place(m_editor, 120, 360, 6855, 1920);
    m_fontGroup->setVisible(isDotStaticMode(mode));
    if (!isDotStaticMode(mode))
        m_send[0]->setText(QStringLiteral("刷新发送"));

    // Hidden for every mode here; fillEditor shows it again for the static modes.
    m_staticRow->hide();
    emit modeChosen();
    m_frame->show();
    m_modeList->hide();

    applyModeControls(mode);
    if (mode == SendMode::StaticCustomFont)
        copyToHolder();
    const bool filled = fillEditor(mode);
    showDraftOffer();
    showTextUse();
    // When fillEditor refuses (message modes without a specific address), the caption, saved
    // static parameters, layout and preview signal are all skipped.
    if (!filled)
        return;
    showModeCaption();
    restoreStaticParams(mode);
    SendPanelLayout();
    emit previewChanged();
}

void SendPanel::applyModeControls(SendMode mode)
{
    const auto enable = [](std::initializer_list<QWidget*> controls, bool on) {
        for (QWidget* w : controls)
            w->setEnabled(on);
    };
    m_editor->setEnabled(true);
    switch (mode) {
    case SendMode::ScrollLargeFont:
    case SendMode::ScrollSmallFont:
    case SendMode::ScrollLargeMessage:
    case SendMode::ScrollSmallMessage: m_send[1]->setText(QStringLiteral("追加")); break;
    case SendMode::ScrollShortcut:
    case SendMode::StaticStoredPicture: m_send[1]->setText(QStringLiteral("设为开机")); break;
    case SendMode::StaticCustomFont:
    case SendMode::StaticTemporaryPicture:
    case SendMode::StaticLargeFont:
    case SendMode::StaticSmallFont:
        // Static modes have only the main button; ModeChange showed m_send[1] and it is hidden
        // again here.
        m_send[1]->hide();
        m_send[1]->setText(QStringLiteral("小号字体"));
        break;
    }
    if (!isDotStaticMode(mode))
        return;

    const bool custom = mode == SendMode::StaticCustomFont;
    const bool picture = mode == SendMode::StaticTemporaryPicture;
    // Picture mode sends a picture, so the editor and line spacing are disabled. Only custom font
    // enables dot size, shift, height increase, bold, direction and font.
    m_send[0]->setText(picture ? QStringLiteral("传送图片") : QStringLiteral("刷新发送"));
    enable({m_background, m_brightness, m_offset, m_vertical}, true);
    enable({m_dotSize, m_shift, m_heightIncrease}, custom);
    enable({m_lineSpacing}, !picture);
    m_bold->setVisible(custom);
    m_across->setVisible(custom);
    m_down->setVisible(custom);
    m_font->setEnabled(custom);
    m_editor->setEnabled(!picture);
}

// Returns false only for the message and shortcut modes when the address check refuses; every
// other mode fills the editor and returns true.
bool SendPanel::fillEditor(SendMode mode)
{
    switch (mode) {
    case SendMode::ScrollLargeFont:
    case SendMode::ScrollSmallFont:
        restoreLastText(mode);
        setEditorLocked(false);
        return true;
    case SendMode::ScrollLargeMessage:
    case SendMode::ScrollSmallMessage:
    case SendMode::ScrollShortcut:
        // Calling stored content by number needs one known device.
        if (TextFile::parseRounded(m_context.addresses.specificAddress()) == 255) {
            m_context.prompter.critical(QStringLiteral("这个操作只能制定特定设备"));
            return false;
        }
        showList(recordFileName(mode));
        return true;
    case SendMode::StaticStoredPicture:
        showList(recordFileName(mode));
        return true;
    case SendMode::StaticCustomFont:
    case SendMode::StaticTemporaryPicture:
    case SendMode::StaticLargeFont:
    case SendMode::StaticSmallFont: {
        copyToHolder();
        m_staticRow->show();
        QPalette inactive = QApplication::palette();
        // The static row and the font group get the inactive Mid colour as their background.
        inactive.setColor(QPalette::Window, inactive.color(QPalette::Inactive, QPalette::Mid));
        m_staticRow->setPalette(inactive);
        m_fontGroup->setPalette(inactive);
        // Temporary-picture mode leaves the editor text untouched.
        if (mode != SendMode::StaticTemporaryPicture)
            restoreLastText(mode);
        setEditorLocked(false);
        return true;
    }
    }
    return true;
}

// Looks first for the text kept in memory, then for the mode's memo file. A memo found on disk is
// cached in the slot, so the file is read once per mode.
void SendPanel::restoreLastText(SendMode mode)
{
    QString& slot = m_lastText[size_t(mode)];
    if (!slot.isEmpty()) {
        showInEditor(slot);
        m_editorShowsList = false;
        return;
    }
    const QString memo = ReadTextMemo(m_context.dirs, QString::fromLatin1(lastTextFileOf(mode)));
    if (memo.isEmpty()) {
        // A stored-message list left in the now writable editor would go out as a caption at the
        // next click: a text mode with nothing to restore starts empty instead.
        if (m_editorShowsList)
            setShownText(QString());
        m_editorShowsList = false;
        return;
    }
    showInEditor(memo);
    slot = memo;
}

void SendPanel::showList(const QString& recordFile)
{
    QString error;
    // A load error is only logged; the editor still shows whatever the records hold for the file.
    m_context.records.LoadRecordList(recordFile, &error);
    if (!error.isEmpty())
        qWarning("%s", qPrintable(error));
    // Locked so the list can be neither edited nor taken for a draft.
    setEditorLocked(true);
    setShownText(m_context.records.displayText(recordFile));
    m_editorShowsList = true;
}

void SendPanel::restoreStaticParams(SendMode mode)
{
    const QString file = QString::fromLatin1(staticParamFileOf(mode));
    if (file.isEmpty())
        return;
    // With no parameter file for the mode, or one that cannot be read, the controls keep their
    // current values.
    const std::optional<StaticParams> p = StaticParamFile::read(m_context.dirs.saveFile(file));
    if (!p)
        return;
    // Indexes go through selectIfValid, but the dot size and vertical position are taken as text,
    // exactly as read.
    selectIfValid(m_font, p->fontIndex);
    selectIfValid(m_brightness, p->brightness);
    m_dotSize->setText(p->dotSize);
    selectIfValid(m_lineSpacing, p->lineSpacing);
    selectIfValid(m_offset, p->horizontalOffset);
    m_vertical->setText(p->verticalPosition);
    selectIfValid(m_shift, p->shift);
    selectIfValid(m_heightIncrease, p->heightIncrease);
    selectIfValid(m_background, p->background);
    m_bold->setChecked(p->bold != 0);
}

void SendPanel::showModeCaption()
{
    m_frame->setTitle(kCaptionPrefix + m_modeList->currentText());
}

void SendPanel::SendPanelLayout()
{
    auto* check8 = m_bootScroll;
    // With the boot-scroll box the buttons move down to 1780 and shrink to 535 high; otherwise
    // they stand at 1480, 735 high. Both end at 2315 and 2215 respectively, inside the frame's
    // 2415 height.
    if (m_modeList->currentIndex() == 0 || m_modeList->currentIndex() == 1) {
        check8->show();
        // The send buttons stand on the window, the tick box inside the panel.
        Controls::move(check8, Controls::left(m_send[1]) + 300,
                       Controls::top(m_secondsLabel) + 350);
        for (QPushButton* b : m_send)
            Controls::place(b, Controls::left(b), 1780, 955, 535);
    } else {
        check8->hide();
        for (QPushButton* b : m_send)
            Controls::place(b, Controls::left(b), 1480, 955, 735);
    }
}

void SendPanel::setEditorLocked(bool locked)
{
    m_editor->setReadOnly(locked);
}

void SendPanel::copyToHolder()
{
    TextHolder& holder = m_context.holder;
    holder.setWidth(m_editor->width());
    const QString text = Controls::editorText(m_editor);
    holder.setText(text);
    m_horizontalText = text;
}

// Selects the whole line that holds the caret, including its trailing \n. For "ab\ncd" with the
// caret at 4, start is 3 and no newline follows, so 3..5 ("cd") is selected. With the caret at 1,
// start is 0 and lineEnd is 2, so 0..3 ("ab\n") is selected.
void SendPanel::SetTextLength()
{
    const QString text = m_editor->toPlainText();
    const int caret = m_editor->textCursor().position();
    // A caret at position 0 or just after a newline (the start of a line) leaves the cursor alone.
    if (caret <= 0 || caret > text.size() || text.at(caret - 1) == u'\n')
        return;
    const int start = int(text.lastIndexOf(u'\n', caret - 1)) + 1;
    const int lineEnd = int(text.indexOf(u'\n', caret - 1));
    QTextCursor cursor = m_editor->textCursor();
    cursor.setPosition(start);
    cursor.setPosition(lineEnd < 0 ? int(text.size()) : lineEnd + 1, QTextCursor::KeepAnchor);
    m_editor->setTextCursor(cursor);
}

void SendPanel::chooseRow()
{
    // The row is the entry's own line, however the editor wraps it on screen.
    QTextCursor cursor = m_editor->textCursor();
    // Block numbers start at 0, so the first line is row 1; a selection on the second line of
    // "ab\ncd" gives row 2.
    const int row = cursor.document()->findBlock(cursor.selectionStart()).blockNumber() + 1;
    m_slotRow->setText(QString::number(row));
    if (isListMode(mode()))
        m_slotText->setText(m_context.records.slotText(recordFileName(mode()), row));
}

void SendPanel::VerticalText(bool vertical)
{
    TextHolder& holder = m_context.holder;
    auto* down = m_down;
    if (vertical) {
        // The horizontal text is saved first, so choosing horizontal again restores it exactly
        // rather than transposing back.
        m_horizontalText = Controls::editorText(m_editor);
        // Disabled while vertical, so a second click cannot transpose text that is already turned.
        down->setEnabled(false);
        const QString turned = TransposeVertical(holder.lines());
        setShownText(turned);
        holder.setText(turned);
        // The turned text is locked and shaded with the inactive Mid colour, and showDraftOffer
        // hides the offer because the editor is read-only.
        setEditorLocked(true);
        QPalette inactive = m_editor->palette();
        inactive.setColor(QPalette::Base, QApplication::palette().color(QPalette::Inactive, QPalette::Mid));
        m_editor->setPalette(inactive);
        showDraftOffer();
    } else {
        setEditorLocked(false);
        m_editor->setPalette(QApplication::palette());
        setShownText(m_horizontalText);
        down->setEnabled(true);
        down->setChecked(false);
        m_across->setChecked(true);
    }
}

SendInputs SendPanel::inputs(int button)
{
    const SendMode current = mode();
    SendInputs in;
    in.mode = current;
    in.button = button;
    in.editorText = Controls::editorText(m_editor);
    in.rowText = m_slotRow->text();
    in.secondsText = m_seconds->text();
    in.bootScroll = m_bootScroll->isChecked();
    in.horizontalOffset = m_offset->currentIndex();
    in.verticalPositionText = m_vertical->text();
    in.background = m_background->currentIndex();
    in.brightness = m_brightness->currentIndex();
    in.lineSpacing = m_lineSpacing->currentIndex();
    in.horizontal = m_across->isChecked();
    in.dotSizeText = m_dotSize->text();
    in.fontIndex = m_font->currentIndex();
    in.customStyle.family = m_font->currentText();
    // Index 20 of the shift list is zero shift.
    in.customStyle.shift = m_shift->currentIndex() - 20;
    in.customStyle.extraHeight = m_heightIncrease->currentIndex();
    in.customStyle.bold = m_bold->isChecked();
    if (current == SendMode::StaticCustomFont) {
        // Wide enough that the holder shows the text's own lines, none wrapped.
        TextHolder& holder = m_context.holder;
        holder.setText(in.editorText);
        // The width is changed on the shared holder. preview() wraps this call in a
        // TextHolder::Restorer for that reason.
        holder.setWidth(Twips::toPx(10000));
        in.customLines = holder.lines();
    }
    return in;
}

void SendPanel::SendActionClicked(int button)
{
    const SendMode current = mode();
    const SendInputs in = inputs(button);
    const QString what = m_send[button]->text() + QStringLiteral("（") + m_modeList->currentText() + QStringLiteral("）");
    SendAction action(m_context.prompter, m_context.dirs, m_context.canvas);
    action.setPictureOptions(m_pictureChoice.options());
    // Set only if prepare calls the resolver. A refusal before that is reported with no target
    // text.
    std::optional<AddressTarget> target;
    const std::optional<SendPlan> plan = action.prepare(in, [&] {
        target = m_context.addresses.resolve();
        return target;
    });
    if (!plan) {
        // A refusal after the address was resolved names where it would have gone.
        m_context.guard.refused(what, target ? targetText(*target) : QString());
        return;
    }
    LineCommand command = m_context.guard.command(what);
    command.target = targetText(plan->to);
    command.summary = plan->summary;
    if (const std::optional<RundownItem> item = itemFromSend(in, plan->to))
        command.replay = replayToJson(*item);
    command.run = sendPlanRun(*plan);
    // The command finishes later, and the panel may be gone by then. The QPointer turns the
    // callback into a no-op in that case, and so does a result that did not go out.
    QPointer<SendPanel> self(this);
    // in and plan are captured by value, so the finishing step works on exactly what was sent,
    // whatever the controls hold now.
    m_context.guard.submit(std::move(command), [self, in, plan = *plan, current](const CommandReport& report) {
        if (!self || !wentOut(report.result.outcome))
            return;
        SendAction finisher(self->m_context.prompter, self->m_context.dirs, self->m_context.canvas);
        const SendResult result = finisher.finish(in, plan);
        if (result.lastText)
            self->m_lastText[size_t(current)] = *result.lastText;
        // The text is on air now; a draft typed after it was sent stays.
        if (self->m_drafts.draft(current) == in.editorText && self->m_drafts.set(current, QString())) {
            self->keepDraft();
            self->showDraftOffer();
        }
        if (result.countdownSeconds > 0)
            self->startCountdown(result.countdownSeconds);
    });
}

void SendPanel::startCountdown(int seconds)
{
    QPalette palette = m_seconds->palette();
    palette.setColor(QPalette::Base, kCountdownColour);
    m_seconds->setPalette(palette);
    // A new countdown restarts from zero even if one is already running.
    m_countdownElapsed = 0;
    m_countdownTotal = seconds;
    m_countdown.start();
}

// With 3 seconds the field shows 2, then 1, then 0. On that third tick the count is done, so the
// field goes back to 3 and the normal colour returns.
void SendPanel::countdownTick()
{
    ++m_countdownElapsed;
    if (m_countdownElapsed <= m_countdownTotal)
        m_seconds->setText(QString::number(m_countdownTotal - m_countdownElapsed));
    if (m_countdownElapsed >= m_countdownTotal) {
        m_countdown.stop();
        m_seconds->setText(QString::number(m_countdownTotal));
        m_seconds->setPalette(QApplication::palette());
    }
}

std::optional<PanelPreview> SendPanel::preview()
{
    const SendMode current = mode();
    PanelPreview p;
    p.commands = {m_send[0]->text() + QStringLiteral("（") + m_modeList->currentText() + QStringLiteral("）")};
    p.picture = current == SendMode::StaticTemporaryPicture;
    p.takesPicture = p.picture;
    p.threshold = p.picture;
    p.options = m_pictureChoice.options();
    p.pictureName = m_pictureChoice.fileName();
    // inputs() changes the shared holder in custom-font mode. The restorer puts it back when
    // preview returns, so the holder the editor uses is not left changed.
    const TextHolder::Restorer keep(m_context.holder);
    // Only temporary-picture mode passes the chosen picture; other modes pass an empty image.
    p.writes = sendPreviewWrites(inputs(0), p.picture ? m_pictureChoice.picture() : QImage(), p.options);
    return p;
}

void SendPanel::setPictureOptions(const PictureOptions& options)
{
    // Equal options change nothing: no save is scheduled and no preview is asked for.
    if (options == m_pictureChoice.options())
        return;
    m_pictureChoice.setOptions(options);
    // Restarting the single-shot timer delays the write until changes stop for
    // kKeepOptionsAfterMs.
    m_keepOptions.start();
    emit previewChanged();
}

void SendPanel::choosePreviewPicture()
{
    // Only a successful pick asks for a new preview; a cancelled choice leaves everything as it
    // was.
    if (m_pictureChoice.pick(m_context.prompter, m_pictureChoice.folder(m_context.dirs.programDir())))
        emit previewChanged();
}
