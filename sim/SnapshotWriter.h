#pragma once

#include "sim/DeviceState.h"
#include "preview/MonitorRenderer.h"

#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace sim {

// Writes the virtual monitor's frame as PNG files: monitor-0001.png, monitor-0002.png, … one for
// each change of the picture, and monitor-final.png when told to finish. Frames are drawn and
// encoded on a thread of its own, so the simulated device answers on time while files are written.
class SnapshotWriter
{
public:
    SnapshotWriter(QString dir, preview::VideoStandard standard = preview::VideoStandard::Pal);
    ~SnapshotWriter();
    SnapshotWriter(const SnapshotWriter&) = delete;
    SnapshotWriter& operator=(const SnapshotWriter&) = delete;

    // Creates the folder and starts the thread; false with a reason when the folder cannot be made.
    bool start(QString* error = nullptr);

    // The device's state at nowMs (its clock); a file is written when the picture differs from the
    // last one written. May be called from any thread.
    void post(const DeviceState& state, qint64 nowMs);
    // Writes monitor-final.png from this state and waits until every file is written.
    void finish(const DeviceState& state, qint64 nowMs);

    QString directory() const { return m_dir; }
    // Files written so far, monitor-final.png included.
    int written() const;

private:
    struct Job
    {
        DeviceState state;
        qint64 nowMs = 0;
        bool final = false;
    };

    void run();
    void write(const QImage& image, const QString& name);

    QString m_dir;
    preview::VideoStandard m_standard;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_jobs;
    bool m_busy = false;
    bool m_stopping = false;
    int m_written = 0;
    int m_numbered = 0;
    std::thread m_thread;
};

} // namespace sim
