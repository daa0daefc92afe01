// The desk without a screen, run as the service runs it: no display, commands through the API on
// a simulated device, one log line per command, and SIGTERM ending it cleanly, also in the middle
// of a long caption.
#include "HttpExchange.h"

#include "sim/SimPty.h"
#include "store/HistoryStore.h"
#include "store/RundownStore.h"
#include "store/StoreDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <future>

namespace {

// Each test runs the real program in its own temporary home against a fresh simulated device;
// start, token and terminate must be called in that order, and TearDown kills whatever is still
// running.
class HeadlessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // savefiles exists before the start because tests write the baud file and the database
        // into it first.
        ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("savefiles"))));
    }

    // Starts the program and waits for the line that says where it listens.
    bool start()
    {
        // The simulator starts first, so its slave path exists for the --port argument.
        if (!sim.start())
            return false;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Without these variables no display can be reached, so the headless mode really runs
        // without one.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(CAPTIONDESK_BIN),
                      {QStringLiteral("--headless"), QStringLiteral("--home"), home.path(), QStringLiteral("--remote"),
                       QStringLiteral("127.0.0.1:0"), QStringLiteral("--port"), QStringLiteral("COM1=") + sim.slavePath()});
        // Captures the port that the system picked for the address with port 0.
        static const QRegularExpression listening(QStringLiteral("已启动：127\\.0\\.0\\.1:(\\d+)"));
        // Callers select stderr as the read channel beforehand, so this waits on stderr; it gives
        // up after ten silent seconds or when the program ends without printing the line.
        while (process.waitForReadyRead(10000)) {
            errors += QString::fromUtf8(process.readAllStandardError());
            const QRegularExpressionMatch m = listening.match(errors);
            if (m.hasMatch()) {
                port = quint16(m.captured(1).toUInt());
                return true;
            }
        }
        return false;
    }
    QByteArray token() const
    {
        QFile file(home.filePath(QStringLiteral("savefiles/remote-token")));
        // An unreadable token file gives an empty key; trimmed drops the line end.
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
    }
    // Sends SIGTERM and collects what the program said until it ended.
    int terminate()
    {
        ::kill(pid_t(process.processId()), SIGTERM);
        // Waits up to thirty seconds and keeps everything said on stderr after the startup line
        // for the checks.
        process.waitForFinished(30000);
        errors += QString::fromUtf8(process.readAllStandardError());
        // A kill or crash gives -1, so only the program's own ending on SIGTERM with code zero
        // passes.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    void TearDown() override
    {
        // A test that failed before terminate leaves the program running; it is killed so it
        // cannot outlive the test.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    QTemporaryDir home;
    sim::SimPty sim;
    QProcess process;
    QString errors;
    // Zero until start has read the real port.
    quint16 port = 0;
};

} // namespace

TEST_F(HeadlessTest, CaptionLoggedAndSigtermEndsCleanly)
{
    // Set before start, whose loop waits on the current read channel.
    process.setReadChannel(QProcess::StandardError);
    ASSERT_TRUE(start()) << errors.toStdString();
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(home.filePath(QStringLiteral("savefiles/remote-token"))).constData(), &info), 0);
    // The token file may only be read and written by its owner.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const QByteArray key = token();
    ASSERT_EQ(key.size(), 64);
    // Blocking on this thread is enough, since the server runs in another process.
    const HttpReply reply = HttpExchange(port).exchange(
        HttpExchange::request("POST", "/api/v1/captions", key, R"({"text": "你好", "target": {"address": 9}})"));
    EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
    sim.waitForReceived(13, 3000);
    EXPECT_EQ(sim.received().toHex(' ').toUpper().toStdString(), "5A 5B 09 22 00 00 00 00 04 C4 E3 BA C3");

    EXPECT_EQ(terminate(), 0);
    const QStringList lines = errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList commands = lines.filter(QStringLiteral(" network "));
    // Lines with " network " are the per-command log; one caption gives exactly one.
    ASSERT_EQ(commands.size(), 1) << errors.toStdString();
    // Carries the mode, address 9, port, the 13 bytes the device received, the confirmation state
    // and the command number.
    EXPECT_TRUE(commands.first().contains(QStringLiteral("刷新发送（滚动—内置大号字库） 地址 9 COM1 13 字节 unconfirmed #1")))
        << commands.first().toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("正在停止")));
    EXPECT_FALSE(errors.contains(QString::fromLatin1(key))) << "the token is never logged";
}

