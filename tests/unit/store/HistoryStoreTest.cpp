/*
 * Tests HistoryStore against a real StoreDatabase file in a temporary directory. The fixture
 * records seven sends whose UTC times straddle Berlin's local-day boundaries, and the tests read
 * them back through query, count, targets, prune and exportCsv. Filter cases run as one parameter
 * table, and each case checks both the page of rows and a count that ignores paging. The file also
 * covers csvCell quoting, export onto a device that runs out of room, and the key round trips for
 * sources and outcomes.
 */
#include "store/CsvText.h"
#include "store/HistoryStore.h"
#include "store/StoreDatabase.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Filters and the CSV export use this zone to map UTC instants to local days and local times.
const QTimeZone kBerlin("Europe/Berlin");

// at is UTC text with milliseconds and is parsed with Qt::ISODateWithMs; summary may be empty.
struct Row
{
    const char* at;
    SendSource source;
    const char* command;
    const char* target;
    SendOutcome outcome;
    const char* summary;
};

// Berlin is UTC+1 in December: 23:30 UTC on the 15th is already the 16th there.
const Row kRows[] = {
    {"2026-12-14T22:59:59.999Z", SendSource::Operator, "刷新发送（滚动—内置大号字库）", "广播", SendOutcome::Unconfirmed,
     "欢迎光临"},
    {"2026-12-14T23:00:00.000Z", SendSource::Rundown, "刷新发送（滚动—内置小号字库）", "地址 7", SendOutcome::Confirmed,
     "今晚节目"},
    {"2026-12-15T11:00:00.000Z", SendSource::Schedule, "刷新发送（滚动—内置大号字库）", "地址队列：3 45 200",
     SendOutcome::Missed, "每日广告"},
    {"2026-12-15T19:00:00.000Z", SendSource::Schedule, "刷新发送（滚动—内置大号字库）", "地址队列：3 45 200",
     SendOutcome::Unconfirmed, "每日广告 50% 折扣"},
    {"2026-12-15T19:30:00.123Z", SendSource::Operator, "传送图片（静止—临时图片）", "地址 7", SendOutcome::Failed,
     "logo.png 320×96"},
    {"2026-12-15T22:59:59.999Z", SendSource::Network, "刷新发送（滚动—内置大号字库）", "广播", SendOutcome::Refused,
     "20:00 抽奖开始"},
    {"2026-12-15T23:30:00.000Z", SendSource::Operator, "关闭字幕", "广播", SendOutcome::Cancelled, ""},
};

class HistoryStoreTest : public ::testing::Test
{
protected:
    // Rows are recorded in table order, so they get ids 1 to 7, and the next record gets 8. Port,
    // device, baud and bytes are the same in every row, and error is set only for the Failed row.
    void SetUp() override
    {
        ASSERT_TRUE(db.open().ok());
        for (const Row& row : kRows) {
            SendRecord send;
            send.at = QDateTime::fromString(QString::fromLatin1(row.at), Qt::ISODateWithMs);
            send.source = row.source;
            send.command = QString::fromUtf8(row.command);
            send.target = QString::fromUtf8(row.target);
            send.port = QStringLiteral("COM1");
            send.device = QStringLiteral("/dev/ttyUSB0");
            send.baud = 9600;
            send.bytes = 30;
            send.outcome = row.outcome;
            send.summary = QString::fromUtf8(row.summary);
            send.error = row.outcome == SendOutcome::Failed ? QStringLiteral("写串口失败") : QString();
            ASSERT_TRUE(history.record(send).ok());
        }
    }
    // Only the zone is set; every other filter field keeps its default.
    static HistoryFilter inBerlin()
    {
        HistoryFilter filter;
        filter.zone = kBerlin;
        return filter;
    }
    // A failed query is reported through EXPECT and yields an empty list, so the caller's
    // comparison still runs and fails visibly.
    QStringList summaries(const HistoryFilter& filter)
    {
        const auto rows = history.query(filter);
        EXPECT_TRUE(rows.ok());
        QStringList out;
        for (const SendRecord& send : rows.ok() ? rows.value() : QList<SendRecord>())
            out.append(send.summary);
        return out;
    }

    // Members are built in declaration order: the directory first, then the database file inside
    // it, then the store on that database.
    QTemporaryDir dir;
    StoreDatabase db{dir.filePath(StoreDatabase::kFileName)};
    HistoryStore history{db};
};

