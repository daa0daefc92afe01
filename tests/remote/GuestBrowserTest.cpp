// A guest's greeting through the real page in a real browser (the system's chromium, driven by
// puppeteer-core), approved in the window through script mode, arriving at the device as bytes.
#include "common/Clock.h"
#include "common/ProgramDirs.h"
#include "link/PortMap.h"
#include "remote/RemoteDesk.h"
#include "remote/RemoteServer.h"
#include "sim/SimPty.h"
#include "ui/panels/remote/RemotePanel.h"
#include "LineWait.h"
#include "ui/script/ScriptPrompter.h"
#include "ui/script/ScriptRunner.h"
#include "ui/shell/Form1.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The browser's driver, installed on first use beside the test (npm ci from the pinned lock file).
bool driverReady(const QString& folder, QString* why)
{
    // A present puppeteer-core package.json counts as a finished install, so later runs skip npm
    // entirely; a node_modules folder without that file gets a fresh ci.
    if (QFileInfo::exists(folder + QStringLiteral("/node_modules/puppeteer-core/package.json")))
        return true;
    QProcess npm;
    npm.setWorkingDirectory(folder);
    npm.start(QStringLiteral("npm"), {QStringLiteral("ci"), QStringLiteral("--no-audit"), QStringLiteral("--no-fund"),
                                      QStringLiteral("--loglevel=error")});
    // Up to five minutes are allowed for npm to fetch the driver and the pinned packages.
    npm.waitForFinished(300000);
    *why = QString::fromUtf8(npm.readAllStandardError());
    // The driver counts as ready only on a normal exit with code zero, so a crash or a failing
    // install fails the assertion, and npm's stderr explains why.
    return npm.exitStatus() == QProcess::NormalExit && npm.exitCode() == 0;
}

} // namespace

TEST(GuestBrowser, GreetingFromThePhoneApprovedInTheWindow)
{
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    const QString npm = QStandardPaths::findExecutable(QStringLiteral("npm"));
    // The test is skipped rather than failed when any of the three tools is missing from the
    // search path.
    if (chromium.isEmpty() || node.isEmpty() || npm.isEmpty())
        GTEST_SKIP() << "chromium, node or npm is not installed (scripts/install-deps.sh installs them)";
    QString why;
    ASSERT_TRUE(driverReady(QStringLiteral(GUEST_DRIVER_DIR), &why)) << why.toStdString();

    sim::SimPty sim;
    ASSERT_TRUE(sim.start());
    QTemporaryDir home;
    const ProgramDirs dirs(home.path());
    dirs.ensureSaveDir();
    PortMap ports;
    // Port 1 leads to the simulated device's slave side, so choosing port 1 in the window writes
    // to the simulator.
    ports.set(1, sim.slavePath());
    SystemClock clock;
    QString transcript;
    QTextStream out(&transcript);
    ScriptPrompter prompter(out);
    // The script prompter answers every dialog and writes each step into the transcript, which the
    // assertions print and search.
    Form1 form({prompter, clock, ports, dirs, WindowLayout::Full});
    form.load();
    ScriptRunner runner(form, prompter, out);
    // Address port 0 lets the system pick a free port, which is read back from the server below;
    // target 5 is where the approved greeting must go.
    ASSERT_EQ(runScript(runner, {QStringLiteral("choose Combo1 1"), QStringLiteral("set RemoteAddress 127.0.0.1:0"),
                          QStringLiteral("click RemoteStart"), QStringLiteral("set GuestTarget 5")}),
              0)
        << transcript.toStdString();
    RemoteServer& server = form.remote().server();
    ASSERT_TRUE(server.isListening()) << transcript.toStdString();

    // The phone: the page from the server, typed into and sent, while the window's loop serves it.
    QProcess phone;
    // With the channels merged, a failure in guest.js shows up in the same text as its report.
    phone.setProcessChannelMode(QProcess::MergedChannels);
    QEventLoop loop;
    // The server is served by this thread's event loop, so the loop must run until node exits; a
    // plain blocking wait would leave the page's requests unanswered.
    QObject::connect(&phone, &QProcess::finished, &loop, &QEventLoop::quit);
    phone.start(node, {QStringLiteral(GUEST_DRIVER_DIR "/guest.js"), chromium,
                       QStringLiteral("http://127.0.0.1:%1/guest").arg(server.port()), QStringLiteral("祝小王生日快乐！")});
    loop.exec();
    const QString said = QString::fromUtf8(phone.readAll());
    ASSERT_EQ(phone.exitCode(), 0) << said.toStdString();
    // guest.js's printed report must start with "sent ok".
    EXPECT_TRUE(said.startsWith(QStringLiteral("sent ok "))) << said.toStdString();

    auto* list = form.findChild<QTreeWidget*>(QStringLiteral("GuestList"));
    ASSERT_NE(list, nullptr);
    // The list shows exactly one entry: column 1 holds the text as typed and column 2 the sender's
    // address.
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("祝小王生日快乐！"));
    EXPECT_EQ(list->topLevelItem(0)->text(2), QStringLiteral("127.0.0.1"));

    // Selecting the row fills GuestText, show writes its text into the transcript, and approve
    // sends it.
    ASSERT_EQ(runScript(runner, {QStringLiteral("select GuestList 0"), QStringLiteral("show GuestText"),
                          QStringLiteral("click GuestApprove")}),
              0)
        << transcript.toStdString();
    // Everything queued on the lines has gone out before the transcript and the device are
    // checked.
    waitForLinesIdle(form.lines());
    EXPECT_TRUE(transcript.contains(QStringLiteral("show GuestText text=\"祝小王生日快乐！\""))) << transcript.toStdString();
    // 祝小王生日快乐 in code page 936 and the full-width exclamation mark, to address 5.
    ASSERT_TRUE(sim.waitForReceived(25, 3000));
    EXPECT_EQ(sim.received().toHex(' ').toUpper().toStdString(),
              "5A 5B 05 22 00 00 00 00 10 D7 A3 D0 A1 CD F5 C9 FA C8 D5 BF EC C0 D6 A3 A1");
    // Approving removes the entry from the list.
    EXPECT_EQ(list->topLevelItemCount(), 0);
}
