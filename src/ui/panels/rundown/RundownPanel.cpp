/*
 * Keeps the rundown as `m_items`, mirrored row for row in a tree view whose rows carry each item's
 * id in column 0's user data. `refresh` and `fillRow` always redraw the view from `m_items`; the
 * one way back is `listReordered`, which turns a drag into a `moveItem`. Each change goes to the
 * `RundownStore` first when one is set, and any store error goes through `fail`, which drops the
 * store so later changes stay in memory. Taking an item submits it through `ItemCommands`, and a
 * report that went out marks it on air by target text, with a one-second timer clearing marks
 * whose automatic close has passed.
 */
#include "ui/panels/rundown/RundownPanel.h"

#include "common/Prompter.h"
#include "common/WallClock.h"
#include "desk/Schedule.h"
#include "engine/LineSession.h"
#include "store/RundownStore.h"
#include "ui/desk/ItemCommands.h"
#include "ui/shell/CommandGuard.h"
#include "ui/shell/PanelContext.h"
#include "ui/widgets/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QTreeWidget>

#include <functional>

namespace {

// The schedule column shows the next run; the schedule in words and the item's kind are tooltips, so
// the name keeps its room beside the editor.
enum Column { KeyColumn, LabelColumn, TargetColumn, NextColumn, AirColumn, ColumnCount };

const QString kOnAirMark = QStringLiteral("● 播出中");

// The list tells the panel when the operator dropped a row somewhere else.
class RundownList : public QTreeWidget
{
public:
    // Called after the base class has moved the rows, so the handler reads the view's new order.
    std::function<void()> reordered;

protected:
    void dropEvent(QDropEvent* event) override
    {
        QTreeWidget::dropEvent(event);
        if (reordered)
            reordered();
    }
};

// Only these three kinds carry text the editor may change; `showSelected` disables the text field
// for every other kind.
bool holdsText(RundownKind kind)
{
    return kind == RundownKind::ScrollText || kind == RundownKind::StaticBuiltInText ||
           kind == RundownKind::StaticCustomText;
}

// Expects 1 to 7, Monday first, as the editor's loop passes it.
QString dayName(int day)
{
    static const QString names[] = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                                    QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"),
                                    QStringLiteral("日")};
    return names[day - 1];
}

} // namespace

// The inverse of `targetFromField`: a queue {3, 45, 200} becomes "3 45 200", which reads back as
// the same queue in the same order.
QString targetFieldText(const RundownTarget& target)
{
    switch (target.mode) {
    case TargetMode::Broadcast: return QStringLiteral("广播");
    case TargetMode::Address: return QString::number(target.address);
    case TargetMode::Queue: {
        QStringList addresses;
        for (int address : target.queue)
            addresses.append(QString::number(address));
        return addresses.join(QLatin1Char(' '));
    }
    }
    return QString();
}

// Empty text, "广播" and "255" all return the default-constructed target; "255" is taken only alone,
// and inside a list it is refused like any number above 254. `refusal` is written on every
// refusal, so it must not be null.
std::optional<RundownTarget> targetFromField(const QString& text, QString* refusal)
{
    const QString trimmed = text.trimmed();
    RundownTarget target;
    if (trimmed.isEmpty() || trimmed == QStringLiteral("广播") || trimmed == QLatin1String("255"))
        return target;
    // Splits on whitespace, ASCII commas and full-width commas, so "3,45，200" gives three words.
    const QStringList words = trimmed.split(QRegularExpression(QStringLiteral("[\\s,，]+")), Qt::SkipEmptyParts);
    QList<int> addresses;
    for (const QString& word : words) {
        bool ok = false;
        const int address = word.toInt(&ok);
        if (!ok || address < 0 || address > 254) {
            *refusal = QStringLiteral("目标“%1”无效：填“广播”、一个0-254的地址，或以空格分隔的多个地址").arg(word);
            return std::nullopt;
        }
        addresses.append(address);
    }
    // Duplicates are neither removed nor counted specially, so "7 7" makes a queue of two.
    if (addresses.size() > 255) {
        *refusal = QStringLiteral("地址队列最多只能选择255个地址，请减少选中的地址！");
        return std::nullopt;
    }
    // One address gives Address mode, so "7" and "7," both give address 7. Two or more give a
    // queue in the typed order.
    if (addresses.size() == 1) {
        target.mode = TargetMode::Address;
        target.address = addresses.first();
    } else {
        target.mode = TargetMode::Queue;
        target.queue = addresses;
    }
    return target;
}

