// The window "远程" driven through script mode: the server started from its box with a token file
// made for the owner only, and the guests' messages edited then approved, or rejected, with what
// reaches the device; a guest's markup stays text.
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

#include <QHostAddress>
#include <QLabel>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class RemoteWindow : public ::testing::Test
{
protected:
    RemoteWindow() : dirs(home.path()), out(&transcript), prompter(out) {}
    void SetUp() override
    {
        ASSERT_TRUE(sim.start());
        dirs.ensureSaveDir();
        ports.set(1, sim.slavePath());
        form = std::make_unique<Form1>(Form1Services{prompter, clock, ports, dirs, WindowLayout::Full});
        form->load();
        runner = std::make_unique<ScriptRunner>(*form, prompter, out);
    }
    int run(const QStringList& lines) { return runScript(*runner, lines); }
    GuestBook& guests() { return form->remote().desk().guests(); }
    QTreeWidget* list() const { return form->findChild<QTreeWidget*>(QStringLiteral("GuestList")); }

    QTemporaryDir home;
    ProgramDirs dirs;
    sim::SimPty sim;
    PortMap ports;
    SystemClock clock;
    QString transcript;
    QTextStream out;
    ScriptPrompter prompter;
    std::unique_ptr<Form1> form;
    std::unique_ptr<ScriptRunner> runner;
};

} // namespace

TEST_F(RemoteWindow, StartedFromItsBoxWithATokenForTheOwnerOnly)
{
    ASSERT_EQ(run({QStringLiteral("set RemoteAddress 127.0.0.1:0"), QStringLiteral("click RemoteStart"),
                   QStringLiteral("show RemoteStart")}),
              0)
        << transcript.toStdString();
    EXPECT_TRUE(form->remote().server().isListening());
    EXPECT_TRUE(transcript.contains(QStringLiteral("show RemoteStart caption=\"停止\""))) << transcript.toStdString();
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(RemotePanel::defaultTokenFile(dirs)).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const QString state = form->findChild<QLabel*>(QStringLiteral("RemoteState"))->text();
    EXPECT_TRUE(state.contains(QStringLiteral("/guest"))) << state.toStdString();

    ASSERT_EQ(run({QStringLiteral("click RemoteStart")}), 0);
    EXPECT_FALSE(form->remote().server().isListening());
    // An address it cannot listen on is told, and nothing listens.
    ASSERT_EQ(run({QStringLiteral("set RemoteAddress 8750"), QStringLiteral("click RemoteStart")}), 0);
    EXPECT_FALSE(form->remote().server().isListening());
    EXPECT_TRUE(transcript.contains(QStringLiteral("msgbox icon=critical title=\"远程\""))) << transcript.toStdString();
}

TEST_F(RemoteWindow, EditedThenApprovedOrRejected)
{
    ASSERT_EQ(run({QStringLiteral("choose Combo1 1"), QStringLiteral("choose GuestFont 1"), QStringLiteral("set GuestTarget 2"),
                   QStringLiteral("set GuestSeconds 9")}),
              0)
        << transcript.toStdString();
    for (int phone = 1; phone <= 3; ++phone) {
        const QString text = phone == 3 ? QStringLiteral("<b>粗体</b>") : QStringLiteral("留言%1").arg(phone);
        ASSERT_EQ(guests().post(text, QHostAddress(QStringLiteral("10.0.0.%1").arg(phone)), QString()).verdict,
                  GuestBook::Verdict::Waiting);
    }
    ASSERT_EQ(list()->topLevelItemCount(), 3);
    // Shown as the guest typed it, never as markup.
    EXPECT_EQ(list()->topLevelItem(2)->text(1), QStringLiteral("<b>粗体</b>"));
    EXPECT_EQ(list()->topLevelItem(2)->text(2), QStringLiteral("10.0.0.3"));

    ASSERT_EQ(run({QStringLiteral("select GuestList 0"), QStringLiteral("set GuestText B"),
                   // The approved one has left the list: the second message is now its first row.
                   QStringLiteral("click GuestApprove"), QStringLiteral("select GuestList 0"),
                   QStringLiteral("click GuestReject")}),
              0)
        << transcript.toStdString();
    waitForLinesIdle(form->lines());
    // "B" in the small font to address 2, closing after nine seconds; the rejected one never goes.
    ASSERT_TRUE(sim.waitForReceived(11 + 8, 3000));
    EXPECT_EQ(sim.received().toHex(' ').toUpper().toStdString(),
              "5A 5B 02 22 00 00 01 00 02 A3 C2 5A 5B 02 24 00 00 09 01");
    ASSERT_EQ(list()->topLevelItemCount(), 1);
    EXPECT_EQ(list()->topLevelItem(0)->text(1), QStringLiteral("<b>粗体</b>"));
}
