/*
 * Builds the send frame, its mode list, editor, static-parameter row and the two send buttons onto
 * the main window, and drives them by send mode. The mode list's index is the SendMode. ModeChange
 * applies a mode by setting visibility and labels, then filling the editor from the last-text
 * cache, a memo file or a record list. It then sets the caption, the saved static parameters and
 * the layout, but stops early if fillEditor refuses. Clicks in the editor pick a record row into
 * Text11 and Text10. A send click copies every control's value into SendInputs, runs a SendAction,
 * caches the sent text per mode and may start the Text18 countdown.
 */
#include "ui/SendPanel.h"

#include "common/ProgramDirs.h"
#include "common/Prompter.h"
#include "common/TextFile.h"
#include "imaging/TextRaster.h"
#include "send/SendAction.h"
#include "send/StaticParamFile.h"
#include "ui/Controls.h"
#include "ui/FormLists.h"
#include "ui/Twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextEdit>

namespace {

// Frame4's title is this prefix followed by the mode list's current text.
const QString kCaptionPrefix = QStringLiteral("当前发送模式 >> ");
// Background of Text18 while a countdown runs.
const QColor kCountdownColour(255, 128, 128);

// The record file a list mode shows.
QString recordFileOf(SendMode mode)
{
    switch (mode) {
    case SendMode::ScrollLargeMessage: return QStringLiteral("DXD");
    case SendMode::ScrollSmallMessage: return QStringLiteral("DXX");
    case SendMode::ScrollShortcut: return QStringLiteral("ZhKj16");
    case SendMode::StaticStoredPicture: return QStringLiteral("JzPic");
    default: return QString();
    }
}

bool isListMode(SendMode mode)
{
    return !recordFileOf(mode).isEmpty();
}

bool isStaticMode(SendMode mode)
{
    // Depends on enum order: StaticCustomFont and every mode after it count as static.
    return int(mode) >= int(SendMode::StaticCustomFont);
}

// A saved value outside the list's range leaves the current choice.
void selectIfValid(QComboBox* list, int index)
{
    if (index >= 0 && index < list->count())
        list->setCurrentIndex(index);
}

} // namespace

SendPanel::SendPanel(QWidget* form, SendPanelServices services)
    : QObject(form), m_form(form), m_services(std::move(services)), m_records(m_services.dirs)
{
    buildControls(form);
    // One tick per second drives countdownTick.
    m_countdown.setInterval(1000);
    connect(&m_countdown, &QTimer::timeout, this, &SendPanel::countdownTick);
}

template <typename T> T* SendPanel::control(const char* name) const
{
    // Searches the whole form, not just Frame4, so it also reaches Text10, Text11, Text13, the
    // send buttons and other panels' frames such as Frame10 and Frame12.
    return m_form->findChild<T*>(QLatin1String(name));
}

