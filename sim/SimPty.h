#pragma once

#include "sim/DeviceState.h"
#include "sim/SimLine.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace sim {

// Runs a SimLine behind a pseudo-terminal on its own thread. The program opens slavePath() as it
// would open a serial port; the line speed it sets there decides which devices hear it.
class SimPty
{
public:
    explicit SimPty(std::vector<DeviceConfig> devices = {DeviceConfig{}});
    ~SimPty();
    SimPty(const SimPty&) = delete;
    SimPty& operator=(const SimPty&) = delete;

    // Opens the master (posix_openpt), puts the slave in raw mode at the first device's speed and
    // starts the thread. False with a reason when the system refuses a step.
    bool start(QString* error = nullptr);
    void stop();
    QString slavePath() const;

    // All of these may be called from any thread at any time.
    void setFault(Fault fault, int lateMs = 0);
    void setDeviceFault(int index, Fault fault, int lateMs = 0);
    void setReportGapMs(int ms);
    // How long the devices take to store a static download before they acknowledge it.
    void setStoreTimeMs(int ms);
    // Time a device takes before any answer starts (default 500 us, about the time a short frame
    // needs on the wire at 115200 baud). The program empties its input just after each write and
    // before it waits; an answer faster than that gap would be thrown away with the old input.
    void setAnswerDelayUs(int us);
    // Take the program's bytes off the line no faster than the line carries them (ten bits a byte
    // at the speed the program set), as a device at the far end of a real cable hears them. Off, the
    // simulator reads whatever the pseudo-terminal holds at once.
    void setLineRate(bool on);

    QByteArray received() const;
    // True once byteCount bytes have arrived and been acted on (state and log are up to date).
    bool waitForReceived(int byteCount, int timeoutMs) const;
    QStringList log() const;
    // True once every byte written to the line so far has been read and acted on.
    bool waitUntilAllRead(int timeoutMs) const;
    // True once a log line contains fragment.
    bool waitForLog(const QString& fragment, int timeoutMs) const;
    // Called on the simulator's thread for every log line, after the line is in log().
    void setLogSink(std::function<void(const QString&)> sink);

    std::vector<DeviceState> devices() const;
    DeviceState device(int index) const;
    // The line speed the program had set when bytes last arrived; 0 before any.
    int lineBaud() const;
    // The clock the devices' times are on (steady clock, milliseconds): frames arrive, scrolling
    // starts and automatic closes run out by it.
    static qint64 clockMs();

private:
    void run();
    int readLineBaud() const;
    // How many bytes the next read may take.
    size_t readSize(int baud, qsizetype bufferSize) const;
    void sendDue();
    // Adds the lines to the log, wakes the waiters and hands them to the sink.
    void publish(const QStringList& lines);
    // Lets the devices' automatic closes run out on the steady clock.
    void advanceLine();

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    SimLine m_line;
    QByteArray m_received;
    QStringList m_log;
    struct Pending
    {
        std::chrono::steady_clock::time_point due;
        QByteArray bytes;
    };
    std::vector<Pending> m_pending;
    std::chrono::microseconds m_answerDelay{500};
    bool m_lineRate = false;
    std::chrono::steady_clock::time_point m_lineFreeAt; // the last bytes read have crossed the line
    std::function<void(const QString&)> m_sink;
    int m_lastBaud = 0;
    std::atomic<bool> m_reading{false}; // from the read of a chunk until it has been acted on

    int m_masterFd = -1;
    int m_slaveFd = -1;
    int m_stopFd = -1;
    QString m_slavePath;
    std::thread m_thread;
};

} // namespace sim
