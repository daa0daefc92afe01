/*
 * Builds the static picture and text download panel with its display adjustment controls, and
 * turns their readings into line commands. Each download reads the placement fields and the gray
 * adjustment first, prepares the dots with PrepareStaticPicture or PrepareStaticText, and passes
 * the result to submitDownload, which either records a refusal or submits a command running
 * runStaticDownload. The TextHolder is shared with the send panel; it mirrors this editor and lays
 * out the lines that the text download and the preview draw. That is why opened, downloadText and
 * preview set its width and text again first. Coarse nudges run through HeldNudge and fine ones
 * through nudgeOnce; both show the device's answered position in the X or Y field.
 * m_previewCommand picks the command the preview shows: 0 for the picture, 1 for the text.
 */
#include "ui/panels/static/StaticPanel.h"

#include "common/Clock.h"
#include "common/NotePrompter.h"
#include "common/ProgramDirs.h"
#include "common/Prompter.h"
#include "content/StaticDownload.h"
#include "content/StaticFields.h"
#include "imaging/PictureFile.h"
#include "store/RundownItem.h"
#include "imaging/TextRaster.h"
#include "engine/LineSession.h"
#include "imaging/WorkCanvas.h"
#include "link/SerialLink.h"
#include "ui/shell/SessionProgress.h"
#include "ui/panels/static/HeldNudge.h"
#include "ui/shell/AddressSource.h"
#include "ui/shell/CommandGuard.h"
#include "ui/shell/PanelContext.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/FormLists.h"
#include "ui/widgets/InputRules.h"
#include "ui/widgets/TextHolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Shown by runStaticDownload for the whole download.
const QString kPleaseWait = QStringLiteral("正在下载请稍等...");
// The picture options of the static panel's downloads.
const QString kPictureOptionsFile = QStringLiteral("jz_pic_dots.txt");
// Each change restarts the single-shot timer, so a quick run of option changes writes the options
// file once, 500 ms after the last one.
constexpr int kKeepOptionsAfterMs = 500;
// Target shown for the commands that go to no single address: the nudges and the saving of display
// parameters.
const QString kBroadcast = QStringLiteral("广播");

// The captions beside the fields have no names of their own in the layout; they are reachable
// as Frame12Label(0), Frame12Label(1), ...
struct Caption
{
    const char* text;
    int left;
    int top;
    int width;
};

// The label numbers run on across the three arrays in this order: text captions 0 to 4, placement
// captions 5 to 9 and adjustment captions 10 and 11.
constexpr Caption kTextCaptions[] = {
    {"字体", 6400, 330, 520},   {"字符点阵", 6400, 730, 880},     {"行距", 7950, 730, 430},
    {"字符垂直调整", 6400, 1130, 1230}, {"增高", 6400, 1530, 520},
};
constexpr Caption kPlacementCaptions[] = {
    {"背景", 120, 1910, 1900},     {"图文亮度", 2120, 1910, 1500}, {"水平位移", 3720, 1910, 950},
    {"垂直位移", 4720, 1910, 950}, {"点阵提取时灰度调整", 5720, 1910, 1800},
};
constexpr Caption kAdjustmentCaptions[] = {
    {"← 粗调", 2200, 2860, 1100},
    {"← 细调", 2200, 3380, 1100},
};

// The top of a nudge button comes from kCoarseTop or kFineTop; only its left edge is given here.
struct NudgeButton
{
    const char* name;
    const char* caption;
    int left;
    NudgeAxis axis;
    NudgeDirection direction;
};

// Each array's element 0 moves left or up, element 1 right or down.
constexpr NudgeButton kCoarse[] = {
    {"Command1(0)", "<", 120, NudgeAxis::Horizontal, NudgeDirection::LeftOrUp},
    {"Command1(1)", ">", 620, NudgeAxis::Horizontal, NudgeDirection::RightOrDown},
    {"Command27(0)", "∧", 1120, NudgeAxis::Vertical, NudgeDirection::LeftOrUp},
    {"Command27(1)", "∨", 1620, NudgeAxis::Vertical, NudgeDirection::RightOrDown},
};
constexpr NudgeButton kFine[] = {
    {"Command6(0)", "<", 120, NudgeAxis::Horizontal, NudgeDirection::LeftOrUp},
    {"Command6(1)", ">", 620, NudgeAxis::Horizontal, NudgeDirection::RightOrDown},
    {"Command7(0)", "∧", 1120, NudgeAxis::Vertical, NudgeDirection::LeftOrUp},
    {"Command7(1)", "∨", 1620, NudgeAxis::Vertical, NudgeDirection::RightOrDown},
};
// Row tops of the coarse and fine nudge buttons.
constexpr int kCoarseTop = 2780;
constexpr int kFineTop = 3300;