// The new send gets id 8 after the seven seeded rows, and a limit of 1 returns only the newest.
// Equality covers every field, including a CR LF inside the summary, and the time comes back in
// UTC.
TEST_F(HistoryStoreTest, RowComesBackAsRecorded)
{
    SendRecord send;
    send.at = QDateTime::fromString(QStringLiteral("2026-12-16T08:00:00.456Z"), Qt::ISODateWithMs);
    send.source = SendSource::Network;
    send.command = QStringLiteral("刷新发送（滚动—内置大号字库）");
    send.target = QStringLiteral("地址队列：3 45 200");
    send.port = QStringLiteral("COM3");
    send.device = QStringLiteral("rfc2217://10.0.0.5:4001");
    send.baud = 115200;
    send.bytes = 1234567;
    send.outcome = SendOutcome::Failed;
    send.summary = QStringLiteral("多行\r\n文字");
    send.error = QStringLiteral("写串口失败");
    const StoreResult<qint64> id = history.record(send);
    ASSERT_TRUE(id.ok());
    EXPECT_EQ(id.value(), 8);
    HistoryFilter newest = inBerlin();
    newest.limit = 1;
    const auto rows = history.query(newest);
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows.value().size(), 1);
    send.id = 8;
    EXPECT_EQ(rows.value().first(), send);
    EXPECT_EQ(rows.value().first().at.timeSpec(), Qt::UTC);
}

// A Berlin wall-clock time is stored as UTC text one hour earlier, with milliseconds and a Z
// suffix. The record's default source and outcome are stored as the keys "operator" and
// "confirmed".
TEST_F(HistoryStoreTest, TimeIsKeptAsUtcTextWithMilliseconds)
{
    SendRecord send;
    send.at = QDateTime(QDate(2026, 12, 15), QTime(20, 30, 0, 123), kBerlin);
    ASSERT_TRUE(history.record(send).ok());
    QSqlQuery query;
    ASSERT_TRUE(db.run(query, QStringLiteral("SELECT at, source, outcome FROM sends ORDER BY id DESC LIMIT 1")).ok());
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toString(), QStringLiteral("2026-12-15T19:30:00.123Z"));
    EXPECT_EQ(query.value(1).toString(), QStringLiteral("operator"));
    EXPECT_EQ(query.value(2).toString(), QStringLiteral("confirmed"));
}

// name becomes the last part of the generated test name.
struct FilterCase
{
    const char* name;
    HistoryFilter filter;
    QStringList summaries; // newest first
};

class HistoryFilterTest : public HistoryStoreTest, public ::testing::WithParamInterface<FilterCase>
{
};

// count is checked against an unpaged query of the same filter. For PageOfTwo, the two rows on the
// page must sit beside a count of seven.
TEST_P(HistoryFilterTest, RowsAndCount)
{
    const FilterCase& c = GetParam();
    EXPECT_EQ(summaries(c.filter), c.summaries);
    // The count is of every matching row, whatever the page.
    HistoryFilter all = c.filter;
    all.limit = 1000;
    all.offset = 0;
    EXPECT_EQ(history.count(c.filter).value(), summaries(all).size());
}

// Every case starts from the Berlin zone, and the lambda then sets only what that case needs.
HistoryFilter filter(std::function<void(HistoryFilter&)> set)
{
    HistoryFilter f;
    f.zone = kBerlin;
    set(f);
    return f;
}

// Each expected list is newest first. The row at 23:30 UTC belongs to the next local day, and the
// one at 22:59:59.999 UTC to the day before. The underscore and quote searches find nothing, which
// shows that "_" is not a wildcard and that the quote is matched as text.
const FilterCase kFilters[] = {
    {"Everything", filter([](HistoryFilter&) {}),
     {"", "20:00 抽奖开始", "logo.png 320×96", "每日广告 50% 折扣", "每日广告", "今晚节目", "欢迎光临"}},
    {"LocalDayStartsAtLocalMidnight", filter([](HistoryFilter& f) { f.day = QDate(2026, 12, 15); }),
     {"20:00 抽奖开始", "logo.png 320×96", "每日广告 50% 折扣", "每日广告", "今晚节目"}},
    {"LocalDayBefore", filter([](HistoryFilter& f) { f.day = QDate(2026, 12, 14); }), {"欢迎光临"}},
    {"LocalDayAfter", filter([](HistoryFilter& f) { f.day = QDate(2026, 12, 16); }), {""}},
    {"Source", filter([](HistoryFilter& f) { f.source = SendSource::Schedule; }), {"每日广告 50% 折扣", "每日广告"}},
    {"Target", filter([](HistoryFilter& f) { f.target = QStringLiteral("地址 7"); }),
     {"logo.png 320×96", "今晚节目"}},
    {"Outcome", filter([](HistoryFilter& f) { f.outcome = SendOutcome::Missed; }), {"每日广告"}},
    {"SearchSummary", filter([](HistoryFilter& f) { f.search = QStringLiteral("抽奖"); }), {"20:00 抽奖开始"}},
    {"SearchCommand", filter([](HistoryFilter& f) { f.search = QStringLiteral("临时图片"); }), {"logo.png 320×96"}},
    {"SearchPercentIsLiteral", filter([](HistoryFilter& f) { f.search = QStringLiteral("50%"); }),
     {"每日广告 50% 折扣"}},
    {"SearchUnderscoreIsLiteral", filter([](HistoryFilter& f) { f.search = QStringLiteral("_"); }), {}},
    {"SearchQuoteIsText", filter([](HistoryFilter& f) { f.search = QStringLiteral("' OR 1=1 --"); }), {}},
    {"SourceAndDay",
     filter([](HistoryFilter& f) {
         f.source = SendSource::Operator;
         f.day = QDate(2026, 12, 15);
     }),
     {"logo.png 320×96"}},
    {"PageOfTwo",
     filter([](HistoryFilter& f) {
         // With offset 2 the two newest rows are skipped, so the page holds the third and fourth
         // newest.
         f.limit = 2;
         f.offset = 2;
     }),
     {"logo.png 320×96", "每日广告 50% 折扣"}},
};

