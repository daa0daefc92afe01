/*
 * Tests the send-history panel against a real database file in a temporary folder, filled by the
 * fixture with 450 records whose source, outcome, target and resend data follow fixed remainders
 * of the row number. The panel is built on that store with a prompter that records dialogs, the
 * Berlin zone and a fixed "today" of 2026-12-15. Tests drive the panel through its named child
 * widgets and read the results back through the model's display data, its status label, the resend
 * signal, the prompter's record and the exported file. One test opens a damaged file instead, to
 * check how the panel reports a store that cannot be read.
 */
#include "store/StoreDatabase.h"
#include "ui/panels/history/HistoryModel.h"
#include "ui/panels/history/HistoryPanel.h"

#include "FileBytes.h"
#include "RecordingPrompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The panel gets this same zone, so the UTC times the fixture stores come back as Berlin
// wall-clock times; in December Berlin is at +01:00, as the exported timestamp below shows.
const QTimeZone kBerlin("Europe/Berlin");

// The history view on a real database file: 450 commands over three Berlin days, every fifth
// from the schedule, every seventh failed, alternating targets.
class HistoryPanelTest : public ::testing::Test
{
protected:
    // At one row every ten minutes from 08:00 on the 14th, rows 0-95 fall on the 14th, 96-239 on
    // the 15th, 240-383 on the 16th and 384-449 on the 17th.
    static constexpr int kRows = 450;

    void SetUp() override
    {
        ASSERT_TRUE(db.open().ok());
        // Times are stored in UTC; the panel turns them back into Berlin time for display and for
        // export.
        const QDateTime first = QDateTime(QDate(2026, 12, 14), QTime(8, 0), kBerlin).toUTC();
        for (int i = 0; i < kRows; ++i) {
            SendRecord send;
            send.at = first.addSecs(qint64(i) * 600); // every ten minutes: 144 a day
            // From these remainders: 90 rows are from the schedule (0, 5 … 445), 65 failed (0, 7 …
            // 448) and 225 go to each target, with "地址 7" on the odd rows. The filter table below
            // depends on these counts.
            send.source = i % 5 == 0 ? SendSource::Schedule : SendSource::Operator;
            send.command = QStringLiteral("刷新发送（滚动—内置大号字库）");
            send.target = i % 2 == 0 ? QStringLiteral("广播") : QStringLiteral("地址 7");
            send.port = QStringLiteral("COM1");
            send.device = QStringLiteral("/dev/ttyUSB0");
            send.baud = 9600;
            // The byte count identifies the row: row 446 has 466 bytes and row 235 has 255.
            send.bytes = 20 + i;
            send.outcome = i % 7 == 0 ? SendOutcome::Failed : SendOutcome::Unconfirmed;
            send.summary = QStringLiteral("第%1条字幕").arg(i);
            send.error = send.outcome == SendOutcome::Failed ? QStringLiteral("写串口失败") : QString();
            // Every eleventh is a command nothing can send again (a scan, a read).
            send.replay = i % 11 == 0 ? QString() : QStringLiteral(R"({"kind":"scroll-text"})");
            ASSERT_TRUE(history.record(send).ok());
        }
        // The fixed date is the day the by-day filter starts on, and it is the date in the
        // suggested export file name.
        panel = std::make_unique<HistoryPanel>(history, prompter, kBerlin, QDate(2026, 12, 15));
        panel->resize(1100, 500);
        panel->show();
    }
    template <typename T> T* find(const char* name) const { return panel->findChild<T*>(QLatin1String(name)); }
    QString cell(int row, HistoryColumn column) const
    {
        // The column enum is cast to the model's column index, and the value is read with the
        // default display role.
        return panel->model()->index(row, int(column)).data().toString();
    }
    QString status() const { return find<QLabel>("HistoryStatus")->text(); }

    QTemporaryDir dir;
    // The members are constructed in the order they are declared: the folder first, the database
    // file inside it, and the store on that database. They are destroyed in reverse order, so the
    // panel goes before the store it reads.
    StoreDatabase db{dir.filePath(StoreDatabase::kFileName)};
    HistoryStore history{db};
    RecordingPrompter prompter;
    std::unique_ptr<HistoryPanel> panel;
};