// The grid must be set on the frame before the build steps, because each one casts
// `m_frame->layout()` to `QGridLayout`: the list goes at (0,0), the editor at (0,1), and the
// button row under both.
RundownPanel::RundownPanel(PanelContext& context, ItemCommands& commands, const WallClock& clock, QWidget* form)
    : WorkPanel(form), m_context(context), m_commands(commands), m_clock(clock)
{
    m_frame = Controls::frame(form, QStringLiteral("RundownFrame"), QStringLiteral("节目单"), 120, 1260, 9255, 3980);
    m_frame->hide();
    auto* grid = new QGridLayout(m_frame);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setSpacing(4);
    buildList();
    buildEditor();
    buildButtons();
    // Started only by `markOnAir` when a mark has an end time, and stopped by `expireOnAir` once
    // no mark has one.
    m_onAirTimer.setInterval(1000);
    connect(&m_onAirTimer, &QTimer::timeout, this, &RundownPanel::expireOnAir);
}

void RundownPanel::buildList()
{
    // Kept as `RundownList` long enough to set `reordered`; the member holds it as a plain
    // `QTreeWidget`.
    auto* list = new RundownList;
    m_list = list;
    m_list->setObjectName(QStringLiteral("RundownList"));
    m_list->setColumnCount(ColumnCount);
    m_list->setHeaderLabels({QStringLiteral("键"), QStringLiteral("名称"), QStringLiteral("目标"),
                             QStringLiteral("定时"), QStringLiteral("状态")});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    // Single selection with internal moves means each drop moves one row, which `listReordered`
    // depends on.
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setDefaultDropAction(Qt::MoveAction);
    // Every column in view at once: the name takes what is left.
    QHeaderView* header = m_list->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(LabelColumn, QHeaderView::Stretch);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setTextElideMode(Qt::ElideRight);
    // The filter catches Space for `takeNext`.
    m_list->installEventFilter(this);
    list->reordered = [this] { listReordered(); };
    // Enter or a double-click takes the activated row.
    connect(m_list, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        take(m_list->indexOfTopLevelItem(item));
    });
    connect(m_list, &QTreeWidget::currentItemChanged, this, &RundownPanel::showSelected);
    static_cast<QGridLayout*>(m_frame->layout())->addWidget(m_list, 0, 0, 1, 1);

    // F2..F12 while the rundown is shown: the shortcuts live on its frame, which is hidden with it.
    for (int i = 0; i < kKeyedItems; ++i) {
        // F-key codes are consecutive, so i = 0..10 gives F2..F12. Each press checks the current
        // item count, since the rundown may have fewer than eleven items.
        auto* key = new QShortcut(QKeySequence(Qt::Key_F2 + i), m_frame);
        key->setObjectName(QStringLiteral("RundownKey%1").arg(i + 2));
        key->setContext(Qt::WindowShortcut);
        connect(key, &QShortcut::activated, this, [this, i] {
            if (i < m_items.size())
                take(i);
        });
    }
}

