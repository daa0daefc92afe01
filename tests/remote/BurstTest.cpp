// Two hundred requests at once: the server answers every one (the rate's 429s, the connection
// bound's 503s), keeps its tables within their bounds, sends nothing it refused and serves on.
#include "RemoteFixture.h"

class BurstTest : public RemoteTest
{
protected:
    RemoteLimits limits() const override
    {
        RemoteLimits l;
        l.maxClients = 50;
        return l;
    }
};

TEST_F(BurstTest, TwoHundredCaptionsFromOnePhone)
{
    const QByteArray caption = HttpExchange::request("POST", "/api/v1/captions", kToken, R"({"text": "A"})");
    const QList<HttpReply> replies = client().burst(QList<QByteArray>(200, caption), QList<quint32>(200, INADDR_LOOPBACK));
    int ok = 0, tooMany = 0, busy = 0;
    for (const HttpReply& r : replies) {
        ok += r.status == 200;
        tooMany += r.status == 429;
        busy += r.status == 503;
    }
    EXPECT_EQ(ok, 10);
    EXPECT_EQ(ok + tooMany + busy, 200) << "every request is answered";
    EXPECT_GT(tooMany, 100);
    waitForIdle();
    // Only the ten admitted captions reached the line.
    sim.waitForReceived(10 * 11, 3000);
    EXPECT_EQ(sim.received().size(), 10 * 11);
    EXPECT_LE(server->openConnections(), RemoteLimits{}.maxConnections);
    rateClock.advance(1000);
    EXPECT_EQ(get("/api/v1/status").status, 200);
}

TEST_F(BurstTest, TwoHundredAddressesKeepTheRateTableBounded)
{
    QList<quint32> from;
    for (quint32 i = 1; i <= 200; ++i)
        from.append(INADDR_LOOPBACK + i);
    const QList<HttpReply> replies =
        client().burst(QList<QByteArray>(200, HttpExchange::request("GET", "/api/v1/status", kToken)), from);
    int ok = 0;
    for (const HttpReply& r : replies)
        ok += r.status == 200;
    EXPECT_GE(ok, 50);
    EXPECT_LE(server->rateClients(), 50);
    // A second later the table makes room again.
    rateClock.advance(1000);
    EXPECT_EQ(HttpExchange(server->port(), INADDR_LOOPBACK + 250).send(HttpExchange::request("GET", "/api/v1/status", kToken)).status, 200);
    EXPECT_TRUE(sim.received().isEmpty());
}
