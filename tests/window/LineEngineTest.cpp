// Commands run on the line, beside the window: what the window does meanwhile (a box held open, help
// opened, a cancel) never spoils a reply, a progress window or what is recorded; several devices on
// one line each answer; network lines that stall, never confirm or drop are told and bounded.
#include "WindowFixture.h"

#include "content/FontLibrary.h"
#include "engine/CommandProgress.h"
#include "link/CommErrorTable.h"
#include "sim/SimPty.h"
#include "ui/widgets/Controls.h"
#include "ui/windows/Form2.h"

#include "FakePort.h"
#include "LoopbackListener.h"
#include "ManualClock.h"
#include "PictureFiles.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <thread>

namespace {

// The reports of every command, as the status line gets them.
class Reports
{
public:
    explicit Reports(Form1& form)
    {
        QObject::connect(&form.guard(), &CommandGuard::finished, [this](const CommandReport& r) { list.append(r); });
    }
    Outcome last() const { return list.isEmpty() ? Outcome::Refused : list.last().result.outcome; }
    QList<CommandReport> list;
};

// ---- on a port of the test's own, on a test clock ----

class LineOnFakePort : public WindowTest
{
protected:
    LineOnFakePort() : line(testClock) {}
    void startFake()
    {
        // The window and its lines on the test's clock, the one the port's waits move.
        form = std::make_unique<Form1>(Form1Services{prompter, testClock, ports, dirs, WindowLayout::Full});
        form->load();
        form->link().setPortFactory([this](const QString&) { return std::make_unique<FakePort>(line); });
        reports = std::make_unique<Reports>(*form);
    }
    QLabel* menuItem(int index) const
    {
        return form->findChild<QLabel*>(QStringLiteral("Label2(%1)").arg(index));
    }

    ManualClock testClock;
    FakePort::Line line;
    std::unique_ptr<Reports> reports;
};

TEST_F(LineOnFakePort, ReplyThatCameWhileABoxWasOpenIsTaken)
{
    startFake();
    line.onWrite = [this](const QByteArray&) { line.deliver(300, QByteArray::fromHex("99")); };
    find<QPushButton>("Command11(1)")->click();
    // A box held open on the window's thread (its own event loop, the operator reading) until the
    // line has finished its reply wait and closed the port.
    for (int i = 0; i < 5000 && line.closes.load() == 0; ++i)
        QThread::msleep(1);
    waitForLine();

    EXPECT_EQ(line.written.toHex(' '), "5a 5b ff ab 01 01");
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(reports->last(), Outcome::Confirmed);
}

TEST_F(LineOnFakePort, ReportOfFFFFTricklingInEndsWithinItsBound)
{
    startFake();
    find<QLineEdit>("Text1")->setText("5");
    // The header promises 65,535 text bytes; then a byte every 100 ms, for far longer than the bound.
    line.onWrite = [this](const QByteArray&) {
        line.deliver(50, QByteArray::fromHex("FFFF00"));
        for (int i = 1; i <= 400; ++i)
            line.deliver(50 + 100 * i, QByteArray(1, 'A'));
    };
    const qint64 before = testClock.nowMs();
    emit static_cast<ClickLabel*>(menuItem(8))->clicked();
    waitForLine();

    // Twice the block's 5.7 s on the line at 115,200 baud, and two seconds: 13.4 s, not hours.
    const qint64 took = testClock.nowMs() - before;
    EXPECT_GT(took, 13000);
    EXPECT_LT(took, 14000);
    EXPECT_EQ(prompter.texts(),
              QStringList{QString::fromUtf8("指定的设备不存在或没连接，请检查指定地址码是否有误或通信是否正常！")});
    EXPECT_EQ(reports->last(), Outcome::ReplyError);
}

// ---- against the simulated devices on a pseudo-terminal ----

class LineOnSimulator : public WindowTest
{
protected:
    void startOn(sim::SimPty& sim)
    {
        ASSERT_TRUE(sim.start());
        ports.set(1, sim.slavePath());
        start(WindowLayout::Full);
        Controls::choose(find<QComboBox>("Combo1"), 1);
        waitForLine();
        reports = std::make_unique<Reports>(*form);
    }
    QString fontFile()
    {
        const QString path = home.filePath(QStringLiteral("font.bin"));
        EXPECT_TRUE(writeFileBytes(path, QByteArray(kFontLibraryBytes, '\x5A')));
        return path;
    }
    // Clicks the running command's cancel button, on the window's thread.
    void cancelRunning()
    {
        QMetaObject::invokeMethod(
            form.get(),
            [this] {
                if (Form2* progress = form->progressWindow())
                    progress->findChild<QPushButton*>("ProgressCancel")->click();
            },
            Qt::QueuedConnection);
    }

