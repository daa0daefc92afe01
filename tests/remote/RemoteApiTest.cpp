// The automation API against one simulated device: each command's bytes on the line, its answer
// and its history row; the status and the history; every refusal with nothing sent.
#include "store/RundownItem.h"
#include "RemoteFixture.h"

#include "engine/LineSession.h"

#include <QJsonArray>

#include <atomic>

namespace {

// One captions request, with the exact bytes the device must hear as space-separated upper-case
// hex, and the command and target words its history row must carry.
struct CaptionCase
{
    const char* name;
    QByteArray body;
    std::string bytes; // what the device hears
    QString command;   // the history's words for it
    QString target;
};

} // namespace

TEST_F(RemoteTest, CaptionsGoOutAsTheSendPanelSendsThem)
{
    // The cases run in order against one device; each is judged only on the bytes it added.
    const CaptionCase cases[] = {
        {"large refresh to all", R"({"text": "你好"})", "5A 5B FF 22 00 00 00 00 04 C4 E3 BA C3",
         QStringLiteral("刷新发送（滚动—内置大号字库）"), QStringLiteral("广播")},
        {"small append to one address", R"({"text": "A", "font": "small", "append": true, "target": {"address": 7}})",
         "5A 5B 07 22 00 01 01 00 02 A3 C1", QStringLiteral("追加（滚动—内置小号字库）"), QStringLiteral("地址 7")},
        {"queue with an automatic close",
         R"({"text": "A", "autoCloseSeconds": 5, "target": {"queue": [3, 45]}})",
         "5A 5B FF 22 02 00 03 2D 00 00 02 A3 C1 5A 5B FF 24 02 00 05 01 03 2D",
         QStringLiteral("刷新发送（滚动—内置大号字库）"), QStringLiteral("地址队列：3 45")},
        {"broadcast named", R"({"text": "Hi", "target": {"broadcast": true}, "font": "large", "append": false})",
         "5A 5B FF 22 00 00 00 00 04 A3 C8 A3 E9", QStringLiteral("刷新发送（滚动—内置大号字库）"), QStringLiteral("广播")},
    };
    // The device's total byte count before the current case, so mid(before) leaves just this
    // case's bytes.
    qsizetype before = 0;
    for (const CaptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One second on the rate clock per request, so the request rate never refuses a case.
        rateClock.advance(1000);
        const HttpReply reply = post("/api/v1/captions", c.body);
        ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
        // n bytes written as hex take 3n-1 characters, so the length plus one divided by three
        // gives n; e.g. "5A 5B FF 19 00 00" is 17 characters, 18/3 = 6.
        const qsizetype expected = qsizetype(c.bytes.size() + 1) / 3;
        // The wait's result is not checked; a shortfall shows in the comparison below.
        sim.waitForReceived(int(before + expected), 3000);
        const QByteArray heard = sim.received().mid(before);
        EXPECT_EQ(heard.toHex(' ').toUpper().toStdString(), c.bytes);
        // Taken from the device's total rather than before + expected, so no byte is counted
        // twice.
        before = sim.received().size();
        const QJsonObject answer = reply.json();
        EXPECT_EQ(answer.value(QLatin1String("outcome")).toString(), QStringLiteral("unconfirmed"));
        // The answer's byte count must equal what the device heard for this case alone.
        EXPECT_EQ(answer.value(QLatin1String("bytes")).toInteger(), heard.size());
        EXPECT_TRUE(reply.header("Content-Type").startsWith("application/json"));

        const qint64 id = answer.value(QLatin1String("id")).toInteger();
        HistoryFilter filter;
        // One row only, which must be this request's by its id.
        filter.limit = 1;
        const StoreResult<QList<SendRecord>> rows = history.store()->query(filter);
        ASSERT_TRUE(rows.ok());
        ASSERT_EQ(rows.value().size(), 1);
        const SendRecord& row = rows.value().first();
        EXPECT_EQ(row.id, id);
        EXPECT_EQ(row.source, SendSource::Network);
        EXPECT_EQ(row.command, c.command);
        EXPECT_EQ(row.target, c.target);
        EXPECT_EQ(row.bytes, heard.size());
        // The row can be sent again from the history, to the same devices.
        const std::optional<RundownItem> again = replayFromJson(row.replay);
        ASSERT_TRUE(again.has_value()) << row.replay.toStdString();
        // Every case replays as a scrolling text item.
        EXPECT_EQ(again->kind, RundownKind::ScrollText);
        EXPECT_EQ(targetText(again->target), c.target);
    }
}

