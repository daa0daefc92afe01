/*
 * Queues device states posted from any thread and turns them into monitor PNG files on one worker
 * thread that start() launches. post() and finish() append jobs to m_jobs under m_mutex and wake
 * the worker through m_wake. The worker takes one job at a time, sets m_busy, renders and writes
 * without holding the lock, then clears m_busy and signals m_idle. finish() waits on m_idle until
 * nothing is queued or in progress. The destructor sets m_stopping, and the worker returns only
 * once the queue is empty.
 */
#include "sim/SnapshotWriter.h"

#include <QDir>
#include <QImage>
#include <QSaveFile>

#include <cstdio>

namespace sim {

SnapshotWriter::SnapshotWriter(QString dir, preview::VideoStandard standard)
    : m_dir(std::move(dir)), m_standard(standard)
{
}

SnapshotWriter::~SnapshotWriter()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock so the worker's wait predicate cannot miss it between its check and
        // its sleep.
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool SnapshotWriter::start(QString* error)
{
    if (!QDir().mkpath(m_dir)) {
        if (error)
            *error = QStringLiteral("cannot create the folder %1").arg(m_dir);
        return false;
    }
    m_thread = std::thread(&SnapshotWriter::run, this);
    return true;
}

void SnapshotWriter::post(const DeviceState& state, qint64 nowMs)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back({state, nowMs, false});
    }
    m_wake.notify_all();
}

void SnapshotWriter::finish(const DeviceState& state, qint64 nowMs)
{
    std::unique_lock lock(m_mutex);
    // Without a worker (start() never succeeded) nothing would ever empty the queue, and the wait
    // below would never end.
    if (!m_thread.joinable())
        return;
    m_jobs.push_back({state, nowMs, true});
    m_wake.notify_all();
    // m_busy covers the job already popped but not yet written, so an empty queue alone does not
    // end the wait.
    m_idle.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
}

int SnapshotWriter::written() const
{
    std::lock_guard lock(m_mutex);
    return m_written;
}

void SnapshotWriter::run()
{
    preview::MonitorRenderer renderer(m_standard);
    QImage last = renderer.emptyFrame();
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            // Reached only when stopping, and only after every queued job has been handled.
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_busy = true;
        }
        const QImage& frame = renderer.render(job.state, job.nowMs);
        if (job.final) {
            write(frame, QStringLiteral("monitor-final.png"));
        } else if (frame != last) {
            // copy() takes a deep copy to compare the next frame against; the final frame never
            // updates it.
            last = frame.copy();
            // The number is padded to four digits with zeros: with m_numbered at 0 the file is
            // monitor-0001.png.
            write(frame, QStringLiteral("monitor-%1.png").arg(m_numbered + 1, 4, 10, QLatin1Char('0')));
            ++m_numbered;
        }
        {
            std::lock_guard lock(m_mutex);
            // Cleared under the lock before notifying, so the predicate in finish() sees the new
            // value.
            m_busy = false;
        }
        m_idle.notify_all();
    }
}

void SnapshotWriter::write(const QImage& image, const QString& name)
{
    // A reader never finds half a picture: the file appears whole or not at all.
    QSaveFile file(QDir(m_dir).filePath(name));
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        std::fprintf(stderr, "monitor: cannot write %s\n", qPrintable(file.fileName()));
        return;
    }
    std::lock_guard lock(m_mutex);
    // Counted only after commit succeeds; a failed file is only reported on stderr.
    ++m_written;
}

} // namespace sim