TEST_F(HistoryPanelTest, NewestFirstInLocalTimeUnderChineseHeaders)
{
    QStringList headers;
    for (int column = 0; column < kHistoryColumnCount; ++column)
        headers.append(panel->model()->headerData(column, Qt::Horizontal).toString());
    EXPECT_EQ(headers, QStringList({"时间", "来源", "命令", "目标", "串口", "设备", "波特率", "字节数", "结果", "内容",
                                    "错误"}));
    EXPECT_EQ(panel->model()->rowCount(), kRows);
    EXPECT_EQ(status(), QStringLiteral("共 450 条"));
    // Row 449 of the file, 449 × 10 minutes after 2026-12-14 08:00 Berlin.
    EXPECT_EQ(cell(0, HistoryColumn::At), QStringLiteral("2026-12-17 10:50:00"));
    EXPECT_EQ(cell(0, HistoryColumn::Summary), QStringLiteral("第449条字幕"));
    EXPECT_EQ(cell(0, HistoryColumn::Source), QStringLiteral("操作员"));
    // Row 449 has 449 % 7 = 1, so it did not fail, and 449 % 5 = 4, so it came from the operator.
    // Row 0 is divisible by 7, so the oldest row shows as failed, with its error.
    EXPECT_EQ(cell(0, HistoryColumn::Outcome), QStringLiteral("设备不回复确认"));
    EXPECT_EQ(cell(kRows - 1, HistoryColumn::At), QStringLiteral("2026-12-14 08:00:00"));
    EXPECT_EQ(cell(kRows - 1, HistoryColumn::Outcome), QStringLiteral("失败"));
    EXPECT_EQ(cell(kRows - 1, HistoryColumn::Error), QStringLiteral("写串口失败"));
    EXPECT_EQ(find<QPushButton>("HistoryResend")->text(), QStringLiteral("重新发送"));
    EXPECT_EQ(find<QPushButton>("HistoryExport")->text(), QStringLiteral("导出 CSV"));
}

TEST_F(HistoryPanelTest, ReadsOnlyThePagesItShows)
{
    // grab() paints the widget, so the view asks the model only for the rows it can see, which fit
    // in one page.
    panel->grab(); // paints the visible rows
    EXPECT_EQ(panel->model()->cachedPages(), 1);
    QScrollBar* bar = panel->table()->verticalScrollBar();
    bar->setValue(bar->maximum());
    panel->grab();
    // After a jump to the bottom, the first page may stay cached beside the page or pages that
    // hold the last rows, but the 450 rows are never all read.
    EXPECT_LE(panel->model()->cachedPages(), 3);
    // The oldest row, read from its own page.
    const QModelIndex last = panel->table()->indexAt(QPoint(5, panel->table()->viewport()->height() - 3));
    EXPECT_EQ(last.row(), kRows - 1);
    EXPECT_EQ(last.data().toString(), QStringLiteral("2026-12-14 08:00:00"));
}

// Each case has a name that becomes the test's name suffix, a setter that applies a filter to the
// panel, the number of rows expected, and the summary expected in row 0. The summary is not
// checked when the expected count is 0.
struct PanelFilterCase
{
    const char* name;
    std::function<void(HistoryPanel&)> set;
    int rows;
    const char* newestSummary;
};

class HistoryPanelFilterTest : public HistoryPanelTest, public ::testing::WithParamInterface<PanelFilterCase>
{
};

TEST_P(HistoryPanelFilterTest, RowsShownAndCounted)
{
    const PanelFilterCase& c = GetParam();
    c.set(*panel);
    EXPECT_EQ(panel->model()->rowCount(), c.rows);
    EXPECT_EQ(status(), QStringLiteral("共 %1 条").arg(c.rows));
    if (c.rows > 0) {
        EXPECT_EQ(cell(0, HistoryColumn::Summary), QString::fromUtf8(c.newestSummary));
    }
}

template <typename T> T* child(HistoryPanel& panel, const char* name)
{
    return panel.findChild<T*>(QLatin1String(name));
}

// Types a search and presses Enter, which searches at once without waiting for a pause.
void search(HistoryPanel& panel, const QString& text)
{
    auto* field = child<QLineEdit>(panel, "HistorySearch");
    field->setText(text);
    QTest::keyClick(field, Qt::Key_Return);
}