TEST_F(RemoteTest, CaptionSwitchOffAndOn)
{
    // Without a target the command goes to every device: FF in the third byte.
    EXPECT_EQ(post("/api/v1/caption-switch", R"({"on": false})").status, 200);
    // received() returns everything heard so far, once at least six bytes have come.
    EXPECT_EQ(received(6), "5A 5B FF 19 00 00");
    EXPECT_FALSE(sim.device(0).captionOn);
    rateClock.advance(1000);
    const HttpReply on = post("/api/v1/caption-switch", R"({"on": true, "target": {"address": 3}})");
    EXPECT_EQ(on.status, 200);
    // Six counts this command alone, though the device has heard twelve bytes in all.
    EXPECT_EQ(on.json().value(QLatin1String("bytes")).toInteger(), 6);
    EXPECT_EQ(received(12), "5A 5B FF 19 00 00 5A 5B 03 19 01 00");
}

TEST_F(RemoteTest, StatusNamesTheLine)
{
    // Port 1, mapped in the fixture to the pseudo-terminal, is reported as COM1 with that path as
    // its device.
    const HttpReply reply = get("/api/v1/status");
    ASSERT_EQ(reply.status, 200);
    // The whole object is compared, so an extra or missing key fails; nothing has been sent, so
    // the line is idle with nothing queued.
    const QJsonObject expected{{QStringLiteral("port"), QStringLiteral("COM1")},
                               {QStringLiteral("device"), sim.slavePath()},
                               {QStringLiteral("baud"), 115200},
                               {QStringLiteral("busy"), false},
                               {QStringLiteral("queued"), 0}};
    EXPECT_EQ(reply.json(), expected);
}

TEST_F(RemoteTest, HistoryGivesTheLastRowsNewestFirst)
{
    // Three captions, a second apart on the rate clock.
    for (const char* body : {R"({"text": "一"})", R"({"text": "二"})", R"({"text": "三"})"}) {
        rateClock.advance(1000);
        ASSERT_EQ(post("/api/v1/captions", body).status, 200);
    }
    // This step keeps the history request itself from being refused for its rate.
    rateClock.advance(1000);
    const HttpReply reply = get("/api/v1/history?limit=2");
    ASSERT_EQ(reply.status, 200);
    const QJsonArray rows = reply.json().value(QLatin1String("rows")).toArray();
    ASSERT_EQ(rows.size(), 2);
    // The summary holds the caption's text, the newest first.
    EXPECT_EQ(rows[0].toObject().value(QLatin1String("summary")).toString(), QStringLiteral("三"));
    EXPECT_EQ(rows[1].toObject().value(QLatin1String("summary")).toString(), QStringLiteral("二"));
    const QJsonObject row = rows[0].toObject();
    for (const char* column : {"id", "at", "source", "command", "target", "port", "device", "baud", "bytes", "outcome",
                               "summary", "error"})
        EXPECT_TRUE(row.contains(QLatin1String(column))) << column;
    EXPECT_EQ(row.value(QLatin1String("source")).toString(), QStringLiteral("network"));
    EXPECT_EQ(row.value(QLatin1String("port")).toString(), QStringLiteral("COM1"));
    // A one-character caption takes 11 bytes on the line, as "A" does in the cases above.
    EXPECT_EQ(row.value(QLatin1String("bytes")).toInteger(), 11);
}

namespace {

// A raw request, the status it must get, and the characters the answer must list as ones no device
// shows; the empty default means the list must be empty.
struct RefusalCase
{
    const char* name;
    QByteArray request;
    int status;
    QStringList characters = {};
};

// By default this is the token the fixture starts the server with; an empty QByteArray sends no
// token at all.
QByteArray captionRequest(const QByteArray& body, const QByteArray& token = "0123456789abcdef0123456789abcdef")
{
    return HttpExchange::request("POST", "/api/v1/captions", token, body);
}

} // namespace