// A fine nudge holds the window this long after its answer, as the devices' tools always did, so
// that quick clicks do not outrun the device.
int finePauseMs(NudgeAxis axis)
{
    // 100 ms after a horizontal fine nudge, 50 ms after a vertical one.
    return axis == NudgeAxis::Horizontal ? 100 : 50;
}

} // namespace

StaticPanel::StaticPanel(QWidget* form, PanelContext& context)
    : WorkPanel(form), m_context(context), m_pictureChoice(context.dirs, kPictureOptionsFile, ImageUse::StaticPicture)
{
    m_frame = Controls::frame(form, QStringLiteral("Frame12"), QStringLiteral("图形、文字编辑下载"), 120, 1260, 9255, 3980);
    // The counter is captured by reference, so label numbering carries on from one caption array
    // to the next.
    int caption = 0;
    auto addCaptions = [&](const auto& captions) {
        for (const Caption& c : captions)
            Controls::label(m_frame, QStringLiteral("Frame12Label(%1)").arg(caption++), QString::fromUtf8(c.text),
                            c.left, c.top, c.width, 255);
    };
    addCaptions(kTextCaptions);
    addCaptions(kPlacementCaptions);
    addCaptions(kAdjustmentCaptions);
    buildTextControls();
    buildPlacementControls();
    buildAdjustmentControls();
    m_frame->hide();

    m_keepOptions.setSingleShot(true);
    m_keepOptions.setInterval(kKeepOptionsAfterMs);
    connect(&m_keepOptions, &QTimer::timeout, this, [this] { m_pictureChoice.keep(); });
    // Edits to the text or its style switch the preview to the text download (true).
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] { inputChanged(true); });
    for (QComboBox* list : {m_font, m_lineSpacing, m_shift, m_heightIncrease})
        connect(list, &QComboBox::currentIndexChanged, this, [this] { inputChanged(true); });
    connect(m_dotSize, &QLineEdit::textChanged, this, [this] { inputChanged(true); });
    connect(m_bold, &QCheckBox::toggled, this, [this] { inputChanged(true); });
    // Placement edits only refresh the preview and keep the command chosen (false).
    for (QComboBox* list : {m_background, m_brightness})
        connect(list, &QComboBox::currentIndexChanged, this, [this] { inputChanged(false); });
    for (QLineEdit* f : {m_x, m_y})
        connect(f, &QLineEdit::textChanged, this, [this] { inputChanged(false); });
    // Only a valid reading becomes the picture options' threshold and is kept; invalid text leaves
    // the options as they were, but the preview is still refreshed.
    connect(m_grayAdjustment, &QLineEdit::textChanged, this, [this] {
        const FieldReading k = readStaticField(StaticField::GrayAdjustment, m_grayAdjustment->text());
        if (k.ok()) {
            PictureOptions options = m_pictureChoice.options();
            options.thresholdAdjustment = *k.value;
            m_pictureChoice.setOptions(options);
            m_keepOptions.start();
        }
        inputChanged(false);
    });
}

