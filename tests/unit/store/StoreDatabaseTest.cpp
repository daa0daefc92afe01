/*
 * Checks StoreDatabase on a real file in a per-test temporary folder. It covers creation in WAL
 * mode at the latest schema version, upgrades through extra Migration steps, and refusal of newer
 * or damaged files without changing their bytes. It also covers lock timeouts, two writers in
 * threads and in processes, and a full disk. Each test opens a StoreDatabase, writes through a
 * HistoryStore built on it, and then inspects the file through RawDatabase or as raw bytes. open()
 * must succeed before a HistoryStore can record, and every call answers with a StoreResult whose
 * error carries a StoreFault and a message.
 */
#include "store/HistoryStore.h"
#include "store/StoreDatabase.h"

#include "FileBytes.h"
#include "RawDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <thread>

namespace {

// Every field is filled with a fixed value, so rows differ only in command and time. The time is
// parsed with milliseconds, and a later time passed by a caller decides where query() lists the
// row.
SendRecord sendAt(const QString& command, const char* at = "2026-12-15T19:30:00.123Z")
{
    SendRecord send;
    send.at = QDateTime::fromString(QString::fromLatin1(at), Qt::ISODateWithMs);
    send.command = command;
    send.target = QStringLiteral("广播");
    send.port = QStringLiteral("COM1");
    send.device = QStringLiteral("/dev/ttyUSB0");
    send.baud = 9600;
    send.bytes = 42;
    send.summary = QStringLiteral("欢迎光临");
    return send;
}

class StoreDatabaseTest : public ::testing::Test
{
protected:
    // Each test has its own QTemporaryDir, so the file named by kFileName starts absent and is
    // removed with the folder.
    QString path() const { return dir.filePath(StoreDatabase::kFileName); }
    qint64 rows(const QString& file)
    {
        RawDatabase raw(file);
        return raw.value(QStringLiteral("SELECT count(*) FROM sends")).toLongLong();
    }

    QTemporaryDir dir;
};

TEST_F(StoreDatabaseTest, NewFileIsCreatedInWalModeAtTheLatestVersion)
{
    StoreDatabase db(path());
    ASSERT_TRUE(db.open().ok());
    EXPECT_EQ(db.schemaVersion(), latestSchemaVersion(storeMigrations()));
    RawDatabase raw(path());
    EXPECT_EQ(raw.value(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    EXPECT_EQ(raw.value(QStringLiteral("PRAGMA user_version")).toInt(), latestSchemaVersion(storeMigrations()));
    for (const char* table : {"sends", "rundown_items", "store_state"}) {
        EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type='table' AND name='%1'")
                                .arg(QLatin1String(table)))
                      .toInt(),
                  1)
            << table;
    }
}

TEST_F(StoreDatabaseTest, ReopeningKeepsWhatWasRecorded)
{
    {
        // The inner scope destroys the first StoreDatabase, so the row must have reached the file
        // for the fresh connection below to see it.
        StoreDatabase db(path());
        ASSERT_TRUE(db.open().ok());
        ASSERT_TRUE(HistoryStore(db).record(sendAt(QStringLiteral("第一条"))).ok());
    }
    StoreDatabase db(path());
    ASSERT_TRUE(db.open().ok());
    HistoryStore history(db);
    const auto rows = history.query({});
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows.value().size(), 1);
    EXPECT_EQ(rows.value().first().command, QStringLiteral("第一条"));
}

// The program's steps plus one more, as a later program would have them.
QList<Migration> withStep(const QStringList& statements)
{
    QList<Migration> steps = storeMigrations();
    // The extra step is numbered one past the highest version in the list, so a file written at
    // the current version is exactly one step behind the returned list.
    steps.append({latestSchemaVersion(steps) + 1, statements});
    return steps;
}