void RundownPanel::buildEditor()
{
    using namespace Qt::StringLiterals;
    auto* editor = new QWidget;
    auto* form = new QGridLayout(editor);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(3);
    auto field = [editor](const QString& name, const QString& placeholder) {
        auto* f = new QLineEdit(editor);
        f->setObjectName(name);
        f->setPlaceholderText(placeholder);
        return f;
    };
    m_label = field(u"RundownLabel"_s, u"名称"_s);
    m_text = field(u"RundownText"_s, u"字幕文字"_s);
    m_target = field(u"RundownTarget"_s, u"广播 / 地址 / 多个地址"_s);
    m_seconds = field(u"RundownSeconds"_s, u"0"_s);
    m_scheduleKind = new QComboBox(editor);
    m_scheduleKind->setObjectName(u"RundownScheduleKind"_s);
    // Index 0 is no schedule, 1 is a daily time and 2 is an interval; `showSelected` and
    // `saveEdits` both depend on this order.
    m_scheduleKind->addItems({u"不定时"_s, u"每天定时"_s, u"间隔重复"_s});
    m_times = field(u"RundownTimes"_s, u"20:00 或 08:00-22:00"_s);
    m_every = field(u"RundownEvery"_s, u"分钟"_s);
    m_until = field(u"RundownUntil"_s, u"截止日期（可空）"_s);
    auto* days = new QHBoxLayout;
    days->setSpacing(0);
    // Every day starts checked; `m_days[day - 1]` is the box for `day`.
    for (int day = 1; day <= 7; ++day) {
        auto* box = new QCheckBox(dayName(day), editor);
        box->setObjectName(u"RundownDay%1"_s.arg(day));
        box->setChecked(true);
        days->addWidget(box);
        m_days.append(box);
    }
    m_save = new QPushButton(u"保存修改"_s, editor);
    m_save->setObjectName(u"RundownSave"_s);

    int row = 0;
    // Without `b`, the widget spans both remaining columns. `row` is captured by reference, so
    // each call fills the next grid row.
    auto line = [&](const QString& caption, QWidget* a, QWidget* b = nullptr) {
        form->addWidget(new QLabel(caption, editor), row, 0);
        form->addWidget(a, row, 1, 1, b ? 1 : 2);
        if (b)
            form->addWidget(b, row, 2);
        ++row;
    };
    line(u"名称"_s, m_label);
    line(u"文字"_s, m_text);
    line(u"目标"_s, m_target, m_seconds);
    m_seconds->setToolTip(u"秒后自动关闭，0为不关闭"_s);
    line(u"定时"_s, m_scheduleKind, m_every);
    m_every->setToolTip(u"间隔重复：每隔多少分钟"_s);
    line(u"时间"_s, m_times, m_until);
    form->addLayout(days, row++, 0, 1, 3);
    form->addWidget(m_save, row++, 0, 1, 3);
    // The stretch below the last row keeps the fields packed at the top.
    form->setRowStretch(row, 1);
    editor->setMaximumWidth(225);
    static_cast<QGridLayout*>(m_frame->layout())->addWidget(editor, 0, 1, 1, 1);
    connect(m_save, &QPushButton::clicked, this, &RundownPanel::saveEdits);
}

