/*
 * Limits each client address to m_perSecond admitted requests in any sliding one-second window.
 * Each client keeps the times of its admitted requests. Idle addresses are swept out only when a
 * new address arrives at a full table.
 */
#include "remote/ClientRate.h"

#include "common/Clock.h"

namespace {
constexpr qint64 kWindowMs = 1000;
}

ClientRate::ClientRate(Clock& clock, int perSecond, int maxClients)
    : m_clock(clock), m_perSecond(perSecond), m_maxClients(maxClients)
{
}

bool ClientRate::admit(const QHostAddress& client)
{
    const qint64 now = m_clock.nowMs();
    auto it = m_times.find(client);
    if (it == m_times.end()) {
        if (m_times.size() >= m_maxClients)
            forgetIdle(now);
        // Many addresses at once: a new one waits until one of them has been quiet for a second.
        if (m_times.size() >= m_maxClients)
            return false;
        it = m_times.insert(client, {});
    }
    std::deque<qint64>& times = it.value();
    // Times a full second old leave the window. With perSecond 10, an 11th request within 1000 ms
    // of the first is refused and not recorded.
    while (!times.empty() && now - times.front() >= kWindowMs)
        times.pop_front();
    if (int(times.size()) >= m_perSecond)
        return false;
    times.push_back(now);
    return true;
}

void ClientRate::forgetIdle(qint64 now)
{
    for (auto it = m_times.begin(); it != m_times.end();) {
        // A client is idle when its last admitted request is at least a second old.
        if (it.value().empty() || now - it.value().back() >= kWindowMs)
            it = m_times.erase(it);
        else
            ++it;
    }
}