TEST_F(RemoteTest, RefusalsSendNothing)
{
    // 2001 three-byte UTF-8 characters make about 6000 bytes, far under the 64 KiB body limit, so
    // the refusal is for the text's length (422), not the body's size (413).
    const QByteArray tooLong = R"({"text": ")" + QString(2001, QChar(u'中')).toUtf8() + R"("})";
    // 401 for the token, even for its first half; 400 for a body of the wrong shape; 422 for text
    // no device can take; 413 and 431 for size; 404 and 405 for the route.
    const RefusalCase cases[] = {
        {"no token", captionRequest(R"({"text": "A"})", QByteArray()), 401},
        {"wrong token", captionRequest(R"({"text": "A"})", "0123456789abcdef0123456789abcdee"), 401},
        {"token as a prefix", captionRequest(R"({"text": "A"})", "0123456789abcdef"), 401},
        {"not JSON", captionRequest(R"({"text": "A")"), 400},
        {"an array", captionRequest(R"(["A"])"), 400},
        {"text a number", captionRequest(R"({"text": 5})"), 400},
        {"no text", captionRequest(R"({"font": "large"})"), 400},
        {"unknown font", captionRequest(R"({"text": "A", "font": "huge"})"), 400},
        {"append a string", captionRequest(R"({"text": "A", "append": "yes"})"), 400},
        {"seconds a fraction", captionRequest(R"({"text": "A", "autoCloseSeconds": 1.5})"), 400},
        {"address 255", captionRequest(R"({"text": "A", "target": {"address": 255}})"), 400},
        {"empty queue", captionRequest(R"({"text": "A", "target": {"queue": []}})"), 400},
        {"two targets", captionRequest(R"({"text": "A", "target": {"broadcast": true, "address": 1}})"), 400},
        {"switch without on", HttpExchange::request("POST", "/api/v1/caption-switch", kToken, R"({"on": 1})"), 400},
        {"2001 characters", captionRequest(tooLong), 422},
        {"characters no device shows", captionRequest(R"({"text": "欢迎😀光临€"})"), 422,
         {QStringLiteral("😀"), QStringLiteral("€")}},
        {"nothing to scroll", captionRequest(R"({"text": ""})"), 422},
        {"seconds over 60000", captionRequest(R"({"text": "A", "autoCloseSeconds": 60001})"), 422},
        {"body over 64 KiB", captionRequest(R"({"text": ")" + QByteArray(70000, 'A') + R"("})"), 413},
        {"headers over 8 KiB", HttpExchange::request("GET", "/api/v1/status", kToken, {}, "X-Pad: " + QByteArray(9000, 'p') + "\r\n"), 431},
        {"unknown path", HttpExchange::request("GET", "/api/v1/nothing", kToken), 404},
        {"wrong method", HttpExchange::request("GET", "/api/v1/captions", kToken), 405},
    };
    // Each case goes on a fresh connection, a second apart on the rate clock, so no answer here
    // comes from the rate limit.
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        rateClock.advance(1000);
        const HttpReply reply = client().send(c.request);
        EXPECT_EQ(reply.status, c.status) << reply.body.toStdString();
        const QString error = reply.json().value(QLatin1String("error")).toString();
        // In the operator's language: at least one CJK character.
        EXPECT_TRUE(std::any_of(error.begin(), error.end(), [](QChar ch) { return ch.unicode() >= 0x4E00 && ch.unicode() <= 0x9FFF; }))
            << error.toStdString();
        // Compared as a whole list: only the emoji case expects entries, in the order they appear
        // in the text.
        const QJsonArray characters = reply.json().value(QLatin1String("characters")).toArray();
        QStringList got;
        for (const QJsonValue& v : characters)
            got.append(v.toString());
        EXPECT_EQ(got, c.characters);
    }
    // Checked once after all the cases: not one byte reached the device.
    EXPECT_TRUE(sim.received().isEmpty()) << sim.received().toHex(' ').toStdString();
    EXPECT_EQ(lines->queued(1), 0);
}

