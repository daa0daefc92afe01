#pragma once

#include "store/RundownItem.h"
#include "ui/shell/WorkPanel.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QTimer>


class ItemCommands;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class RundownStore;
class WallClock;
struct PanelContext;
struct StoreError;

// "节目单": the evening's prepared items, taken one after another by click, Enter, Space or the
// F-keys, some of them on a schedule. The items live in the database when it can be opened and in
// memory otherwise, so a damaged file costs the operator nothing of tonight's work.
class RundownPanel : public WorkPanel
{
    Q_OBJECT
public:
    // F2 to F12 take the first eleven items while the rundown is shown; F1 stays help.
    static constexpr int kKeyedItems = 11;

    RundownPanel(PanelContext& context, ItemCommands& commands, const WallClock& clock, QWidget* form);

    QGroupBox* frame() const override { return m_frame; }
    void opened() override;

    // Reads the items; nothing is lost when `store` is null or fails (the rundown then lives in
    // memory until the program ends).
    void load(RundownStore* store);
    const QList<RundownItem>& items() const { return m_items; }

    // Adds an item at the end (or after the selection) and selects it.
    void add(RundownItem item);
    // Takes the item in that row: queues its command. The command's id, or 0 when nothing was queued.
    quint64 take(int row);
    // Space: the item after the last one taken.
    void takeNext();
    // The schedule reached the item's run.
    void runScheduled(const RundownItem& item, const QDateTime& at);
    // The schedule takes a run (to send or to record as missed): false when another copy of the
    // program on the same database took it first.
    bool claimScheduledRun(qint64 id, const QDateTime& at);

    // The item on air on each target: its id; -1 when none is marked.
    qint64 onAir(const QString& target) const;
    // Takes off the marks whose automatic close has run out; the panel looks once a second.
    void expireOnAir();
    // Every row's on-air mark and next run, looked at again.
    void refreshRows();
    int lastTakenRow() const { return m_lastTaken; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // The database could not keep a change: told once in the status line.
    void storeFailed(const QString& path, const QString& reason);
    void countChanged(int count);

private:
    void buildList();
    void buildEditor();
    void buildButtons();
    void refresh();
    void fillRow(int row);
    void showSelected();
    void saveEdits();
    void duplicateSelected();
    void deleteSelected();
    void moveSelected(int by);
    // Moves an item in the list and in the database; the selection follows it.
    void moveItem(int from, int to);
    void listReordered();
    void markOnAir(const RundownItem& item);
    int selectedRow() const;
    int rowOf(qint64 id) const;
    void fail(const StoreError& error);
    QString nextRunText(const RundownItem& item) const;

    PanelContext& m_context;
    ItemCommands& m_commands;
    const WallClock& m_clock;
    RundownStore* m_store = nullptr;
    QList<RundownItem> m_items;
    qint64 m_nextMemoryId = -1; // ids of items the database did not take
    int m_lastTaken = -1;
    bool m_told = false;

    struct OnAir
    {
        qint64 id = 0;
        QDateTime until; // invalid: until replaced
    };
    QHash<QString, OnAir> m_onAir; // by target text
    QTimer m_onAirTimer;

    QGroupBox* m_frame = nullptr;
    QTreeWidget* m_list = nullptr;        // RundownList
    QLineEdit* m_label = nullptr;         // RundownLabel
    QLineEdit* m_text = nullptr;          // RundownText
    QLineEdit* m_target = nullptr;        // RundownTarget
    QLineEdit* m_seconds = nullptr;       // RundownSeconds
    QComboBox* m_scheduleKind = nullptr;  // RundownScheduleKind
    QLineEdit* m_times = nullptr;         // RundownTimes: "20:00" or "08:00-22:00"
    QLineEdit* m_every = nullptr;         // RundownEvery: minutes
    QLineEdit* m_until = nullptr;         // RundownUntil: "2026-12-31" or empty
    QList<QCheckBox*> m_days;             // RundownDay1..7, Monday first
    QPushButton* m_save = nullptr;        // RundownSave
    QPushButton* m_take = nullptr;        // RundownTake
};

// The target field's words: "广播", "7", "3 45 200"; and back, nothing with the reason for a text
// that names no target.
QString targetFieldText(const RundownTarget& target);
std::optional<RundownTarget> targetFromField(const QString& text, QString* refusal);
