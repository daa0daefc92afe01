/*
 * Exercises RundownStore against a real database file in a temporary directory. Each test gets a
 * fresh fixture: SetUp opens the StoreDatabase, then items are inserted, loaded, saved, moved,
 * duplicated and removed through the store. RawDatabase opens a second SQLite connection on the
 * same file so a test can rewrite rows behind the store's back, or count the rows left. The last
 * three groups check the free functions that turn targets, schedules, inputs and kinds into text
 * and JSON and back.
 */
#include "store/RundownStore.h"
#include "store/StoreDatabase.h"

#include "RawDatabase.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds the smallest useful item. Its input text equals its label, so tests can tell items apart
// by label alone.
RundownItem item(const char* label, RundownKind kind = RundownKind::ScrollText)
{
    RundownItem made;
    made.label = QString::fromUtf8(label);
    made.kind = kind;
    made.inputs.text = made.label;
    return made;
}

class RundownStoreTest : public ::testing::Test
{
protected:
    // ASSERT in SetUp stops the test before its body runs, so no test works on an unopened
    // database.
    void SetUp() override { ASSERT_TRUE(db.open().ok()); }

    // Loads the items and returns their labels in order, checking along the way that positions run
    // 0, 1, 2… with no gap. On a failed load the EXPECT fails and an empty list is returned, so
    // value() is never read from a failure.
    QStringList labels()
    {
        const auto items = rundown.load();
        EXPECT_TRUE(items.ok());
        QStringList out;
        int expectedPosition = 0;
        for (const RundownItem& loaded : items.ok() ? items.value() : QList<RundownItem>()) {
            EXPECT_EQ(loaded.position, expectedPosition++);
            out.append(loaded.label);
        }
        return out;
    }
    // Position -1 appends at the end. In InsertMoveDuplicateDelete, C added after A and B lands
    // third. Calls value() directly, so it presumes the insert succeeded.
    qint64 add(const char* label, int position = -1) { return rundown.insert(item(label), position).value(); }

    // The order of declaration matters: the directory exists before the database path is taken
    // from it, and the store, which refers to db, is destroyed before db and the directory.
    QTemporaryDir dir;
    StoreDatabase db{dir.filePath(StoreDatabase::kFileName)};
    RundownStore rundown{db};
};

// One item of every kind with inputs, targets and schedules that differ from the defaults.
QList<RundownItem> everyKind()
{
    // Values are chosen to differ from the defaults, so a field that is dropped on saving shows up
    // as a mismatch. They include non-Latin labels, a CR LF line break, negative numbers and
    // timestamps with milliseconds.
    QList<RundownItem> items;
    RundownItem scroll = item("欢迎光临");
    scroll.inputs.text = QStringLiteral("欢迎光临\r\n本店");
    scroll.inputs.size = CaptionSize::Small;
    scroll.inputs.append = true;
    scroll.inputs.bootCaption = true;
    scroll.inputs.autoCloseSeconds = 30;
    scroll.target = {TargetMode::Address, 7, {}};
    scroll.lastTaken = QDateTime::fromString(QStringLiteral("2026-12-15T19:30:00.123Z"), Qt::ISODateWithMs);
    items.append(scroll);

    RundownItem message = item("短信 12", RundownKind::StoredMessage);
    message.inputs.slot = 12;
    message.inputs.size = CaptionSize::Small;
    // A queue target carries its address list, and its address field is left at 0.
    message.target = {TargetMode::Queue, 0, {3, 45, 200}};
    Schedule every;
    every.kind = ScheduleKind::Interval;
    every.everyMinutes = 30;
    every.from = QTime(9, 0);
    every.to = QTime(21, 30);
    // Weekends only, so a days set other than all must survive the round trip.
    every.days = Weekdays::none().with(Qt::Saturday).with(Qt::Sunday);
    every.until = QDate(2026, 12, 31);
    message.schedule = every;
    message.lastScheduledRun = QDateTime::fromString(QStringLiteral("2026-12-15T08:00:00.000Z"), Qt::ISODateWithMs);
    items.append(message);

    RundownItem shortcut = item("快捷 16", RundownKind::Shortcut);
    shortcut.inputs.slot = 16;
    Schedule daily;
    // Only the time is set and the kind keeps its default, so the default kind must also round
    // trip.
    daily.at = QTime(20, 0);
    shortcut.schedule = daily;
    items.append(shortcut);

    RundownItem stored = item("预存图片 3", RundownKind::StoredPicture);
    stored.inputs.slot = 3;
    stored.inputs.autoCloseSeconds = 60000;
    items.append(stored);

    RundownItem builtIn = item("静止文字", RundownKind::StaticBuiltInText);
    builtIn.inputs.lineSpacing = 9;
    builtIn.inputs.horizontalOffset = 62;
    builtIn.inputs.y = 590;
    builtIn.inputs.background = 0;
    builtIn.inputs.brightness = 3;
    items.append(builtIn);

    RundownItem custom = item("自定义字体", RundownKind::StaticCustomText);
    custom.inputs.fontFamily = QStringLiteral("WenQuanYi Zen Hei");
    custom.inputs.dotSize = 48;
    custom.inputs.bold = true;
    custom.inputs.shift = -3;
    custom.inputs.extraHeight = 4;
    custom.inputs.vertical = true;
    items.append(custom);

    RundownItem picture = item("台标", RundownKind::StaticPicture);
    picture.inputs.picturePath = QStringLiteral("/home/op/图片/logo.png");
    picture.inputs.x = 1024;
    picture.inputs.y = 0;
    // A negative threshold checks that signed values are kept.
    picture.inputs.threshold = -500;
    items.append(picture);

    RundownItem temporary = item("临时图片", RundownKind::TemporaryPicture);
    temporary.inputs.picturePath = QStringLiteral("/tmp/a b.bmp");
    items.append(temporary);

    RundownItem off = item("关闭字幕", RundownKind::CaptionSwitch);
    off.inputs.switchOn = false;
    items.append(off);
    return items;
}

