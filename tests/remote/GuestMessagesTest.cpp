// Guests' messages through the server: what the page's post meets first, the moderation through
// the API with the bytes an approved message puts on the line, and the page itself.
#include "RemoteFixture.h"

#include "remote/GuestPage.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace {

QByteArray guestPost(const QByteArray& body)
{
    // The null token leaves out the Authorization header, so each post arrives as the guest page
    // sends it, without the API's key.
    return HttpExchange::request("POST", "/guest/messages", QByteArray(), body);
}

// One row of the table: a label for SCOPED_TRACE, the raw body and the status it must get.
struct PostCase
{
    const char* name;
    QByteArray body;
    int status;
};

} // namespace

class GuestTest : public RemoteTest
{
protected:
    void setRules(const std::function<void(GuestRules&)>& change)
    {
        // The rules are read, changed and written back whole, so each test only touches the fields
        // it cares about.
        GuestRules rules = desk->guests().rules();
        change(rules);
        desk->guests().setRules(rules);
    }
    // A reply without a messages array yields an empty array.
    QJsonArray waiting() { return get("/api/v1/guest-messages").json().value(QLatin1String("messages")).toArray(); }
};

TEST_F(GuestTest, PostsMeetTheRulesFirst)
{
    setRules([](GuestRules& r) {
        r.blockedWords = {QStringLiteral("广告")};
        r.pin = QStringLiteral("4321");
    });
    // Sixty copies of one character: exactly the limit passes, and one more makes the 61-character
    // case.
    const QByteArray sixty = QString(60, QChar(u'好')).toUtf8();
    // Order matters: every refused post comes before the first accepted one from this phone, so
    // refusals do not start the phone's gap, and the last case meets it.
    const PostCase cases[] = {
        {"not JSON", "text=hello", 400},
        {"text not a string", R"({"text": 1, "pin": "4321"})", 400},
        {"empty", R"({"text": " \n ", "pin": "4321"})", 422},
        {"61 characters", R"({"text": ")" + sixty + R"(好", "pin": "4321"})", 422},
        {"characters no device shows", R"({"text": "生日快乐😀", "pin": "4321"})", 422},
        {"no PIN", R"({"text": "生日快乐"})", 403},
        {"wrong PIN", R"({"text": "生日快乐", "pin": "1234"})", 403},
        {"a blocked word", R"({"text": "看广告啦", "pin": "4321"})", 422},
        {"60 characters pass", R"({"text": ")" + sixty + R"(", "pin": "4321"})", 200},
        {"the same phone again", R"({"text": "再来一条", "pin": "4321"})", 429},
    };
    for (const PostCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One second between posts keeps the per-second rate from answering 429, so each case's
        // own rule decides its status.
        rateClock.advance(1000);
        const HttpReply reply = client().send(guestPost(c.body));
        EXPECT_EQ(reply.status, c.status) << reply.body.toStdString();
        if (c.status != 200) {
            // Every refusal carries a non-empty error message.
            EXPECT_FALSE(reply.json().value(QLatin1String("error")).toString().isEmpty());
        }
    }
    rateClock.advance(1000);
    // Only the sixty-character post is waiting.
    EXPECT_EQ(waiting().size(), 1);
    // Thirty seconds on, the phone may send again.
    rateClock.advance(GuestBook::kPhoneGapMs);
    EXPECT_EQ(client().send(guestPost(R"({"text": "再来一条", "pin": "4321"})")).status, 200);
    // Nothing reached the line, since nothing was approved.
    EXPECT_TRUE(sim.received().isEmpty());
}

