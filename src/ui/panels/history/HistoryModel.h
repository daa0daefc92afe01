#pragma once

#include "store/HistoryStore.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>

#include <optional>

// The history as a table, newest first. Only the pages the view shows are read from the
// database, so 100,000 rows open as fast as 100.
class HistoryModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int kPageRows = 200;
    static constexpr int kCachedPages = 8;

    explicit HistoryModel(HistoryStore& store, QObject* parent = nullptr);

    // Counts the rows of the filter and drops every page read before; also the way to show rows
    // recorded since.
    void setFilter(const HistoryFilter& filter);
    void reload() { setFilter(m_filter); }
    const HistoryFilter& filter() const { return m_filter; }
    std::optional<SendRecord> recordAt(int row) const;
    // False when the last count failed (the view shows no rows then).
    bool counted() const { return m_counted; }
    // Pages held in memory now; never more than kCachedPages.
    int cachedPages() const { return int(m_pages.size()); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // A read failed; the rows it should have given show empty.
    void failed(const StoreError& error) const;

private:
    const QList<SendRecord>* page(int index) const;

    HistoryStore& m_store;
    HistoryFilter m_filter;
    int m_rows = 0;
    bool m_counted = false;
    mutable QHash<int, QList<SendRecord>> m_pages;
    mutable QList<int> m_pageUse; // least recently used first
};