void StaticPanel::buildTextControls()
{
    using namespace Controls;
    // 12-dot characters fill the largest static picture at about 3,200.
    m_editor = Controls::cappedEditor(m_frame, QStringLiteral("RichTextBox4"), 3000, 120, 300, 5000, 1350);
    auto* clear = clickLabel(m_frame, QStringLiteral("Label15"), QStringLiteral("<< 清除"), 5200, 330, 1000, 255);
    m_across = option(m_frame, QStringLiteral("Option5(0)"), QStringLiteral("文字横排"), 5200, 640, 1150, 300);
    m_down = option(m_frame, QStringLiteral("Option5(1)"), QStringLiteral("文字纵排"), 5200, 940, 1150, 300);
    m_across->setChecked(true);
    m_downloadText = button(m_frame, QStringLiteral("Command31"), QStringLiteral("下载字符"), 5200, 1260, 1100, 390);

    m_font = list(m_frame, QStringLiteral("Combo16"), {}, 6950, 300, 2185);
    m_dotSize = field(m_frame, QStringLiteral("Text12"), QStringLiteral("48"), 7300, 700, 550, 330);
    // textStyle uses the index itself as the spacing, so the entries must run from 0 in step with
    // their index.
    m_lineSpacing = list(m_frame, QStringLiteral("Combo4"), FormLists::numbers(0, 16), 8400, 700, 735);
    m_shift = list(m_frame, QStringLiteral("Combo15"), {}, 7650, 1100, 1485);
    m_heightIncrease = list(m_frame, QStringLiteral("Combo17"), {}, 6950, 1500, 1100);
    m_bold = check(m_frame, QStringLiteral("Check4"), QStringLiteral("粗体"), 8250, 1500, 885, 330);

    // The holder mirrors the editor, whatever changed it (typing, clearing, the layout switch).
    connect(m_editor, &QPlainTextEdit::textChanged, this,
            [this] { m_context.holder.setText(Controls::editorText(m_editor)); });
    // Clearing goes through textChanged, so the holder and the preview follow.
    connect(clear, &ClickLabel::clicked, m_editor, &QPlainTextEdit::clear);
    // Both buttons lead to LayoutSwitch, which reads m_down to find the layout chosen.
    connect(m_across, &QRadioButton::clicked, this, &StaticPanel::LayoutSwitch);
    connect(m_down, &QRadioButton::clicked, this, &StaticPanel::LayoutSwitch);
    connect(m_downloadText, &QPushButton::clicked, this, &StaticPanel::downloadText);
    m_context.guard.addCommandControl(m_downloadText);
}

void StaticPanel::buildPlacementControls()
{
    using namespace Controls;
    m_background = list(m_frame, QStringLiteral("Combo13"), FormLists::backgrounds(), 120, 2180, 1900);
    m_brightness = list(m_frame, QStringLiteral("Combo27"), FormLists::pictureBrightness(), 2120, 2180, 1500);
    m_x = field(m_frame, QStringLiteral("Text22"), QStringLiteral("8"), 3720, 2180, 900, 330);
    m_y = field(m_frame, QStringLiteral("Text9"), QStringLiteral("80"), 4720, 2180, 900, 330);
    m_grayAdjustment = field(m_frame, QStringLiteral("Text23"), QStringLiteral("0"), 5720, 2180, 900, 330);
    m_downloadPicture = button(m_frame, QStringLiteral("Command30"), QStringLiteral("下载图片"), 7600, 1980, 1535, 530);
    // Where a download is kept in the device; only the logo place is used from this panel.
    m_savePosition = list(m_frame, QStringLiteral("Combo14"), FormLists::savePositions(), 5720, 1500, 1000);
    // Hidden and set to its first entry in initialise, so downloads from this panel always use
    // that place.
    m_savePosition->hide();
    // Each numeric field gets the shared entry rule, which reports through the panel's prompter.
    for (QLineEdit* f : {m_dotSize, m_x, m_y, m_grayAdjustment})
        bindInputRule(f, m_context.prompter);
    connect(m_downloadPicture, &QPushButton::clicked, this, &StaticPanel::downloadPicture);
    m_context.guard.addCommandControl(m_downloadPicture);
}

