/*
 * Checks each guest message in a fixed order and keeps the ones that pass in a waiting list until
 * the operator removes them. post() cleans the text, then tests emptiness, length, showable
 * characters, the PIN, blocked words, the per-phone gap and the list size, returning the first
 * failing verdict. Only a passing message records the phone's time, takes the next id and emits
 * changed, plus autoApproved when that rule is on.
 */
#include "remote/GuestBook.h"

#include "common/Clock.h"
#include "link/CaptionEncoding.h"
#include "remote/RemoteToken.h"

GuestBook::GuestBook(Clock& clock, QObject* parent) : QObject(parent), m_clock(clock)
{
}

void GuestBook::setRules(GuestRules rules)
{
    m_rules = std::move(rules);
}

int GuestBook::characterCount(const QString& text)
{
    // Counts code points through toUcs4, so an emoji stored as a surrogate pair counts once, as
    // the page's Array.from count does.
    return int(text.toUcs4().size());
}

QString GuestBook::verdictText(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Waiting: break;
    case Verdict::Empty: return QStringLiteral("请先写下留言");
    case Verdict::TooLong: return QStringLiteral("留言最多 %1 个字").arg(kMaxCharacters);
    case Verdict::Unshowable: return QStringLiteral("留言中有大屏幕无法显示的字符，请删去后再发送");
    case Verdict::WrongPin: return QStringLiteral("房间密码不正确");
    case Verdict::Blocked: return QStringLiteral("留言含有不允许的词语，未被接受");
    case Verdict::TooSoon: return QStringLiteral("每部手机 30 秒内只能发送一条留言，请稍后再试");
    case Verdict::Full: return QStringLiteral("待审核的留言太多，请稍后再试");
    }
    return {};
}

GuestBook::Posted GuestBook::post(const QString& raw, const QHostAddress& sender, const QString& pin)
{
    QString text;
    text.reserve(raw.size());
    // Control characters, tab and newline among them, and the line and paragraph separators become
    // spaces; simplified() then trims and collapses runs, so "a\n\n b" becomes "a b".
    for (const QChar c : raw)
        text.append(c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator
                        ? QChar(u' ')
                        : c);
    text = text.simplified();
    if (text.isEmpty())
        return {Verdict::Empty, 0, {}};
    if (characterCount(text) > kMaxCharacters)
        return {Verdict::TooLong, 0, {}};
    if (const QStringList unshowable = UnshowableCharacters(text); !unshowable.isEmpty())
        return {Verdict::Unshowable, 0, unshowable};
    // An empty configured pin skips this check.
    if (!m_rules.pin.isEmpty() && !RemoteToken::matches(pin.toUtf8(), m_rules.pin.toUtf8()))
        return {Verdict::WrongPin, 0, {}};
    for (const QString& word : m_rules.blockedWords) {
        // An empty word is skipped because every text contains the empty string.
        if (!word.isEmpty() && text.contains(word, Qt::CaseInsensitive))
            return {Verdict::Blocked, 0, {}};
    }
    const qint64 now = m_clock.nowMs();
    // Phones that have been quiet long enough are forgotten, so the table stays small.
    for (auto it = m_lastPost.begin(); it != m_lastPost.end();)
        it = now - it.value() >= kPhoneGapMs ? m_lastPost.erase(it) : std::next(it);
    // Only accepted messages enter m_lastPost, so a refused post does not restart the wait.
    if (m_lastPost.contains(sender))
        return {Verdict::TooSoon, 0, {}};
    if (m_waiting.size() >= kMaxWaiting)
        return {Verdict::Full, 0, {}};
    m_lastPost.insert(sender, now);

    GuestMessage message;
    message.id = m_nextId++;
    message.at = QDateTime::currentDateTimeUtc();
    message.text = text;
    message.sender = sender.toString();
    m_waiting.append(message);
    // The message is already in m_waiting when either signal fires, so a handler can find() it by
    // id.
    emit changed();
    if (m_rules.autoApprove)
        emit autoApproved(message.id);
    return {Verdict::Waiting, message.id, {}};
}

std::optional<GuestMessage> GuestBook::find(quint64 id) const
{
    for (const GuestMessage& m : m_waiting) {
        if (m.id == id)
            return m;
    }
    return std::nullopt;
}

bool GuestBook::remove(quint64 id)
{
    for (qsizetype i = 0; i < m_waiting.size(); ++i) {
        if (m_waiting.at(i).id == id) {
            // Ids come from the ever-increasing m_nextId, so the first match is the only one.
            m_waiting.removeAt(i);
            emit changed();
            return true;
        }
    }
    return false;
}
