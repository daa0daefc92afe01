// Start-up and shutdown of the main window with the settings files a user may have.
#include "common/Clock.h"
#include "common/ProgramDirs.h"
#include "link/PortMap.h"
#include "ui/widgets/Controls.h"
#include "ui/shell/Form1.h"
#include "ui/panels/send/SendPanel.h"
#include "ui/shell/TopBar.h"

#include "WindowFixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>

#include "ui/widgets/FontLists.h"
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Start-up tests need nothing beyond the window fixture.
class Startup : public WindowTest
{
};

// With the save folder removed, start() must create it again and write the default baud index 7 to
// BTL.TXT. COM.TXT is still missing afterwards, since read reports "<missing>" for it.
TEST_F(Startup, EmptyProgramDirectory)
{
    QDir(dirs.saveDir()).removeRecursively();
    start();
    EXPECT_TRUE(QDir(dirs.saveDir()).exists());
    EXPECT_EQ(read("BTL.TXT"), "7");
    EXPECT_EQ(find<QComboBox>("Combo2")->currentIndex(), 7);
    EXPECT_EQ(find<QComboBox>("Combo1")->currentIndex(), 0);
    EXPECT_EQ(read("COM.TXT"), "<missing>");
    EXPECT_EQ(editorText("RichTextBox1(0)"), QString::fromUtf8("视频彩色字幕机信息发布程序。"));
    // At start-up the static panel (Frame12) is shown and Frame4 and Frame13 are hidden, which
    // matches CurrentPanel::StaticContent.
    EXPECT_FALSE(find<QWidget>("Frame12")->isHidden());
    EXPECT_TRUE(find<QWidget>("Frame4")->isHidden());
    EXPECT_TRUE(find<QWidget>("Frame13")->isHidden());
    EXPECT_TRUE(prompter.messages.isEmpty()); // no port chosen: no probe, no message
    EXPECT_EQ(form->currentPanel(), CurrentPanel::StaticContent);
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8("Tavolin视频静态图文叠加器JT-V1.2"));
    EXPECT_EQ(find<QLineEdit>("Text1")->text(), "0");
    EXPECT_EQ(editorText("RichTextBox3"), QString::fromUtf8("  串 口：关闭\r\n 波特率：115200,N,8,1"));
}

// For each list, the table gives its selected index, that entry's text and its number of entries.
TEST_F(Startup, InitialListSelections)
{
    start();
    const struct
    {
        const char* list;
        int index;
        const char* text;
        int count;
    } expected[] = {
        {"Combo8", 0, "滚动—内置大号字库", 10},   {"Combo13", 16, "⒘无背景全透明", 17},
        {"Combo14", 0, "台标/角标", 1},           {"Combo4", 5, "5", 17},
        {"Combo18", 0, "大号", 2},                {"Combo19", 0, "1", 16},
        {"Combo25", 3, "3", 63},                  {"Combo26", 1, "字符较亮", 4},
        {"Combo27", 4, "黑色图文", 5},            {"Combo20", 0, "全部关闭（保存）", 18},
        {"Combo17", 0, "原形", 21},               {"Combo23", 0, "原形", 21},
        {"Combo15", 20, "原形", 41},              {"Combo22", 20, "原形", 41},
        {"Combo21", 16, "⒘无背景全透明", 17},     {"Combo5", 5, "5", 17},
        {"Combo10(0)", 0, "大号", 2},             {"Combo10(1)", 10, "0", 21},
        {"Combo10(2)", 10, "11", 30},
    };
    for (const auto& e : expected) {
        auto* list = find<QComboBox>(e.list);
        ASSERT_NE(list, nullptr) << e.list;
        EXPECT_EQ(list->currentIndex(), e.index) << e.list;
        EXPECT_EQ(list->currentText(), QString::fromUtf8(e.text)) << e.list;
        EXPECT_EQ(list->count(), e.count) << e.list;
    }
    auto* items = find<QComboBox>("Combo20");
    EXPECT_EQ(items->itemText(16), QString::fromUtf8("全部打开（保存）"));
    // Entry 8 of Combo20 is padded with 21 leading spaces, and the spaces are part of its text.
    EXPECT_EQ(items->itemText(8), QString(21, QLatin1Char(' ')) + QString::fromUtf8("取消退出"));
    EXPECT_EQ(find<QComboBox>("Combo15")->itemText(0), QString::fromUtf8("上移20"));
    EXPECT_EQ(find<QComboBox>("Combo15")->itemText(40), QString::fromUtf8("下移20"));
    // The sample text of the holder is replaced by the static editor's text when that panel opens.
    EXPECT_EQ(editorText("Text13"), editorText("RichTextBox4"));
}