void StaticPanel::buildAdjustmentControls()
{
    using namespace Controls;
    // HeldNudge is a child of the panel, so it is destroyed with it.
    m_held = new HeldNudge(m_context, this);
    for (const NudgeButton& b : kCoarse) {
        QPushButton* coarse = button(m_frame, QString::fromLatin1(b.name), QString::fromUtf8(b.caption), b.left,
                                     kCoarseTop, 480, 420);
        // Coarse buttons are not connected to clicked; HeldNudge reacts to press and release, so
        // holding a button repeats the nudge.
        m_held->addButton(coarse, b.axis, b.direction);
        m_context.guard.addCommandControl(coarse);
    }
    for (const NudgeButton& b : kFine) {
        QPushButton* fine =
            button(m_frame, QString::fromLatin1(b.name), QString::fromUtf8(b.caption), b.left, kFineTop, 480, 420);
        // Each click sends exactly one nudge; the table entry is copied into the lambda.
        connect(fine, &QPushButton::clicked, this, [this, b] { nudgeOnce(b.axis, b.direction); });
        m_context.guard.addCommandControl(fine);
    }
    m_save = button(m_frame, QStringLiteral("Command9"), QStringLiteral("修改并保存显示参数"), 3720, 3000, 2600, 500);
    m_context.guard.addCommandControl(m_save);
    // Positions answered during a held repeat land in the X or Y field, as fine nudges do.
    connect(m_held, &HeldNudge::moved, this, &StaticPanel::showPosition);
    connect(m_save, &QPushButton::clicked, this, &StaticPanel::saveDisplayParams);
}

void StaticPanel::initialise(const QStringList& fonts)
{
    // Defaults are set by list index.
    m_background->setCurrentIndex(16);
    m_savePosition->setCurrentIndex(0);
    m_lineSpacing->setCurrentIndex(5);
    m_brightness->setCurrentIndex(4);
    m_font->clear();
    m_font->addItems(fonts);
    if (m_font->count() > 0)
        m_font->setCurrentIndex(0);
    m_heightIncrease->clear();
    m_heightIncrease->addItems(FormLists::heightIncrease());
    m_heightIncrease->setCurrentIndex(0);
    m_shift->clear();
    m_shift->addItems(FormLists::shifts(QStringLiteral("上移"), QStringLiteral("下移")));
    // Index 20 is the neutral shift, as textStyle subtracts 20.
    m_shift->setCurrentIndex(20);
    m_pictureChoice.restore();
    // Writing the field fires its textChanged handler, which reapplies the same threshold and
    // restarts the keep timer.
    m_grayAdjustment->setText(QString::number(m_pictureChoice.options().thresholdAdjustment));
    // Setting the lists is no editing of text: the preview starts on the picture download.
    m_previewCommand = 0;
}

void StaticPanel::opened()
{
    TextHolder& holder = m_context.holder;
    // The width is set before the text so the lines are laid out at this editor's width, not the
    // send panel's.
    holder.setWidth(m_editor->width());
    const QString text = Controls::editorText(m_editor);
    holder.setText(text);
    // In columns the editor shows a turned copy; the text typed across is the one kept.
    if (!m_vertical)
        m_horizontalText = text;
}

void StaticPanel::setEditorLocked(bool locked)
{
    // A locked editor is read-only and shaded; unlocking starts again from the application
    // palette, so the default colour returns.
    m_editor->setReadOnly(locked);
    QPalette palette = QApplication::palette();
    if (locked)
        palette.setColor(QPalette::Base, palette.color(QPalette::Inactive, QPalette::Mid));
    m_editor->setPalette(palette);
}

void StaticPanel::LayoutSwitch()
{
    TextHolder& holder = m_context.holder;
    const bool vertical = m_down->isChecked();
    // Choosing the layout already in force changes nothing: the text typed since is not lost.
    if (vertical == m_vertical)
        return;
    m_vertical = vertical;
    // Back across: unlock, show the kept text again and enable the column option again.
    if (!vertical) {
        setEditorLocked(false);
        Controls::setEditorText(m_editor, m_horizontalText);
        m_down->setEnabled(true);
        return;
    }
    // The text typed across is saved before the editor is overwritten by its turned copy.
    m_horizontalText = Controls::editorText(m_editor);
    m_down->setEnabled(false);
    // The holder must hold the text typed across before lines() is read, so the columns are made
    // from those lines.
    holder.setText(m_horizontalText);
    const QString turned = TransposeVertical(holder.lines());
    Controls::setEditorText(m_editor, turned);
    // The holder then keeps the turned text that the download will draw.
    holder.setText(turned);
    // Locked so that nothing is typed into the turned copy, which the switch back would throw
    // away.
    setEditorLocked(true);
}

