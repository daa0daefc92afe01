// Serial lines over the network against a real server: Debian's ser2net, started here on free
// loopback ports and connected to the simulated device's pseudo-terminal, once in RFC 2217 mode
// and once raw.
#include "ScriptHarness.h"

#include "sim/SimPty.h"

#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

std::string hexOf(const QByteArray& bytes)
{
    return bytes.toHex(' ').toUpper().toStdString();
}

QString ser2netBinary()
{
    return QStandardPaths::findExecutable(QStringLiteral("ser2net"),
                                          {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin"),
                                           QStringLiteral("/sbin"), QStringLiteral("/usr/bin")});
}

// Two loopback ports nobody listens on now (held together while chosen, so they differ).
std::pair<quint16, quint16> freePorts()
{
    int fds[2];
    quint16 ports[2];
    for (int i = 0; i < 2; ++i) {
        fds[i] = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fds[i], reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fds[i], reinterpret_cast<sockaddr*>(&a), &len);
        ports[i] = ntohs(a.sin_port);
    }
    ::close(fds[0]);
    ::close(fds[1]);
    return {ports[0], ports[1]};
}

// True once something listens on the loopback port (read from the kernel's table, so the check
// itself opens no connection that ser2net would answer by opening the device).
bool listening(quint16 port)
{
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const QByteArray local = QByteArray("0100007F:") + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() > 3 && f[1] == local && f[3] == "0A")
            return true;
    }
    return false;
}

class NetworkSerial : public ::testing::Test
{
protected:
    explicit NetworkSerial(sim::DeviceConfig device = {}) : sim({device}) {}

    void SetUp() override
    {
        m_binary = ser2netBinary();
        if (m_binary.isEmpty())
            GTEST_SKIP() << "ser2net is not installed (Debian package ser2net): the network serial tests need it";
        ASSERT_TRUE(sim.start());
        std::tie(m_rfc2217Port, m_rawPort) = freePorts();
        const QString config = m_dir.filePath(QStringLiteral("ser2net.yaml"));
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("%YAML 1.1\n---\n"
                                  "connection: &rfc2217\n"
                                  "  accepter: telnet(rfc2217),tcp,127.0.0.1,%1\n"
                                  "  connector: serialdev,%3,115200n81,local\n"
                                  "connection: &raw\n"
                                  "  accepter: tcp,127.0.0.1,%2\n"
                                  "  connector: serialdev,%3,115200n81,local\n")
                       .arg(m_rfc2217Port)
                       .arg(m_rawPort)
                       .arg(sim.slavePath())
                       .toUtf8());
        file.close();
        // -n: stay in the foreground; -u: no UUCP lock files in the system's lock folder.
        m_server.start(m_binary, {QStringLiteral("-n"), QStringLiteral("-u"), QStringLiteral("-c"), config,
                                  QStringLiteral("-P"), m_dir.filePath(QStringLiteral("ser2net.pid"))});
        ASSERT_TRUE(m_server.waitForStarted());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!(listening(m_rfc2217Port) && listening(m_rawPort))) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline)
                << "ser2net did not listen: " << m_server.readAll().toStdString();
            ASSERT_EQ(m_server.state(), QProcess::Running) << m_server.readAll().toStdString();
            m_server.waitForFinished(10);
        }
    }
    void TearDown() override
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(5000))
                m_server.kill();
            m_server.waitForFinished();
        }
    }

    QString rfc2217() const { return QStringLiteral("rfc2217://127.0.0.1:%1").arg(m_rfc2217Port); }
    QString raw() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(m_rawPort); }
    ScriptRun run(const QString& url, const QString& script)
    {
        return home.run(QStringLiteral("choose Combo1 1\n") + script,
                        {QStringLiteral("--port"), QStringLiteral("COM1=") + url});
    }
    QString picture(const char* name, int width, int height) { return home.blackPicture(name, width, height); }
    void killServer()
    {
        ::kill(pid_t(m_server.processId()), SIGKILL);
        m_server.waitForFinished();
    }
    static QString box(const QString& icon, const QString& title, const QString& text)
    {
        return QStringLiteral(R"(msgbox icon=%1 title="%2" text="%3" answer=OK)").arg(icon, title, text);
    }

    sim::SimPty sim;
    ScriptHome home;

private:
    QString m_binary;
    QTemporaryDir m_dir;
    QProcess m_server;
    quint16 m_rfc2217Port = 0;
    quint16 m_rawPort = 0;
};

TEST_F(NetworkSerial, CaptionSwitchRoundTripOverRfc2217)
{
    const ScriptRun r = run(rfc2217(), QStringLiteral("click Command11(1)\nclick Command11(0)\nclick Command11(1)\n"));
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    // The broadcast address 0xFF crosses the Telnet connection doubled and reaches the line single.
    ASSERT_TRUE(sim.waitForReceived(18, 3000));
    EXPECT_EQ(hexOf(sim.received()), "5A 5B FF AB 01 01 5A 5B FF AB 00 00 5A 5B FF AB 01 01");
    EXPECT_EQ(sim.lineBaud(), 115200);
    EXPECT_TRUE(sim.device(0).captionOn);
    // Each 0x99 came back: no reply error.
    EXPECT_TRUE(r.linesStarting("msgbox").isEmpty()) << r.transcript.toStdString();
}