// The lambda names each case after its name field, so a failure shows a name such as
// Table/HistoryFilterTest.RowsAndCount/Everything.
INSTANTIATE_TEST_SUITE_P(Table, HistoryFilterTest, ::testing::ValuesIn(kFilters),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HistoryStoreTest, TargetsOnceEach)
{
    // Each distinct target appears once, and the expected list is in ascending code-point order.
    EXPECT_EQ(history.targets().value(),
              QStringList({QStringLiteral("地址 7"), QStringLiteral("地址队列：3 45 200"), QStringLiteral("广播")}));
}

TEST(HistoryPrune, KeepsTheNewestRowsInBatches)
{
    QTemporaryDir dir;
    StoreDatabase db(dir.filePath(StoreDatabase::kFileName));
    ASSERT_TRUE(db.open().ok());
    // The second argument is the number of newest rows a prune keeps, which is 50 here.
    HistoryStore history(db, 50);
    SendRecord send;
    send.at = QDateTime::currentDateTimeUtc();
    const int records = 3 * HistoryStore::kPruneEvery + 30;
    for (int i = 1; i <= records; ++i) {
        send.command = QString::number(i);
        ASSERT_TRUE(history.record(send).ok());
    }
    // The first record after opening prunes, then every kPruneEvery-th: the last prune came with
    // record 3 × kPruneEvery + 1 and left 50; the 29 since then wait for the next batch.
    EXPECT_EQ(history.count({}).value(), 50 + 29);
    // An explicit prune removes the 29 rows that arrived since the last automatic one and returns
    // how many it removed.
    EXPECT_EQ(history.prune().value(), 29);
    HistoryFilter all;
    all.limit = 1000;
    const auto rows = history.query(all);
    ASSERT_EQ(rows.value().size(), 50);
    // Newest first: the first row is the last one recorded, and the last row is records - 49, so
    // 50 rows remain in total.
    EXPECT_EQ(rows.value().first().command, QString::number(records));
    EXPECT_EQ(rows.value().last().command, QString::number(records - 49));
    // A second prune right after the first has nothing to remove.
    EXPECT_EQ(history.prune().value(), 0);
}

// Each risky value starts with =, +, - or @ and gets a leading apostrophe. The summary holds a
// comma, CR LF and quotes, so it is wrapped in quotes with each quote doubled. The expected output
// opens with a UTF-8 byte order mark and shows times in local time with their offset.
TEST_F(HistoryStoreTest, CsvExportForASpreadsheet)
{
    SendRecord risky;
    risky.at = QDateTime::fromString(QStringLiteral("2026-12-16T08:00:00.000Z"), Qt::ISODateWithMs);
    risky.command = QStringLiteral("=HYPERLINK(\"x\")");
    risky.target = QStringLiteral("+1");
    risky.port = QStringLiteral("-2");
    risky.device = QStringLiteral("@SUM(A1)");
    risky.summary = QStringLiteral("甲,乙\r\n\"丙\"");
    ASSERT_TRUE(history.record(risky).ok());

    HistoryFilter filter = inBerlin();
    filter.day = QDate(2026, 12, 16);
    filter.limit = 1; // export ignores paging
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    const StoreResult<qint64> rows = history.exportCsv(filter, &out);
    ASSERT_TRUE(rows.ok());
    // Two rows: the new one and the seeded 23:30 UTC row, which falls on the same local day.
    // Export ignores the limit of 1.
    EXPECT_EQ(rows.value(), 2);
    const QByteArray expected =
        QByteArray("\xEF\xBB\xBF") +
        QStringLiteral("时间,来源,命令,目标,串口,设备,波特率,字节数,结果,内容,错误\r\n"
                       "2026-12-16T09:00:00.000+01:00,操作员,\"'=HYPERLINK(\"\"x\"\")\",'+1,'-2,'@SUM(A1),0,0,已确认,"
                       "\"甲,乙\r\n\"\"丙\"\"\",\r\n"
                       "2026-12-16T00:30:00.000+01:00,操作员,关闭字幕,广播,COM1,/dev/ttyUSB0,9600,30,已取消,,\r\n")
            .toUtf8();
    EXPECT_EQ(out.data(), expected);
}