void RundownPanel::buildButtons()
{
    using namespace Qt::StringLiterals;
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    auto button = [&](const QString& name, const QString& caption, auto slot) {
        auto* b = new QPushButton(caption);
        b->setObjectName(name);
        row->addWidget(b);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    m_take = button(u"RundownTake"_s, u"播出"_s, [this] { take(selectedRow()); });
    m_take->setToolTip(u"播出选中的节目（回车、双击；空格播出下一条；F2-F12播出前十一条）"_s);
    m_context.guard.addCommandControl(m_take);
    button(u"RundownUp"_s, u"上移"_s, [this] { moveSelected(-1); });
    button(u"RundownDown"_s, u"下移"_s, [this] { moveSelected(1); });
    button(u"RundownDuplicate"_s, u"复制"_s, [this] { duplicateSelected(); });
    button(u"RundownDelete"_s, u"删除"_s, [this] { deleteSelected(); });
    row->addStretch(1);
    // One button for each switch state; each adds a caption-switch item labelled to match.
    for (bool on : {true, false}) {
        button(on ? u"RundownAddSwitchOn"_s : u"RundownAddSwitchOff"_s,
               on ? u"加入“字幕开”"_s : u"加入“字幕关”"_s, [this, on] {
                   RundownItem item;
                   item.kind = RundownKind::CaptionSwitch;
                   item.inputs.switchOn = on;
                   item.label = on ? QStringLiteral("字幕开") : QStringLiteral("字幕关");
                   add(item);
               });
    }
    static_cast<QGridLayout*>(m_frame->layout())->addLayout(row, 1, 0, 1, 2);
}

// Refreshing here recomputes the next runs and on-air marks, and focusing the list lets Space,
// Enter and the arrows work at once.
void RundownPanel::opened()
{
    refresh();
    m_list->setFocus();
}

// With a null store or a failed load, `m_items` keeps whatever it held before; a failure also
// drops the store through `fail`.
void RundownPanel::load(RundownStore* store)
{
    m_store = store;
    if (m_store) {
        StoreResult<QList<RundownItem>> loaded = m_store->load();
        if (loaded.ok())
            m_items = loaded.value();
        else
            fail(loaded.error());
    }
    refresh();
}

// Every store error drops the store again, but `m_told` lets only the first one reach the warning
// and the signal; the signal passes no path.
void RundownPanel::fail(const StoreError& error)
{
    // From now on the rundown lives in memory: tonight's changes are not lost to a broken file.
    m_store = nullptr;
    if (m_told)
        return;
    m_told = true;
    qWarning("rundown not kept: %s", qPrintable(error.message));
    emit storeFailed(QString(), error.message + QStringLiteral("；节目单的修改只保留到程序关闭"));
}

// Always appends at the end. Run times are cleared and the id reset so the copy starts fresh.
void RundownPanel::add(RundownItem item)
{
    item.position = int(m_items.size());
    item.lastTaken = QDateTime();
    item.lastScheduledRun = QDateTime();
    item.id = 0;
    if (m_store) {
        const StoreResult<qint64> id = m_store->insert(item);
        if (id.ok())
            item.id = id.value();
        else
            fail(id.error());
    }
    // Items without a store id count down from -1 (-1, -2, ...), so they never meet a store's
    // positive ids and never equal 0. Store calls elsewhere are made only for positive ids.
    if (item.id == 0)
        item.id = m_nextMemoryId--;
    m_items.append(item);
    refresh();
    m_list->setCurrentItem(m_list->topLevelItem(int(m_items.size()) - 1));
}

int RundownPanel::selectedRow() const
{
    return m_list->currentItem() ? m_list->indexOfTopLevelItem(m_list->currentItem()) : -1;
}

// A linear search by id; -1 when the item has been deleted since its id was taken.
int RundownPanel::rowOf(qint64 id) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i].id == id)
            return i;
    }
    return -1;
}

// An out-of-range row returns 0 and queues nothing. `m_lastTaken` is set before submitting, so
// Space continues from this row even when the command later fails.
quint64 RundownPanel::take(int row)
{
    if (row < 0 || row >= m_items.size())
        return 0;
    m_lastTaken = row;
    m_list->setCurrentItem(m_list->topLevelItem(row));
    // The callback runs later, so it gets a copy and looks the row up again by id: the item may
    // have moved or been deleted by then. The `QPointer` keeps a destroyed panel from being
    // touched.
    const RundownItem item = m_items[row];
    QPointer<RundownPanel> self(this);
    return m_commands.submit(item, CommandSource::Rundown, [self, item](const CommandReport& report) {
        if (!self || !wentOut(report.result.outcome))
            return;
        self->markOnAir(item);
        const int at = self->rowOf(item.id);
        if (at >= 0)
            self->m_items[at].lastTaken = report.at;
        if (self->m_store && item.id > 0) {
            const StoreResult<void> kept = self->m_store->setLastTaken(item.id, report.at);
            if (!kept.ok())
                self->fail(kept.error());
        }
    });
}

// After the last row it passes -1, which does nothing. With 5 items and `m_lastTaken` 2, row 3 is
// taken; with nothing taken yet (-1), row 0 is.
void RundownPanel::takeNext()
{
    take(m_lastTaken + 1 < m_items.size() ? m_lastTaken + 1 : -1);
}