void SendPanel::buildControls(QWidget* form)
{
    using namespace Controls;
    m_frame = Controls::frame(form, QStringLiteral("Frame4"), kCaptionPrefix, 120, 1020, 9255, 2415);
    auto* modeButton = button(m_frame, QStringLiteral("Command8"), QStringLiteral("发送模式选择"), 7200, 300, 1900, 495);
    m_modeList = list(m_frame, QStringLiteral("Combo8"), FormLists::sendModes(), 7200, 515, 1900);
    m_modeList->hide();
    m_editor = Controls::editor(m_frame, QStringLiteral("RichTextBox1(0)"), 120, 360, 6855, 1920);
    // The filter goes on the viewport, because a QPlainTextEdit receives its mouse events there.
    m_editor->viewport()->installEventFilter(this);

    // The static display parameters row, under the editor and clear of the send buttons: small
    // captions above the fields say what each one sets.
    auto* row = Controls::frame(m_frame, QStringLiteral("Frame7"), QString(), 120, 1720, 6960, 680);
    // Used for caption positions only; the field widgets below repeat the same lefts and widths.
    struct Field
    {
        const char* name;
        const char* caption;
        int left;
        int width;
    };
    static constexpr Field kRow[] = {
        {"Combo21", "背景", 40, 1400},    {"Combo26", "亮度", 1460, 1060}, {"Combo25", "水平", 2540, 560},
        {"Text21", "垂直位置", 3120, 560}, {"Combo5", "行距", 3700, 560},  {"Text19", "字符点阵", 4280, 540},
        {"Combo22", "垂直调整", 4840, 900}, {"Combo23", "加高", 5760, 580},
    };
    QFont small = row->font();
    // Captions and fields in the row use 85% of the row's font size.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    row->setFont(small);
    for (int i = 0; i < int(std::size(kRow)); ++i) {
        const Field& f = kRow[i];
        // The captions are named Label7_0 to Label7_7.
        label(row, QStringLiteral("Label7_%1").arg(i), QString::fromUtf8(f.caption), f.left, 20, f.width, 220);
    }
    list(row, QStringLiteral("Combo21"), FormLists::backgrounds(), 40, 260, 1400);
    list(row, QStringLiteral("Combo26"), FormLists::captionBrightness(), 1460, 260, 1060);
    list(row, QStringLiteral("Combo25"), FormLists::numbers(0, 62), 2540, 260, 560);
    field(row, QStringLiteral("Text21"), QStringLiteral("150"), 3120, 260, 560, 330);
    list(row, QStringLiteral("Combo5"), FormLists::numbers(0, 16), 3700, 260, 560);
    field(row, QStringLiteral("Text19"), QStringLiteral("32"), 4280, 260, 540, 330);
    list(row, QStringLiteral("Combo22"), FormLists::shifts(QStringLiteral("上移"), QStringLiteral("下移")), 4840,
         260, 900);
    list(row, QStringLiteral("Combo23"), FormLists::heightIncrease(), 5760, 260, 580);
    check(row, QStringLiteral("Check2"), QStringLiteral("粗体"), 6360, 260, 600, 330);
    row->hide();

    // Font and direction of custom-font text.
    auto* group = Controls::frame(m_frame, QStringLiteral("Frame16"), QString(), 5200, 300, 1900, 1350);
    list(group, QStringLiteral("Combo24"), {}, 60, 200, 1780);
    auto* across = option(group, QStringLiteral("Option1(0)"), QStringLiteral("文字横排"), 60, 600, 1700, 300);
    auto* down = option(group, QStringLiteral("Option1(1)"), QStringLiteral("文字纵排"), 60, 950, 1700, 300);
    across->setChecked(true);
    group->hide();

    field(m_frame, QStringLiteral("Text18"), QStringLiteral("0"), 7135, 1060, 500, 300);
    label(m_frame, QStringLiteral("Label7"), QStringLiteral("秒后自动关闭"), 7680, 1090, 1400, 255);
    check(m_frame, QStringLiteral("Check8"), QStringLiteral("并设为开机滚动"), 7435, 1440, 1700, 300);
    m_seconds = m_frame->findChild<QLineEdit*>(QStringLiteral("Text18"));

    // Beside the panel on the window itself.
    m_send[1] = button(form, QStringLiteral("Command25(1)"), QStringLiteral("追加"), 7255, 2500, 955, 735);
    m_send[0] = button(form, QStringLiteral("Command25(0)"), QStringLiteral("刷新发送"), 8255, 2500, 955, 735);
    field(form, QStringLiteral("Text10"), QString(), 120, 3480, 7000, 300)->setReadOnly(true);
    field(form, QStringLiteral("Text11"), QString(), 7200, 3480, 600, 300);
    // Hidden holder of the text that is rendered; its width decides where lines wrap.
    Controls::holder(form, QStringLiteral("Text13"), 120, 3480, 5000, 1350)->hide();

    connect(modeButton, &QPushButton::clicked, this, [this, modeButton] {
        // The list drops from the button: left-aligned with it, its top 280 twips above the
        // button's bottom.
        Controls::move(m_modeList, Controls::left(modeButton),
                       Controls::top(modeButton) + Controls::height(modeButton) - 280);
        m_modeList->showPopup();
    });
    // activated fires only on a user's choice, so code that changes the index must call ModeChange
    // itself.
    connect(m_modeList, &QComboBox::activated, this, &SendPanel::ModeChange);
    for (int i = 0; i < 2; ++i) {
        connect(m_send[i], &QPushButton::clicked, this, [this, i] { SendActionClicked(i); });
        m_send[i]->setMouseTracking(true);
        m_send[i]->installEventFilter(this);
    }
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        // In custom-font mode every edit is copied to the holder, so rendering sees the current
        // text.
        if (mode() == SendMode::StaticCustomFont)
            Controls::setEditorText(control<QTextEdit>("Text13"), Controls::editorText(m_editor));
    });
    connect(across, &QRadioButton::clicked, this, [this] { VerticalText(false); });
    connect(down, &QRadioButton::clicked, this, [this] { VerticalText(true); });
}