TEST_F(GuestTest, ApprovedAsWrittenOrEditedRejectedNeverSent)
{
    setRules([](GuestRules& r) {
        r.font = SendMode::ScrollSmallFont;
        // Every approval below goes out with this font and to this target.
        r.target.target = 7;
    });
    // Three phones, three messages.
    for (quint32 phone = 1; phone <= 3; ++phone) {
        const QByteArray body = R"({"text": "A)" + QByteArray::number(phone) + R"("})";
        // Each phone posts from its own source address, so the per-phone gap refuses none of the
        // three.
        ASSERT_EQ(HttpExchange(server->port(), INADDR_LOOPBACK + phone).send(guestPost(body)).status, 200);
    }
    const QJsonArray list = waiting();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].toObject().value(QLatin1String("text")).toString(), QStringLiteral("A1"));
    EXPECT_EQ(list[1].toObject().value(QLatin1String("sender")).toString(), QStringLiteral("127.0.0.3"));
    const QByteArray first = QByteArray::number(list[0].toObject().value(QLatin1String("id")).toInteger());
    const QByteArray second = QByteArray::number(list[1].toObject().value(QLatin1String("id")).toInteger());
    const QByteArray third = QByteArray::number(list[2].toObject().value(QLatin1String("id")).toInteger());

    rateClock.advance(1000);
    // An empty body approves the text as written.
    const HttpReply approved = post("/api/v1/guest-messages/" + first + "/approve", QByteArray());
    EXPECT_EQ(approved.status, 200) << approved.body.toStdString();
    EXPECT_EQ(received(13), "5A 5B 07 22 00 00 01 00 04 A3 C1 A3 B1");

    rateClock.advance(1000);
    // A text in the body replaces the guest's. The device's bytes accumulate, so the expectation
    // is the first frame followed by the second, two bytes shorter for the one-character text.
    EXPECT_EQ(post("/api/v1/guest-messages/" + second + "/approve", R"({"text": "B"})").status, 200);
    EXPECT_EQ(received(13 + 11), "5A 5B 07 22 00 00 01 00 04 A3 C1 A3 B1 5A 5B 07 22 00 00 01 00 02 A3 C2");

    rateClock.advance(1000);
    EXPECT_EQ(post("/api/v1/guest-messages/" + third + "/reject", QByteArray()).status, 200);
    rateClock.advance(1000);
    // A rejected message is gone: approving it afterwards gives 404.
    EXPECT_EQ(post("/api/v1/guest-messages/" + third + "/approve", QByteArray()).status, 404);
    rateClock.advance(1000);
    EXPECT_TRUE(waiting().isEmpty());
    waitForIdle();
    // After idling, the line still holds only the two approved frames.
    EXPECT_EQ(sim.received().size(), 13 + 11);
}

TEST_F(GuestTest, AutoApprovalSendsWhatPassesTheWords)
{
    setRules([](GuestRules& r) {
        r.autoApprove = true;
        r.blockedWords = {QStringLiteral("坏")};
    });
    // The blocked word is refused even with auto-approval, and the refusal does not start the gap:
    // the next post from the same phone, a second later, passes.
    EXPECT_EQ(client().send(guestPost(R"({"text": "坏话"})")).status, 422);
    rateClock.advance(1000);
    EXPECT_EQ(client().send(guestPost(R"({"text": "好"})")).status, 200);
    // With auto-approval, an accepted post goes to the line at once.
    EXPECT_EQ(received(11), "5A 5B FF 22 00 00 00 00 02 BA C3");
    rateClock.advance(1000);
    // Auto-approved messages never wait in the list.
    EXPECT_TRUE(waiting().isEmpty());
}

TEST_F(GuestTest, PageNeedsNothingFromElsewhere)
{
    setRules([](GuestRules& r) { r.pin = QStringLiteral("4321"); });
    // Fetched without a token, as a phone does.
    const HttpReply page = get("/guest", QByteArray());
    ASSERT_EQ(page.status, 200);
    EXPECT_EQ(page.header("Content-Type"), "text/html; charset=utf-8");
    // default-src 'none' lets the browser load nothing the page does not carry inline.
    EXPECT_TRUE(page.header("Content-Security-Policy").startsWith("default-src 'none'"));
    const QString html = QString::fromUtf8(page.body);
    EXPECT_TRUE(html.contains(QStringLiteral("<svg"))) << "the QR code is drawn in the page";
    EXPECT_TRUE(html.contains(QStringLiteral("id=\"pin\"")));
    EXPECT_TRUE(html.contains(QStringLiteral("/60")));
    // No script, style sheet, font or picture from another place.
    static const QRegularExpression outside(QStringLiteral("(src|href)\\s*=|@import|url\\("));
    EXPECT_FALSE(html.contains(outside)) << html.toStdString();
}

TEST(GuestPageText, MarkupIsEscaped)
{
    // Each of the five special characters is escaped, and text without any comes back unchanged.
    const struct
    {
        QString text, escaped;
    } cases[] = {
        {QStringLiteral("<script>alert(1)</script>"), QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;")},
        {QStringLiteral("\"a\" & 'b'"), QStringLiteral("&quot;a&quot; &amp; &#39;b&#39;")},
        {QStringLiteral("祝你生日快乐"), QStringLiteral("祝你生日快乐")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(htmlEscaped(c.text), c.escaped);
}