// A scheduled run only marks the item on air: neither `lastTaken` nor `m_lastTaken` changes, so
// Space is not moved by the schedule.
void RundownPanel::runScheduled(const RundownItem& item, const QDateTime& at)
{
    QPointer<RundownPanel> self(this);
    m_commands.submitScheduled(item, at, m_clock, [self, item](const CommandReport& report) {
        if (self && wentOut(report.result.outcome))
            self->markOnAir(item);
    });
}

// The run is recorded in memory and the row redrawn before the store is asked, so the next-run
// column moves past it either way. An unknown id returns false; without a store or with a memory
// id the run always belongs to this copy.
bool RundownPanel::claimScheduledRun(qint64 id, const QDateTime& at)
{
    const int row = rowOf(id);
    if (row < 0)
        return false;
    m_items[row].lastScheduledRun = at;
    fillRow(row);
    if (!m_store || id <= 0)
        return true;
    const StoreResult<bool> claimed = m_store->claimScheduledRun(id, at);
    if (!claimed.ok()) {
        // The run is this copy's: a database that cannot say otherwise must not stop the schedule.
        fail(claimed.error());
        return true;
    }
    return claimed.value();
}

// One mark per target text. A broadcast first clears every mark; a switch-off removes the target's
// mark, and a switch-on changes none. Any other kind marks its id, ending after `autoCloseSeconds`
// when above 0: 30 means `expireOnAir` removes it 30 s from now.
void RundownPanel::markOnAir(const RundownItem& item)
{
    const QString target = targetText(item.target);
    const bool broadcast = item.target.mode == TargetMode::Broadcast;
    // What reaches every device replaces what any of them showed.
    if (broadcast)
        m_onAir.clear();
    if (item.kind == RundownKind::CaptionSwitch) {
        if (!item.inputs.switchOn)
            m_onAir.remove(target);
    } else {
        OnAir air{item.id, QDateTime()};
        if (item.inputs.autoCloseSeconds > 0)
            air.until = m_clock.nowUtc().addSecs(item.inputs.autoCloseSeconds);
        m_onAir.insert(target, air);
        if (air.until.isValid())
            m_onAirTimer.start();
    }
    refreshRows();
}

void RundownPanel::refreshRows()
{
    for (int row = 0; row < m_items.size(); ++row)
        fillRow(row);
}

// Drops expired marks, stops the timer when no remaining mark has an end time, and redraws only
// when a mark was removed.
void RundownPanel::expireOnAir()
{
    const QDateTime now = m_clock.nowUtc();
    bool any = false;
    for (auto it = m_onAir.begin(); it != m_onAir.end();) {
        if (it->until.isValid() && it->until <= now) {
            it = m_onAir.erase(it);
            any = true;
        } else {
            ++it;
        }
    }
    bool waiting = false;
    for (const OnAir& air : std::as_const(m_onAir))
        waiting = waiting || air.until.isValid();
    if (!waiting)
        m_onAirTimer.stop();
    if (any)
        refreshRows();
}

qint64 RundownPanel::onAir(const QString& target) const
{
    const auto it = m_onAir.constFind(target);
    return it == m_onAir.cend() ? -1 : it->id;
}

// Searches from now, or from the last scheduled run when that lies later, so a run just claimed is
// not shown again. Returns empty for an unscheduled item and "已结束" when no run remains, otherwise
// local "MM-dd HH:mm".
QString RundownPanel::nextRunText(const RundownItem& item) const
{
    if (!item.schedule)
        return QString();
    QDateTime after = m_clock.nowUtc();
    if (item.lastScheduledRun.isValid() && item.lastScheduledRun > after)
        after = item.lastScheduledRun;
    const QDateTime next = nextRun(*item.schedule, after, QTimeZone::systemTimeZone());
    return next.isValid() ? next.toLocalTime().toString(QStringLiteral("MM-dd HH:mm")) : QStringLiteral("已结束");
}

