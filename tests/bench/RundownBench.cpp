// The rundown with 1,000 items: opening the panel, one scroll step of its list with the repaint it
// causes, and the on-air mark moving after a take (every row looked at again). A frame at 60 Hz is
// 16 ms: a scroll step well under it scrolls without a stall.
#include "common/Clock.h"
#include "common/ProgramDirs.h"
#include "link/PortMap.h"
#include "store/RundownStore.h"
#include "store/StoreDatabase.h"
#include "ui/panels/rundown/RundownPanel.h"
#include "ui/shell/Form1.h"

#include "RecordingPrompter.h"

#include <benchmark/benchmark.h>

#include <QScrollBar>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <memory>

namespace {

constexpr int kItems = 1000;

struct Desk
{
    Desk() : dirs(home.path())
    {
        dirs.ensureSaveDir();
        {
            StoreDatabase db(dirs.saveFile(StoreDatabase::kFileName));
            if (!db.open().ok())
                std::abort();
            RundownStore store(db);
            for (int i = 0; i < kItems; ++i) {
                RundownItem item;
                item.label = QStringLiteral("第%1条 今晚节目").arg(i);
                item.inputs.text = item.label;
                item.target = {i % 3 == 0 ? TargetMode::Address : TargetMode::Broadcast, i % 255, {}};
                if (i % 10 == 0)
                    item.schedule = Schedule{ScheduleKind::Interval, Weekdays::all(), QTime(20, 0), 30, QTime(8, 0),
                                             QTime(22, 0), std::nullopt};
                if (!store.insert(item).ok())
                    std::abort();
            }
        }
        form = std::make_unique<Form1>(Form1Services{prompter, clock, ports, dirs, WindowLayout::Full});
        form->load();
        form->showPanel(CurrentPanel::Rundown);
        list = form->findChild<QTreeWidget*>(QStringLiteral("RundownList"));
    }

    QTemporaryDir home;
    ProgramDirs dirs;
    RecordingPrompter prompter;
    SystemClock clock;
    PortMap ports;
    std::unique_ptr<Form1> form;
    QTreeWidget* list = nullptr;
};

Desk& desk()
{
    static Desk d;
    return d;
}

void BM_RundownOpens(benchmark::State& state)
{
    Desk& d = desk();
    for (auto _ : state) {
        d.form->showPanel(CurrentPanel::Send);
        d.form->showPanel(CurrentPanel::Rundown);
        benchmark::DoNotOptimize(d.list->grab().width());
    }
    state.counters["items"] = d.list->topLevelItemCount();
}
BENCHMARK(BM_RundownOpens)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_RundownScrollStep(benchmark::State& state)
{
    Desk& d = desk();
    QScrollBar* bar = d.list->verticalScrollBar();
    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        benchmark::DoNotOptimize(d.list->viewport()->grab().width());
    }
}
BENCHMARK(BM_RundownScrollStep)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_OnAirMarkMoves(benchmark::State& state)
{
    Desk& d = desk();
    RundownPanel* rundown = d.form->rundownPanel();
    int row = 0;
    for (auto _ : state) {
        // What a take does once its bytes are out: every row's mark and next run looked at again.
        rundown->expireOnAir();
        rundown->refreshRows();
        benchmark::DoNotOptimize(row++);
    }
}
BENCHMARK(BM_OnAirMarkMoves)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