TEST_F(StoreDatabaseTest, OlderFileIsUpgradedAndKeepsItsRows)
{
    {
        StoreDatabase db(path());
        ASSERT_TRUE(db.open().ok());
        ASSERT_TRUE(HistoryStore(db).record(sendAt(QStringLiteral("升级前"))).ok());
    }
    StoreDatabase db(path());
    const QList<Migration> later = withStep({QStringLiteral("ALTER TABLE sends ADD COLUMN operator TEXT")});
    // Opening with the longer list runs only the new step, and the row written before must survive
    // the ALTER TABLE.
    ASSERT_TRUE(db.open(later).ok());
    EXPECT_EQ(db.schemaVersion(), latestSchemaVersion(later));
    RawDatabase raw(path());
    EXPECT_EQ(raw.value(QStringLiteral("PRAGMA user_version")).toInt(), latestSchemaVersion(later));
    EXPECT_EQ(raw.value(QStringLiteral("SELECT command FROM sends")).toString(), QStringLiteral("升级前"));
    // count(operator) can only run if the step added the column; the test counts on value() giving
    // an invalid result when the query fails.
    EXPECT_TRUE(raw.value(QStringLiteral("SELECT count(operator) FROM sends")).isValid());
}

TEST_F(StoreDatabaseTest, FirstVersionFileGainsWhatSendsARowAgain)
{
    {
        StoreDatabase db(path());
        // Passing just the first migration builds a file that stops at version 1, so the next open
        // runs every later step on it.
        ASSERT_TRUE(db.open({storeMigrations().first()}).ok());
        ASSERT_EQ(db.schemaVersion(), 1);
    }
    StoreDatabase db(path());
    ASSERT_TRUE(db.open().ok());
    HistoryStore history(db);
    SendRecord send = sendAt(QStringLiteral("升级后"));
    send.replay = QStringLiteral(R"({"kind":"scroll-text"})");
    ASSERT_TRUE(history.record(send).ok());
    ASSERT_TRUE(history.record(sendAt(QStringLiteral("扫描"))).ok()); // nothing to send again
    const auto rows = history.query({});
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows.value().size(), 2);
    // With equal times the row recorded later is listed first, so index 1 is the send with a
    // replay and index 0 the one without.
    EXPECT_EQ(rows.value()[1].replay, send.replay);
    EXPECT_TRUE(rows.value()[0].replay.isEmpty());
}

TEST_F(StoreDatabaseTest, FailedStepLeavesTheFileAtItsVersion)
{
    {
        StoreDatabase db(path());
        ASSERT_TRUE(db.open().ok());
        ASSERT_TRUE(HistoryStore(db).record(sendAt(QStringLiteral("保留"))).ok());
    }
    StoreDatabase db(path());
    // The step's first statement is valid and its second is not; the checks below show that
    // neither the table nor the version bump survives, so a step is applied as one unit.
    const StoreResult<void> opened =
        db.open(withStep({QStringLiteral("CREATE TABLE extra (x)"), QStringLiteral("NOT A STATEMENT")}));
    ASSERT_FALSE(opened.ok());
    EXPECT_FALSE(db.isOpen());
    RawDatabase raw(path());
    EXPECT_EQ(raw.value(QStringLiteral("PRAGMA user_version")).toInt(), latestSchemaVersion(storeMigrations()));
    EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE name='extra'")).toInt(), 0);
    EXPECT_EQ(raw.value(QStringLiteral("SELECT command FROM sends")).toString(), QStringLiteral("保留"));
}

