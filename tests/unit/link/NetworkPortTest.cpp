// Serial lines over the network: the addresses operators write, the Telnet bytes of RFC 2217 as
// hand-written hex, and the ports against servers of the test's own on the loopback interface.
#include "common/Clock.h"
#include "link/CommErrorTable.h"
#include "link/NetworkPort.h"
#include "link/PortMap.h"
#include "link/Rfc2217Port.h"
#include "link/SerialLink.h"

#include "LoopbackListener.h"
#include "RecordingPrompter.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace {

// Turns hex text such as "5AFF01" into bytes.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text));
}

// Upper-case, space-separated hex as std::string, so a gtest failure shows readable byte lists
// that match the expected literals.
std::string hexOf(const QByteArray& bytes)
{
    return bytes.toHex(' ').toUpper().toStdString();
}

// ---- addresses ----

struct AddressCase
{
    const char* path;
    NetworkScheme scheme; // None: not a valid network address
    const char* host;
    int port;
};

TEST(NetworkAddress, ParsesWhatOperatorsWrite)
{
    // Schemes match in any case, brackets around an IPv6 host are removed and a trailing slash is
    // accepted. The port must lie between 1 and 65535. A missing port or host, or a blank in the
    // host, makes parse return nothing.
    const AddressCase cases[] = {
        {"rfc2217://127.0.0.1:4001", NetworkScheme::Rfc2217, "127.0.0.1", 4001},
        {"tcp://serial-server.local:7000", NetworkScheme::RawTcp, "serial-server.local", 7000},
        {"RFC2217://[::1]:2000", NetworkScheme::Rfc2217, "::1", 2000},
        {"tcp://127.0.0.1:65535/", NetworkScheme::RawTcp, "127.0.0.1", 65535},
        {"tcp://127.0.0.1", NetworkScheme::None, "", 0},        // no port
        {"tcp://127.0.0.1:0", NetworkScheme::None, "", 0},      // port 0
        {"tcp://127.0.0.1:65536", NetworkScheme::None, "", 0},  // beyond the range
        {"rfc2217://:4001", NetworkScheme::None, "", 0},        // no host
        {"rfc2217://a b:4001", NetworkScheme::None, "", 0},     // a blank in the host
        {"/dev/ttyUSB0", NetworkScheme::None, "", 0},
    };
    for (const AddressCase& c : cases) {
        const std::optional<NetworkAddress> a = NetworkAddress::parse(QString::fromLatin1(c.path));
        if (c.scheme == NetworkScheme::None) {
            EXPECT_FALSE(a) << c.path;
            continue;
        }
        ASSERT_TRUE(a) << c.path;
        EXPECT_EQ(a->scheme, c.scheme) << c.path;
        EXPECT_EQ(a->host, QString::fromLatin1(c.host)) << c.path;
        EXPECT_EQ(a->port, c.port) << c.path;
    }
    EXPECT_EQ(NetworkAddress::schemeOf("tcp://x"), NetworkScheme::RawTcp); // bad, but still no device node
    // A device path has no scheme at all.
    EXPECT_EQ(NetworkAddress::schemeOf("/dev/serial/by-id/usb-x"), NetworkScheme::None);
}

// ---- the Telnet bytes ----

TEST(TelnetCodec, WhatTheClientSends)
{
    // escape doubles every FF, so each of the three FF bytes in 5A FF 01 FF FF becomes FF FF,
    // giving eight bytes.
    EXPECT_EQ(hexOf(TelnetCodec::escape(hex("5AFF01FFFF"))), "5A FF FF 01 FF FF FF FF");
    TelnetCodec codec;
    // The greeting is five three-byte Telnet commands, 15 bytes in all; FakeRfc2217Server depends
    // on that length.
    EXPECT_EQ(hexOf(codec.greeting()), "FF FB 00 FF FD 00 FF FB 03 FF FD 03 FF FB 2C");
    // SET-BAUDRATE in network order, 8 data bits, no parity, one stop bit, no flow control.
    EXPECT_EQ(hexOf(TelnetCodec::lineSettings(115200)),
              "FF FA 2C 01 00 01 C2 00 FF F0 FF FA 2C 02 08 FF F0 FF FA 2C 03 01 FF F0 "
              "FF FA 2C 04 01 FF F0 FF FA 2C 05 01 FF F0");
    // Ten bytes print as 29 characters, 20 digits plus 9 spaces; 9600 is 0x00002580.
    EXPECT_EQ(hexOf(TelnetCodec::lineSettings(9600)).substr(0, 29), "FF FA 2C 01 00 00 25 80 FF F0");
}

