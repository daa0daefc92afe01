// The rundown in the real window: items taken in order through the line's queue, a schedule on a
// test calendar clock (runs on time, missed runs recorded, never a run twice), what the history
// keeps of each and sends again, and a rundown that survives a restart or a broken database.
#include "WindowFixture.h"

#include "store/HistoryStore.h"
#include "ui/desk/ItemCommands.h"
#include "ui/desk/ScheduleDriver.h"
#include "ui/panels/history/HistoryPanel.h"
#include "ui/panels/rundown/RundownPanel.h"
#include "ui/shell/HistoryRecorder.h"
#include "ui/shell/PanelHost.h"

#include "FakePort.h"
#include "ManualClock.h"
#include "ManualWallClock.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>

namespace {

// A caption of one double-byte character, as the send panel's refresh send writes it.
QByteArray captionFrame(const char* gbkHex)
{
    const QByteArray text = QByteArray::fromHex(gbkHex);
    // The frame is a fixed 8-byte head, one length byte and the text; for "BCD7" the text is 2
    // bytes, so the length byte is 2 and the frame is 11 bytes long.
    return QByteArray::fromHex("5A5BFF2200000000") + char(text.size()) + text;
}

// These are the exact bytes each caption item should put on the line; later tests compare
// line.written against sums and repeats of them.
const QByteArray kJia = captionFrame("BCD7");  // 甲
const QByteArray kYi = captionFrame("D2D2");   // 乙
const QByteArray kBing = captionFrame("B1FB"); // 丙

// Only the kind, label and text are set; every other field, including the target, keeps its
// default.
RundownItem caption(const QString& text)
{
    RundownItem item;
    item.kind = RundownKind::ScrollText;
    item.label = text;
    item.inputs.text = text;
    return item;
}

class RundownWindow : public WindowTest
{
protected:
    // The wall clock starts thirty seconds into the ten o'clock minute, so one tick lands at
    // 10:01:30, just after a run set for 10:01. The port line is built on the manual test clock.
    RundownWindow() : wall(QDateTime(QDate(2026, 12, 15), QTime(10, 0, 30)).toUTC()), line(testClock) {}

    void startDesk()
    {
        // The form is built here rather than through start() so it can get the manual wall clock.
        // The port factory is set after load(), so every port opened from then on writes into the
        // shared FakePort line.
        form = std::make_unique<Form1>(
            Form1Services{prompter, testClock, ports, dirs, WindowLayout::Full, {}, &wall});
        form->load();
        form->link().setPortFactory([this](const QString&) { return std::make_unique<FakePort>(line); });
        form->showPanel(CurrentPanel::Rundown);
    }
    RundownPanel& rundown() { return *form->rundownPanel(); }
    void addCaptions(std::initializer_list<const char*> texts)
    {
        for (const char* text : texts)
            rundown().add(caption(QString::fromUtf8(text)));
    }
    // Gives the item in `row` a schedule through the panel's own fields.
    void schedule(int row, int kind, const QString& times, const QString& every = QStringLiteral("30"))
    {
        // Selecting the row makes the schedule fields and RundownSave act on that item.
        find<QTreeWidget>("RundownList")->setCurrentItem(find<QTreeWidget>("RundownList")->topLevelItem(row));
        // As the cases below use it, index 1 takes one time of day and index 2 takes a range of
        // times plus an interval in minutes.
        find<QComboBox>("RundownScheduleKind")->setCurrentIndex(kind);
        find<QLineEdit>("RundownTimes")->setText(times);
        find<QLineEdit>("RundownEvery")->setText(every);
        find<QPushButton>("RundownSave")->click();
    }
    void tick(int minutes = 1)
    {
        // Time only moves when a test calls this, and the driver is asked to check explicitly;
        // waitForLine lets any send the check queued finish before the test reads line.written.
        wall.advanceSecs(60 * minutes);
        form->scheduleDriver()->check();
        waitForLine();
    }
    QList<SendRecord> rows()
    {
        // A limit of 1000 is far above the rows any test here creates, so the query returns them
        // all.
        HistoryFilter everything;
        everything.limit = 1000;
        const StoreResult<QList<SendRecord>> got = form->history().store()->query(everything);
        EXPECT_TRUE(got.ok());
        QList<SendRecord> oldestFirst = got.ok() ? got.value() : QList<SendRecord>{};
        // The list is reversed so the rows read oldest first, which is the order the tests index
        // as r[0], r[1].
        std::reverse(oldestFirst.begin(), oldestFirst.end());
        return oldestFirst;
    }
    // Runs `step` on the window's thread while the line thread is inside a write.
    void duringWrite(std::function<void()> step)
    {
        // Only the first write runs the step, because std::exchange sets done and returns its
        // previous value. BlockingQueuedConnection holds the line thread inside that write until
        // the step has finished on the window thread, so the step really happens mid-transfer.
        line.onWrite = [this, step = std::move(step), done = false](const QByteArray&) mutable {
            if (std::exchange(done, true))
                return;
            QMetaObject::invokeMethod(form.get(), step, Qt::BlockingQueuedConnection);
        };
    }

