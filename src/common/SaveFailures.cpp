#include "common/SaveFailures.h"

#include <QSet>

namespace SaveFailures {
namespace {

struct Run
{
    Listener listener;
    QSet<QString> told;
};

Run& run()
{
    static Run current;
    return current;
}

} // namespace

void setListener(Listener listener)
{
    run() = Run{std::move(listener), {}};
}

void report(const QString& path, const QString& reason)
{
    Run& r = run();
    if (r.told.contains(path))
        return;
    qWarning("cannot save %s: %s", qPrintable(path), qPrintable(reason));
    r.told.insert(path);
    if (r.listener) {
        // A copy: the box the listener opens runs events, and a window closing meanwhile drops it.
        const Listener listener = r.listener;
        listener({path, reason});
    }
}

} // namespace SaveFailures