SendMode SendPanel::mode() const
{
    const int index = m_modeList->currentIndex();
    // An empty list (index -1) or an out-of-range index counts as ScrollLargeFont.
    return index >= 0 && index < kSendModeCount ? SendMode(index) : SendMode::ScrollLargeFont;
}

bool SendPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Moving onto either send button closes an open mode list.
    if (event->type() == QEvent::MouseMove && (watched == m_send[0] || watched == m_send[1]) &&
        m_modeList->isVisible())
        m_modeList->hide();
    if (watched == m_editor->viewport() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Let the editor place the caret first, then pick the row as a click does.
        m_editor->viewport()->removeEventFilter(this);
        QCoreApplication::sendEvent(m_editor->viewport(), event);
        m_editor->viewport()->installEventFilter(this);
        // List modes get their whole line selected; every mode from ScrollLargeMessage on also
        // records the row.
        if (isListMode(mode()))
            SetTextLength();
        if (int(mode()) >= int(SendMode::ScrollLargeMessage))
            chooseRow();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void SendPanel::ModeChange(int index)
{
    // Out-of-range indexes, such as -1, are ignored.
    if (index < 0 || index >= kSendModeCount)
        return;
    const SendMode mode = SendMode(index);

    m_editor->setPalette(QApplication::palette());
    m_send[0]->show();
    m_send[1]->show();
    Controls::move(m_send[0], 8255, 2500);
    // Check8 is shown only for modes 0 and 1.
    control<QCheckBox>("Check8")->setVisible(index <= 1);
    control<QLineEdit>("Text10")->setVisible(isListMode(mode));
    control<QLineEdit>("Text11")->setVisible(isListMode(mode));

    // Static modes narrow the editor to 5000 twips, clear of Frame16, which starts at 5200.
    if (isStaticMode(mode))
        Controls::place(m_editor, 120, 360, 5000, 1350);
    else
        Controls::place(m_editor, 120, 360, 6855, 1920);
    control<QGroupBox>("Frame16")->setVisible(isStaticMode(mode));
    if (!isStaticMode(mode))
        m_send[0]->setText(QStringLiteral("刷新发送"));

    // Frame7 is hidden for every mode; fillEditor shows it again for the static modes.
    control<QGroupBox>("Frame7")->hide();
    for (const char* name : {"Frame10", "Frame12"})
        if (auto* other = control<QWidget>(name))
            other->hide();
    m_frame->show();
    m_modeList->hide();

    applyModeControls(mode);
    if (mode == SendMode::StaticCustomFont)
        copyToHolder();
    // When fillEditor refuses, the caption, saved static parameters and layout are not updated,
    // and the editor keeps its text.
    if (!fillEditor(mode))
        return;
    showModeCaption();
    restoreStaticParams(mode);
    SendPanelLayout();
}

void SendPanel::applyModeControls(SendMode mode)
{
    const auto enable = [this](std::initializer_list<const char*> names, bool on) {
        for (const char* name : names)
            control<QWidget>(name)->setEnabled(on);
    };
    m_editor->setEnabled(true);
    switch (mode) {
    case SendMode::ScrollLargeFont:
    case SendMode::ScrollSmallFont:
    case SendMode::ScrollLargeMessage:
    // The second button reads "追加" for the four scroll modes and "设为开机" for the shortcut and
    // stored-picture modes, and is hidden in static modes.
    case SendMode::ScrollSmallMessage: m_send[1]->setText(QStringLiteral("追加")); break;
    case SendMode::ScrollShortcut:
    case SendMode::StaticStoredPicture: m_send[1]->setText(QStringLiteral("设为开机")); break;
    case SendMode::StaticCustomFont:
    case SendMode::StaticTemporaryPicture:
    case SendMode::StaticLargeFont:
    case SendMode::StaticSmallFont:
        m_send[1]->hide();
        m_send[1]->setText(QStringLiteral("小号字体"));
        break;
    }
    if (!isStaticMode(mode))
        return;

    const bool custom = mode == SendMode::StaticCustomFont;
    const bool picture = mode == SendMode::StaticTemporaryPicture;
    m_send[0]->setText(picture ? QStringLiteral("传送图片") : QStringLiteral("刷新发送"));
    enable({"Combo21", "Combo26", "Combo25", "Text21"}, true);
    // Dot size, shift and height increase are enabled only for custom font. Line spacing and the
    // editor are disabled for the temporary-picture mode.
    enable({"Text19", "Combo22", "Combo23"}, custom);
    enable({"Combo5"}, !picture);
    control<QCheckBox>("Check2")->setVisible(custom);
    control<QRadioButton>("Option1(0)")->setVisible(custom);
    control<QRadioButton>("Option1(1)")->setVisible(custom);
    control<QComboBox>("Combo24")->setEnabled(custom);
    m_editor->setEnabled(!picture);
}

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
        if (TextFile::parseRounded(m_services.specificAddress()) == 255) {
            m_services.prompter.critical(QStringLiteral("这个操作只能制定特定设备"));
            return false;
        }
        showList(recordFileOf(mode));
        return true;
    // Stored pictures are listed without the address check.
    case SendMode::StaticStoredPicture:
        showList(recordFileOf(mode));
        return true;
    case SendMode::StaticCustomFont:
    case SendMode::StaticTemporaryPicture:
    case SendMode::StaticLargeFont:
    case SendMode::StaticSmallFont: {
        copyToHolder();
        control<QGroupBox>("Frame7")->show();
        // The parameter row and the font group get the inactive Mid colour as their background.
        QPalette inactive = QApplication::palette();
        inactive.setColor(QPalette::Window, inactive.color(QPalette::Inactive, QPalette::Mid));
        control<QGroupBox>("Frame7")->setPalette(inactive);
        control<QGroupBox>("Frame16")->setPalette(inactive);
        // In the temporary-picture mode the editor text is left as it is.
        if (mode != SendMode::StaticTemporaryPicture)
            restoreLastText(mode);
        setEditorLocked(false);
        return true;
    }
    }
    return true;
}