const PanelFilterCase kPanelFilters[] = {
    // 2026-12-15 Berlin: rows 96 (00:00) to 239 (23:50).
    {"Day",
     [](HistoryPanel& p) {
         child<QCheckBox>(p, "HistoryByDay")->setChecked(true);
     },
     144, "第239条字幕"},
    {"OtherDay",
     [](HistoryPanel& p) {
         child<QCheckBox>(p, "HistoryByDay")->setChecked(true);
         child<QDateEdit>(p, "HistoryDay")->setDate(QDate(2026, 12, 14));
     },
     96, "第95条字幕"},
    {"Source", [](HistoryPanel& p) { child<QComboBox>(p, "HistorySource")->setCurrentIndex(3); }, 90,
     "第445条字幕"},
    {"Target",
     [](HistoryPanel& p) {
         auto* target = child<QComboBox>(p, "HistoryTarget");
         target->setCurrentIndex(target->findText(QStringLiteral("地址 7")));
     },
     225, "第449条字幕"},
    {"Outcome", [](HistoryPanel& p) { child<QComboBox>(p, "HistoryOutcome")->setCurrentIndex(3); }, 65,
     "第448条字幕"},
    {"Search", [](HistoryPanel& p) { search(p, QStringLiteral("第12条")); }, 1,
     "第12条字幕"},
    {"NothingFound", [](HistoryPanel& p) { search(p, QStringLiteral("抽奖")); },
     0, ""},
    {"DayAndSourceAndOutcome",
     [](HistoryPanel& p) {
         child<QCheckBox>(p, "HistoryByDay")->setChecked(true);
         child<QComboBox>(p, "HistorySource")->setCurrentIndex(3);
         child<QComboBox>(p, "HistoryOutcome")->setCurrentIndex(3);
     },
     4, "第210条字幕"},
};

INSTANTIATE_TEST_SUITE_P(Table, HistoryPanelFilterTest, ::testing::ValuesIn(kPanelFilters),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HistoryPanelTest, FilterListsInTheOperatorsWords)
{
    QStringList sources;
    for (int i = 0; i < find<QComboBox>("HistorySource")->count(); ++i)
        sources.append(find<QComboBox>("HistorySource")->itemText(i));
    EXPECT_EQ(sources, QStringList({"全部来源", "操作员", "节目单", "定时", "网络"}));
    QStringList targets;
    for (int i = 0; i < find<QComboBox>("HistoryTarget")->count(); ++i)
        targets.append(find<QComboBox>("HistoryTarget")->itemText(i));
    EXPECT_EQ(targets, QStringList({"全部目标", "地址 7", "广播"}));
    EXPECT_EQ(find<QComboBox>("HistoryOutcome")->itemText(3), QStringLiteral("失败"));
    EXPECT_EQ(find<QComboBox>("HistoryOutcome")->count(), 7);
    EXPECT_FALSE(find<QDateEdit>("HistoryDay")->isEnabled());
    find<QCheckBox>("HistoryByDay")->setChecked(true);
    EXPECT_TRUE(find<QDateEdit>("HistoryDay")->isEnabled());
}

TEST_F(HistoryPanelTest, TypingSearchesAtAPauseOrAtEnter)
{
    auto* field = find<QLineEdit>("HistorySearch");
    field->setText(QStringLiteral("第12条"));
    // Setting the text without letting the event loop run leaves the model unfiltered, while Enter
    // applies the search straight away.
    EXPECT_EQ(panel->model()->rowCount(), kRows); // not one search a keystroke
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(panel->model()->rowCount(), 1);
}

TEST_F(HistoryPanelTest, ResendGivesTheChosenRow)
{
    QPushButton* resend = find<QPushButton>("HistoryResend");
    EXPECT_FALSE(resend->isEnabled());
    QSignalSpy spy(panel.get(), &HistoryPanel::resendRequested);
    // Newest first, row 3 is record 449 - 3 = 446: it is even, so its target is "广播", and it has
    // 20 + 446 = 466 bytes. Since 446 % 11 = 6, it keeps replay data and can be re-sent.
    panel->table()->selectRow(3);
    ASSERT_TRUE(resend->isEnabled());
    resend->click();
    ASSERT_EQ(spy.size(), 1);
    const SendRecord send = spy.first().first().value<SendRecord>();
    EXPECT_EQ(send.summary, QStringLiteral("第446条字幕"));
    EXPECT_EQ(send.target, QStringLiteral("广播"));
    EXPECT_EQ(send.bytes, 466);
    // A new filter drops the choice, and the button with it.
    search(*panel, QStringLiteral("第1"));
    EXPECT_FALSE(resend->isEnabled());
    // A row that keeps nothing to send again cannot be re-sent.
    search(*panel, QStringLiteral("第440条"));
    panel->table()->selectRow(0);
    EXPECT_FALSE(resend->isEnabled());
}

TEST_F(HistoryPanelTest, ReloadShowsNewRowsAndKeepsTheFilters)
{
    // Index 4 is "网络". No fixture row comes from the network, so the list starts out empty.
    find<QComboBox>("HistorySource")->setCurrentIndex(4); // network
    EXPECT_EQ(panel->model()->rowCount(), 0);
    SendRecord send;
    send.at = QDateTime::currentDateTimeUtc();
    send.source = SendSource::Network;
    send.target = QStringLiteral("地址队列：3 45 200");
    send.summary = QStringLiteral("网络来的字幕");
    ASSERT_TRUE(history.record(send).ok());
    panel->reload();
    EXPECT_EQ(panel->model()->rowCount(), 1);
    EXPECT_EQ(cell(0, HistoryColumn::Summary), QStringLiteral("网络来的字幕"));
    // A value of at least 1 means the new target was added to the list after the "全部目标" entry once
    // the panel reloaded.
    EXPECT_GE(find<QComboBox>("HistoryTarget")->findText(QStringLiteral("地址队列：3 45 200")), 1);
    EXPECT_EQ(find<QComboBox>("HistorySource")->currentIndex(), 4);
}