    ManualClock testClock;
    ManualWallClock wall;
    FakePort::Line line;
};

TEST_F(RundownWindow, ScheduleEveryMinuteRunsOnTimeNeverTwiceAndRecordsWhatItMissed)
{
    startDesk();
    addCaptions({"甲"});
    // With a range covering the whole day and an interval of 1, every minute is a run time.
    schedule(0, 2, QStringLiteral("00:00-23:59"), QStringLiteral("1"));
    ASSERT_TRUE(prompter.messages.isEmpty()) << prompter.texts().join('|').toStdString();
    // Column 3 of the row shows the item's next run.
    EXPECT_FALSE(find<QTreeWidget>("RundownList")->topLevelItem(0)->text(3).isEmpty()); // the next run

    // The ticks land at 10:01:30 through 10:10:30, and each one is due for exactly one run.
    for (int minute = 0; minute < 10; ++minute)
        tick();
    EXPECT_EQ(line.written, kJia.repeated(10));

    // The clock set back five minutes: nothing runs again.
    wall.advanceSecs(-5 * 60);
    // The wall clock now reads 10:05:30, but every minute up to 10:10 has already run, so this
    // check sends nothing.
    form->scheduleDriver()->check();
    waitForLine();
    EXPECT_EQ(line.written.size(), 10 * kJia.size());
    // Back past the last run: the next minute runs once.
    tick(6);
    EXPECT_EQ(line.written, kJia.repeated(11));
    // Forward five minutes at once: the run on time goes out, the four it jumped over are missed.
    tick(5);
    EXPECT_EQ(line.written, kJia.repeated(12));

    const QList<SendRecord> r = rows();
    // The 16 rows are 12 runs that were sent plus the 4 that were missed.
    ASSERT_EQ(r.size(), 16);
    int sent = 0;
    QList<QDateTime> missed;
    for (const SendRecord& send : r) {
        EXPECT_EQ(send.source, SendSource::Schedule);
        // A run that was sent is recorded as Unconfirmed, not as a success.
        sent += send.outcome == SendOutcome::Unconfirmed;
        if (send.outcome == SendOutcome::Missed)
            missed.append(send.at);
    }
    EXPECT_EQ(sent, 12);
    std::sort(missed.begin(), missed.end());
    // The time is converted to UTC in the same way as the wall clock, so it compares equal to the
    // recorded times.
    const QDateTime first = QDateTime(QDate(2026, 12, 15), QTime(10, 12)).toUTC();
    EXPECT_EQ(missed, (QList<QDateTime>{first, first.addSecs(60), first.addSecs(120), first.addSecs(180)}));
}

TEST_F(RundownWindow, AnOperatorsTakeDuringAScheduledTransferWaitsItsTurn)
{
    startDesk();
    addCaptions({"甲", "乙"});
    schedule(0, 1, QStringLiteral("10:01"));
    // While the scheduled 甲 is being written, the operator takes row 1. That take has to queue
    // behind the transfer that is running.
    duringWrite([this] { rundown().take(1); });
    tick();
    // The scheduled caption whole, then the operator's: never one inside the other.
    EXPECT_EQ(line.written, kJia + kYi);
    const QList<SendRecord> r = rows();
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0].source, SendSource::Schedule);
    EXPECT_EQ(r[1].source, SendSource::Rundown);
    // The operator's row is recorded with source Rundown and a command text naming the kind and
    // the caption.
    EXPECT_EQ(r[1].command, QStringLiteral("滚动字幕：乙"));
}

TEST_F(RundownWindow, ATakeCancelledWhileWaitingIsRecordedAsCancelled)
{
    startDesk();
    addCaptions({"甲", "乙"});
    // While 甲 is being written, row 1 is taken and its queued request is cancelled at once, so it
    // never reaches the port.
    duringWrite([this] { form->lines().cancel(rundown().take(1)); });
    rundown().take(0);
    waitForLine();
    EXPECT_EQ(line.written, kJia);
    const QList<SendRecord> r = rows();
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0].outcome, SendOutcome::Unconfirmed);
    EXPECT_EQ(r[1].outcome, SendOutcome::Cancelled);
    // The cancelled take wrote nothing, so its byte count is 0, but the history still keeps its
    // caption as the summary.
    EXPECT_EQ(r[1].bytes, 0);
    EXPECT_EQ(r[1].summary, QStringLiteral("乙"));
}