    std::unique_ptr<Reports> reports;
};

TEST_F(LineOnSimulator, HelpOpenedDuringADownloadLeavesItsProgressAlone)
{
    sim::SimPty sim({sim::DeviceConfig{0, 0x21, 5}}); // 38,400 baud: 2.8 s for the block below
    sim.setLineRate(true);
    write(QStringLiteral("BTL.TXT"), "5");
    startOn(sim);
    form->showPanel(CurrentPanel::StaticContent);
    prompter.picks << writeBlackPicture(home.filePath(QStringLiteral("wide.png")), 864, 100);

    bool helpAsked = false;
    bool bothShown = false;
    QObject::connect(&form->lines(), &Lines::progressChanged, [&](quint64, const CommandProgress& p) {
        if (!p.shown || p.total == 0)
            return;
        if (!helpAsked) {
            helpAsked = true;
            find<QPushButton>("Command4")->click();
            return;
        }
        Form2* progress = form->progressWindow();
        Form2* help = form->form2();
        bothShown = bothShown || (help && help != progress && help->isVisible() && progress->isVisible() &&
                                  progress->findChild<QPushButton*>("ProgressCancel")->isVisible() &&
                                  progress->welcome()->text() == QString::fromUtf8("正在下载请稍等..."));
    });
    find<QPushButton>("Command30")->click();
    waitForLine();

    EXPECT_TRUE(bothShown);
    EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8("下载完成！")});
    ASSERT_TRUE(form->form2());
    EXPECT_TRUE(form->form2()->isVisible()); // help stays open once the download has ended
    EXPECT_FALSE(form->progressWindow()->isVisible());
}

// Cancel of each long command: what reached the devices, what this computer recorded.
struct CancelCase
{
    const char* name;
    std::function<QPushButton*()> prepare; // fills the inputs; the button to click
    std::function<bool(const CommandProgress&)> cancelAt; // the progress at which the operator cancels
    const char* heard; // or else: once the devices have heard this frame whole
    std::function<void(const sim::SimPty&)> check;
};