std::optional<StaticDisplay> StaticPanel::readDisplay()
{
    // Refusals go to the operator through the panel's prompter.
    return readDisplay(m_context.prompter);
}

// Taking the prompter as a parameter lets the preview collect a refusal as a note instead of
// showing a message box.
std::optional<StaticDisplay> StaticPanel::readDisplay(Prompter& prompter)
{
    StaticDisplay at;
    // X is read before Y, and the first bad field ends the reading, so Y is not judged when X is
    // refused.
    for (auto [field, text, value] : {std::tuple{StaticField::HorizontalPosition, m_x->text(), &at.x},
                                      std::tuple{StaticField::VerticalPosition, m_y->text(), &at.y}}) {
        const FieldReading reading = readStaticField(field, text);
        if (!reading.ok()) {
            prompter.critical(reading.refusal, QStringLiteral("错误"));
            return std::nullopt;
        }
        *value = *reading.value;
    }
    // The background and brightness are taken as list indexes.
    at.background = m_background->currentIndex();
    at.brightness = m_brightness->currentIndex();
    return at;
}

std::optional<int> StaticPanel::readGrayAdjustment()
{
    // An empty field is written back as "0" before it is read; this also fires the field's
    // textChanged handler.
    if (m_grayAdjustment->text().isEmpty())
        m_grayAdjustment->setText(QStringLiteral("0"));
    const FieldReading reading = readStaticField(StaticField::GrayAdjustment, m_grayAdjustment->text());
    if (!reading.ok()) {
        m_context.prompter.critical(reading.refusal, QStringLiteral("错误"));
        return std::nullopt;
    }
    return reading.value;
}

// Done maps to Confirmed, a missing parameter or data acknowledgement to ReplyError, and NotSent
// or LineFailed to Refused.
CommandResult runStaticDownload(LineSession& session, const StaticDots& prepared)
{
    SessionProgress progress(session, kPleaseWait);
    progress.show();
    switch (SendStaticDots(session.link(), session.prompter(), progress, prepared.to, prepared.dots, prepared.at)) {
    case StaticOutcome::Done: return session.result(Outcome::Confirmed);
    case StaticOutcome::NoParameterAck:
    case StaticOutcome::NoDataAck: return session.result(Outcome::ReplyError);
    case StaticOutcome::NotSent:
    case StaticOutcome::LineFailed: break;
    }
    return session.result(Outcome::Refused);
}

// Builds a rundown entry from the same readings as the picture download, without sending anything;
// cancelling the file dialog (an empty path) gives no item.
std::optional<RundownItem> StaticPanel::pictureItem()
{
    const std::optional<StaticDisplay> at = readDisplay();
    if (!at)
        return std::nullopt;
    const std::optional<int> k = readGrayAdjustment();
    if (!k)
        return std::nullopt;
    const QString path = m_context.prompter.openFile(
        {PictureFileFilter.toString(), m_pictureChoice.folder(m_context.dirs.programDir()), QStringLiteral("节目单的图片")});
    if (path.isEmpty())
        return std::nullopt;
    RundownItem item;
    item.kind = RundownKind::StaticPicture;
    item.inputs.picturePath = path;
    item.inputs.x = at->x;
    item.inputs.y = at->y;
    item.inputs.background = at->background;
    item.inputs.brightness = at->brightness;
    item.inputs.threshold = *k;
    return item;
}

void StaticPanel::downloadPicture()
{
    const QString what = m_downloadPicture->text();
    std::optional<StaticDots> prepared;
    // A failed reading leaves prepared empty, and submitDownload then records the refusal.
    if (const std::optional<StaticDisplay> at = readDisplay()) {
        if (const std::optional<int> k = readGrayAdjustment()) {
            prepared = PrepareStaticPicture(
                m_context.prompter, m_context.canvas, *at, *k, m_pictureChoice.folder(m_context.dirs.programDir()),
                [this] { return m_context.addresses.resolve(); }, m_pictureChoice.options());
        }
    }
    submitDownload(what, prepared);
}