TEST_F(RemoteTest, ElevenRequestsInOneSecondTheLastRefused)
{
    // Eleven identical requests sent together, with the rate clock not moved between them.
    QList<QByteArray> requests(11, HttpExchange::request("GET", "/api/v1/status", kToken));
    const QList<HttpReply> replies = client().send(requests);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(replies[i].status, 200) << i;
    // Only the eleventh is refused: ten per second for one client.
    EXPECT_EQ(replies[10].status, 429);
    // A caption over the rate is not sent either.
    EXPECT_EQ(post("/api/v1/captions", R"({"text": "A"})").status, 429);
    // Another client has a rate of its own; the first has its own again a second later.
    EXPECT_EQ(HttpExchange(server->port(), INADDR_LOOPBACK + 1).send(requests.first()).status, 200);
    // One second later the first client's allowance is back.
    rateClock.advance(1000);
    EXPECT_EQ(get("/api/v1/status").status, 200);
    // Status requests write nothing, and the refused caption wrote nothing either.
    EXPECT_TRUE(sim.received().isEmpty());
}

TEST_F(RemoteTest, FullQueueRefusesWithNothingSent)
{
    // The line held by a command of the test's own, and the queue filled behind it with commands
    // that write nothing.
    std::atomic<bool> release{false};
    // The hold command sets holding once it runs on the line thread; the test sets release to let
    // it end.
    std::atomic<bool> holding{false};
    // A command that takes the line and spins, so every later command on that line waits behind
    // it.
    LineCommand hold;
    hold.place = choice->place();
    hold.what = QStringLiteral("hold");
    // The atomics are captured by reference; they stay alive because the test waits for idle
    // before returning.
    hold.run = [&release, &holding](LineSession& session) {
        holding = true;
        while (!release.load())
            std::this_thread::yield();
        return session.result(Outcome::Unconfirmed);
    };
    // A nonzero result means the command was accepted; 0 would be a refusal.
    ASSERT_NE(lines->submit(hold), 0u);
    // Waiting until the hold is running takes it off the waiting queue, so exactly kMaxWaiting
    // fillers fill the queue.
    while (!holding.load())
        std::this_thread::yield();
    for (int i = 0; i < LineQueue::kMaxWaiting; ++i) {
        LineCommand filler;
        filler.place = choice->place();
        // The fillers end at once without writing, so the device stays silent.
        filler.run = [](LineSession& session) { return session.result(Outcome::Unconfirmed); };
        ASSERT_NE(lines->submit(filler), 0u) << i;
    }
    const HttpReply reply = post("/api/v1/captions", R"({"text": "A"})");
    // The head is printed too, so a wrong status can be told from a broken reply.
    EXPECT_EQ(reply.status, 503) << reply.head.toStdString() << reply.body.toStdString();
    EXPECT_FALSE(reply.json().value(QLatin1String("error")).toString().isEmpty()) << reply.body.toStdString();
    // Released and drained before the test returns, while the captured atomics still exist.
    release = true;
    waitForIdle();
    EXPECT_TRUE(sim.received().isEmpty());
}

TEST_F(RemoteTest, FailedCommandAnswers502)
{
    // The device node is gone by the time the command runs.
    ports.set(1, home.filePath(QStringLiteral("no-such-tty")));
    const HttpReply reply = post("/api/v1/captions", R"({"text": "A"})");
    // The request is accepted and fails only when the command runs and cannot open the line: 502,
    // with outcome "failed".
    EXPECT_EQ(reply.status, 502);
    EXPECT_EQ(reply.json().value(QLatin1String("outcome")).toString(), QStringLiteral("failed"));
    EXPECT_FALSE(reply.json().value(QLatin1String("error")).toString().isEmpty());
}

namespace {

// The same fixture, with the time allowed for a request cut to 100 ms and every other limit left
// at its default.
class SlowClientTest : public RemoteTest
{
protected:
    // limits() is called from SetUp, after construction, so this override is the one used.
    RemoteLimits limits() const override
    {
        RemoteLimits l;
        l.requestMs = 100;
        return l;
    }
};

} // namespace

TEST_F(SlowClientTest, RequestThatNeverEndsIsAnswered408)
{
    // Headers that never end: the server gives up on the request, answers and closes.
    const HttpReply reply = client().send(QByteArray("POST /api/v1/captions HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
    // The headers are never ended by a blank line, so only the 100 ms limit can end the request.
    EXPECT_EQ(reply.status, 408);
    EXPECT_EQ(reply.header("Connection"), "close");
    EXPECT_TRUE(sim.received().isEmpty());
}