TEST_F(LineOnSimulator, CancelStopsEachLongCommand)
{
    // Some of the block is on the line.
    const auto onTheWay = [](const CommandProgress& p) { return p.total > 1000 && p.done > 0; };
    const CancelCase cases[] = {
        {"static picture",
         [this] {
             form->showPanel(CurrentPanel::StaticContent);
             prompter.picks << writeBlackPicture(home.filePath(QStringLiteral("p.png")), 864, 400);
             return find<QPushButton>("Command30");
         },
         onTheWay,
         "",
         [](const sim::SimPty& sim) {
             EXPECT_TRUE(sim.device(0).staticPicture.dots.isEmpty()); // the block never arrived whole
         }},
        {"graphic short message",
         [this] {
             form->showPanel(CurrentPanel::MessageEditor);
             Controls::choose(find<QComboBox>("Combo10(0)"), 1); // small cells: up to 94 of them
             Controls::setEditorText(find<QPlainTextEdit>("Text7"), QString(60, QChar(u'字')));
             return find<QPushButton>("Command2");
         },
         onTheWay,
         "",
         [this](const sim::SimPty& sim) {
             EXPECT_TRUE(sim.device(0).smallMessages[0].isEmpty());
             EXPECT_EQ(read(QStringLiteral("DXX.TXT")), "<missing>"); // nothing recorded
             EXPECT_FALSE(prompter.texts().contains(QString::fromUtf8("操作完成！")));
         }},
        {"font library",
         [this] {
             prompter.picks << fontFile();
             return find<QPushButton>("Command18");
         },
         // Block 1 is in the devices, its acknowledgement on the way: block 2 never goes.
         {},
         "font library block 1",
         [this](const sim::SimPty& sim) {
             EXPECT_EQ(sim.device(0).fontBlocksReceived, 2);
             EXPECT_EQ(reports->list.last().result.detail, QString::fromUtf8("已发送 2/51 块"));
             EXPECT_EQ(prompter.messages.last().text, fontCancelledText(2));
         }},
    };
    for (const CancelCase& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SimPty sim({sim::DeviceConfig{0, 0x21, 5}});
        sim.setLineRate(true);
        write(QStringLiteral("BTL.TXT"), "5");
        startOn(sim);
        bool asked = false;
        if (*c.heard) {
            sim.setFault(sim::Fault::Late, 300); // the devices take their time to acknowledge
            sim.setLogSink([&, heard = QString::fromLatin1(c.heard)](const QString& line) {
                if (line.contains(heard) && !asked) {
                    asked = true;
                    cancelRunning();
                }
            });
        } else {
            QObject::connect(&form->lines(), &Lines::progressChanged, [&](quint64, const CommandProgress& p) {
                if (p.shown && !asked && c.cancelAt(p)) {
                    asked = true;
                    cancelRunning();
                }
            });
        }
        c.prepare()->click();
        waitForLine();
        sim.setLogSink({});
        EXPECT_TRUE(asked);
        ASSERT_FALSE(reports->list.isEmpty());
        EXPECT_EQ(reports->last(), Outcome::Cancelled);
        EXPECT_TRUE(find<QLabel>("StatusLine")->text().contains(QString::fromUtf8("已取消")))
            << find<QLabel>("StatusLine")->text().toStdString();
        c.check(sim);
        form.reset();
        prompter.messages.clear();
    }
}

class SeveralDevices : public LineOnSimulator, public ::testing::WithParamInterface<int>
{
};

TEST_P(SeveralDevices, EachAnswersFontBlocksAndNudges)
{
    std::vector<sim::DeviceConfig> devices;
    for (int i = 0; i < GetParam(); ++i)
        devices.push_back(sim::DeviceConfig{quint8(i + 1), 0x21, 7});
    sim::SimPty sim(devices);
    startOn(sim);

    prompter.picks << fontFile();
    find<QPushButton>("Command18")->click();
    waitForLine();
    EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8("下载完成")});
    for (int i = 0; i < GetParam(); ++i)
        EXPECT_EQ(sim.device(i).fontBlocksReceived, kFontBlocks) << "device " << i;

    form->showPanel(CurrentPanel::StaticContent);
    find<QPushButton>("Command6(1)")->click(); // one dot to the right, every device
    waitForLine();
    EXPECT_EQ(prompter.messages.size(), 1) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(reports->last(), Outcome::Confirmed);
    EXPECT_EQ(find<QLineEdit>("Text22")->text(), QString::number(sim.device(0).staticPicture.x));
}

INSTANTIATE_TEST_SUITE_P(Devices, SeveralDevices, ::testing::Values(2, 3));

// ---- network lines ----

// A server on the loopback interface; `serve` takes the first connection on a thread of its own.
class Server
{
public:
    explicit Server(int backlog = 4) : m_listener(backlog) {}
    ~Server()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        for (int fd : m_fillers)
            ::close(fd);
    }
    QString url(const char* scheme) const { return m_listener.url(scheme); }

    // Never accepts, and fills the queue of pending connections: the kernel then drops further
    // connection requests, as a server behind a dead link does.
    void stopAccepting()
    {
        for (int i = 0; i < 8; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(m_listener.port());
            ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
            m_fillers.push_back(fd);
        }
        QThread::msleep(50);
    }
    void serve(std::function<void(int fd, const std::atomic<bool>& stop)> session)
    {
        m_thread = std::thread([this, session] {
            int fd = -1;
            while (!m_stop && fd < 0)
                fd = m_listener.accept(50);
            if (fd < 0)
                return;
            session(fd, m_stop);
            ::close(fd);
        });
    }