TEST_F(StoreDatabaseTest, NewerFileIsRefusedAndNotTouched)
{
    {
        StoreDatabase db(path());
        ASSERT_TRUE(db.open().ok());
        ASSERT_TRUE(HistoryStore(db).record(sendAt(QStringLiteral("新版本的记录"))).ok());
    }
    {
        RawDatabase raw(path());
        // A user_version of 7 marks the file as written by a newer program; the test depends on
        // the program's own latest version staying below 7.
        ASSERT_TRUE(raw.exec(QStringLiteral("PRAGMA user_version=7")));
    }
    // The snapshot is taken after the raw handle above has gone out of scope, so the later
    // comparisons show that neither open() nor record() wrote anything.
    const QByteArray before = readFileBytes(path());
    StoreDatabase db(path());
    const StoreResult<void> opened = db.open();
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().fault, StoreFault::TooNew);
    EXPECT_EQ(opened.error().message,
              QStringLiteral("数据库文件 %1 由较新版本的程序建立（版本 7，本程序只认识到版本 %2），未作任何改动")
                  .arg(path())
                  .arg(latestSchemaVersion(storeMigrations())));
    EXPECT_EQ(readFileBytes(path()), before);
    // Every later call gives the same reason, so the caller can tell it once and go on sending.
    HistoryStore history(db);
    const StoreResult<qint64> recorded = history.record(sendAt(QStringLiteral("不记")));
    ASSERT_FALSE(recorded.ok());
    EXPECT_EQ(recorded.error().fault, StoreFault::NotOpen);
    EXPECT_EQ(recorded.error().message, opened.error().message);
    EXPECT_EQ(readFileBytes(path()), before);
}

// name becomes the suffix of the generated test name through the lambda given to
// INSTANTIATE_TEST_SUITE_P.
struct DamagedCase
{
    const char* name;
    QByteArray bytes;
};

class DamagedFileTest : public StoreDatabaseTest, public ::testing::WithParamInterface<DamagedCase>
{
};

TEST_P(DamagedFileTest, IsReportedAndLeftAsItWas)
{
    ASSERT_TRUE(writeFileBytes(path(), GetParam().bytes));
    StoreDatabase db(path());
    const StoreResult<void> opened = db.open();
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().fault, StoreFault::Damaged);
    EXPECT_EQ(opened.error().message, QStringLiteral("数据库文件已损坏：%1").arg(path()));
    EXPECT_EQ(readFileBytes(path()), GetParam().bytes);
    EXPECT_FALSE(HistoryStore(db).query({}).ok());
}

// The first case is plain text with no header. The other two start with the 16-byte SQLite header
// string, including its terminating zero byte, followed by filler: 16 + 4080 = 4096 and 16 + 8176
// = 8192 bytes, whole 4096-byte pages.
const DamagedCase kDamaged[] = {
    {"TextFile", QByteArray("这不是数据库\r\n").repeated(400)},
    {"HeaderThenGarbage", QByteArray("SQLite format 3", 16) + QByteArray(4080, '\x5A')},
    {"ZerosAfterAHeader", QByteArray("SQLite format 3", 16) + QByteArray(8176, '\0')},
};

INSTANTIATE_TEST_SUITE_P(Files, DamagedFileTest, ::testing::ValuesIn(kDamaged),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreDatabaseTest, BrokenPagesAreReportedAsDamaged)
{
    {
        StoreDatabase db(path());
        ASSERT_TRUE(db.open().ok());
        HistoryStore history(db);
        // Five hundred rows push the file well past the first page, which the check below requires
        // to exceed 3 × 4096 bytes.
        for (int i = 0; i < 500; ++i)
            ASSERT_TRUE(history.record(sendAt(QStringLiteral("第%1条").arg(i))).ok());
    }
    // Everything after the first page (the header and the list of tables) overwritten.
    QByteArray bytes = readFileBytes(path());
    ASSERT_GT(bytes.size(), 3 * 4096);
    // Every byte from offset 4096 to the end becomes 0x33, so the length stays the same and only
    // the first page keeps real content.
    bytes.replace(4096, bytes.size() - 4096, QByteArray(bytes.size() - 4096, '\x33'));
    ASSERT_TRUE(writeFileBytes(path(), bytes));

    StoreDatabase db(path());
    const StoreResult<void> opened = db.open();
    // The damage may show when the file is opened or only when a page is first read, so the fault
    // is taken from whichever step fails first.
    const StoreError error = opened.ok() ? HistoryStore(db).count({}).error() : opened.error();
    EXPECT_EQ(error.fault, StoreFault::Damaged);
}

