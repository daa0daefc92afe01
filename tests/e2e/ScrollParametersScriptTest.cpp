// The scroll parameter panel through script mode against the simulated device: the block it
// sends, the yellow rule, and what GDCS.txt keeps and gives back.
#include "SimScriptFixture.h"

namespace {

using ScrollParametersScript = SimScriptTest;

// Command5 opens the scroll parameter panel and Command45 sends its block. With nothing changed,
// the defaults are what goes out and what is kept.
TEST_F(ScrollParametersScript, PanelDefaultsSendTheExampleBlockAndKeepIt)
{
    const ScriptRun r = run(QStringLiteral("click Command5\nshow Label12(9)\nclick Command45\n"));
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_EQ(hex(received(18)), "5A 5B FF 20 00 1A 01 90 02 00 08 16 08 04 00 01 00 1E");
    // GDCS.txt holds the kept parameters as 20 hex digits with no line break.
    EXPECT_EQ(home.readRaw("GDCS.txt"), "18019002000816080100");
    EXPECT_TRUE(r.transcript.contains(QStringLiteral(R"x(show Label12(9) caption="循环间歇时间(秒)")x")));
    EXPECT_TRUE(r.linesStarting("msgbox").isEmpty()) << r.transcript.toStdString();
    // The simulated device's own reading of the block must agree: count code 26, vertical 400,
    // offset 4 and a 30-second interval.
    const sim::ScrollParameters p = sim.device(0).scroll;
    EXPECT_EQ(p.countCode, 26);
    EXPECT_EQ(p.vertical, 400);
    EXPECT_EQ(p.offset, 4);
    EXPECT_EQ(p.intervalSeconds, 30);
}

TEST_F(ScrollParametersScript, YellowSwitchesTheBackgroundTheFileKeepsTheChoice)
{
    // Choosing entry 4 in Combo7(1) turns on the yellow rule. Under it, entry 5 of Combo7(2) is
    // shown and sent as background entry 13.
    const ScriptRun r = run(QStringLiteral("click Command5\nchoose Combo7(1) 4\nchoose Combo7(2) 5\n"
                                           "set Text17 60000\nclick Command45\nshow Combo7(2)\n"));
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    // Only the bytes from 5 on are compared. Besides the background, the 60000 typed into Text17
    // changes the last two bytes.
    EXPECT_EQ(hex(received(18).mid(5)), "1A 01 90 03 0D 08 16 08 04 00 01 EA 60");
    EXPECT_TRUE(r.transcript.contains(QStringLiteral(R"x(show Combo7(2) text="⒕绿背景覆盖" index=13 count=17)x")))
        << r.transcript.toStdString();
    // The file differs from the defaults' file only where the two list choices, 4 and 5, are kept,
    // not the 13 the panel shows. The typed interval is not among the 20 digits.
    EXPECT_EQ(home.readRaw("GDCS.txt"), "18019004050816080100");
    EXPECT_EQ(sim.device(0).scroll.background, 13);
}

TEST_F(ScrollParametersScript, WithoutGdcsTheListsTakeTheirDefaultsAndTheTypedFieldsStay)
{
    // Text16, Text17 and Combo7(5) are set before Command5 opens the panel. With no GDCS.txt, the
    // typed fields keep their values and the list falls back to its default.
    const ScriptRun r = run(QStringLiteral("set Text16 123\nset Text17 45\nchoose Combo7(5) 0\nclick Command5\n"
                                           "show Text16\nshow Text17\nshow Combo7(5)\n"
                                           "click Check6\nclick Command45\n"));
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    // Combo7(5) shows index 8 even though entry 0 was chosen before the panel opened.
    for (const char* shown : {R"(show Text16 text="123")", R"(show Text17 text="45")",
                              R"x(show Combo7(5) text="8(默认)" index=8)x"})
        EXPECT_TRUE(r.transcript.contains(QString::fromUtf8(shown))) << shown << "\n" << r.transcript.toStdString();
    // Not kept: the device is told so in byte 10, and no file is written.
    EXPECT_EQ(hex(received(18).mid(5)), "1A 00 7B 02 00 08 16 08 04 00 00 00 2D");
    EXPECT_EQ(home.readRaw("GDCS.txt"), "<missing>");
}

TEST_F(ScrollParametersScript, NegativeLineIsRefusedBeforeAnythingIsSent)
{
    // There are two refusals. -5 is outside 0-590, and an empty field gets a message of its own;
    // neither sends anything or writes the file.
    const ScriptRun r = run(QStringLiteral("click Command5\nset Text16 -5\nclick Command45\nset Text16 \nclick Command45\n"));
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    // The boxes come in the order of the two clicks.
    EXPECT_EQ(r.linesStarting("msgbox"),
              (QStringList{QStringLiteral(R"(msgbox icon=critical title="错误" text="滚动垂直位置必须为0-590的十进制数" answer=OK)"),
                           QStringLiteral(R"(msgbox icon=critical title="错误" text="滚动垂直位置的参数不能为空" answer=OK)")}));
    EXPECT_TRUE(sim.received().isEmpty());
    EXPECT_EQ(home.readRaw("GDCS.txt"), "<missing>");
}

// One kept-parameters file, together with the four fragments the panel must show after loading it.
struct GdcsCase
{
    const char* name;
    const char* file;
    const char* shown[4]; // Combo7(0), Text16, Combo7(2), Combo7(6) as `show` prints them
};

// Lets gtest print a case by its name in failure messages.
std::ostream& operator<<(std::ostream& os, const GdcsCase& c)
{
    return os << c.name;
}

class KeptParameters : public ScrollParametersScript, public ::testing::WithParamInterface<GdcsCase>
{
};

TEST_P(KeptParameters, FillThePanelOrLeaveItsDefaults)
{
    // The file is written before the program starts, so the panel finds it when Command5 opens it.
    home.writeRaw("GDCS.txt", GetParam().file);
    const ScriptRun r = run(QStringLiteral("click Command5\nshow Combo7(0)\nshow Text16\nshow Combo7(2)\nshow Combo7(6)\n"));
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_TRUE(r.linesStarting("msgbox").isEmpty()) << r.transcript.toStdString();
    const QStringList shown = r.linesStarting("show");
    // Exactly the four requested show lines, checked in order against the fragments.
    ASSERT_EQ(shown.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(shown[i].contains(QString::fromUtf8(GetParam().shown[i]))) << shown[i].toStdString();
}

// The fragments the panel shows on its defaults. Its name and file are never used; the broken-file
// cases reuse its fragments.
const GdcsCase kDefaults{"", "", {R"(text="不停滚动" index=24)", R"(text="400")", R"(index=0 )", R"(text="1" index=1)"}};

INSTANTIATE_TEST_SUITE_P(
    Files, KeptParameters,
    ::testing::Values(
        GdcsCase{"AsWritten", "0501F4030C0A0F051400",
                 {R"(text="6次" index=5)", R"(text="500")", R"(text="⒔蓝背景覆盖" index=12)", R"(text="20" index=20)"}},
        GdcsCase{"CutShort", "0501F403", {kDefaults.shown[0], kDefaults.shown[1], kDefaults.shown[2], kDefaults.shown[3]}},
        GdcsCase{"OtherCharacter", "0501F4030C0A0F05140X",
                 {kDefaults.shown[0], kDefaults.shown[1], kDefaults.shown[2], kDefaults.shown[3]}},
        GdcsCase{"OffsetBeyondItsList", "0501F4030C0A0F054000",
                 {kDefaults.shown[0], kDefaults.shown[1], kDefaults.shown[2], kDefaults.shown[3]}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