// Signals are blocked so reshaping the rows does not fire `showSelected` midway. Rows are reused,
// extra ones deleted from the end and missing ones added, and the selection is restored by row
// index, not by id.
void RundownPanel::refresh()
{
    const QSignalBlocker quiet(m_list);
    const int selected = selectedRow();
    while (m_list->topLevelItemCount() > m_items.size())
        delete m_list->takeTopLevelItem(m_list->topLevelItemCount() - 1);
    while (m_list->topLevelItemCount() < m_items.size()) {
        auto* row = new QTreeWidgetItem;
        // Rows lack `ItemIsDropEnabled`, so a drop lands between rows and never makes one row the
        // child of another.
        row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled);
        m_list->addTopLevelItem(row);
    }
    for (int row = 0; row < m_items.size(); ++row)
        fillRow(row);
    if (selected >= 0 && selected < m_items.size())
        m_list->setCurrentItem(m_list->topLevelItem(selected));
    emit countChanged(int(m_items.size()));
}

// Does nothing when the view has no such row yet. Column 0's user data holds the id that
// `listReordered` reads back.
void RundownPanel::fillRow(int row)
{
    QTreeWidgetItem* line = m_list->topLevelItem(row);
    if (!line)
        return;
    const RundownItem& item = m_items[row];
    line->setData(0, Qt::UserRole, item.id);
    line->setText(KeyColumn, row < kKeyedItems ? QStringLiteral("F%1").arg(row + 2) : QString());
    // An unnamed item shows the first 40 characters of its text.
    line->setText(LabelColumn, item.label.isEmpty() ? item.inputs.text.left(40) : item.label);
    line->setToolTip(LabelColumn, rundownKindText(item.kind) + QStringLiteral("：") + item.inputs.text.left(200));
    line->setText(TargetColumn, targetText(item.target));
    line->setText(NextColumn, nextRunText(item));
    line->setToolTip(NextColumn, item.schedule ? describeSchedule(*item.schedule) : QString());
    const bool air = onAir(targetText(item.target)) == item.id;
    line->setText(AirColumn, air ? kOnAirMark : QString());
    line->setForeground(AirColumn, air ? QBrush(Qt::red) : QBrush());
}

// With nothing selected, every field and the save button are disabled (the day boxes stay enabled)
// and the fields keep their old text.
void RundownPanel::showSelected()
{
    const int row = selectedRow();
    const bool any = row >= 0;
    for (QWidget* w : std::initializer_list<QWidget*>{m_label, m_text, m_target, m_seconds, m_scheduleKind, m_times,
                                                      m_every, m_until, m_save})
        w->setEnabled(any);
    if (!any)
        return;
    const RundownItem& item = m_items[row];
    m_label->setText(item.label);
    m_text->setText(item.inputs.text);
    // A text of several lines is edited where it was made: one line here would join them.
    m_text->setEnabled(holdsText(item.kind) && !item.inputs.text.contains(QLatin1Char('\n')));
    m_target->setText(targetFieldText(item.target));
    m_seconds->setText(QString::number(item.inputs.autoCloseSeconds));
    // An unscheduled item fills the time fields from a default `Schedule`, so switching the combo
    // shows usable starting values.
    const Schedule schedule = item.schedule.value_or(Schedule());
    m_scheduleKind->setCurrentIndex(!item.schedule ? 0 : schedule.kind == ScheduleKind::AtTime ? 1 : 2);
    m_times->setText(schedule.kind == ScheduleKind::AtTime
                         ? schedule.at.toString(QStringLiteral("HH:mm"))
                         : schedule.from.toString(QStringLiteral("HH:mm")) + QLatin1Char('-') +
                               schedule.to.toString(QStringLiteral("HH:mm")));
    m_every->setText(QString::number(schedule.everyMinutes));
    m_until->setText(schedule.until ? schedule.until->toString(Qt::ISODate) : QString());
    for (int day = 1; day <= 7; ++day)
        m_days[day - 1]->setChecked(schedule.days.has(day));
}