void SendPanel::restoreLastText(SendMode mode)
{
    // slot is a reference, so a memo read here is cached in m_lastText and the file is not read
    // again for this mode.
    QString& slot = m_lastText[size_t(mode)];
    if (!slot.isEmpty()) {
        Controls::setEditorText(m_editor, slot);
        return;
    }
    const QString memo = ReadTextMemo(m_services.dirs, QString::fromLatin1(lastTextFileOf(mode)));
    // An empty memo leaves the editor's current text, and the slot stays empty, so the file is
    // tried again next time.
    if (memo.isEmpty())
        return;
    Controls::setEditorText(m_editor, memo);
    slot = memo;
}

void SendPanel::showList(const QString& recordFile)
{
    QString error;
    m_records.LoadRecordList(recordFile, &error);
    // A load error is only logged; the list is still shown from whatever displayText returns.
    if (!error.isEmpty())
        qWarning("%s", qPrintable(error));
    // The list is read-only, so rows are picked by clicking, not edited.
    setEditorLocked(true);
    Controls::setEditorText(m_editor, m_records.displayText(recordFile));
}

void SendPanel::restoreStaticParams(SendMode mode)
{
    const QString file = QString::fromLatin1(staticParamFileOf(mode));
    // Modes without a parameter file return here, and an unreadable file leaves the controls
    // unchanged.
    if (file.isEmpty())
        return;
    const std::optional<StaticParams> p = StaticParamFile::read(m_services.dirs.saveFile(file));
    if (!p)
        return;
    selectIfValid(control<QComboBox>("Combo24"), p->fontIndex);
    selectIfValid(control<QComboBox>("Combo26"), p->brightness);
    control<QLineEdit>("Text19")->setText(p->dotSize);
    selectIfValid(control<QComboBox>("Combo5"), p->lineSpacing);
    selectIfValid(control<QComboBox>("Combo25"), p->horizontalOffset);
    control<QLineEdit>("Text21")->setText(p->verticalPosition);
    selectIfValid(control<QComboBox>("Combo22"), p->shift);
    selectIfValid(control<QComboBox>("Combo23"), p->heightIncrease);
    selectIfValid(control<QComboBox>("Combo21"), p->background);
    control<QCheckBox>("Check2")->setChecked(p->bold != 0);
}