TEST_F(HistoryPanelTest, ExportWritesTheFilteredRows)
{
    panel->setExportFolder(dir.path());
    find<QCheckBox>("HistoryByDay")->setChecked(true);
    find<QComboBox>("HistorySource")->setCurrentIndex(3);
    const QString path = dir.filePath(QStringLiteral("导出.csv"));
    prompter.picks << path;
    find<QPushButton>("HistoryExport")->click();
    ASSERT_EQ(prompter.saveDialogs.size(), 1);
    EXPECT_EQ(prompter.saveDialogs.first().filter, QStringLiteral("CSV 文件 (*.csv)"));
    EXPECT_EQ(prompter.saveDialogs.first().startDir, dir.path());
    EXPECT_EQ(prompter.saveDialogs.first().fileName, QStringLiteral("发送记录-2026-12-15.csv"));
    EXPECT_TRUE(prompter.messages.isEmpty());
    const QList<QByteArray> lines = readFileBytes(path).split('\n');
    // A header, 28 rows of the schedule on the 15th (every fifth of rows 100-235), and the end.
    ASSERT_EQ(lines.size(), 1 + 28 + 1);
    // The file starts with the UTF-8 byte order mark.
    EXPECT_TRUE(lines[0].startsWith("\xEF\xBB\xBF"));
    // Row 235 is 235 × 600 s = 39 h 10 min after 08:00 on the 14th, which is 23:10 on the 15th. It
    // did not fail (235 % 7 = 4), so its error field is empty and the line ends in a bare comma.
    // Lines end in CRLF, so splitting on '\n' leaves a '\r' on each line and an empty last
    // element.
    EXPECT_EQ(lines[1], QStringLiteral("2026-12-15T23:10:00.000+01:00,定时,刷新发送（滚动—内置大号字库）,地址 7,COM1,"
                                       "/dev/ttyUSB0,9600,255,设备不回复确认,第235条字幕,\r")
                            .toUtf8());
    EXPECT_EQ(status(), QStringLiteral("已导出 28 条到 %1").arg(path));
}

TEST_F(HistoryPanelTest, ExportCancelledOrUnwritable)
{
    find<QPushButton>("HistoryExport")->click(); // no answer queued: the operator cancels
    EXPECT_EQ(prompter.saveDialogs.size(), 1);
    EXPECT_TRUE(prompter.messages.isEmpty());

    // The folder in this path does not exist, so the write fails, a critical message naming the
    // path is shown, and no file is left behind.
    const QString path = dir.filePath(QStringLiteral("没有的文件夹/导出.csv"));
    prompter.picks << path;
    find<QPushButton>("HistoryExport")->click();
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(prompter.messages.first().icon, MsgIcon::Critical);
    EXPECT_TRUE(prompter.messages.first().text.startsWith(QStringLiteral("无法写入文件 %1：").arg(path)));
    EXPECT_FALSE(QFile::exists(path));
}

TEST(HistoryPanelFaults, DamagedDatabaseShowsItsMessageAndNoRows)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(StoreDatabase::kFileName);
    // 300 copies of a text line make a file that is not a database, so opening it fails before the
    // panel is built.
    ASSERT_TRUE(writeFileBytes(path, QByteArray("not a database at all\r\n").repeated(300)));
    StoreDatabase db(path);
    ASSERT_FALSE(db.open().ok());
    HistoryStore history(db);
    RecordingPrompter prompter;
    HistoryPanel panel(history, prompter, kBerlin, QDate(2026, 12, 15));
    QSignalSpy failures(&panel, &HistoryPanel::storeFailed);
    // A reload on the failed store emits storeFailed once, puts the damage message and file path
    // in the status label, leaves the table empty and turns export off. It raises no dialog.
    panel.reload();
    EXPECT_EQ(failures.size(), 1);
    EXPECT_EQ(panel.model()->rowCount(), 0);
    EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("HistoryStatus"))->text(),
              QStringLiteral("数据库文件已损坏：%1").arg(path));
    EXPECT_FALSE(panel.findChild<QPushButton*>(QStringLiteral("HistoryExport"))->isEnabled());
    EXPECT_TRUE(prompter.messages.isEmpty());
}

} // namespace