// Every font list must keep three groups in order: fonts that write Simplified Chinese, then the
// others, then names starting with "@". The phase value can only rise, so a font seen after a
// later group fails.
TEST_F(Startup, FontListsPutChineseFontsFirst)
{
    start();
    auto* unsorted = find<QComboBox>("Combo16");
    ASSERT_GT(unsorted->count(), 0);
    const auto group = [](const QString& name) {
        return name.startsWith(u'@') ? 2
               : QFontDatabase::writingSystems(name).contains(QFontDatabase::SimplifiedChinese) ? 0
                                                                                                : 1;
    };
    // Fonts that write Simplified Chinese first, then the others, "@" names last; in every list.
    for (const char* name : {"Combo16", "Combo24", "Combo11"}) {
        auto* list = find<QComboBox>(name);
        EXPECT_EQ(list->count(), unsorted->count()) << name;
        int phase = 0;
        for (int i = 0; i < list->count(); ++i) {
            const int g = group(list->itemText(i));
            EXPECT_GE(g, phase) << name << " " << list->itemText(i).toStdString();
            phase = std::max(phase, g);
        }
    }
    // The test machines have WenQuanYi Zen Hei: the custom-font text defaults to a Chinese font.
    EXPECT_EQ(group(find<QComboBox>("Combo24")->itemText(0)), 0) << find<QComboBox>("Combo24")->itemText(0).toStdString();
    EXPECT_EQ(group(unsorted->itemText(0)), 0);
    // Combo11 selects entry 50, or the last entry when there are fewer. With 30 fonts it would
    // select 29.
    const int expectedMessageFont = std::min(50, unsorted->count() - 1);
    EXPECT_EQ(find<QComboBox>("Combo11")->currentIndex(), expectedMessageFont);
}

// Ordered keeps each group in input order. Sorted orders each group case-insensitively ("beta"
// before "C059" before "Zeta"), and "@" names come last in both. "C059 [UKWN]" appears as "C059",
// while "Dup [A]" and "Dup [B]", whose bare names would be the same, keep their suffixes.
TEST(FontLists, PlainNamesGroupsAndSortedGroups)
{
    const QStringList families{"Zeta", "C059 [UKWN]", "文泉驿正黑", "@Vert", "AR PL UMing", "Dup [A]", "Dup [B]", "beta"};
    const QStringList chinese{"文泉驿正黑", "AR PL UMing"};
    const FontLists lists = arrangeFontLists(families, [&](const QString& f) { return chinese.contains(f); });
    EXPECT_EQ(lists.ordered, (QStringList{"文泉驿正黑", "AR PL UMing", "Zeta", "C059", "Dup [A]", "Dup [B]", "beta", "@Vert"}));
    EXPECT_EQ(lists.sorted, (QStringList{"AR PL UMing", "文泉驿正黑", "beta", "C059", "Dup [A]", "Dup [B]", "Zeta", "@Vert"}));
}

// One damaged settings file: a name for the generated test, the file's name and its raw bytes.
struct BadSetting
{
    const char* name;
    const char* file;
    QByteArray content;
};

class StartupWithBadSettings : public Startup, public ::testing::WithParamInterface<BadSetting>
{
};

// Whatever the bad file holds, start-up shows no message and falls back to port 0, baud index 7,
// mode 0 and the static panel. BTL.TXT ends as "7" even when it was the damaged file, and closing
// writes mode "0".
TEST_P(StartupWithBadSettings, DefaultsWithoutAMessageAndTheNextWriteRepairs)
{
    write(QLatin1String(GetParam().file), GetParam().content);
    start();
    EXPECT_TRUE(prompter.messages.isEmpty());
    EXPECT_EQ(find<QComboBox>("Combo1")->currentIndex(), 0);
    EXPECT_EQ(find<QComboBox>("Combo2")->currentIndex(), 7);
    EXPECT_EQ(find<QComboBox>("Combo8")->currentIndex(), 0);
    EXPECT_FALSE(find<QWidget>("Frame12")->isHidden());
    EXPECT_EQ(editorText("RichTextBox3"), QString::fromUtf8("  串 口：关闭\r\n 波特率：115200,N,8,1"));
    EXPECT_EQ(read("BTL.TXT"), "7");
    form->close();
    EXPECT_EQ(read("end_fs_mode.txt"), "0");
}

