// The maintenance frames, the parameter read's queries, the scan's query and message, and the new
// address the address dialog accepts.
#include "device/AddressWrite.h"
#include "device/DeviceScan.h"
#include "device/Maintenance.h"
#include "device/ParameterRead.h"

#include <gtest/gtest.h>

namespace {

AddressTarget broadcast()
{
    return {};
}

// Sets an address with an empty queue. The frames below put that address in the third byte.
AddressTarget specific(quint8 address)
{
    return {address, 0, {}};
}

// The address is FF and the count is the list's length. For example, fromHex("032DC8") gives three
// addresses and a count of 3.
AddressTarget queue(QByteArray addresses)
{
    return {0xFF, quint8(addresses.size()), addresses};
}

// Gives the frame as spaced uppercase hex for direct comparison with the table.
std::string hex(const QByteArray& bytes)
{
    return bytes.toHex(' ').toUpper().toStdString();
}

TEST(MaintenanceFrames, AddressModesAndCodes)
{
    // The queued display-switch and caption-switch frames end in the queue's length (03 and 01).
    // The same frames end in 00 for broadcast and specific targets. addressWriteFrame always goes
    // to FF here, while addressQuery goes to the address it is given.
    const struct
    {
        QByteArray frame;
        const char* expected;
    } cases[] = {
        {displaySwitchFrame(broadcast(), DisplaySwitch::StaticOff), "5A 5B FF 13 00 0C 00"},
        {displaySwitchFrame(specific(7), DisplaySwitch::StaticOff), "5A 5B 07 13 00 0C 00"},
        {displaySwitchFrame(queue(QByteArray::fromHex("032DC8")), DisplaySwitch::StaticOff), "5A 5B FF 13 00 0C 03"},
        {displaySwitchFrame(broadcast(), DisplaySwitch::CancelInterval), "5A 5B FF 13 00 08 00"},
        {displaySwitchFrame(broadcast(), DisplaySwitch::ScrollAndIntervalOff), "5A 5B FF 13 00 09 00"},
        {displaySwitchFrame(broadcast(), DisplaySwitch::ScrollAndIntervalOn), "5A 5B FF 13 00 0A 00"},
        {displaySwitchFrame(broadcast(), DisplaySwitch::StaticOn), "5A 5B FF 13 00 0D 00"},
        {displaySwitchFrame(broadcast(), DisplaySwitch::LogoOff), "5A 5B FF 13 00 0E 00"},
        {displaySwitchFrame(broadcast(), DisplaySwitch::LogoOn), "5A 5B FF 13 00 0F 00"},
        {displaySwitchFrame(broadcast(), DisplaySwitch::ScrollOn), "5A 5B FF 13 00 10 00"},
        {displaySwitchFrame(broadcast(), DisplaySwitch::EndlessScroll), "5A 5B FF 13 00 11 00"},
        {captionSwitchFrame(queue(QByteArray::fromHex("0C")), false), "5A 5B FF 19 00 01"},
        {captionSwitchFrame(specific(3), true), "5A 5B 03 19 01 00"},
        {deviceControlFrame(broadcast(), DeviceControl::Restart), "5A 5B FF 15 05 00"},
        {deviceControlFrame(queue(QByteArray::fromHex("0102")), DeviceControl::EraseStartupDisplay),
         "5A 5B FF 15 06 02"},
        {addressWriteFrame(12), "5A 5B FF 11 00 0C"},
        {addressWriteFrame(254), "5A 5B FF 11 00 FE"},
        {addressQuery(7), "5A 5B 07 12 00 00"},
        {broadcastAddressQuery(), "5A 5B FF 12 00 00"},
        {versionQuery(), "5A 5B FF 10 01 02"},
    };
    // Each case is checked on its own, so one wrong frame does not hide the others.
    for (const auto& c : cases)
        EXPECT_EQ(hex(c.frame), c.expected);
}

TEST(DeviceScan, FoundMessage)
{
    // The count comes first, then one line per address in the order given, each ended by CRLF.
    EXPECT_EQ(scanFoundText({1, 7}),
              QString::fromUtf8("共检测到2个连接的设备，分别为：\r\n地址码为：1的设备\r\n地址码为：7的设备\r\n"));
    EXPECT_EQ(scanFoundText({200}), QString::fromUtf8("共检测到1个连接的设备，分别为：\r\n地址码为：200的设备\r\n"));
}

struct NewAddressCase
{
    const char* text;
    // For a refused entry, `message` is the exact text the dialog must show. For an accepted
    // entry, the message must be empty.
    int expected; // -1: refused
    const char* message;
};

class NewAddressEntry : public ::testing::TestWithParam<NewAddressCase>
{
};

TEST_P(NewAddressEntry, AcceptsOrSaysWhy)
{
    const NewAddressCase& c = GetParam();
    const NewAddress a = checkNewAddress(QString::fromUtf8(c.text));
    if (c.expected < 0) {
        EXPECT_FALSE(a.address);
        EXPECT_EQ(a.message.toStdString(), c.message);
    } else {
        ASSERT_TRUE(a.address);
        EXPECT_EQ(*a.address, c.expected);
        EXPECT_TRUE(a.message.isEmpty());
    }
}

constexpr const char* kNotNumber = "地址码必须为0-254的十进制数";
constexpr const char* kTooLarge = "地址码不能大于254";

// Surrounding spaces are trimmed. Halves round to even: 12.5 gives 12, 13.5 gives 14, 254.5 gives
// 254, and -0.4 gives 0. 254.6 rounds to 255 and, like any larger number, is too large. -1, a 0x
// prefix, letters and empty text are not numbers.
INSTANTIATE_TEST_SUITE_P(
    AddressDialog, NewAddressEntry,
    ::testing::Values(NewAddressCase{"12", 12, ""}, NewAddressCase{"0", 0, ""}, NewAddressCase{"254", 254, ""},
                      NewAddressCase{" 7 ", 7, ""}, NewAddressCase{"12.5", 12, ""}, NewAddressCase{"13.5", 14, ""},
                      NewAddressCase{"254.5", 254, ""}, NewAddressCase{"-0.4", 0, ""},
                      NewAddressCase{"254.6", -1, kTooLarge}, NewAddressCase{"255", -1, kTooLarge},
                      NewAddressCase{"99999999999999999999", -1, kTooLarge}, NewAddressCase{"abc", -1, kNotNumber},
                      NewAddressCase{"-1", -1, kNotNumber}, NewAddressCase{"", -1, kNotNumber},
                      NewAddressCase{"0x10", -1, kNotNumber}));

} // namespace