private:
    Listener m_listener;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::vector<int> m_fillers;
};

class NetworkLine : public WindowTest
{
protected:
    void startOn(const QString& url)
    {
        ports.set(1, url);
        start(WindowLayout::Full);
        reports = std::make_unique<Reports>(*form);
    }
    // Whether the window ran its events while the command worked: a timer of the window fires in
    // the middle of it.
    bool windowRanDuringCommand(QPushButton* button)
    {
        bool fired = false;
        bool duringCommand = false;
        QTimer::singleShot(200, form.get(), [&] {
            fired = true;
            duringCommand = form->lines().busy(1);
        });
        button->click();
        waitForLine();
        return fired && duringCommand;
    }
    std::unique_ptr<Reports> reports;
};

struct DeadServerCase
{
    const char* name;
    const char* scheme;
    bool accepts; // a server that takes the connection and then says nothing
    int code;
};

class DeadServers : public NetworkLine, public ::testing::WithParamInterface<DeadServerCase>
{
};

TEST_P(DeadServers, WindowRunsWhileTheLineWaitsAndTheFailureIsTold)
{
    const DeadServerCase& c = GetParam();
    Server server(1);
    if (c.accepts)
        server.serve([](int, const std::atomic<bool>& stop) {
            while (!stop)
                QThread::msleep(10);
        });
    else
        server.stopAccepting();
    startOn(server.url(c.scheme));
    EXPECT_TRUE(windowRanDuringCommand(find<QPushButton>("Command11(0)")));
    EXPECT_EQ(prompter.texts(), QStringList{commErrorText(c.code, server.url(c.scheme))});
    ASSERT_FALSE(reports->list.isEmpty());
    EXPECT_EQ(reports->list.last().result.code, c.code);
    EXPECT_EQ(reports->list.last().bytesWritten, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DeadServers,
    ::testing::Values(DeadServerCase{"DropsConnectionRequests", "tcp", false, CommError::ConnectTimedOut},
                      DeadServerCase{"NeverConfirmsTheLine", "rfc2217", true, CommError::ServerSilent}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NetworkLine, ServerStreamingZerosGetsAClearAnswer)
{
    Server server;
    server.serve([](int fd, const std::atomic<bool>& stop) {
        const QByteArray zeros(64 * 1024, '\0');
        while (!stop && ::send(fd, zeros.constData(), size_t(zeros.size()), MSG_NOSIGNAL) > 0) {
        }
    });
    startOn(server.url("tcp"));
    find<QPushButton>("Command11(1)")->click();
    waitForLine();
    // Zeros are not the devices' 0x99: the switch was not confirmed, and the operator is told so.
    EXPECT_EQ(reports->last(), Outcome::ReplyError);
    EXPECT_EQ(prompter.messages.size(), 1) << prompter.texts().join('|').toStdString();
}

TEST_F(NetworkLine, ShortMessageOnALineThatDropsHalfWayIsNotRecorded)
{
    Server server;
    // The server takes 5,000 bytes of the message, then goes away.
    server.serve([](int fd, const std::atomic<bool>&) {
        qsizetype taken = 0;
        char buffer[1000];
        while (taken < 5000) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            taken += n;
        }
    });
    startOn(server.url("tcp"));
    form->showPanel(CurrentPanel::MessageEditor);
    Controls::setEditorText(find<QPlainTextEdit>("Text7"), QString(40, QChar(u'字')));
    find<QPushButton>("Command2")->click();
    waitForLine();

    EXPECT_EQ(prompter.texts(), QStringList{commErrorText(CommError::ConnectionDropped, server.url("tcp"))});
    EXPECT_EQ(reports->last(), Outcome::LineDropped);
    EXPECT_TRUE(find<QLabel>("StatusLine")->text().contains(QString::fromUtf8("连接已断开")))
        << find<QLabel>("StatusLine")->text().toStdString();
    EXPECT_EQ(read(QStringLiteral("DXD.TXT")), "<missing>");
}

} // namespace