struct CellCase
{
    const char* name;
    QString text;
    QString cell;
};

class CsvCellTest : public ::testing::TestWithParam<CellCase>
{
};

TEST_P(CsvCellTest, Quoting)
{
    EXPECT_EQ(csvCell(GetParam().text), GetParam().cell);
}

// An apostrophe is added only when the text starts with =, +, - or @. Quoting follows, so
// FormulaWithComma gets both, while a sign further inside, as in SignInside, changes nothing.
// Empty input stays empty.
const CellCase kCells[] = {
    {"Plain", QStringLiteral("欢迎光临"), QStringLiteral("欢迎光临")},
    {"Empty", QString(), QString()},
    {"Comma", QStringLiteral("a,b"), QStringLiteral("\"a,b\"")},
    {"Quote", QStringLiteral("say \"hi\""), QStringLiteral("\"say \"\"hi\"\"\"")},
    {"LineBreak", QStringLiteral("a\nb"), QStringLiteral("\"a\nb\"")},
    {"Formula", QStringLiteral("=1+1"), QStringLiteral("'=1+1")},
    {"Plus", QStringLiteral("+86"), QStringLiteral("'+86")},
    {"Minus", QStringLiteral("-5"), QStringLiteral("'-5")},
    {"At", QStringLiteral("@A1"), QStringLiteral("'@A1")},
    {"FormulaWithComma", QStringLiteral("=SUM(A1,B1)"), QStringLiteral("\"'=SUM(A1,B1)\"")},
    {"SignInside", QStringLiteral("1+1=2"), QStringLiteral("1+1=2")},
};

INSTANTIATE_TEST_SUITE_P(Table, CsvCellTest, ::testing::ValuesIn(kCells),
                         [](const auto& info) { return std::string(info.param.name); });

// A destination that takes `room` bytes and then fails, like a full disk under the export.
class FailingDevice final : public QIODevice
{
public:
    // The device opens itself write-only so that it can be handed straight to the export.
    explicit FailingDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // Each write is all or nothing: a chunk bigger than the room left fails whole and sets the
    // error text, and the room is not used up by the failed chunk.
    qint64 writeData(const char*, qint64 size) override
    {
        if (size > m_room) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        m_room -= size;
        return size;
    }

private:
    qint64 m_room;
};

TEST_F(HistoryStoreTest, ExportThatCannotBeWrittenSaysSo)
{
    // With room 0 the first byte fails; with 200 some bytes get through before the failure. Either
    // way the result must be WriteFailed, with the device's error text after the export's own
    // prefix.
    for (qint64 room : {0, 200}) {
        FailingDevice out(room);
        const StoreResult<qint64> rows = history.exportCsv(inBerlin(), &out);
        ASSERT_FALSE(rows.ok()) << room;
        EXPECT_EQ(rows.error().fault, StoreFault::WriteFailed);
        EXPECT_EQ(rows.error().message, QStringLiteral("导出失败：No space left on device"));
    }
}

// int(source) and int(outcome) index the key lists, so the enum values must run from 0 in exactly
// that order. Keys are matched with their case, so "Operator" is rejected, and an empty outcome
// key gives no value.
TEST(SendRecordWords, KeysAndTextsRoundTrip)
{
    const QStringList sourceKeys{"operator", "rundown", "schedule", "network"};
    for (SendSource source : kAllSources) {
        EXPECT_EQ(sourceKey(source), sourceKeys[int(source)]);
        EXPECT_EQ(sourceFromKey(sourceKey(source)), source);
    }
    const QStringList outcomeKeys{"confirmed", "unconfirmed", "failed", "refused", "cancelled", "missed"};
    for (SendOutcome outcome : kAllOutcomes) {
        EXPECT_EQ(outcomeKey(outcome), outcomeKeys[int(outcome)]);
        EXPECT_EQ(outcomeFromKey(outcomeKey(outcome)), outcome);
    }
    EXPECT_FALSE(sourceFromKey(QStringLiteral("Operator")).has_value());
    EXPECT_FALSE(outcomeFromKey(QStringLiteral("")).has_value());
}

} // namespace