void SendPanel::showModeCaption()
{
    m_frame->setTitle(kCaptionPrefix + m_modeList->currentText());
}

void SendPanel::SendPanelLayout()
{
    auto* check8 = control<QCheckBox>("Check8");
    if (m_modeList->currentIndex() == 0 || m_modeList->currentIndex() == 1) {
        check8->show();
        // The send buttons stand on the window, the tick box inside the panel.
        Controls::move(check8, Controls::left(m_send[1]) - Controls::left(m_frame) + 300,
                       Controls::top(control<QWidget>("Label7")) + 350);
        for (QPushButton* b : m_send)
            Controls::place(b, Controls::left(b), 2800, 955, 535);
    } else {
        check8->hide();
        for (QPushButton* b : m_send)
            Controls::place(b, Controls::left(b), 2500, 955, 735);
    }
}

void SendPanel::setEditorLocked(bool locked)
{
    m_editor->setReadOnly(locked);
}

void SendPanel::copyToHolder()
{
    auto* holder = control<QTextEdit>("Text13");
    // The width is set before the text so the holder wraps where the editor does. The text is kept
    // as the horizontal text that VerticalText restores.
    Controls::setHolderWidth(holder, m_editor->width());
    const QString text = Controls::editorText(m_editor);
    Controls::setEditorText(holder, text);
    m_horizontalText = text;
}

void SendPanel::SetTextLength()
{
    const QString text = m_editor->toPlainText();
    const int caret = m_editor->textCursor().position();
    // Nothing happens when the caret is at the very start or at the start of a line.
    if (caret <= 0 || caret > text.size() || text.at(caret - 1) == u'\n')
        return;
    // Example: in "ab\ncd" with the caret at 4, start is 3 and there is no later newline, so "cd"
    // up to 5 is selected. With the caret at 1, start is 0 and the end is 3, selecting "ab\n" with
    // its newline.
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
    // Block numbers count newline-separated lines whatever the on-screen wrapping, and the +1
    // makes the row 1-based.
    const int row = cursor.document()->findBlock(cursor.selectionStart()).blockNumber() + 1;
    control<QLineEdit>("Text11")->setText(QString::number(row));
    if (isListMode(mode()))
        control<QLineEdit>("Text10")->setText(m_records.slotText(recordFileOf(mode()), row));
}

void SendPanel::VerticalText(bool vertical)
{
    auto* holder = control<QTextEdit>("Text13");
    auto* down = control<QRadioButton>("Option1(1)");
    if (vertical) {
        // The horizontal text is kept for the way back. The down option is disabled so it cannot
        // fire again until horizontal is chosen.
        m_horizontalText = Controls::editorText(m_editor);
        down->setEnabled(false);
        // Transposes the holder's lines, wrapped at the holder's width, and shows the result
        // read-only on a greyed base.
        const QString turned = TransposeVertical(EditLines(holder->document()));
        Controls::setEditorText(m_editor, turned);
        Controls::setEditorText(holder, turned);
        setEditorLocked(true);
        QPalette inactive = m_editor->palette();
        inactive.setColor(QPalette::Base, QApplication::palette().color(QPalette::Inactive, QPalette::Mid));
        m_editor->setPalette(inactive);
    } else {
        setEditorLocked(false);
        m_editor->setPalette(QApplication::palette());
        // The stored horizontal text comes back, and the options return to horizontal with
        // vertical enabled again.
        Controls::setEditorText(m_editor, m_horizontalText);
        down->setEnabled(true);
        down->setChecked(false);
        control<QRadioButton>("Option1(0)")->setChecked(true);
    }
}

