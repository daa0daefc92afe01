/*
 * Tests the pieces that turn an operator's choices into bytes for the device: command frames and
 * their XOR check, the address queue built from the address book, and the resolution of broadcast,
 * queue and single-address modes. It also covers the texts for port errors and the mapping from
 * COM numbers to device paths. Each helper is called directly with hand-built input.
 * ResolveAddress reports refusals through a RecordingPrompter, whose collected messages the tests
 * read back to check text, icon and title.
 */
#include "link/Addressing.h"
#include "link/CommandFrame.h"
#include "link/CommErrorTable.h"
#include "link/PortMap.h"

#include "RecordingPrompter.h"

#include <gtest/gtest.h>

namespace {

// Builds an address book from literal (text, checked) pairs, so each test can write its list on
// one line.
QList<AddressEntry> book(std::initializer_list<std::pair<const char*, bool>> entries)
{
    QList<AddressEntry> list;
    for (const auto& [text, checked] : entries)
        list.append({QString::fromLatin1(text), checked});
    return list;
}

TEST(CommandFrame, StartTargetClassParameters)
{
    // A frame is the start bytes 5A 5B, then the target address copied unchanged (0xFF or 7), then
    // one byte for the command class, then the parameters as given.
    EXPECT_EQ(CommandFrame::build(0xFF, CommandClass::DisplaySwitch, QByteArray::fromHex("000C00")).toHex(' '),
              "5a 5b ff 13 00 0c 00");
    EXPECT_EQ(CommandFrame::build(7, CommandClass::DisplaySwitch, QByteArray::fromHex("000C00")).toHex(' '),
              "5a 5b 07 13 00 0c 00");
    EXPECT_EQ(CommandFrame::build(0xFF, CommandClass::SetBaud, {0x77, 0x03}).toHex(' '), "5a 5b ff 17 77 03");
    EXPECT_EQ(CommandFrame::build(0xFF, CommandClass::CaptionToggle, {0x00, 0x00}).toHex(' '), "5a 5b ff ab 00 00");
}

TEST(CommandFrame, XorCheck)
{
    // The check folds every byte with XOR: 01 ^ 02 = 03 and FF ^ FF = 00. An empty array gives 0.
    EXPECT_EQ(CommandFrame::xorCheck(QByteArray::fromHex("0102")), 0x03);
    EXPECT_EQ(CommandFrame::xorCheck(QByteArray::fromHex("FFFF")), 0x00);
    EXPECT_EQ(CommandFrame::xorCheck({}), 0x00);
}

TEST(QueueString, ThreeDigitGroupsOfCheckedEntriesInListOrder)
{
    // Each checked entry becomes three zero-padded digits, in list order. So 3, 45 and 200 give
    // 003045200, and the unchecked 9 is skipped. With nothing checked the result is an empty
    // string.
    EXPECT_EQ(BuildQueueString(book({{"3", true}, {"9", false}, {"45", true}, {"200", true}})), "003045200");
    EXPECT_EQ(BuildQueueString(book({{"3", false}})), "");
    EXPECT_EQ(BuildQueueString({}), "");
    EXPECT_EQ(BuildQueueString(book({{"0", true}, {"99", true}, {"100", true}})), "000099100");
}

TEST(ResolveAddress, Broadcast)
{
    RecordingPrompter prompter;
    // Broadcast ignores both the typed address and the book: the target is 0xFF and no queue goes
    // out.
    const auto target = ResolveAddress(AddressMode::Broadcast, "7", book({{"3", true}}), prompter);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->target, 0xFF);
    EXPECT_EQ(target->queueCount, 0);
    EXPECT_TRUE(target->queue.isEmpty());
}

