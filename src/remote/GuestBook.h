#pragma once

#include "link/Addressing.h"
#include "send/SendMode.h"

#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QStringList>

#include <optional>

class Clock;

// A greeting a guest sent from a phone, waiting for the operator.
struct GuestMessage
{
    quint64 id = 0;
    QDateTime at; // when it came, UTC
    QString text;
    QString sender; // the phone's address, as the network gave it
};

// What the operator decided for guest messages: how an approved one goes on air and what passes.
struct GuestRules
{
    SendMode font = SendMode::ScrollLargeFont;
    AddressTarget target;
    int autoCloseSeconds = 0;
    QStringList blockedWords; // a message holding any of them is refused at once
    bool autoApprove = false; // "自动通过": whatever passes the words goes on air
    QString pin;              // the room's 4 digits; empty: none asked
};

// The guests' messages waiting for moderation, and the rules a new one meets first: its length,
// the room PIN, the blocked words, one message per phone every 30 seconds.
class GuestBook : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxCharacters = 60;
    static constexpr int kPhoneGapMs = 30000;
    static constexpr int kMaxWaiting = 200;

    enum class Verdict { Waiting, Empty, TooLong, Unshowable, WrongPin, Blocked, TooSoon, Full };
    struct Posted
    {
        Verdict verdict = Verdict::Waiting;
        quint64 id = 0;
        QStringList characters; // the ones the devices cannot show, for Unshowable
    };

    explicit GuestBook(Clock& clock, QObject* parent = nullptr);

    const GuestRules& rules() const { return m_rules; }
    void setRules(GuestRules rules);

    // A guest's message, checked; waiting for the operator when it passes. Line breaks and tabs
    // become blanks: a greeting is one line.
    Posted post(const QString& text, const QHostAddress& sender, const QString& pin);
    QList<GuestMessage> waiting() const { return m_waiting; }
    std::optional<GuestMessage> find(quint64 id) const;
    // Gone from the list (approved and sent, or rejected); false when no such message waits.
    bool remove(quint64 id);

    // The guest's words for a verdict; empty for Waiting.
    static QString verdictText(Verdict verdict);
    // Characters as the guest counts them: one for each character, whatever its encoding.
    static int characterCount(const QString& text);

signals:
    void changed();
    // A message passed and "自动通过" is on: it should go on air now.
    void autoApproved(quint64 id);

private:
    Clock& m_clock;
    GuestRules m_rules;
    QList<GuestMessage> m_waiting;
    QHash<QHostAddress, qint64> m_lastPost; // each phone's last accepted message
    quint64 m_nextId = 1;
};