// Inserts in order and records the id and expected position of each item, then compares whole
// items after loading.
TEST_F(RundownStoreTest, EveryKindComesBackAsSaved)
{
    QList<RundownItem> items = everyKind();
    for (RundownItem& saved : items) {
        const StoreResult<qint64> id = rundown.insert(saved);
        ASSERT_TRUE(id.ok());
        saved.id = id.value();
        // Range-for gives no index, so the index comes from the element's distance from the start
        // of the list.
        saved.position = int(&saved - items.data());
    }
    const auto loaded = rundown.load();
    ASSERT_TRUE(loaded.ok());
    ASSERT_EQ(loaded.value().size(), items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        EXPECT_EQ(loaded.value()[i], items[i]) << items[i].label.toStdString();
}

// save rewrites every field of the row with that id, but the row stays where it was. The item asks
// for position 1, yet it is loaded back at 0.
TEST_F(RundownStoreTest, SaveReplacesAllButThePosition)
{
    const qint64 first = add("一");
    add("二");
    RundownItem changed = everyKind()[1];
    changed.id = first;
    changed.position = 1; // ignored
    ASSERT_TRUE(rundown.save(changed).ok());
    const RundownItem loaded = rundown.load().value().first();
    changed.position = 0;
    EXPECT_EQ(loaded, changed);
    // A schedule taken off again.
    changed.schedule.reset();
    // Saving without a schedule must clear the stored schedule, not keep the old one.
    ASSERT_TRUE(rundown.save(changed).ok());
    EXPECT_FALSE(rundown.load().value().first().schedule.has_value());
}

// Insert at 0 puts an item first; insert at 2 puts it before the item then at index 2; 99 is past
// the end and appends. For move(a, 4): without A the list is D E B C F, and A inserted at index 4
// gives D E B C A F. 100 clamps to the end, and moving to the index it already has changes
// nothing.
TEST_F(RundownStoreTest, InsertMoveDuplicateDelete)
{
    const qint64 a = add("A");
    const qint64 b = add("B");
    add("C");
    add("D", 0);
    EXPECT_EQ(labels(), QStringList({"D", "A", "B", "C"}));
    add("E", 2);
    EXPECT_EQ(labels(), QStringList({"D", "A", "E", "B", "C"}));
    add("F", 99);
    EXPECT_EQ(labels(), QStringList({"D", "A", "E", "B", "C", "F"}));

    ASSERT_TRUE(rundown.move(a, 4).ok());
    EXPECT_EQ(labels(), QStringList({"D", "E", "B", "C", "A", "F"}));
    ASSERT_TRUE(rundown.move(a, 0).ok());
    EXPECT_EQ(labels(), QStringList({"A", "D", "E", "B", "C", "F"}));
    ASSERT_TRUE(rundown.move(a, 100).ok());
    EXPECT_EQ(labels(), QStringList({"D", "E", "B", "C", "F", "A"}));
    ASSERT_TRUE(rundown.move(a, 5).ok());
    EXPECT_EQ(labels(), QStringList({"D", "E", "B", "C", "F", "A"}));

    // The copy gets a new id and sits right after the original.
    const StoreResult<qint64> copy = rundown.duplicate(b);
    ASSERT_TRUE(copy.ok());
    EXPECT_NE(copy.value(), b);
    EXPECT_EQ(labels(), QStringList({"D", "E", "B", "B", "C", "F", "A"}));

    // After removing the original, the copy closes up into index 2.
    ASSERT_TRUE(rundown.remove(b).ok());
    EXPECT_EQ(labels(), QStringList({"D", "E", "B", "C", "F", "A"}));
    EXPECT_EQ(rundown.load().value()[2].id, copy.value());
}

// The copy keeps the schedule, inputs and target, but both run times are cleared, so it counts as
// never run. It is at index 1 because it follows the original.
TEST_F(RundownStoreTest, DuplicateIsNeverTakenAndKeepsTheSchedule)
{
    RundownItem scheduled = everyKind()[1];
    const qint64 id = rundown.insert(scheduled).value();
    ASSERT_TRUE(rundown.setLastTaken(id, QDateTime::currentDateTimeUtc()).ok());
    const qint64 copy = rundown.duplicate(id).value();
    const RundownItem loaded = rundown.load().value()[1];
    EXPECT_EQ(loaded.id, copy);
    EXPECT_EQ(loaded.schedule, scheduled.schedule);
    EXPECT_EQ(loaded.inputs, scheduled.inputs);
    EXPECT_EQ(loaded.target, scheduled.target);
    EXPECT_FALSE(loaded.lastTaken.isValid());
    EXPECT_FALSE(loaded.lastScheduledRun.isValid());
}

// After a removal, every call on the id reports NoSuchItem with the same message. duplicate
// returns an id rather than void, so it is checked on its own.
TEST_F(RundownStoreTest, GoneItemIsSaidSo)
{
    const qint64 id = add("A");
    ASSERT_TRUE(rundown.remove(id).ok());
    RundownItem gone = item("A");
    gone.id = id;
    // The braced list runs all five calls left to right before the loop starts, so remove is also
    // tried a second time on an id that is already gone.
    for (const StoreResult<void>& result :
         {rundown.move(id, 0), rundown.remove(id), rundown.save(gone), rundown.setLastTaken(id, QDateTime()),
          rundown.setLastScheduledRun(id, QDateTime())}) {
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().fault, StoreFault::NoSuchItem);
        EXPECT_EQ(result.error().message, QStringLiteral("节目单中已没有这一项（可能已被另一个程序删除）"));
    }
    EXPECT_EQ(rundown.duplicate(id).error().fault, StoreFault::NoSuchItem);
}