TEST_F(HeadlessTest, SigtermCancelsALongCaptionBetweenWrites)
{
    // 1200 baud on a device that takes the bytes at the line's pace: 2000 characters take half a
    // minute on the line.
    QFile baud(home.filePath(QStringLiteral("savefiles/BTL.TXT")));
    ASSERT_TRUE(baud.open(QIODevice::WriteOnly));
    // Written before start, so the program reads it at launch.
    baud.write("0");
    baud.close();
    // The simulator takes bytes at the line's pace, so the send cannot finish in a moment.
    sim.setLineRate(true);
    process.setReadChannel(QProcess::StandardError);
    ASSERT_TRUE(start()) << errors.toStdString();
    const QByteArray body = R"({"text": ")" + QString(2000, QChar(u'中')).toUtf8() + R"("})";
    // The blocking exchange runs on another thread so the test can signal the program mid-send;
    // its sixty-second timeout outlasts the half minute the caption needs.
    auto answer = std::async(std::launch::async, [this, body, key = token()] {
        return HttpExchange(port).exchange(HttpExchange::request("POST", "/api/v1/captions", key, body), 60000);
    });
    // A hundred bytes received show the send is under way before the signal.
    ASSERT_TRUE(sim.waitForReceived(100, 10000));

    EXPECT_EQ(terminate(), 0);
    const HttpReply reply = answer.get();
    // The caption still cut short is answered with 502, not left without an answer.
    EXPECT_EQ(reply.status, 502) << reply.body.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("cancelled"))) << errors.toStdString();
    // Stopped well before the whole caption went out.
    EXPECT_LT(sim.received().size(), 9 + 4000);
}

TEST_F(HeadlessTest, TheRundownsScheduleRunsWithoutAScreen)
{
    // Every minute, last looked at five and a half minutes ago: the run of this minute goes out,
    // the ones before it are recorded as missed.
    const QString path = home.filePath(QStringLiteral("savefiles/captiondesk.sqlite"));
    {
        // The rundown is written before the start, and the scope closes the database first.
        StoreDatabase db(path);
        ASSERT_TRUE(db.open().ok());
        RundownStore rundown(db);
        RundownItem item;
        item.label = QStringLiteral("甲");
        item.inputs.text = QStringLiteral("甲");
        item.schedule = Schedule{ScheduleKind::Interval, Weekdays::all(), QTime(20, 0), 1, QTime(0, 0),
                                 QTime(23, 59), std::nullopt};
        ASSERT_TRUE(rundown.insert(item).ok());
        // 330 seconds is five and a half minutes ago.
        ASSERT_TRUE(rundown.setLastScheduleCheck(QDateTime::currentDateTimeUtc().addSecs(-330)).ok());
    }
    process.setReadChannel(QProcess::StandardError);
    ASSERT_TRUE(start()) << errors.toStdString();
    ASSERT_TRUE(sim.waitForReceived(11, 5000)) << errors.toStdString();
    EXPECT_EQ(sim.received().toHex(' ').toUpper().toStdString(), "5A 5B FF 22 00 00 00 00 02 BC D7");
    EXPECT_EQ(terminate(), 0);
    // One schedule line: only this minute's run was sent.
    EXPECT_EQ(errors.split(QLatin1Char('\n')).filter(QStringLiteral(" schedule ")).size(), 1) << errors.toStdString();

    StoreDatabase db(path);
    ASSERT_TRUE(db.open().ok());
    HistoryStore history(db);
    HistoryFilter missed;
    missed.outcome = SendOutcome::Missed;
    const StoreResult<qint64> count = history.count(missed);
    ASSERT_TRUE(count.ok());
    // Five and a half minutes span five or six minute marks, depending on where in the minute the
    // test starts; one is the current run, so four or five are missed.
    EXPECT_GE(count.value(), 4);
    EXPECT_LE(count.value(), 5);
}
