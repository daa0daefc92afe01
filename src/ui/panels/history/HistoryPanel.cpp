/*
 * Builds the history panel: filter controls over a table backed by HistoryModel, plus a status
 * line and the resend and export buttons. Every filter change, and the search timer, ends in
 * applyFilters. It builds a HistoryFilter from the controls, hands it to the model's setFilter and
 * then shows the count. The model's failed signal writes its message to the status line and is
 * passed on as storeFailed. Model resets and selection changes re-evaluate the buttons. Export
 * asks the store to write the model's current filter into a QSaveFile, which is committed only
 * when the store succeeds.
 */
#include "ui/panels/history/HistoryPanel.h"

#include "common/Prompter.h"
#include "ui/panels/history/HistoryModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The first entry of each filter list takes everything.
constexpr int kAny = -1;

// The first item carries kAny as its data, so applyFilters can tell "everything" from a real
// source or outcome value.
QComboBox* filterList(const char* name, const QString& anyText, QWidget* parent)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QLatin1String(name));
    list->addItem(anyText, kAny);
    return list;
}

// A text search reads every row (about 50 ms for 100,000): it waits for a pause in the typing,
// or for Enter.
constexpr int kSearchPauseMs = 300;

// Widths that fit the usual contents at the window's font, so the table never measures 100,000
// rows to size its columns.
constexpr int kColumnWidths[kHistoryColumnCount] = {135, 55, 200, 125, 50, 100, 55, 55, 100, 190, 140};

} // namespace

HistoryPanel::HistoryPanel(HistoryStore& store, Prompter& prompter, const QTimeZone& zone, const QDate& today,
                           QWidget* parent)
    : QWidget(parent), m_store(store), m_prompter(prompter), m_zone(zone), m_exportFolder(QDir::homePath()),
      m_model(new HistoryModel(store, this))
{
    setObjectName(QStringLiteral("HistoryPanel"));
    setWindowTitle(QStringLiteral("发送记录"));

    m_byDay = new QCheckBox(QStringLiteral("按日期"), this);
    m_byDay->setObjectName(QStringLiteral("HistoryByDay"));
    m_day = new QDateEdit(today, this);
    m_day->setObjectName(QStringLiteral("HistoryDay"));
    m_day->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_day->setCalendarPopup(true);
    // The day stays disabled until the by-day box is checked; the toggled connection below enables
    // it.
    m_day->setEnabled(false);
    m_source = filterList("HistorySource", QStringLiteral("全部来源"), this);
    for (SendSource source : kAllSources)
        m_source->addItem(sourceText(source), int(source));
    // Only the "any" entry here; fillTargets adds the targets from the store when reload runs at
    // the end of the constructor.
    m_target = filterList("HistoryTarget", QStringLiteral("全部目标"), this);
    m_target->setMinimumContentsLength(12);
    m_outcome = filterList("HistoryOutcome", QStringLiteral("全部结果"), this);
    for (SendOutcome outcome : kAllOutcomes)
        m_outcome->addItem(outcomeText(outcome), int(outcome));
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("HistorySearch"));
    m_search->setPlaceholderText(QStringLiteral("搜索命令或内容"));
    m_search->setClearButtonEnabled(true);
    // Single-shot and restarted on every keystroke, so the search applies once, 300 ms after the
    // last change.
    m_searchPause = new QTimer(this);
    m_searchPause->setSingleShot(true);
    m_searchPause->setInterval(kSearchPauseMs);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("HistoryTable"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->setAlternatingRowColors(true);
    m_table->verticalHeader()->setVisible(false);
    // A fixed height from the font, 6 pixels above the text height, so the view never has to
    // measure rows.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    for (int column = 0; column < kHistoryColumnCount; ++column)
        m_table->setColumnWidth(column, kColumnWidths[column]);
    m_table->horizontalHeader()->setStretchLastSection(true);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("HistoryStatus"));
    m_resend = new QPushButton(QStringLiteral("重新发送"), this);
    m_resend->setObjectName(QStringLiteral("HistoryResend"));
    m_export = new QPushButton(QStringLiteral("导出 CSV"), this);
    m_export->setObjectName(QStringLiteral("HistoryExport"));

    auto* filters = new QHBoxLayout;
    filters->addWidget(m_byDay);
    filters->addWidget(m_day);
    // Each caption is made the buddy of its control, so the label's mnemonic moves focus to that
    // control.
    for (auto [caption, control] : {std::pair<const char16_t*, QWidget*>{u"来源", m_source},
                                    {u"目标", m_target},
                                    {u"结果", m_outcome},
                                    {u"搜索", m_search}}) {
        auto* label = new QLabel(QString::fromUtf16(caption), this);
        label->setBuddy(control);
        filters->addSpacing(8);
        filters->addWidget(label);
        filters->addWidget(control);
    }
    filters->setStretchFactor(m_search, 1);
    auto* actions = new QHBoxLayout;
    actions->addWidget(m_status, 1);
    actions->addWidget(m_resend);
    actions->addWidget(m_export);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(m_table, 1);
    layout->addLayout(actions);

    // The failure message replaces the count in the status line, and the error goes on to the
    // window.
    connect(m_model, &HistoryModel::failed, this, [this](const StoreError& error) {
        m_status->setText(error.message);
        emit storeFailed(error);
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, &HistoryPanel::updateButtons);
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, &HistoryPanel::updateButtons);
    connect(m_byDay, &QCheckBox::toggled, m_day, &QWidget::setEnabled);
    // Checking or unchecking the box both enables the date and reapplies the filters.
    connect(m_byDay, &QCheckBox::toggled, this, &HistoryPanel::applyFilters);
    connect(m_day, &QDateEdit::dateChanged, this, &HistoryPanel::applyFilters);
    for (QComboBox* list : {m_source, m_target, m_outcome})
        connect(list, &QComboBox::currentIndexChanged, this, &HistoryPanel::applyFilters);
    // Enter applies at once; applyFilters stops the timer, so the pending pause does not apply the
    // same search a second time.
    connect(m_search, &QLineEdit::textChanged, m_searchPause, qOverload<>(&QTimer::start));
    connect(m_searchPause, &QTimer::timeout, this, &HistoryPanel::applyFilters);
    connect(m_search, &QLineEdit::returnPressed, this, &HistoryPanel::applyFilters);
    connect(m_resend, &QPushButton::clicked, this, &HistoryPanel::resend);
    connect(m_export, &QPushButton::clicked, this, &HistoryPanel::exportCsv);

    // Fills the target list and reads the first count.
    reload();
}