// An unknown kind key makes load skip that row without deleting it.
TEST_F(RundownStoreTest, UnknownKindIsLeftOutAndKeptInTheFile)
{
    add("A");
    add("B");
    {
        RawDatabase raw(db.path());
        ASSERT_TRUE(raw.exec(QStringLiteral("UPDATE rundown_items SET kind = 'hologram' WHERE label = 'A'")));
    }
    const auto items = rundown.load();
    ASSERT_EQ(items.value().size(), 1);
    EXPECT_EQ(items.value().first().label, QStringLiteral("B"));
    // The hidden item keeps its place, so moves by position still mean the same rows.
    EXPECT_EQ(items.value().first().position, 1);
    RawDatabase raw(db.path());
    // Both rows are still in the table.
    EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM rundown_items")).toInt(), 2);
}

// A row written by hand stores only the slot in inputs. The target JSON puts mode before address,
// the reverse of what targetToJson writes, so reading must not depend on key order.
TEST_F(RundownStoreTest, MissingInputsReadAsDefaults)
{
    {
        RawDatabase raw(db.path());
        ASSERT_TRUE(raw.exec(QStringLiteral(
            "INSERT INTO rundown_items (position, label, kind, target, inputs) VALUES "
            "(0, 'old', 'stored-message', '{\"mode\":\"address\",\"address\":9}', '{\"slot\":5}')")));
    }
    const auto items = rundown.load();
    ASSERT_EQ(items.value().size(), 1);
    RundownInputs expected;
    expected.slot = 5;
    EXPECT_EQ(items.value().first().inputs, expected);
    EXPECT_EQ(items.value().first().target, (RundownTarget{TargetMode::Address, 9, {}}));
}