struct FeedCase
{
    const char* name;
    const char* server; // what the server sends, after our greeting
    // Bytes the codec should pass on as line data.
    const char* data;
    // Bytes the codec should send back to the server.
    const char* reply;
    bool agreed;
    bool refused;
    quint32 baud; // 0: none confirmed
};

class TelnetFeed : public ::testing::TestWithParam<FeedCase>
{
};

TEST_P(TelnetFeed, WholeOrByteByByte)
{
    const FeedCase& c = GetParam();
    // Each case runs twice, once whole and once one byte per feed call. A command split across
    // calls must decode the same, so the codec has to keep partial state between calls.
    for (const bool byteByByte : {false, true}) {
        TelnetCodec codec;
        // The greeting goes out first, as in a session. The expected replies count the server's
        // answers to these offers as acknowledgements that need no answer.
        codec.greeting();
        QByteArray data;
        QByteArray reply;
        const QByteArray in = hex(c.server);
        if (byteByByte) {
            for (char b : in)
                codec.feed(QByteArrayView(&b, 1), &data, &reply);
        } else {
            codec.feed(in, &data, &reply);
        }
        SCOPED_TRACE(byteByByte ? "byte by byte" : "whole");
        EXPECT_EQ(hexOf(data), hexOf(hex(c.data)));
        EXPECT_EQ(hexOf(reply), hexOf(hex(c.reply)));
        EXPECT_EQ(codec.comPortAgreed(), c.agreed);
        EXPECT_EQ(codec.comPortRefused(), c.refused);
        EXPECT_EQ(codec.confirmedBaud().value_or(0), c.baud);
    }
}

