// Start-up of the main window: splash, defaults, saved settings, layout and the port probe.
#include "ui/Form1.h"

#include "common/ProgramDirs.h"
#include "common/TextFile.h"
#include "link/BaudCode.h"
#include "records/RecordFile.h"
#include "ui/Controls.h"
#include "ui/Form2.h"
#include "ui/FormLists.h"
#include "ui/SendPanel.h"
#include "ui/TopBar.h"
#include "ui/Twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextEdit>

namespace {

// Used in the send editor, and cached for ScrollLargeFont, when the Fszk_Gdd memo is empty.
const QString kDefaultScrollText = QStringLiteral("视频彩色字幕机信息发布程序。");
// Index in the sorted font list Combo11 where the short-message font starts.
constexpr int kShortMessageFontEntry = 50;

// Empty when the save file is missing or unreadable, or when its first line is not a whole number.
std::optional<int> readSavedNumber(const ProgramDirs& dirs, const QString& file)
{
    const std::optional<QString> line = TextFile::readFirstLine(dirs.saveFile(file));
    return line ? TextFile::parseWholeNumber(*line) : std::nullopt;
}

// A null list or an out-of-range index is ignored and the list keeps its choice, so a default
// index larger than a list does no harm.
void select(QComboBox* list, int index)
{
    if (list && index >= 0 && index < list->count())
        list->setCurrentIndex(index);
}

bool caseInsensitiveLess(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

} // namespace

// Example: families "Arial", "@SimSun", "宋体" give ordered "宋体", "Arial", "@SimSun", and the stable
// case-insensitive sort gives "@SimSun", "Arial", "宋体". Combo11 and Combo24 get the sorted list
// and Combo16 gets the ordered one.
void Form1::fillFontLists()
{
    // Names that begin with a non-ASCII character (Chinese names) first, then the others, and
    // the vertical-writing "@" fonts last; the sorted lists show only the one order.
    const QStringList families = QFontDatabase::families();
    QStringList ordered;
    // Empty names are skipped, so n.at(0) in each test is valid, and the contains check keeps any
    // family from entering ordered twice.
    const auto pass = [&](auto matches) {
        for (const QString& name : families)
            if (!name.isEmpty() && matches(name) && !ordered.contains(name))
                ordered.append(name);
    };
    pass([](const QString& n) { return n.at(0).unicode() > u'~'; });
    pass([](const QString& n) { return n.at(0).unicode() <= u'~' && n.at(0) != u'@'; });
    pass([](const QString& n) { return n.at(0) == u'@'; });

    QStringList sorted = ordered;
    std::stable_sort(sorted.begin(), sorted.end(), caseInsensitiveLess);
    for (const char* name : {"Combo11", "Combo24"}) {
        auto* list = control<QComboBox>(QLatin1String(name));
        list->clear();
        list->addItems(sorted);
        select(list, 0);
    }
    auto* staticFonts = control<QComboBox>(QStringLiteral("Combo16"));
    staticFonts->clear();
    staticFonts->addItems(ordered);
    select(staticFonts, 0);
}

void Form1::load()
{
    const ProgramDirs& dirs = m_services.dirs;
    using Controls::choose;

    // Without a primary screen the earlier dots-per-inch value stays.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        Twips::setDotsPerInch(screen->logicalDotsPerInchX());

    // The other-functions menu starts folded away.
    for (const char* name : {"Frame1", "Label19", "Label2(20)"})
        control<QWidget>(QLatin1String(name))->hide();

    // Mode 0 is applied by calling ModeChange directly, because setCurrentIndex does not emit
    // QComboBox::activated, the signal wired to ModeChange.
    m_sendPanel->modeList()->setCurrentIndex(0);
    m_sendPanel->ModeChange(0);
    select(control<QComboBox>(QStringLiteral("Combo13")), 16);
    select(control<QComboBox>(QStringLiteral("Combo14")), 0);
    select(control<QComboBox>(QStringLiteral("Combo4")), 5);
    select(control<QComboBox>(QStringLiteral("Combo18")), 0);
    select(control<QComboBox>(QStringLiteral("Combo19")), 0);
    control<QWidget>(QStringLiteral("Frame14"))->hide();
    QFont bold = control<QPushButton>(QStringLiteral("Command39(0)"))->font();
    bold.setBold(true);
    control<QPushButton>(QStringLiteral("Command39(0)"))->setFont(bold);
    bold.setBold(false);
    control<QPushButton>(QStringLiteral("Command39(1)"))->setFont(bold);
    select(control<QComboBox>(QStringLiteral("Combo25")), 3);

    Controls::move(control<QWidget>(QStringLiteral("Command25(0)")), 8255, 2500);
    Controls::move(control<QWidget>(QStringLiteral("Command25(1)")), 7255, 2500);
    Controls::move(control<QWidget>(QStringLiteral("Frame2")), 120, 785);
    Controls::move(m_sendPanel->frame(), 120, 1020);
    m_currentPanel = CurrentPanel::Send;

    // Splash window while the settings load.
    m_form2 = new Form2(this);
    m_form2->showCentred();
    QCoreApplication::processEvents();
    hide();

    auto* address = control<QLineEdit>(QStringLiteral("Text1"));
    address->setText(QStringLiteral("0"));
    m_sendPanel->clearLastTexts();
    select(control<QComboBox>(QStringLiteral("Combo26")), 1);
    select(control<QComboBox>(QStringLiteral("Combo27")), 4);

    auto* items = control<QComboBox>(QStringLiteral("Combo20"));
    items->clear();
    items->addItems(FormLists::displayItems());
    select(items, 0);

    Controls::setEditorText(control<QTextEdit>(QStringLiteral("Text13")),
                            QStringLiteral("·74HC595串并行输出芯片及其应用程序\r\n·NE5532制作的耳机放大器\r\n"
                                           "·红外线摄像机的原理特性及其选择"));
    fillFontLists();

    for (const char* name : {"Combo17", "Combo23"}) {
        auto* list = control<QComboBox>(QLatin1String(name));
        list->clear();
        list->addItems(FormLists::heightIncrease());
        select(list, 0);
    }
    for (const char* name : {"Combo15", "Combo22"}) {
        auto* list = control<QComboBox>(QLatin1String(name));
        list->clear();
        list->addItems(FormLists::shifts(QStringLiteral("上移"), QStringLiteral("下移")));
        select(list, 20);
    }
    select(control<QComboBox>(QStringLiteral("Combo21")), 16);
    select(control<QComboBox>(QStringLiteral("Combo5")), 5);
    // With fewer than 51 fonts installed the short-message font falls back to the last one.
    auto* messageFont = control<QComboBox>(QStringLiteral("Combo11"));
    // With no fonts, count() - 1 is -1 and select leaves the list untouched.
    select(messageFont, std::min(kShortMessageFontEntry, messageFont->count() - 1));
    select(control<QComboBox>(QStringLiteral("Combo10(0)")), 0);
    select(control<QComboBox>(QStringLiteral("Combo10(1)")), 10);
    select(control<QComboBox>(QStringLiteral("Combo10(2)")), 10);

    setWindowTitle(QStringLiteral("Tavolin视频静态图文叠加器JT-V1.2"));

    // The last scrolling text comes back into the send editor.
    QString lastText = ReadTextMemo(dirs, QStringLiteral("Fszk_Gdd"));
    if (lastText.isEmpty())
        lastText = kDefaultScrollText;
    Controls::setEditorText(m_sendPanel->editor(), lastText);
    // Cached for ScrollLargeFont, so restoreLastText finds this text before reading any memo.
    m_sendPanel->setLastText(SendMode::ScrollLargeFont, lastText);

    // The first arrangement runs hidden, before the settings are restored; the second runs after
    // show, and 5800 then undoes the 9900 height that ArrangeMainWindow sets.
    ArrangeMainWindow();
    address->setText(QStringLiteral("0"));
    // Runs before restoreSavedSettings, which can write BTL.TXT and xinghao.txt.
    dirs.ensureSaveDir();

    restoreSavedSettings();

    // Start-up leaves the static panel, or the send panel when a send mode was saved.
    show();
    m_form2->hide();
    HideSelectors();
    ArrangeMainWindow();
    setWindowHeight(5800);
    QCoreApplication::processEvents();

    // A saved mode outside 0 to kSendModeCount - 1 is ignored, and mode 0 stays.
    if (const std::optional<int> mode = readSavedNumber(dirs, QStringLiteral("end_fs_mode.txt"));
        mode && *mode >= 0 && *mode < kSendModeCount) {
        choose(m_sendPanel->modeList(), *mode);
    }
    show();
    m_form2->close(); // the splash role is over; the window unloads
    // From here on, resizeEvent refreshes the send panel.
    m_loaded = true;

    // Probe the restored port once, so a missing adapter is reported now.
    if (m_topBar->portList()->currentIndex() > 0) {
        if (m_link.OpenPort())
            m_link.ClosePort();
    }
}

void Form1::restoreSavedSettings()
{
    const ProgramDirs& dirs = m_services.dirs;
    // The serial settings are fixed before any port or speed is chosen.
    m_link.setSettings(QStringLiteral("115200,N,8,1"));

    // setRestoring(true) brackets the restored port and speed choices and is cleared at the end.
    m_topBar->setRestoring(true);
    const std::optional<int> port = readSavedNumber(dirs, QStringLiteral("COM.TXT"));
    // COM.TXT holds a port-list index; a value outside the list is ignored.
    if (port && *port >= 0 && *port < m_topBar->portList()->count())
        Controls::choose(m_topBar->portList(), *port);

    // A missing or unreadable BTL.TXT is (re)made with the factory speed, 115200.
    std::optional<int> baud = readSavedNumber(dirs, QStringLiteral("BTL.TXT"));
    if (!baud || !isBaudCode(*baud)) {
        dirs.saveText(QStringLiteral("BTL.TXT"), QString::number(kDefaultBaudCode));
        baud = kDefaultBaudCode;
    }
    Controls::choose(m_topBar->baudList(), *baud);
    control<QLineEdit>(QStringLiteral("Text1"))->setText(QStringLiteral("0"));

    if (const std::optional<QString> model = TextFile::readFirstLine(dirs.saveFile(QStringLiteral("xinghao.txt")))) {
        // "0" and "1" map to themselves and any other content maps to 2. chooseModel then rewrites
        // xinghao.txt, so "7" becomes "2". A missing file leaves Type-B checked and skips
        // chooseModel.
        const int index = *model == QLatin1String("0") ? 0 : *model == QLatin1String("1") ? 1 : 2;
        auto* option = control<QRadioButton>(QStringLiteral("Option4(%1)").arg(index));
        option->setChecked(true);
        chooseModel(index);
    }
    m_topBar->setRestoring(false);
}