void StaticPanel::downloadText()
{
    const QString what = m_downloadText->text();
    std::optional<StaticDots> prepared;
    const std::optional<StaticDisplay> at = readDisplay();
    // Every early exit still goes through submitDownload with nothing prepared, so the guard
    // records the refusal.
    if (!at)
        return submitDownload(what, prepared);
    const FieldReading size = readStaticField(StaticField::DotSize, m_dotSize->text());
    if (!size.ok()) {
        m_context.prompter.critical(size.refusal, QStringLiteral("错误"));
        return submitDownload(what, prepared);
    }
    const std::optional<int> k = readGrayAdjustment();
    if (!k)
        return submitDownload(what, prepared);
    const StaticTextStyle style = textStyle(*size.value);
    // The holder is shared with the send panel: lay the editor's text out again at the editor's
    // width, so the lines drawn are the lines shown here.
    TextHolder& holder = m_context.holder;
    holder.setWidth(m_editor->width());
    holder.setText(Controls::editorText(m_editor));
    prepared = PrepareStaticText(m_context.prompter, m_context.canvas, holder.lines(), style, *at, *k,
                                 [this] { return m_context.addresses.resolve(); });
    submitDownload(what, prepared);
}

void StaticPanel::submitDownload(const QString& what, const std::optional<StaticDots>& prepared)
{
    // Without prepared dots nothing reaches the line; the guard only records the refusal.
    if (!prepared)
        return m_context.guard.refused(what);
    LineCommand command = m_context.guard.command(what);
    command.target = targetText(prepared->to);
    command.summary = prepared->summary;
    // The prepared dots are copied into the command, so later edits on the panel do not change
    // what is sent.
    command.run = [dots = *prepared](LineSession& session) { return runStaticDownload(session, dots); };
    m_context.guard.submit(std::move(command));
}

// One fine nudge: open the port, nudge, show the answered position, close the port and hold the
// line for finePauseMs before the command ends.
void StaticPanel::nudgeOnce(NudgeAxis axis, NudgeDirection direction)
{
    LineCommand command = m_context.guard.command(QStringLiteral("细调") + nudgeWords(axis, direction));
    command.target = kBroadcast;
    // The position is shown only while the panel still exists.
    QPointer<StaticPanel> self(this);
    command.run = [self, axis, direction](LineSession& session) {
        SerialLink& link = session.link();
        if (!link.OpenPort())
            return session.result(Outcome::Refused);
        const std::optional<NudgeReply> reply = NudgeOffset(link, session.prompter(), axis, direction);
        if (!reply)
            return session.result(Outcome::ReplyError);
        session.post([self, axis, position = reply->position] {
            if (self)
                self->showPosition(axis, position);
        });
        link.ClosePort();
        // The pause lies inside the command, so the next nudge waits for it.
        session.clock().pause(finePauseMs(axis));
        // A reply whose check fails still shows its position, but the command counts as
        // ReplyError.
        return session.result(reply->checkOk ? Outcome::Confirmed : Outcome::ReplyError);
    };
    m_context.guard.submit(std::move(command));
}

void StaticPanel::saveDisplayParams()
{
    const QString what = m_save->text();
    const std::optional<StaticDisplay> at = readDisplay();
    // The refusal carries the same target that a submitted save would show.
    if (!at)
        return m_context.guard.refused(what, kBroadcast);
    LineCommand command = m_context.guard.command(what);
    command.target = kBroadcast;
    command.run = [at = *at](LineSession& session) {
        return session.result(SaveDisplayParams(session.link(), session.prompter(), at) ? Outcome::Confirmed
                                                                                          : Outcome::ReplyError);
    };
    m_context.guard.submit(std::move(command));
}

// Setting the field fires its textChanged, so the preview is refreshed too.
void StaticPanel::showPosition(NudgeAxis axis, int position)
{
    // The field's entry rule judges the device's number like any other text.
    (axis == NudgeAxis::Horizontal ? m_x : m_y)->setText(QString::number(position));
}

StaticTextStyle StaticPanel::textStyle(int size) const
{
    StaticTextStyle style;
    style.family = m_font->currentText();
    style.size = size;
    style.lineSpacing = m_lineSpacing->currentIndex();
    // For example, index 18 gives -2, index 20 gives 0 and index 23 gives 3.
    style.shift = m_shift->currentIndex() - 20; // entry 20 is "原形"
    style.extraHeight = m_heightIncrease->currentIndex();
    style.bold = m_bold->isChecked();
    return style;
}