// In these streams FF FF is one data byte and FF F1 is dropped. The server's subcommand 0x65
// carries the speed it set, with any FF inside doubled, so 00 00 FF FF FF FF reads as 0xFFFF.
// Unknown options are turned down, and FF FE 2C marks the COM port option as refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, TelnetFeed,
    ::testing::Values(
        FeedCase{"DoubledIacIsOneDataByte", "41FFFF42", "41FF42", "", false, false, 0},
        FeedCase{"NopBetweenDataIsDropped", "41FFF142", "4142", "", false, false, 0},
        // ser2net's opening: its echo is refused, everything we offered is acknowledged silently.
        FeedCase{"Ser2netGreeting", "FFFB03FFFD03FFFB01FFFE01FFFD00FFFB00FFFD2C", "", "FFFE01", true, false, 0},
        FeedCase{"BaudConfirmed", "FFFD2CFFFA2C650001C200FFF0", "", "", true, false, 115200},
        FeedCase{"IacDoubledInsideTheAnswer", "FFFD2CFFFA2C650000FFFFFFFFFFF0", "", "", true, false, 0xFFFF},
        FeedCase{"NotificationsChangeNothing", "FFFD2CFFFA2C6B00FFF0FFFA2C6A60FFF099", "99", "", true, false, 0},
        FeedCase{"OptionRefused", "FFFE2C", "", "", false, true, 0},
        FeedCase{"UnknownOptionsRefused", "FFFD05FFFB05", "", "FFFC05FFFE05", false, false, 0},
        // An option turned off after it was on is acknowledged once, and only once.
        FeedCase{"BinaryWithdrawn", "FFFD00FFFE00FFFE00", "", "FFFC00", false, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- against servers of the test's own ----

// Reads from fd until `count` bytes have come or two seconds pass.
QByteArray readBytes(int fd, int count)
{
    QByteArray got;
    while (got.size() < count) {
        pollfd pfd{fd, POLLIN, 0};
        // A poll timeout or error ends the wait early, and the caller gets whatever arrived.
        if (::poll(&pfd, 1, 2000) <= 0)
            break;
        char buffer[256];
        // The call never asks for more than is still missing, so bytes meant for a later readBytes
        // call stay in the socket.
        const ssize_t n = ::recv(fd, buffer, size_t(std::min<qsizetype>(count - got.size(), sizeof buffer)), 0);
        // Zero means the peer closed the connection.
        if (n <= 0)
            break;
        got.append(buffer, n);
    }
    return got;
}

void sendBytes(int fd, const QByteArray& bytes)
{
    // MSG_NOSIGNAL turns a write to a closed peer into an error rather than SIGPIPE. A failed
    // ASSERT here returns only from this helper, not from the calling test.
    ASSERT_EQ(::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL), bytes.size());
}

TEST(NetworkPort, RawBytesBothWaysThenTheServerHangsUp)
{
    Listener server;
    NetworkPort port;
    // open connects at once, and the listener's queue holds the connection until accept is called
    // below.
    ASSERT_EQ(port.open(server.url("tcp"), 115200), CommError::None);
    // A raw TCP line has no way to set the line speed.
    EXPECT_FALSE(port.setsLineSpeed());
    const int peer = server.accept();
    ASSERT_GE(peer, 0);

    // A raw line carries 0xFF as it is.
    const QByteArray frame = hex("5A5BFFAB0101");
    ASSERT_EQ(port.write(frame.constData(), frame.size(), 50), frame.size());
    EXPECT_EQ(hexOf(readBytes(peer, 6)), "5A 5B FF AB 01 01");
    sendBytes(peer, hex("99FF"));
    // The two bytes may arrive in separate reads, so the loop runs until both are in or a wait
    // fails.
    while (port.inputCount() < 2 && port.waitForInput(2000)) {
    }
    EXPECT_EQ(hexOf(port.takeInput()), "99 FF");

    ::close(peer);
    // With the peer gone the wait returns false, the port records ConnectionDropped, and writes
    // then return -1.
    EXPECT_FALSE(port.waitForInput(2000));
    EXPECT_EQ(port.lastError(), CommError::ConnectionDropped);
    EXPECT_EQ(port.write(frame.constData(), frame.size(), 50), -1);
    EXPECT_TRUE(port.isOpen()); // closing is the link's part
}

TEST(NetworkPort, ConnectFailures)
{
    NetworkPort port;
    // An address without a port is rejected as NetworkAddressBad.
    EXPECT_EQ(port.open(QStringLiteral("tcp://127.0.0.1"), 9600), CommError::NetworkAddressBad);

    Listener closed;
    const QString refusedUrl = closed.url("tcp");
    closed.close();
    // Closing the listener leaves a loopback port with nothing behind it, so the connection is
    // refused.
    EXPECT_EQ(port.open(refusedUrl, 9600), CommError::ConnectRefused);
    EXPECT_FALSE(port.isOpen());

    // A server whose queue of unaccepted connections is full lets further ones go unanswered.
    Listener full(0);
    std::vector<int> waiting;
    for (int i = 0; i < 4; ++i) {
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(full.port());
        ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        waiting.push_back(s);
    }
    port.setConnectTimeoutMs(300);
    // With the queue full, open gives up after the 300 ms set above.
    EXPECT_EQ(port.open(full.url("tcp"), 9600), CommError::ConnectTimedOut);
    EXPECT_FALSE(port.isOpen());
    for (int s : waiting)
        ::close(s);
}

// Plays an RFC 2217 server on its own thread: agrees to the option, reads the client's greeting
// and settings, answers the speed with `confirm`, then takes `dataIn` bytes and sends `dataOut`.
struct FakeRfc2217Server
{
    Listener listener;
    QByteArray opening = hex("FFFD2C"); // DO COM-PORT-OPTION
    // Sent after the settings are read; when empty, nothing is sent.
    QByteArray confirm;
    // Bytes expected after the 15-byte greeting; a full lineSettings is 38.
    int settingsBytes = 0;
    // Number of data bytes to read before sending dataOut.
    int dataIn = 0;
    QByteArray dataOut;
    // Written on the server thread, so read heardSettings and heardData only after join.
    QByteArray heardSettings;
    QByteArray heardData;
    std::thread thread;

    void start()
    {
        thread = std::thread([this] {
            const int peer = listener.accept();
            if (peer < 0)
                return;
            sendBytes(peer, opening);
            // 15 is the greeting's length, so 15 + 38 reads the greeting and the settings in one
            // call.
            heardSettings = readBytes(peer, 15 + settingsBytes);
            sendBytes(peer, confirm);
            heardData = readBytes(peer, dataIn);
            sendBytes(peer, dataOut);
            // Returns when the client closes or after two quiet seconds.
            readBytes(peer, 1); // until the client closes
            ::close(peer);
        });
    }
    // Joining here stops the thread from outliving the members it writes.
    ~FakeRfc2217Server()
    {
        if (thread.joinable())
            thread.join();
    }
};

TEST(Rfc2217Port, SetsTheLineThenCarriesEscapedData)
{
    FakeRfc2217Server server;
    server.confirm = hex("FFFA2C6500002580FFF0"); // 9600
    server.settingsBytes = 38;
    server.dataIn = 4;
    server.dataOut = hex("99FFFF7E");
    server.start();

    Rfc2217Port port;
    ASSERT_EQ(port.open(server.listener.url("rfc2217"), 9600), CommError::None);
    EXPECT_TRUE(port.setsLineSpeed());
    const QByteArray data = hex("5AFF01");
    // write counts the caller's three bytes, not the four that go on the wire once FF is doubled.
    ASSERT_EQ(port.write(data.constData(), data.size(), 50), 3);
    while (port.inputCount() < 3 && port.waitForInput(2000)) {
    }
    // The server's FF FF arrives as a single FF.
    EXPECT_EQ(hexOf(port.takeInput()), "99 FF 7E");
    port.close();
    // Join before reading heardSettings and heardData, which the server thread writes.
    server.thread.join();
    EXPECT_EQ(hexOf(server.heardSettings),
              "FF FB 00 FF FD 00 FF FB 03 FF FD 03 FF FB 2C "
              "FF FA 2C 01 00 00 25 80 FF F0 FF FA 2C 02 08 FF F0 FF FA 2C 03 01 FF F0 "
              "FF FA 2C 04 01 FF F0 FF FA 2C 05 01 FF F0");
    EXPECT_EQ(hexOf(server.heardData), "5A FF FF 01");

    // The same port opened again negotiates afresh with the next server.
    FakeRfc2217Server next;
    next.confirm = hex("FFFA2C650001C200FFF0");
    next.settingsBytes = 38;
    next.start();
    EXPECT_EQ(port.open(next.listener.url("rfc2217"), 115200), CommError::None);
    port.close();
    next.thread.join();
    // After the 15-byte greeting, the next 10 bytes are the baud subnegotiation for 115200.
    EXPECT_EQ(hexOf(next.heardSettings.mid(15, 10)), "FF FA 2C 01 00 01 C2 00 FF F0");
}

struct SessionFault
{
    const char* name;
    // Hex of what the fake server sends first; empty means it stays silent.
    const char* opening;
    const char* confirm;
    int settingsBytes;
    // The CommError that open must return.
    int code;
};

class Rfc2217Refusals : public ::testing::TestWithParam<SessionFault>
{
};

TEST_P(Rfc2217Refusals, OpenFailsWithItsCode)
{
    FakeRfc2217Server server;
    server.opening = hex(GetParam().opening);
    server.confirm = hex(GetParam().confirm);
    server.settingsBytes = GetParam().settingsBytes;
    server.start();
    Rfc2217Port port;
    // 300 ms keeps the cases that wait for a silent server short.
    port.setNegotiationTimeoutMs(300);
    EXPECT_EQ(port.open(server.listener.url("rfc2217"), 9600), GetParam().code);
    EXPECT_FALSE(port.isOpen());
}

// A refusal of the option counts as a silent server too. A server confirming 115200 when 9600 was
// asked gives BaudUnsupported.
INSTANTIATE_TEST_SUITE_P(
    Cases, Rfc2217Refusals,
    ::testing::Values(
        // A raw port given an rfc2217:// address never answers the option.
        SessionFault{"SilentServer", "", "", 0, CommError::ServerSilent},
        SessionFault{"OptionRefused", "FFFE2C", "", 0, CommError::ServerSilent},
        SessionFault{"OtherSpeedSet", "FFFD2C", "FFFA2C650001C200FFF0", 38, CommError::BaudUnsupported}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NetworkPort, InputFromAServerThatNeverStopsIsCapped)
{
    Listener server;
    NetworkPort port;
    ASSERT_EQ(port.open(server.url("tcp"), 115200), CommError::None);
    const int peer = server.accept();
    ASSERT_GE(peer, 0);
    // A megabyte of zeros, far more than the longest answer of any device.
    std::thread streaming([peer] {
        // 16 × 64 KiB = 1 MiB of zeros, sent from its own thread while the port is polled.
        const QByteArray zeros(64 * 1024, '\0');
        for (int i = 0; i < 16; ++i)
            ::send(peer, zeros.constData(), size_t(zeros.size()), MSG_NOSIGNAL);
    });
    qsizetype most = 0;
    // Polls until the cap is reached, with at most 200 waits of 10 ms each.
    for (int i = 0; i < 200 && most < kInputCapBytes; ++i) {
        port.waitForInput(10);
        most = std::max<qsizetype>(most, port.inputCount());
    }
    streaming.join();
    // More waits after the stream ends show that the count does not grow past the cap.
    for (int i = 0; i < 50; ++i) {
        port.waitForInput(10);
        most = std::max<qsizetype>(most, port.inputCount());
    }
    // Input stops at exactly kInputCapBytes.
    EXPECT_EQ(most, kInputCapBytes);
    EXPECT_EQ(port.takeInput(), QByteArray(kInputCapBytes, '\0'));
    ::close(peer);
}

TEST(NetworkLink, DroppedConnectionDuringAReplyWaitIsToldOnce)
{
    Listener server;
    PortMap ports;
    ports.set(3, server.url("tcp"));
    RecordingPrompter prompter;
    SystemClock clock;
    SerialLink link(ports, prompter, clock);
    link.setPortNumber(3);
    ASSERT_TRUE(link.OpenPort());
    const int peer = server.accept();
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(link.WriteBytes(hex("5A5BFFAB0000")));
    EXPECT_EQ(hexOf(readBytes(peer, 6)), "5A 5B FF AB 00 00");
    ::close(peer);
    // ReceiveReply gives "Err" when the connection drops during the wait. The link then counts as
    // failed and closed, so later writes return false.
    EXPECT_EQ(link.ReceiveReply(1, 1550), "Err");
    EXPECT_TRUE(link.failed());
    EXPECT_FALSE(link.isOpen());
    EXPECT_FALSE(link.WriteBytes(hex("5A5B")));
    // Only one message is recorded; the refused write after the drop adds none. Its text is what
    // commErrorText gives for the URL.
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(prompter.messages[0].text, commErrorText(CommError::ConnectionDropped, server.url("tcp")));
    EXPECT_TRUE(prompter.messages[0].text.contains(server.url("tcp")));
}

} // namespace