void SendPanel::SendActionClicked(int button)
{
    const SendMode current = mode();
    SendInputs in;
    in.mode = current;
    in.button = button;
    in.editorText = Controls::editorText(m_editor);
    in.rowText = control<QLineEdit>("Text11")->text();
    in.secondsText = m_seconds->text();
    in.bootScroll = control<QCheckBox>("Check8")->isChecked();
    in.horizontalOffset = control<QComboBox>("Combo25")->currentIndex();
    in.verticalPositionText = control<QLineEdit>("Text21")->text();
    in.background = control<QComboBox>("Combo21")->currentIndex();
    in.brightness = control<QComboBox>("Combo26")->currentIndex();
    in.lineSpacing = control<QComboBox>("Combo5")->currentIndex();
    in.horizontal = control<QRadioButton>("Option1(0)")->isChecked();
    in.dotSizeText = control<QLineEdit>("Text19")->text();
    in.fontIndex = control<QComboBox>("Combo24")->currentIndex();
    in.customStyle.family = control<QComboBox>("Combo24")->currentText();
    // Combo22's index minus 20: load's default index 20 gives shift 0, and index 0 gives -20.
    in.customStyle.shift = control<QComboBox>("Combo22")->currentIndex() - 20;
    in.customStyle.extraHeight = control<QComboBox>("Combo23")->currentIndex();
    in.customStyle.bold = control<QCheckBox>("Check2")->isChecked();
    if (current == SendMode::StaticCustomFont) {
        // Wide enough that the holder shows the text's own lines, none wrapped.
        auto* holder = control<QTextEdit>("Text13");
        Controls::setEditorText(holder, in.editorText);
        // The holder keeps this wide setting until copyToHolder sets it back to the editor's
        // width.
        Controls::setHolderWidth(holder, Twips::toPx(10000));
        in.customLines = EditLines(holder->document());
    }

    // A fresh SendAction is built for each click from the panel's services; the address callback
    // goes to run.
    SendAction action(m_services.link, m_services.prompter, m_services.clock, m_services.dirs, m_services.canvas);
    const SendResult result = action.run(in, m_services.resolveAddress);
    // The sent text, when given, replaces this mode's cached last text.
    if (result.lastText)
        m_lastText[size_t(current)] = *result.lastText;
    // A countdown starts only for a positive number of seconds.
    if (result.countdownSeconds > 0)
        startCountdown(result.countdownSeconds);
}

void SendPanel::startCountdown(int seconds)
{
    // Text18 is coloured, and both counters restart, for each new countdown.
    QPalette palette = m_seconds->palette();
    palette.setColor(QPalette::Base, kCountdownColour);
    m_seconds->setPalette(palette);
    m_countdownElapsed = 0;
    m_countdownTotal = seconds;
    m_countdown.start();
}

void SendPanel::countdownTick()
{
    // Example with 3 seconds: the ticks show 2, 1 and 0; the third tick stops the timer and puts
    // back "3" and the default palette, so the field shows its original value again.
    ++m_countdownElapsed;
    if (m_countdownElapsed <= m_countdownTotal) {
        m_seconds->setText(QString::number(m_countdownTotal - m_countdownElapsed));
        QCoreApplication::processEvents();
    }
    if (m_countdownElapsed >= m_countdownTotal) {
        m_countdown.stop();
        m_seconds->setText(QString::number(m_countdownTotal));
        m_seconds->setPalette(QApplication::palette());
    }
}