// The contents include empty files, words, fractions, numbers that are negative, huge or just past
// the end, a UTF-16 byte-order mark and raw bytes. "8" is out of range for the baud list and "13"
// for the port list. The last lambda turns each name into the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Files, StartupWithBadSettings,
    ::testing::Values(BadSetting{"EmptyCom", "COM.TXT", ""}, BadSetting{"TextCom", "COM.TXT", "COM3"},
                      BadSetting{"NegativeCom", "COM.TXT", "-1"}, BadSetting{"HugeCom", "COM.TXT", "99999999999"},
                      BadSetting{"OutOfRangeCom", "COM.TXT", "13"},
                      BadSetting{"BinaryCom", "COM.TXT", QByteArray("\x00\xff\xfe\x01", 4)},
                      BadSetting{"EmptyBaud", "BTL.TXT", ""}, BadSetting{"TextBaud", "BTL.TXT", "fast"},
                      BadSetting{"OutOfRangeBaud", "BTL.TXT", "8"}, BadSetting{"NegativeBaud", "BTL.TXT", "-3"},
                      BadSetting{"Utf16Baud", "BTL.TXT", QByteArray("\xff\xfe" "3\x00", 4)},
                      BadSetting{"FractionBaud", "BTL.TXT", "3.5"},
                      BadSetting{"EmptyMode", "end_fs_mode.txt", ""},
                      BadSetting{"TextMode", "end_fs_mode.txt", "send"},
                      BadSetting{"TooLargeMode", "end_fs_mode.txt", "12"},
                      BadSetting{"BelowNoneMode", "end_fs_mode.txt", "-7"},
                      BadSetting{"GbkGarbageMode", "end_fs_mode.txt", "\xb7\xa2\xcb\xcd"}),
    [](const auto& info) { return std::string(info.param.name); });

// Baud index 3 gives link settings "9600,N,8,1". Restoring mode 3 shows Frame4 in place of the
// static panel.
TEST_F(Startup, SavedValuesComeBack)
{
    write("BTL.TXT", "3\r\n");
    write("end_fs_mode.txt", "3");
    start();
    EXPECT_EQ(find<QComboBox>("Combo2")->currentIndex(), 3);
    EXPECT_EQ(form->link().settings(), "9600,N,8,1");
    EXPECT_EQ(read("BTL.TXT"), "3\r\n"); // the restore does not rewrite it
    EXPECT_EQ(find<QComboBox>("Combo8")->currentIndex(), 3);
    EXPECT_FALSE(find<QWidget>("Frame4")->isHidden());
    EXPECT_TRUE(find<QWidget>("Frame12")->isHidden());
    EXPECT_EQ(find<QGroupBox>("Frame4")->title(), QString::fromUtf8("当前发送模式 >> 滚动—小号图文短信"));
}

// An unknown model number falls back to the third option, which disables the three short-message
// controls, and the file is rewritten as "2".
TEST_F(Startup, UnknownModelIsTypeCAndRewritten)
{
    write("xinghao.txt", "5");
    start();
    EXPECT_TRUE(find<QRadioButton>("Option4(2)")->isChecked());
    for (const char* name : {"Combo10(1)", "Combo10(2)", "Label6"})
        EXPECT_FALSE(find<QWidget>(name)->isEnabled()) << name;
    EXPECT_EQ(read("xinghao.txt"), "2");
}

// A known model is applied, its controls are enabled, and the file is left as written.
TEST_F(Startup, ModelAEnablesShortMessageAdjustments)
{
    write("xinghao.txt", "0");
    start();
    EXPECT_TRUE(find<QRadioButton>("Option4(0)")->isChecked());
    for (const char* name : {"Combo10(1)", "Combo10(2)", "Label6"})
        EXPECT_TRUE(find<QWidget>(name)->isEnabled()) << name;
    EXPECT_EQ(read("xinghao.txt"), "0");
}

TEST_F(Startup, LastScrollTextOfTwoLines)
{
    write("Fszk_Gdd.TXT", "\xb5\xda\xd2\xbb\xd0\xd0\r\n\xb5\xda\xb6\xfe\xd0\xd0\r\n"); // 第一行, 第二行 in GBK
    start();
    // The final line break of the GBK file is dropped both in the editor and in the panel's stored
    // last text.
    EXPECT_EQ(editorText("RichTextBox1(0)"), QString::fromUtf8("第一行\r\n第二行"));
    EXPECT_EQ(form->sendPanel()->lastText(SendMode::ScrollLargeFont), QString::fromUtf8("第一行\r\n第二行"));
}

TEST_F(Startup, ClosingWithNoSendModeWritesMinusOne)
{
    start();
    // With no mode selected (index -1), closing must write "-1", not a default.
    find<QComboBox>("Combo8")->setCurrentIndex(-1);
    form->close();
    EXPECT_EQ(read("end_fs_mode.txt"), "-1");
}

TEST_F(Startup, WindowIsFixedWidthAndStartUpHeight)
{
    start();
    EXPECT_EQ(form->width(), 640);   // 9600 twips at 96 dots per inch
    // 5800 × 96 / 1440 is 386.67, which rounds to 387.
    EXPECT_EQ(form->height(), 387);  // 5800 twips
    // Equal minimum and maximum sizes keep the window from being resized.
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
}

} // namespace