// These are the stored options with a valid gray adjustment field as the threshold; with invalid
// field text, the stored threshold stays.
PictureOptions StaticPanel::pictureOptions() const
{
    PictureOptions options = m_pictureChoice.options();
    const FieldReading k = readStaticField(StaticField::GrayAdjustment, m_grayAdjustment->text());
    if (k.ok())
        options.thresholdAdjustment = *k.value;
    return options;
}

void StaticPanel::inputChanged(bool text)
{
    // Only text edits switch the preview to the text download; placement edits keep the command
    // that was chosen.
    if (text)
        m_previewCommand = 1;
    emit previewChanged();
}

std::optional<PanelPreview> StaticPanel::preview()
{
    PanelPreview p;
    p.commands = {m_downloadPicture->text(), m_downloadText->text()};
    p.command = m_previewCommand;
    // A picture is shown only when the picture download is the command in view.
    p.picture = m_previewCommand == 0;
    p.takesPicture = true;
    p.threshold = true;
    p.options = pictureOptions();
    p.pictureName = m_pictureChoice.fileName();

    // The command's own readings, with what it would tell the operator kept as the preview's note.
    NotePrompter notes;
    const std::optional<StaticDisplay> at = readDisplay(notes);
    if (!at) {
        p.writes.refusal = notes.note();
        return p;
    }
    // An empty adjustment field counts as 0, as the download makes it.
    const QString kText = m_grayAdjustment->text().isEmpty() ? QStringLiteral("0") : m_grayAdjustment->text();
    const FieldReading k = readStaticField(StaticField::GrayAdjustment, kText);
    if (!k.ok()) {
        p.writes.refusal = k.refusal;
        return p;
    }
    // A local canvas, not m_context.canvas, so the preview leaves the download's canvas as it is.
    WorkCanvas canvas;
    if (m_previewCommand == 0) {
        // Without a chosen picture, the canvas stays as it was constructed.
        if (m_pictureChoice.hasPicture())
            canvas.setPicture(m_pictureChoice.picture());
        PictureOptions options = p.options;
        // The threshold comes from the field reading here, with an empty field counted as 0.
        options.thresholdAdjustment = *k.value;
        p.writes = staticPictureWrites(canvas, *at, options);
        return p;
    }
    const FieldReading size = readStaticField(StaticField::DotSize, m_dotSize->text());
    if (!size.ok()) {
        p.writes.refusal = size.refusal;
        return p;
    }
    // The lines as "下载字符" lays them out: the editor's text at the editor's width.
    TextHolder& holder = m_context.holder;
    // The holder is shared, so it is changed only while this Restorer lives, which is until the
    // method returns.
    const TextHolder::Restorer keep(holder);
    holder.setWidth(m_editor->width());
    holder.setText(Controls::editorText(m_editor));
    p.writes = staticTextWrites(canvas, holder.lines(), textStyle(*size.value), *at, *k.value);
    return p;
}

void StaticPanel::choosePreviewCommand(int command)
{
    // A value other than 0 or 1, or the command already shown, changes nothing and emits nothing.
    if (command == m_previewCommand || command < 0 || command > 1)
        return;
    m_previewCommand = command;
    emit previewChanged();
}

void StaticPanel::setPictureOptions(const PictureOptions& options)
{
    // Compared with the options in force, field threshold included, so options that are unchanged
    // are neither stored nor signalled.
    if (options == pictureOptions())
        return;
    m_pictureChoice.setOptions(options);
    m_keepOptions.start();
    // The threshold is the panel's own adjustment field: the field shows what the slider chose.
    if (pictureOptions().thresholdAdjustment != options.thresholdAdjustment)
        m_grayAdjustment->setText(QString::number(options.thresholdAdjustment));
    emit previewChanged();
}

void StaticPanel::choosePreviewPicture()
{
    // A cancelled pick leaves both the picture and the preview command as they were.
    if (!m_pictureChoice.pick(m_context.prompter, m_pictureChoice.folder(m_context.dirs.programDir())))
        return;
    // A newly chosen picture switches the preview to the picture download.
    m_previewCommand = 0;
    emit previewChanged();
}