TEST(ResolveAddress, QueueCarriesCheckedAddresses)
{
    RecordingPrompter prompter;
    const auto target =
        ResolveAddress(AddressMode::Queue, "0", book({{"3", true}, {"4", false}, {"45", true}, {"200", true}}),
                       prompter);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->target, 0xFF);
    EXPECT_EQ(target->queueCount, 3);
    // The queue holds one byte per checked address, so 3, 45 and 200 become 03 2d c8. The target
    // stays 0xFF and queueCount counts the entries.
    EXPECT_EQ(target->queue.toHex(' '), "03 2d c8");
    EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST(ResolveAddress, EmptyQueueIsRefusedWithMessage)
{
    RecordingPrompter prompter;
    // A queue with nothing checked is refused with exactly one critical message and an empty
    // title.
    EXPECT_FALSE(ResolveAddress(AddressMode::Queue, "0", book({{"3", false}}), prompter));
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(prompter.messages[0].text,
              QString::fromUtf8("你选择了“按地址队列”发送方式，但尚未编辑设备地址，或没有选择对象地址！"));
    EXPECT_EQ(prompter.messages[0].icon, MsgIcon::Critical);
    EXPECT_TRUE(prompter.messages[0].title.isEmpty());
}

TEST(ResolveAddress, QueueOfMoreThan255IsRefused)
{
    QList<AddressEntry> many;
    // 256 checked entries, values 0 to 254 and then 0 again. The repeat shows duplicates are
    // allowed and only the count matters.
    for (int i = 0; i < 256; ++i)
        many.append({QString::number(i % 255), true});
    RecordingPrompter prompter;
    EXPECT_FALSE(ResolveAddress(AddressMode::Queue, "0", many, prompter));
    EXPECT_EQ(prompter.messages.size(), 1);
    many.removeLast();
    // One entry fewer, 255 in all, is accepted using the same prompter.
    EXPECT_TRUE(ResolveAddress(AddressMode::Queue, "0", many, prompter));
}

struct SpecificCase
{
    const char* text;
    int expected; // -1: refused
    // Text of the single message expected when the address is refused.
    const char* message;
};

class SpecificAddress : public ::testing::TestWithParam<SpecificCase>
{
};