TEST_F(RundownWindow, OnAirMarkFollowsTheTargetUntilReplacedOrClosed)
{
    startDesk();
    RundownItem closing = caption(QStringLiteral("丙"));
    // This item closes itself after 30 s and goes only to address 7, unlike the two broadcast
    // captions added next.
    closing.inputs.autoCloseSeconds = 30;
    closing.target = {TargetMode::Address, 7, {}};
    addCaptions({"甲", "乙"});
    rundown().add(closing);
    // The ids are captured now because onAir reports the id of the item that is showing on a given
    // target.
    const qint64 jia = rundown().items()[0].id, yi = rundown().items()[1].id, bing = rundown().items()[2].id;

    rundown().take(0);
    waitForLine();
    // onAir is keyed by the target's field text: 广播 for a broadcast and 地址 7 for address 7.
    EXPECT_EQ(rundown().onAir(QStringLiteral("广播")), jia);
    rundown().take(2);
    waitForLine();
    EXPECT_EQ(rundown().onAir(QStringLiteral("地址 7")), bing);
    EXPECT_EQ(rundown().onAir(QStringLiteral("广播")), jia); // another target: still on air
    // Column 4 carries the on-air mark of the row that is showing.
    EXPECT_EQ(find<QTreeWidget>("RundownList")->topLevelItem(2)->text(4), QStringLiteral("● 播出中"));
    rundown().take(1);
    waitForLine();
    // A broadcast reaches every device: it replaces what each showed.
    EXPECT_EQ(rundown().onAir(QStringLiteral("广播")), yi);
    // onAir returns -1 when nothing is showing on that target.
    EXPECT_EQ(rundown().onAir(QStringLiteral("地址 7")), -1);
    EXPECT_EQ(find<QTreeWidget>("RundownList")->topLevelItem(0)->text(4), QString());

    rundown().take(2);
    waitForLine();
    // 31 s is past the item's 30 s; the expiry is only applied when expireOnAir is called.
    wall.advanceSecs(31); // past its automatic close
    rundown().expireOnAir();
    EXPECT_EQ(rundown().onAir(QStringLiteral("地址 7")), -1);
    // The item on address 7 orders its own close after 30 s on the scrolling layer.
    const QByteArray bingTo7 = captionFrame("B1FB").replace(2, 1, "\x07") + QByteArray::fromHex("5A5B07240000" "1E01");
    // Item 2 was taken twice, so its bytes appear twice, around 乙's broadcast frame.
    EXPECT_EQ(line.written, kJia + bingTo7 + kYi + bingTo7);
}

TEST_F(RundownWindow, HistoryEntrySentAgainGoesOutAsANewCommandOfTheOperator)
{
    startDesk();
    form->showPanel(CurrentPanel::Send);
    Controls::setEditorText(find<QPlainTextEdit>("RichTextBox1(0)"), QStringLiteral("甲"));
    find<QPushButton>("Command25(0)")->click();
    waitForLine();
    form->history().showView();
    auto* view = form->findChild<HistoryPanel*>();
    ASSERT_NE(view, nullptr);
    // Row 0 is the only record so far, the send made just above.
    view->table()->selectRow(0);
    auto* resend = view->findChild<QPushButton*>(QStringLiteral("HistoryResend"));
    ASSERT_TRUE(resend->isEnabled());
    resend->click();
    waitForLine();
    // The resend writes the same bytes a second time.
    EXPECT_EQ(line.written, kJia + kJia);
    const QList<SendRecord> r = rows();
    ASSERT_EQ(r.size(), 2);
    // The resend is recorded as a fresh command from the operator, not tied to the entry it came
    // from.
    EXPECT_EQ(r[1].source, SendSource::Operator);
    EXPECT_EQ(r[1].summary, QStringLiteral("甲"));
    EXPECT_EQ(r[1].outcome, SendOutcome::Unconfirmed);
}

