// The line's queue: commands from anywhere run one after another in the order queued, a full queue
// refuses, a waiting command can be taken back, a failure belongs to its own command, and the
// line's questions reach the window's prompter in order.
#include "engine/LineQueue.h"
#include "engine/LineSession.h"
#include "link/PortMap.h"
#include "link/SerialLink.h"

#include "FakePort.h"
#include "ManualClock.h"
#include "RecordingPrompter.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <future>

namespace {

class Queue : public ::testing::Test
{
protected:
    // Members are built in declaration order, so clock, line, ports and prompter exist before
    // queue is built from them. Every port the queue opens is a FakePort on the shared line, so
    // all writes gather in line.written.
    Queue() : line(clock), queue(ports, prompter, clock)
    {
        queue.setPortFactory([this](const QString&) { return std::make_unique<FakePort>(line); });
        // Reports are collected in the order the commands finish.
        QObject::connect(&queue, &LineQueue::finished, [this](const CommandReport& r) { reports.append(r); });
    }
    // A command that writes `bytes` and takes the line's word for it.
    LineCommand writing(const QByteArray& bytes, CommandSource source = CommandSource::Operator)
    {
        LineCommand c;
        c.what = QString::fromLatin1(bytes.toHex());
        c.source = source;
        c.place = LinePlace{1, QStringLiteral("/dev/fake"), QStringLiteral("115200,N,8,1")};
        c.run = [bytes](LineSession& session) {
            SerialLink& link = session.link();
            // Open, write and drain must all succeed. The && chain stops at the first failure, and
            // the command then reports Refused.
            const bool ok = link.OpenPort() && link.WriteBytes(bytes) && link.DrainOutput();
            return session.result(ok ? Outcome::Unconfirmed : Outcome::Refused);
        };
        return c;
    }

    // Runs the test's events until the queue has ended every command.
    void waitUntilIdle()
    {
        // This early return is needed: on an idle queue busyChanged would never fire, and exec
        // would block for ever.
        if (!queue.busy())
            return;
        QEventLoop loop;
        QObject::connect(&queue, &LineQueue::busyChanged, &loop, [&loop](bool busy) {
            if (!busy)
                loop.quit();
        });
        loop.exec();
    }

    ManualClock clock;
    FakePort::Line line;
    PortMap ports;
    RecordingPrompter prompter;
    LineQueue queue;
    QList<CommandReport> reports;
};

TEST_F(Queue, CommandsFromEverySourceRunInTheirOrderNeverInterleaved)
{
    // The 3000-byte scheduled command is queued first. Interleaved writes would break the three
    // runs of a, b and c that follow.
    queue.submit(writing(QByteArray(3000, 'a'), CommandSource::Schedule));
    queue.submit(writing(QByteArray(5, 'b'), CommandSource::Operator));
    queue.submit(writing(QByteArray(7, 'c'), CommandSource::Network));
    EXPECT_TRUE(queue.busy());
    waitUntilIdle();

    EXPECT_EQ(line.written, QByteArray(3000, 'a') + QByteArray(5, 'b') + QByteArray(7, 'c'));
    ASSERT_EQ(reports.size(), 3);
    EXPECT_EQ(reports[0].source, CommandSource::Schedule);
    EXPECT_EQ(reports[1].bytesWritten, 5);
    EXPECT_EQ(reports[2].result.outcome, Outcome::Unconfirmed);
    // Ids grow in submit order.
    EXPECT_LT(reports[0].id, reports[1].id);
    EXPECT_FALSE(queue.busy());
}

TEST_F(Queue, FullQueueRefusesAndAWaitingCommandCanBeTakenBack)
{
    // The first command holds the line until the test lets it go.
    std::promise<void> release;
    // The future is shared so that the copied lambda can wait on it.
    std::shared_future<void> released = release.get_future().share();
    LineCommand holding = writing("h");
    holding.run = [released](LineSession& session) {
        released.wait();
        return session.result(Outcome::Unconfirmed);
    };
    queue.submit(std::move(holding));
    // Events are processed until the holding command has started. It then no longer counts as
    // waiting, and the loop fills exactly kMaxWaiting slots.
    while (queue.running() == 0)
        QCoreApplication::processEvents();

    QList<quint64> ids;
    for (int i = 0; i < LineQueue::kMaxWaiting; ++i)
        ids.append(queue.submit(writing(QByteArray(1, char('0' + i % 10)))));
    EXPECT_EQ(queue.waiting(), LineQueue::kMaxWaiting);
    // A refused submit returns id 0 and reports Busy at once, before any command has finished.
    EXPECT_EQ(queue.submit(writing("x")), 0u);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].result.outcome, Outcome::Busy);

    // The command is cancelled while it still waits, since the line is held until release.
    queue.cancel(ids[0]);
    release.set_value();
    waitUntilIdle();
    // The holding command writes nothing and each waiting command writes one byte. Taking one back
    // leaves kMaxWaiting - 1 bytes.
    EXPECT_EQ(line.written.size(), LineQueue::kMaxWaiting - 1); // all but the one taken back
    EXPECT_FALSE(line.written.contains('x'));
    const auto taken = std::find_if(reports.begin(), reports.end(), [&](const CommandReport& r) { return r.id == ids[0]; });
    ASSERT_NE(taken, reports.end());
    EXPECT_EQ(taken->result.outcome, Outcome::Cancelled);
    EXPECT_EQ(taken->bytesWritten, 0);
}

TEST_F(Queue, FailureBelongsToItsOwnCommand)
{
    // The fake line fails after two bytes with code 8101. So "abcd" stops half written, and the
    // report carries 2 bytes and that code.
    line.failAfterBytes = 2;
    line.failCode = 8101;
    queue.submit(writing("abcd"));
    // The next command is refused by its own check before it opens the port.
    LineCommand refused = writing("e");
    refused.run = [](LineSession& session) { return session.result(Outcome::Refused); };
    queue.submit(std::move(refused));
    waitUntilIdle();

    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports[0].result.outcome, Outcome::CommError);
    EXPECT_EQ(reports[0].result.code, 8101);
    EXPECT_EQ(reports[0].bytesWritten, 2);
    EXPECT_EQ(reports[1].result.outcome, Outcome::Refused);
    // Exactly one message reaches the prompter for the two commands.
    EXPECT_EQ(prompter.messages.size(), 1);
}

TEST_F(Queue, QuestionsFromTheLineAreAskedOnTheWindowsThreadInOrder)
{
    // Answers are used in order, so the first question gets No and the second Yes.
    prompter.answers = {MsgAnswer::No, MsgAnswer::Yes};
    QList<MsgAnswer> heard;
    LineCommand asking = writing("q");
    asking.run = [&heard](LineSession& session) {
        heard.append(session.prompter().message({QStringLiteral("一"), {}, MsgIcon::Question, MsgButtons::YesNo}));
        // A posted task runs between the two questions, yet the prompter still sees them in the
        // order asked.
        session.post([] {});
        heard.append(session.prompter().message({QStringLiteral("二"), {}, MsgIcon::Question, MsgButtons::YesNo}));
        return CommandResult::of(Outcome::Refused);
    };
    queue.submit(std::move(asking));
    waitUntilIdle();
    EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("一"), QStringLiteral("二")}));
    EXPECT_EQ(heard, (QList<MsgAnswer>{MsgAnswer::No, MsgAnswer::Yes}));
}

} // namespace