// Every field is checked before the item changes; each refusal prompts and returns, leaving the
// item as it was.
void RundownPanel::saveEdits()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    RundownItem item = m_items[row];
    Prompter& prompter = m_context.prompter;
    QString refusal;
    const std::optional<RundownTarget> target = targetFromField(m_target->text(), &refusal);
    if (!target)
        return prompter.critical(refusal, QStringLiteral("错误"));
    bool ok = false;
    // Empty means 0. "abc" leaves `ok` false and is refused, as is anything outside 0..65535.
    const int seconds = m_seconds->text().trimmed().isEmpty() ? 0 : m_seconds->text().trimmed().toInt(&ok);
    if ((!ok && !m_seconds->text().trimmed().isEmpty()) || seconds < 0 || seconds > 65535)
        return prompter.critical(QStringLiteral("自动关闭秒数必须为0-65535的整数"), QStringLiteral("错误"));

    std::optional<Schedule> schedule;
    if (m_scheduleKind->currentIndex() > 0) {
        Schedule s;
        s.kind = m_scheduleKind->currentIndex() == 1 ? ScheduleKind::AtTime : ScheduleKind::Interval;
        // A daily time must be one part ("20:00"); an interval must be two valid parts
        // ("08:00-22:00").
        const QStringList times = m_times->text().trimmed().split(QLatin1Char('-'));
        const QTime first = QTime::fromString(times.value(0).trimmed(), QStringLiteral("H:mm"));
        const QTime last = QTime::fromString(times.value(1).trimmed(), QStringLiteral("H:mm"));
        if (!first.isValid() || (s.kind == ScheduleKind::AtTime && times.size() != 1) ||
            (s.kind == ScheduleKind::Interval && (times.size() != 2 || !last.isValid())))
            return prompter.critical(s.kind == ScheduleKind::AtTime ? QStringLiteral("时间请填写如“20:00”")
                                                                    : QStringLiteral("时间请填写如“08:00-22:00”"),
                                     QStringLiteral("错误"));
        // Both `at` and `from` take the first time, and `to` keeps its default when there is no
        // second part.
        s.at = first;
        s.from = first;
        s.to = last.isValid() ? last : s.to;
        // The minutes are required only for an interval; otherwise an unreadable value falls back
        // to the default.
        s.everyMinutes = m_every->text().trimmed().toInt(&ok);
        if (s.kind == ScheduleKind::Interval && !ok)
            return prompter.critical(QStringLiteral("间隔分钟数必须为整数"), QStringLiteral("错误"));
        if (!ok)
            s.everyMinutes = Schedule().everyMinutes;
        Weekdays days = Weekdays::none();
        for (int day = 1; day <= 7; ++day)
            days = m_days[day - 1]->isChecked() ? days.with(day) : days;
        s.days = days;
        // An empty date means no end; anything else must be an ISO date such as "2026-12-31".
        if (!m_until->text().trimmed().isEmpty()) {
            const QDate until = QDate::fromString(m_until->text().trimmed(), Qt::ISODate);
            if (!until.isValid())
                return prompter.critical(QStringLiteral("截止日期请填写如“2026-12-31”"), QStringLiteral("错误"));
            s.until = until;
        }
        const QDate today = m_clock.nowUtc().toLocalTime().date();
        // `validateSchedule` returns a message only when the schedule is wrong for today's local
        // date.
        if (const std::optional<QString> wrong = validateSchedule(s, today))
            return prompter.critical(*wrong, QStringLiteral("错误"));
        schedule = s;
    }
    item.label = m_label->text().trimmed();
    // A disabled text field means the kind holds no text or the text has several lines, so the
    // stored text is kept.
    if (m_text->isEnabled())
        item.inputs.text = m_text->text();
    item.target = *target;
    item.inputs.autoCloseSeconds = seconds;
    item.schedule = schedule;
    if (m_store) {
        // Only items with a store id are saved; a memory-only item skips the store.
        const StoreResult<void> kept = item.id > 0 ? m_store->save(item) : StoreResult<void>();
        if (!kept.ok())
            fail(kept.error());
    }
    // Memory takes the edit even when the store failed, since `fail` has moved the rundown to
    // memory.
    m_items[row] = item;
    fillRow(row);
}