TEST_F(RundownWindow, APictureGoneAtItsScheduledRunIsRecordedAsFailedWithoutABox)
{
    startDesk();
    RundownItem picture;
    picture.kind = RundownKind::TemporaryPicture;
    picture.label = QStringLiteral("台标");
    // This file is never created, so the picture is missing when the scheduled run comes due.
    picture.inputs.picturePath = home.filePath(QStringLiteral("logo.png"));
    rundown().add(picture);
    schedule(0, 1, QStringLiteral("10:01"));
    tick();
    // A scheduled failure shows no message box: nothing is written, and the failure appears only
    // as a Failed row whose error names the file.
    EXPECT_TRUE(line.written.isEmpty());
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.texts().join('|').toStdString();
    const QList<SendRecord> r = rows();
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].outcome, SendOutcome::Failed);
    EXPECT_EQ(r[0].source, SendSource::Schedule);
    EXPECT_TRUE(r[0].error.contains(QStringLiteral("logo.png"))) << r[0].error.toStdString();
}

TEST_F(RundownWindow, ItemsTheirOrderAndSchedulesSurviveARestart)
{
    startDesk();
    addCaptions({"甲", "乙", "丙"});
    // The schedule is put on 丙 before the moves; after the restart it is expected on the second 丙.
    schedule(2, 1, QStringLiteral("21:30"));
    find<QTreeWidget>("RundownList")->setCurrentItem(find<QTreeWidget>("RundownList")->topLevelItem(2));
    find<QPushButton>("RundownUp")->click(); // 甲 丙 乙
    find<QPushButton>("RundownDuplicate")->click(); // 甲 丙 丙 乙
    find<QTreeWidget>("RundownList")->setCurrentItem(find<QTreeWidget>("RundownList")->topLevelItem(0));
    // The Yes answer is queued for the confirmation that the delete asks for.
    prompter.answers.append(MsgAnswer::Yes);
    find<QPushButton>("RundownDelete")->click(); // 丙 丙 乙
    // Destroying the form before startDesk runs again means the items must come back from storage,
    // not from memory.
    form.reset();

    startDesk();
    const QList<RundownItem>& items = rundown().items();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].label, QStringLiteral("丙"));
    EXPECT_EQ(items[1].label, QStringLiteral("丙"));
    EXPECT_EQ(items[2].label, QStringLiteral("乙"));
    ASSERT_TRUE(items[1].schedule.has_value());
    EXPECT_EQ(items[1].schedule->at, QTime(21, 30));
    EXPECT_EQ(find<QPushButton>("RundownButton")->text(), QStringLiteral("节目单（3）"));
    EXPECT_EQ(find<QTreeWidget>("RundownList")->topLevelItem(1)->text(0), QStringLiteral("F3"));
}

TEST_F(RundownWindow, TwoCopiesOnOneDatabaseSendAScheduledRunOnce)
{
    startDesk();
    addCaptions({"甲"});
    schedule(0, 1, QStringLiteral("10:01"));
    // The first form is kept alive, so both copies share the same storage and the same FakePort
    // line.
    std::unique_ptr<Form1> first = std::move(form);
    startDesk(); // the second copy reads the same rundown
    ASSERT_EQ(rundown().items().size(), 1);

    // Both copies check at 10:01:30, and the run is written and recorded only once.
    wall.advanceSecs(60);
    first->scheduleDriver()->check();
    form->scheduleDriver()->check();
    waitForLine();
    // The first copy's lines are waited on as well, so a late second send would still show up in
    // line.written.
    waitForLinesIdle(first->lines());
    EXPECT_EQ(line.written, kJia);
    EXPECT_EQ(rows().size(), 1);
}

TEST_F(RundownWindow, ABrokenDatabaseLeavesTheRundownWorkingForTheNight)
{
    // 4096 bytes of 'x' take the place of the database file before the form starts.
    ASSERT_TRUE(writeFileBytes(dirs.saveFile(QStringLiteral("captiondesk.sqlite")), QByteArray(4096, 'x')));
    startDesk();
    addCaptions({"甲", "乙"});
    rundown().take(1);
    waitForLine();
    EXPECT_EQ(line.written, kYi);
    EXPECT_EQ(rundown().items().size(), 2);
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.texts().join('|').toStdString();
    // The rundown works from memory, no message is shown, and the broken file is left exactly as
    // it was.
    EXPECT_EQ(read(QStringLiteral("captiondesk.sqlite")), QByteArray(4096, 'x'));
}

