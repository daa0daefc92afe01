#pragma once

#include "engine/LineCommand.h"
#include "store/SendRecord.h"
#include "ui/desk/ScheduleDriver.h"

#include <QObject>

#include <functional>

class ItemCommands;
class RundownStore;
class WallClock;

// The schedule without a window: the rundown as the database holds it (read again at every look,
// so an item changed by the window of another copy counts), its runs through the line's queue and
// its misses into the history.
class DeskSchedule : public QObject
{
    Q_OBJECT
public:
    DeskSchedule(RundownStore& store, ItemCommands& commands, const WallClock& clock,
                 std::function<void(const SendRecord&)> record, std::function<LinePlace()> place,
                 QObject* parent = nullptr);

    void start();
    ScheduleDriver& driver() { return *m_driver; }

private:
    RundownStore& m_store;
    ItemCommands& m_commands;
    const WallClock& m_clock;
    ScheduleDriver* m_driver = nullptr;
};