TEST_F(StoreDatabaseTest, MissingFolderCannotBeOpened)
{
    // The parent folder does not exist; open must fail with CannotOpen and must not create that
    // folder.
    StoreDatabase db(dir.filePath(QStringLiteral("gone/captiondesk.sqlite")));
    const StoreResult<void> opened = db.open();
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().fault, StoreFault::CannotOpen);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("gone"))));
}

TEST_F(StoreDatabaseTest, WriteLockHeldTooLongIsLockedAndNothingIsLost)
{
    StoreDatabase first(path());
    ASSERT_TRUE(first.open().ok());
    HistoryStore firstHistory(first);
    // The second connection gets StoreOptions{100}, and its blocked write below is expected to end
    // with Locked rather than wait for the first connection's commit.
    StoreDatabase second(path(), StoreOptions{100});
    ASSERT_TRUE(second.open().ok());
    HistoryStore secondHistory(second);
    {
        // The open transaction keeps the first connection's write lock until commit, so the second
        // connection cannot start its own write.
        StoreTransaction holding(first);
        ASSERT_TRUE(holding.begin().ok());
        ASSERT_TRUE(firstHistory.record(sendAt(QStringLiteral("甲"))).ok());
        const StoreResult<qint64> blocked = secondHistory.record(sendAt(QStringLiteral("乙"), "2026-12-15T19:31:00.000Z"));
        ASSERT_FALSE(blocked.ok());
        EXPECT_EQ(blocked.error().fault, StoreFault::Locked);
        EXPECT_EQ(blocked.error().message, QStringLiteral("数据库正被另一个程序长时间占用：%1").arg(path()));
        // A reader is never held up by the writer.
        EXPECT_EQ(secondHistory.count({}).value(), 0);
        ASSERT_TRUE(holding.commit().ok());
    }
    // After commit, the caller's retry of the refused send succeeds, so both rows end up in the
    // file.
    ASSERT_TRUE(secondHistory.record(sendAt(QStringLiteral("乙"), "2026-12-15T19:31:00.000Z")).ok());
    const auto rows = firstHistory.query({});
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows.value().size(), 2);
    EXPECT_EQ(rows.value()[0].command, QStringLiteral("乙"));
    EXPECT_EQ(rows.value()[1].command, QStringLiteral("甲"));
}