TEST_P(SpecificAddress, ResolvesOrRefuses)
{
    const SpecificCase& c = GetParam();
    RecordingPrompter prompter;
    // Specific mode reads only the typed text, so the book is left empty.
    const auto target = ResolveAddress(AddressMode::Specific, QString::fromUtf8(c.text), {}, prompter);
    if (c.expected < 0) {
        EXPECT_FALSE(target);
        ASSERT_EQ(prompter.messages.size(), 1);
        EXPECT_EQ(prompter.messages[0].text.toStdString(), c.message);
        // Refusals here carry the title 错误, unlike the queue refusal with its empty title.
        EXPECT_EQ(prompter.messages[0].title, QString::fromUtf8("错误"));
    } else {
        ASSERT_TRUE(target);
        EXPECT_EQ(target->target, c.expected);
        EXPECT_EQ(target->queueCount, 0);
        EXPECT_TRUE(prompter.messages.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SpecificAddress,
                         ::testing::Values(SpecificCase{"7", 7, ""}, SpecificCase{"0", 0, ""},
                                           SpecificCase{"255", 255, ""}, SpecificCase{" 12 ", 12, ""},
                                           SpecificCase{"12.5", 12, ""}, SpecificCase{"13.5", 14, ""},
                                           SpecificCase{"254.7", 255, ""},
                                           SpecificCase{"256", -1, "地址码不能大于255"},
                                           SpecificCase{"255.6", -1, "地址码不能大于255"},
                                           SpecificCase{"", -1, "地址码必须为0-255的十进制数"},
                                           SpecificCase{"-1", -1, "地址码必须为0-255的十进制数"},
                                           SpecificCase{"abc", -1, "地址码必须为0-255的十进制数"},
                                           SpecificCase{"1e2", -1, "地址码必须为0-255的十进制数"}));

TEST(CommErrorTable, KnownCodesAndFallback)
{
    // Known codes fill in the device path. Unknown codes such as 8017 and 42 come back as their
    // own number in text.
    EXPECT_EQ(commErrorText(8002, "/dev/ttyS3"), QString::fromUtf8("该串口不存在！\r\n找不到设备 /dev/ttyS3，请检查它是否已插好。"));
    EXPECT_EQ(commErrorText(8005, "/dev/ttyUSB1"), QString::fromUtf8("串口已被占用\r\n设备 /dev/ttyUSB1 正被另一个程序使用。"));
    EXPECT_EQ(commErrorText(8012), QString::fromUtf8("串口还没打开，先选好波特率！"));
    EXPECT_EQ(commErrorText(1006), QString::fromUtf8("端口溢出"));
    EXPECT_EQ(commErrorText(8017), "8017");
    EXPECT_EQ(commErrorText(42), "42");
    // The advice names the node's own group; a "%" in a value is never taken for a placeholder.
    EXPECT_EQ(commErrorText(CommError::AccessDenied, "/dev/ttyUSB0", {"uucp"}),
              QString::fromUtf8("没有权限打开串口 /dev/ttyUSB0。\r\n请把当前用户加入 uucp 组：sudo usermod -aG uucp $USER ，"
                                "然后注销并重新登录。"));
    EXPECT_EQ(commErrorText(CommError::AccessDeniedOwnerOnly, "/dev/%2x", {"op"}),
              QString::fromUtf8("没有权限打开串口 /dev/%2x。\r\n这个设备只允许用户 op 读写，请让系统管理员修改它的权限"
                                "（例如用 udev 规则把它交给 dialout 组）。"));
    // A network address is named in the message in the same way as a device node.
    EXPECT_EQ(commErrorText(CommError::ConnectionDropped, "rfc2217://127.0.0.1:4001"),
              QString::fromUtf8("与网络串口服务器 rfc2217://127.0.0.1:4001 的连接已断开，发送已中止。\r\n"
                                "请检查网络连接和服务器，然后重新发送。"));
}

TEST(PortMap, DefaultsOverridesAndEntries)
{
    // COM1 gives ttyUSB0, COM4 ttyUSB3, COM5 ttyACM0, COM9 ttyS0 and COM12 ttyS3. Both 0 and 13
    // give an empty path.
    EXPECT_EQ(PortMap::defaultDevice(1), "/dev/ttyUSB0");
    EXPECT_EQ(PortMap::defaultDevice(4), "/dev/ttyUSB3");
    EXPECT_EQ(PortMap::defaultDevice(5), "/dev/ttyACM0");
    EXPECT_EQ(PortMap::defaultDevice(9), "/dev/ttyS0");
    EXPECT_EQ(PortMap::defaultDevice(12), "/dev/ttyS3");
    EXPECT_EQ(PortMap::defaultDevice(0), "");
    EXPECT_EQ(PortMap::defaultDevice(13), "");

    int com = 0;
    QString device;
    // An entry has the form COMn=path. The prefix matches in any case, blanks around the parts are
    // trimmed, 0 and 13 are refused as numbers, and an empty path is refused.
    EXPECT_TRUE(PortMap::parseEntry("COM3=/dev/ttyUSB1", &com, &device));
    EXPECT_EQ(com, 3);
    EXPECT_EQ(device, "/dev/ttyUSB1");
    EXPECT_TRUE(PortMap::parseEntry(" com12 = /dev/serial/by-id/usb-x ", &com, &device));
    EXPECT_EQ(com, 12);
    EXPECT_EQ(device, "/dev/serial/by-id/usb-x");
    EXPECT_FALSE(PortMap::parseEntry("COM13=/dev/x", &com, &device));
    EXPECT_FALSE(PortMap::parseEntry("COM0=/dev/x", &com, &device));
    EXPECT_FALSE(PortMap::parseEntry("COM3=", &com, &device));
    EXPECT_FALSE(PortMap::parseEntry("garbage", &com, &device));

    // set overrides one number while the others fall back to the defaults, so COM3 stays
    // /dev/ttyUSB2.
    PortMap map;
    map.set(2, "/dev/pts/9");
    EXPECT_EQ(map.devicePath(2), "/dev/pts/9");
    EXPECT_EQ(map.devicePath(3), "/dev/ttyUSB2");
}

} // namespace