void HistoryPanel::reload()
{
    fillTargets();
    applyFilters();
}

// Rebuilds the target list from the store and keeps the chosen target when it still exists.
void HistoryPanel::fillTargets()
{
    const StoreResult<QStringList> targets = m_store.targets();
    if (!targets.ok())
        return; // the count that follows tells the same failure
    // Index 0 is "any"; only a real target is remembered, by its text.
    const QString chosen = m_target->currentIndex() > 0 ? m_target->currentText() : QString();
    // Blocked so that removing and adding items does not run applyFilters once per change; reload
    // runs it once afterwards.
    const QSignalBlocker quiet(m_target);
    while (m_target->count() > 1)
        m_target->removeItem(1);
    for (const QString& target : targets.value())
        m_target->addItem(target, 0);
    // A target that is no longer stored gives findText -1, which max turns into 0, so the list
    // falls back to "any".
    m_target->setCurrentIndex(chosen.isEmpty() ? 0 : std::max(0, m_target->findText(chosen)));
}

void HistoryPanel::applyFilters()
{
    // Stops a pending pause, because this call already uses the latest text.
    m_searchPause->stop();
    HistoryFilter filter;
    filter.zone = m_zone;
    if (m_byDay->isChecked())
        filter.day = m_day->date();
    // The "any" entry's data is -1 (kAny), so it sets no source. A real entry's data is the enum
    // value added in the constructor.
    if (const int source = m_source->currentData().toInt(); source != kAny)
        filter.source = SendSource(source);
    // Target items carry 0 as data, not a target value, so the target is read from the index and
    // the text instead.
    if (m_target->currentIndex() > 0)
        filter.target = m_target->currentText();
    if (const int outcome = m_outcome->currentData().toInt(); outcome != kAny)
        filter.outcome = SendOutcome(outcome);
    // Spaces at either end are dropped before the text reaches the store.
    filter.search = m_search->text().trimmed();
    m_model->setFilter(filter);
    showCount();
}

void HistoryPanel::showCount()
{
    // A failed count has already put its message there.
    if (m_model->counted())
        m_status->setText(QStringLiteral("共 %1 条").arg(m_model->rowCount()));
}

void HistoryPanel::updateButtons()
{
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    // A scan or a read cannot be sent again: only what was built from panel inputs.
    const std::optional<SendRecord> send = rows.isEmpty() ? std::nullopt : m_model->recordAt(rows.first().row());
    // Resend is enabled only for a selected row whose record carries a replay.
    m_resend->setEnabled(send && !send->replay.isEmpty());
    // Export is enabled only when the current filter has rows.
    m_export->setEnabled(m_model->rowCount() > 0);
}

void HistoryPanel::resend()
{
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    // The row can read as empty if its page failed, in which case nothing is sent.
    if (const std::optional<SendRecord> send = m_model->recordAt(rows.first().row()))
        emit resendRequested(*send);
}

void HistoryPanel::exportCsv()
{
    // The default file name uses the filtered day, or, without a day filter, the date shown in the
    // day edit, in ISO form.
    const QDate day = m_model->filter().day.value_or(m_day->date());
    const QString path = m_prompter.saveFile({QStringLiteral("CSV 文件 (*.csv)"), m_exportFolder,
                                              QStringLiteral("发送记录-%1.csv").arg(day.toString(Qt::ISODate))});
    if (path.isEmpty())
        return;
    // Written whole or not at all: a full disk never leaves half a table behind.
    QSaveFile file(path);
    // An open failure shows the path with native separators and the file's error text.
    if (!file.open(QIODevice::WriteOnly)) {
        m_prompter.critical(QStringLiteral("无法写入文件 %1：%2").arg(QDir::toNativeSeparators(path), file.errorString()),
                            QStringLiteral("错误"));
        return;
    }
    // The export uses the model's filter, so the file holds the same rows the table counts. The
    // returned value is the number of rows written.
    const StoreResult<qint64> rows = m_store.exportCsv(m_model->filter(), &file);
    if (!rows.ok()) {
        // Discards what was written, so an existing file at the path is left as it was.
        file.cancelWriting();
        m_prompter.critical(rows.error().message, QStringLiteral("错误"));
        return;
    }
    // Commit can still fail, for example when the replacement cannot be moved into place; the old
    // file then stays.
    if (!file.commit()) {
        m_prompter.critical(QStringLiteral("导出失败：%1").arg(file.errorString()), QStringLiteral("错误"));
        return;
    }
    m_status->setText(QStringLiteral("已导出 %1 条到 %2").arg(rows.value()).arg(QDir::toNativeSeparators(path)));
}