// The store copies by the original's id; `lastScheduledRun` is kept while `lastTaken` is cleared.
void RundownPanel::duplicateSelected()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    RundownItem copy = m_items[row];
    copy.lastTaken = QDateTime();
    copy.id = 0;
    if (m_store && m_items[row].id > 0) {
        const StoreResult<qint64> id = m_store->duplicate(m_items[row].id);
        if (id.ok())
            copy.id = id.value();
        else
            fail(id.error());
    }
    if (copy.id == 0)
        copy.id = m_nextMemoryId--;
    // The copy goes right after the original, and a last-taken row after it shifts down: with
    // `m_lastTaken` 4, duplicating row 2 puts the copy at 3 and makes it 5.
    m_items.insert(row + 1, copy);
    if (m_lastTaken > row)
        ++m_lastTaken;
    refresh();
    m_list->setCurrentItem(m_list->topLevelItem(row + 1));
}

// The item leaves memory even when the store could not remove it, and its on-air marks go with it.
void RundownPanel::deleteSelected()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    const RundownItem& item = m_items[row];
    const QString name = item.label.isEmpty() ? rundownKindText(item.kind) : item.label;
    if (!m_context.prompter.confirm(QStringLiteral("删除节目“%1”吗？").arg(name), QStringLiteral("节目单")))
        return;
    if (m_store && item.id > 0) {
        const StoreResult<void> kept = m_store->remove(item.id);
        if (!kept.ok())
            fail(kept.error());
    }
    for (auto it = m_onAir.begin(); it != m_onAir.end();)
        it = it->id == item.id ? m_onAir.erase(it) : std::next(it);
    m_items.removeAt(row);
    // With `m_lastTaken` 3, deleting row 3 gives 2, so Space takes the row that followed the
    // deleted one. Deleting row 0 with 0 gives -1, so Space starts from the top.
    if (m_lastTaken >= row)
        --m_lastTaken;
    refresh();
}

void RundownPanel::moveSelected(int by)
{
    const int row = selectedRow();
    if (row >= 0 && row + by >= 0 && row + by < m_items.size())
        moveItem(row, row + by);
}

// The store is asked first, then memory moves. `m_lastTaken` follows its item by id, and 0 means
// nothing was taken. The selection then moves to the new row, after `refresh` has restored it by
// index.
void RundownPanel::moveItem(int from, int to)
{
    if (m_store && m_items[from].id > 0) {
        const StoreResult<void> kept = m_store->move(m_items[from].id, to);
        if (!kept.ok())
            fail(kept.error());
    }
    const qint64 lastId = m_lastTaken >= 0 ? m_items[m_lastTaken].id : 0;
    m_items.move(from, to);
    if (lastId)
        m_lastTaken = rowOf(lastId);
    refresh();
    m_list->setCurrentItem(m_list->topLevelItem(to));
}

void RundownPanel::listReordered()
{
    // The view moved one row. Between the first and the last place where its order and ours differ,
    // the moved item stands at one end: at the first when it went up, at the last when it went down.
    QList<qint64> order;
    for (int row = 0; row < m_list->topLevelItemCount(); ++row)
        order.append(m_list->topLevelItem(row)->data(0, Qt::UserRole).toLongLong());
    int first = 0, last = int(order.size()) - 1;
    while (first <= last && order[first] == m_items[first].id)
        ++first;
    while (last >= first && order[last] == m_items[last].id)
        --last;
    // An unchanged order, or a row count that differs from `m_items`, just redraws the view from
    // `m_items`.
    if (first >= last || order.size() != m_items.size())
        return refresh();
    // A B C D dragged to A D B C: first is 1 and last is 3, `order[1]` is D, which is
    // `m_items[3]`, so row 3 moves to 1. A B C D dragged to A C D B: `order[1]` is C, not D, so
    // row 1 moves to 3.
    if (order[first] == m_items[last].id)
        moveItem(last, first);
    else
        moveItem(first, last);
}

bool RundownPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Space with no modifier is used up here, so the tree never uses it to select.
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
            takeNext();
            return true;
        }
    }
    return WorkPanel::eventFilter(watched, event);
}
