// The history's two budgets: recording one command (under 1 ms, on a file in WAL mode with
// synchronous=NORMAL, already holding 100,000 rows) and the history view opening on 100,000 rows
// (under 200 ms: the count, the first page and the first paint). Also a text search over all of
// them, which the view runs when the operator pauses in typing, and an export of all of them.
#include "store/StoreDatabase.h"
#include "ui/panels/history/HistoryModel.h"
#include "ui/panels/history/HistoryPanel.h"

#include "RecordingPrompter.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QTemporaryDir>

#include <climits>
#include <memory>

namespace {

const QTimeZone kZone("Asia/Shanghai");

SendRecord sample(int i, const QDateTime& at)
{
    SendRecord send;
    send.at = at;
    send.source = i % 5 == 0 ? SendSource::Schedule : SendSource::Operator;
    send.command = QStringLiteral("刷新发送（滚动—内置大号字库）");
    send.target = i % 3 == 0 ? QStringLiteral("广播") : QStringLiteral("地址 %1").arg(i % 40);
    send.port = QStringLiteral("COM1");
    send.device = QStringLiteral("/dev/ttyUSB0");
    send.baud = 9600;
    send.bytes = 40 + i % 200;
    send.outcome = i % 11 == 0 ? SendOutcome::Failed : SendOutcome::Unconfirmed;
    send.summary = QStringLiteral("欢迎光临，今晚八点抽奖开始，第%1条").arg(i);
    return send;
}

// One database of 100,000 rows over 70 days for every benchmark of the run.
struct FullHistory
{
    FullHistory() : db(dir.filePath(StoreDatabase::kFileName)), history(db)
    {
        db.open();
        const QDateTime first = QDateTime::currentDateTimeUtc().addDays(-70);
        StoreTransaction batch(db);
        batch.begin();
        for (int i = 0; i < HistoryStore::kKeptRows; ++i)
            history.record(sample(i, first.addSecs(qint64(i) * 60)));
        batch.commit();
    }

    QTemporaryDir dir;
    StoreDatabase db;
    HistoryStore history;
};

FullHistory& full()
{
    static FullHistory history;
    return history;
}

void BM_RecordOneCommand(benchmark::State& state)
{
    HistoryStore& history = full().history;
    int i = 0;
    for (auto _ : state) {
        const StoreResult<qint64> id = history.record(sample(i++, QDateTime::currentDateTimeUtc()));
        benchmark::DoNotOptimize(id.ok());
    }
}
BENCHMARK(BM_RecordOneCommand)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

// The slowest record: the one that comes with every thousandth and deletes the oldest thousand
// rows (a new HistoryStore prunes with its first record).
void BM_RecordThatPrunes(benchmark::State& state)
{
    StoreDatabase& db = full().db;
    HistoryStore filler(db, INT_MAX);
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int k = 0; k < HistoryStore::kPruneEvery; ++k)
            filler.record(sample(i++, QDateTime::currentDateTimeUtc()));
        HistoryStore pruning(db);
        state.ResumeTiming();
        benchmark::DoNotOptimize(pruning.record(sample(i++, QDateTime::currentDateTimeUtc())).ok());
    }
    state.counters["rows"] = full().history.count({}).value();
}
BENCHMARK(BM_RecordThatPrunes)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_HistoryViewOpens(benchmark::State& state)
{
    HistoryStore& history = full().history;
    RecordingPrompter prompter;
    for (auto _ : state) {
        auto panel = std::make_unique<HistoryPanel>(history, prompter, kZone, QDate::currentDate());
        panel->resize(1100, 600);
        panel->show();
        benchmark::DoNotOptimize(panel->grab().width());
        state.PauseTiming();
        panel.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = full().history.count({}).value();
}
BENCHMARK(BM_HistoryViewOpens)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_HistorySearchAllRows(benchmark::State& state)
{
    HistoryModel model(full().history);
    HistoryFilter filter;
    filter.search = QStringLiteral("第54321条");
    for (auto _ : state) {
        model.setFilter(filter);
        benchmark::DoNotOptimize(model.recordAt(0).has_value());
    }
}
BENCHMARK(BM_HistorySearchAllRows)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_HistoryOneDay(benchmark::State& state)
{
    HistoryModel model(full().history);
    HistoryFilter filter;
    filter.zone = kZone;
    filter.day = QDate::currentDate().addDays(-35);
    for (auto _ : state) {
        model.setFilter(filter);
        benchmark::DoNotOptimize(model.recordAt(0).has_value());
    }
}
BENCHMARK(BM_HistoryOneDay)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// An export of every row, as "导出 CSV" with no filter writes it (into memory here, so the disk
// does not count).
void BM_ExportEveryRow(benchmark::State& state)
{
    for (auto _ : state) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        benchmark::DoNotOptimize(full().history.exportCsv({}, &out).value());
    }
}
BENCHMARK(BM_ExportEveryRow)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