// The last check time lives in the file. Unset, it reads as invalid; the second set replaces the
// first; and a new StoreDatabase and RundownStore on the same path read the later value to the
// millisecond.
TEST_F(RundownStoreTest, LastScheduleCheckSurvivesReopening)
{
    EXPECT_FALSE(rundown.lastScheduleCheck().value().isValid());
    const QDateTime at = QDateTime::fromString(QStringLiteral("2026-12-15T19:30:00.123Z"), Qt::ISODateWithMs);
    ASSERT_TRUE(rundown.setLastScheduleCheck(at).ok());
    ASSERT_TRUE(rundown.setLastScheduleCheck(at.addSecs(1)).ok());
    StoreDatabase again(db.path());
    ASSERT_TRUE(again.open().ok());
    EXPECT_EQ(RundownStore(again).lastScheduleCheck().value(), at.addSecs(1));
}

// One row of the table. name becomes the test suffix, text is what targetText must give, and json
// is the exact text targetToJson must give.
struct TargetCase
{
    const char* name;
    RundownTarget target;
    const char* text;
    const char* json;
};

class RundownTargetTest : public ::testing::TestWithParam<TargetCase>
{
};

// Checks three ways: the display text, the JSON written, and that parsing that JSON gives the
// target back.
TEST_P(RundownTargetTest, TextAndJson)
{
    const TargetCase& c = GetParam();
    EXPECT_EQ(targetText(c.target).toStdString(), c.text);
    EXPECT_EQ(targetToJson(c.target).toStdString(), c.json);
    EXPECT_EQ(targetFromJson(QString::fromUtf8(c.json)), c.target);
}

// The expected JSON has its keys in alphabetical order (address before mode), as QJsonDocument
// writes object keys. Broadcast writes only its mode.
const TargetCase kTargets[] = {
    {"Broadcast", {TargetMode::Broadcast, 0, {}}, "广播", R"({"mode":"broadcast"})"},
    {"Address", {TargetMode::Address, 7, {}}, "地址 7", R"({"address":7,"mode":"address"})"},
    {"Queue", {TargetMode::Queue, 0, {3, 45, 200}}, "地址队列：3 45 200", R"({"mode":"queue","queue":[3,45,200]})"},
};

// Parameter names become test names, so each must be unique and a valid identifier.
INSTANTIATE_TEST_SUITE_P(Table, RundownTargetTest, ::testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.name); });

// Bad JSON or an unknown mode or kind gives no target and no schedule. Inputs never fail: JSON
// that is not an object reads as default inputs.
TEST(RundownJson, DamagedTextsReadAsNothingOrDefaults)
{
    EXPECT_FALSE(targetFromJson(QStringLiteral("not json")).has_value());
    EXPECT_FALSE(targetFromJson(QStringLiteral(R"({"mode":"everywhere"})")).has_value());
    EXPECT_FALSE(scheduleFromJson(QStringLiteral(R"({"kind":"sometimes"})")).has_value());
    EXPECT_EQ(inputsFromJson(QStringLiteral("[1,2]")), RundownInputs());
}

TEST(RundownKinds, KeysRoundTripAndUnknownIsNone)
{
    // Walks every enum value from 0 to CaptionSwitch, so it covers all kinds only while the values
    // are contiguous from 0 and CaptionSwitch is the last.
    for (int k = 0; k <= int(RundownKind::CaptionSwitch); ++k)
        EXPECT_EQ(rundownKindFromKey(rundownKindKey(RundownKind(k))), RundownKind(k));
    EXPECT_EQ(rundownKindKey(RundownKind::ScrollText), QStringLiteral("scroll-text"));
    EXPECT_EQ(rundownKindKey(RundownKind::CaptionSwitch), QStringLiteral("caption-switch"));
    EXPECT_FALSE(rundownKindFromKey(QStringLiteral("hologram")).has_value());
}

} // namespace