// Two copies of the program as two threads with a connection each.
TEST_F(StoreDatabaseTest, TwoConnectionsInTwoThreadsRecordEverything)
{
    {
        // The file and its schema exist before either thread starts, so both threads open an
        // existing file at the latest version.
        StoreDatabase db(path());
        ASSERT_TRUE(db.open().ok());
    }
    constexpr int kEach = 300;
    // Both threads increment failures, so it is atomic.
    std::atomic<int> failures{0};
    const auto copy = [&](const QString& name) {
        StoreDatabase db(path());
        if (!db.open().ok()) {
            ++failures;
            return;
        }
        HistoryStore history(db);
        for (int i = 0; i < kEach; ++i) {
            if (!history.record(sendAt(QStringLiteral("%1-%2").arg(name).arg(i))).ok())
                ++failures;
        }
    };
    std::thread a(copy, QStringLiteral("a"));
    std::thread b(copy, QStringLiteral("b"));
    a.join();
    b.join();
    EXPECT_EQ(failures.load(), 0);
    RawDatabase raw(path());
    EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM sends")).toInt(), 2 * kEach);
    EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM sends WHERE command LIKE 'a-%'")).toInt(), kEach);
    EXPECT_EQ(raw.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

// The other copy of the program for the test below: this same test binary, started again on only
// this test with the database path in its environment.
TEST(StoreSecondProcess, RecordsIntoTheGivenFile)
{
    // Only the child started by TwoProcessesOnOneFile has this variable set; in a normal run this
    // test skips itself.
    const QString path = qEnvironmentVariable("CAPTIONDESK_STORE_SECOND_COPY");
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the second copy started by TwoProcessesOnOneFile";
    StoreDatabase db(path);
    ASSERT_TRUE(db.open().ok());
    HistoryStore history(db);
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(history.record(sendAt(QStringLiteral("second-%1").arg(i))).ok());
}

TEST_F(StoreDatabaseTest, TwoProcessesOnOneFile)
{
    StoreDatabase db(path());
    // The parent opens the file first, so it exists at the latest version before the child starts.
    ASSERT_TRUE(db.open().ok());
    HistoryStore history(db);
    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CAPTIONDESK_STORE_SECOND_COPY"), path());
    second.setProcessEnvironment(environment);
    // The child is this same executable filtered down to the helper test, so both processes write
    // 300 rows each while they overlap.
    second.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=StoreSecondProcess.RecordsIntoTheGivenFile")});
    ASSERT_TRUE(second.waitForStarted());
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(history.record(sendAt(QStringLiteral("first-%1").arg(i))).ok());
    // The child gets up to 60 000 ms, and its output is printed with the exit-code check if it
    // failed.
    ASSERT_TRUE(second.waitForFinished(60'000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
    EXPECT_EQ(history.count({}).value(), 600);
    HistoryFilter secondRows;
    secondRows.search = QStringLiteral("second-");
    // search matches the child's command prefix, so exactly its 300 rows are counted.
    EXPECT_EQ(history.count(secondRows).value(), 300);
}

// A small disk of its own, which only root can mount.
class FullDiskTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting a small disk needs root";
        ASSERT_TRUE(dir.isValid());
        // An 8 MiB tmpfs is mounted over the temporary folder, so filling it cannot fill the
        // host's disk.
        if (::mount("tmpfs", QFile::encodeName(dir.path()).constData(), "tmpfs", 0, "size=8m") != 0)
            GTEST_SKIP() << "tmpfs cannot be mounted here";
        mounted = true;
    }
    void TearDown() override
    {
        // TearDown runs before the fixture's members are destroyed, so the unmount comes before
        // QTemporaryDir removes the folder; MNT_DETACH lets it proceed even while a file on it is
        // open.
        if (mounted)
            ::umount2(QFile::encodeName(dir.path()).constData(), MNT_DETACH);
    }
    // Fills what is left of the disk.
    void fill()
    {
        QFile filler(dir.filePath(QStringLiteral("filler")));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        // Each 4096-byte block is flushed, so a short write or a failed flush shows at once that
        // no room is left.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }

    QTemporaryDir dir;
    bool mounted = false;
};

TEST_F(FullDiskTest, RecordFailsAsDiskFullAndEarlierRowsStay)
{
    const QString path = dir.filePath(StoreDatabase::kFileName);
    StoreDatabase db(path);
    ASSERT_TRUE(db.open().ok());
    HistoryStore history(db);
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(history.record(sendAt(QStringLiteral("满盘前%1").arg(i))).ok());
    fill();

    std::optional<StoreError> failure;
    // Each 200-character command grows the file, and the loop stops at the first failure, which
    // must come within 2000 attempts once the space is used up.
    for (int i = 0; i < 2000 && !failure; ++i) {
        const StoreResult<qint64> recorded = history.record(sendAt(QString(200, QChar(u'满'))));
        if (!recorded.ok())
            failure = recorded.error();
    }
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->fault, StoreFault::DiskFull);
    EXPECT_EQ(failure->message, QStringLiteral("磁盘已满，无法写入数据库：%1").arg(path));

    HistoryFilter before;
    before.search = QStringLiteral("满盘前");
    EXPECT_EQ(history.count(before).value(), 20);
    // Room again: the same connection records again and the file is whole.
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("filler"))));
    EXPECT_TRUE(history.record(sendAt(QStringLiteral("腾出空间后"))).ok());
    RawDatabase raw(path);
    EXPECT_EQ(raw.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    // The LIKE pattern selects only the rows written before the disk filled.
    EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM sends WHERE command LIKE '满盘前%'")).toInt(), 20);
}

} // namespace
