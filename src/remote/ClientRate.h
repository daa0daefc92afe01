#pragma once

#include <QHash>
#include <QHostAddress>

#include <deque>

class Clock;

// How often each client may ask: at most `perSecond` requests in any second. The clients kept are
// bounded; one that has not asked for a second is forgotten.
class ClientRate
{
public:
    explicit ClientRate(Clock& clock, int perSecond = 10, int maxClients = 4096);

    // Counts the request; false when the client is over its rate (the request is not served).
    bool admit(const QHostAddress& client);
    int clients() const { return int(m_times.size()); }

private:
    void forgetIdle(qint64 now);

    Clock& m_clock;
    int m_perSecond;
    int m_maxClients;
    QHash<QHostAddress, std::deque<qint64>> m_times; // the client's admitted requests of the last second
};