TEST_F(NetworkSerial, StaticPictureOfSetDotsOverRfc2217)
{
    const QString path = picture("logo.png", 100, 50);
    const ScriptRun r = run(rfc2217(), QStringLiteral("pick %1\nclick Command30\n").arg(path));
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_EQ(r.linesStarting("msgbox"), QStringList{box("none", "", QStringLiteral("下载完成！"))});
    ASSERT_TRUE(sim.waitForReceived(16 + 701, 3000));
    EXPECT_EQ(sim.received().size(), 16 + 701);
    EXPECT_EQ(hexOf(sim.received().left(16)), "5A 5B FF 88 0E 00 32 00 08 00 50 90 02 00 00 F6");
    EXPECT_EQ(hexOf(sim.received().mid(16, 14)), "FF FF FF FF FF FF FF FF FF FF FF FF F0 00");
    EXPECT_EQ(sim.device(0).staticPicture.height, 50);
}

TEST_F(NetworkSerial, DeviceBaudChangeSetsTheRemoteSpeed)
{
    const ScriptRun r =
        run(rfc2217(), QStringLiteral("choose Combo2 3\nshow RichTextBox3\nclick Command11(1)\n"));
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    ASSERT_TRUE(sim.waitForReceived(12, 3000));
    // The baud command at 115200, then the caption switch at 9600, set on the server by RFC 2217.
    EXPECT_EQ(hexOf(sim.received()), "5A 5B FF 17 77 03 5A 5B FF AB 01 01");
    EXPECT_EQ(sim.device(0).baudCode, 3);
    EXPECT_EQ(sim.lineBaud(), 9600);
    EXPECT_TRUE(sim.device(0).captionOn);
    EXPECT_EQ(home.readRaw("BTL.TXT"), "3");
    EXPECT_TRUE(r.transcript.contains(QStringLiteral(R"(show RichTextBox3 text="  串 口：COM1\r\n 波特率：9600,N,8,1")")));
    EXPECT_TRUE(r.linesStarting("msgbox").isEmpty()) << r.transcript.toStdString();
}

TEST_F(NetworkSerial, RawLineRefusesTheDeviceBaudChange)
{
    // The device read's baud trials cannot work there either; both are refused before any byte.
    const ScriptRun r = run(raw(), QStringLiteral("choose Combo2 3\nshow RichTextBox3\nclick Command14\nclick Command11(1)\n"));
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_EQ(r.linesStarting("msgbox"),
              (QStringList{box("critical", QStringLiteral("错误"),
                               raw() + QStringLiteral(" 是只转发数据的网络串口，线路速率由服务器设定，本程序无法修改远端的波特率。"
                                                      "\\r\\n没有发送修改设备波特率的命令。请在服务器上修改速率，或改用 "
                                                      "rfc2217:// 地址。")),
                           box("critical", QStringLiteral("错误"),
                               raw() + QStringLiteral(" 是只转发数据的网络串口，线路速率由服务器设定，无法逐一试探设备的波特率。"
                                                      "\\r\\n请改用 rfc2217:// 地址，或在服务器上设好速率后直接使用。"))}));
    // Nothing went to the devices but the caption switch, at the server's own speed.
    ASSERT_TRUE(sim.waitForReceived(6, 3000));
    EXPECT_EQ(hexOf(sim.received()), "5A 5B FF AB 01 01");
    EXPECT_EQ(sim.device(0).baudCode, 7);
    EXPECT_EQ(home.readRaw("BTL.TXT"), "7");
    EXPECT_TRUE(r.transcript.contains(QStringLiteral(R"(show RichTextBox3 text="  串 口：COM1\r\n 波特率：115200,N,8,1")")));
}

TEST_F(NetworkSerial, ConnectionDroppedInTheMiddleOfAStaticDownload)
{
    // The device takes the bytes at the line's rate: the largest picture needs about 5 s at
    // 115200 baud, long enough to cut the connection while the block is on its way.
    sim.setLineRate(true);
    const QString path = picture("largest.png", 864, 537);
    std::future<ScriptRun> script = std::async(std::launch::async, [&] {
        return run(rfc2217(), QStringLiteral("pick %1\nclick Command30\nshow Command30\n").arg(path));
    });
    const bool started = sim.waitForReceived(16 + 4000, 20000);
    killServer();
    const ScriptRun r = script.get();
    ASSERT_TRUE(started) << r.transcript.toStdString();
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    // One message, the dropped connection's; neither "下载完成！" nor the reply error after it.
    EXPECT_EQ(r.linesStarting("msgbox"),
              QStringList{box("critical", QStringLiteral("错误"),
                              QStringLiteral("与网络串口服务器 ") + rfc2217() +
                                  QStringLiteral(" 的连接已断开，发送已中止。\\r\\n请检查网络连接和服务器，然后重新发送。"))})
        << r.transcript.toStdString();
    EXPECT_LT(sim.received().size(), 16 + 108 * 537 + 1);
    EXPECT_TRUE(sim.device(0).staticPicture.dots.isEmpty());
    // The window is usable again: the download button answers the next click.
    EXPECT_EQ(r.linesStarting("show Command30").size(), 1);
    EXPECT_TRUE(r.linesStarting("show Command30").value(0).contains(QStringLiteral("enabled=1")));
}

} // namespace