TEST_F(RundownWindow, SchedulesThatCannotRunAreRefusedWithTheReason)
{
    startDesk();
    addCaptions({"甲"});
    struct Case
    {
        int kind;
        const char* times;
        const char* every;
    };
    const Case cases[] = {
        {1, "25:00", "30"},       // no such time
        {2, "08:00-22:00", "0"},  // an interval of nothing
        {2, "08:00", "30"},       // an interval needs its end
        {2, "08:00-22:00", "x"},
    };
    for (const Case& c : cases) {
        prompter.messages.clear();
        schedule(0, c.kind, QString::fromUtf8(c.times), QString::fromUtf8(c.every));
        // Each refused case raises exactly one message and leaves the item without a schedule.
        EXPECT_EQ(prompter.messages.size(), 1) << c.times << " every " << c.every;
        EXPECT_FALSE(rundown().items()[0].schedule.has_value()) << c.times;
    }
    // Past its last day.
    prompter.messages.clear();
    // The last day is set earlier than the wall clock's day, so a valid time of day is still
    // refused.
    find<QLineEdit>("RundownUntil")->setText(QStringLiteral("2026-12-01"));
    schedule(0, 1, QStringLiteral("20:00"));
    EXPECT_EQ(prompter.messages.size(), 1);
    EXPECT_FALSE(rundown().items()[0].schedule.has_value());
}

TEST(RundownTargets, FieldTextReadsAsBroadcastAddressOrQueue)
{
    struct Case
    {
        const char* text;
        std::optional<RundownTarget> target;
    };
    // An empty field, 广播 and 255 all read as the default target. A list of numbers separated by
    // spaces or a full-width comma becomes a queue, while 256, -1 and non-numbers are refused with
    // a reason.
    const Case cases[] = {
        {"", RundownTarget{}},
        {"广播", RundownTarget{}},
        {"7", RundownTarget{TargetMode::Address, 7, {}}},
        {" 3 45，200 ", RundownTarget{TargetMode::Queue, 0, {3, 45, 200}}},
        {"255", RundownTarget{}},
        {"256", std::nullopt},
        {"-1", std::nullopt},
        {"3 x", std::nullopt},
    };
    for (const Case& c : cases) {
        QString refusal;
        const std::optional<RundownTarget> got = targetFromField(QString::fromUtf8(c.text), &refusal);
        EXPECT_EQ(got, c.target) << c.text;
        EXPECT_EQ(refusal.isEmpty(), c.target.has_value()) << c.text;
        if (got) {
            // Writing a parsed target back to field text and reading it again must give the same
            // target.
            EXPECT_EQ(targetFromField(targetFieldText(*got), &refusal), got) << c.text;
        }
    }
}

// Each send mode and each of the two buttons goes through item, JSON and back to inputs, and must
// come out with the same fields.
TEST(RundownItems, EverySendModeComesBackAsTheSameInputs)
{
    AddressTarget queue;
    queue.queueCount = 2;
    // The queue holds two address bytes, matching queueCount 2.
    queue.queue = QByteArray::fromHex("032D");
    for (int mode = 0; mode < kSendModeCount; ++mode) {
        for (int button : {0, 1}) {
            SendInputs in;
            in.mode = SendMode(mode);
            in.button = button;
            in.editorText = QStringLiteral("甲\r\n乙");
            in.rowText = QStringLiteral("5");
            in.secondsText = QStringLiteral("12");
            in.verticalPositionText = QStringLiteral("200");
            in.background = 3;
            in.customStyle.family = QStringLiteral("Noto Sans CJK SC");
            in.customStyle.bold = true;
            in.dotSizeText = QStringLiteral("24");
            const std::optional<RundownItem> item = itemFromSend(in, queue);
            ASSERT_TRUE(item.has_value()) << mode;
            const std::optional<RundownItem> kept = replayFromJson(replayToJson(*item));
            ASSERT_TRUE(kept.has_value()) << mode;
            const std::optional<SendInputs> back = sendInputsOf(*kept);
            ASSERT_TRUE(back.has_value()) << mode;
            EXPECT_EQ(int(back->mode), mode);
            // The second button means append, boot or nothing, as the mode has it.
            const bool second = mode == int(SendMode::ScrollLargeFont) || mode == int(SendMode::ScrollSmallFont) ||
                                (!isTextMode(SendMode(mode)) && mode != int(SendMode::StaticTemporaryPicture));
            EXPECT_EQ(back->button, second ? button : 0) << mode;
            EXPECT_EQ(back->editorText, in.editorText);
            EXPECT_EQ(back->rowText, in.rowText);
            EXPECT_EQ(back->secondsText, in.secondsText);
            EXPECT_EQ(back->verticalPositionText, in.verticalPositionText);
            EXPECT_EQ(back->background, in.background);
            EXPECT_EQ(addressTargetOf(kept->target).queue, queue.queue);
            // The custom font style and dot size are compared only for the custom-font mode.
            if (in.mode == SendMode::StaticCustomFont) {
                EXPECT_EQ(back->customStyle.family, in.customStyle.family);
                EXPECT_TRUE(back->customStyle.bold);
                EXPECT_EQ(back->dotSizeText, in.dotSizeText);
            }
        }
    }
}

} // namespace
