/*
 * Shows the history store's rows as a Qt table model, reading them lazily a page of kPageRows at a
 * time. setFilter resets the model, drops every cached page and asks the store for the new row
 * count. data() then reaches a record through recordAt and page(). page() queries the store with a
 * limit and offset and keeps at most kCachedPages pages, evicting the least recently used one. A
 * failed count or page read is reported through failed; the rows it covers show empty instead of
 * stopping the view.
 */
#include "ui/panels/history/HistoryModel.h"

#include <QBrush>
#include <QColor>

namespace {

// Turns every CR LF, LF and CR into one space. CR LF is replaced first so a pair gives one space,
// not two: "a\r\nb" becomes "a b".
QString oneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

} // namespace

HistoryModel::HistoryModel(HistoryStore& store, QObject* parent) : QAbstractTableModel(parent), m_store(store) {}

void HistoryModel::setFilter(const HistoryFilter& filter)
{
    // The cache and the row count change between begin and end, so views drop every row and ask
    // again without ever seeing pages read under the old filter.
    beginResetModel();
    m_filter = filter;
    m_pages.clear();
    m_pageUse.clear();
    // A failed count leaves zero rows and counted() false. The error is emitted only after
    // endResetModel, so handlers see the model already empty.
    const StoreResult<qint64> counted = m_store.count(m_filter);
    m_counted = counted.ok();
    m_rows = m_counted ? int(counted.value()) : 0;
    endResetModel();
    if (!counted.ok())
        emit failed(counted.error());
}

const QList<SendRecord>* HistoryModel::page(int index) const
{
    if (!m_pages.contains(index)) {
        HistoryFilter filter = m_filter;
        // Page 3 reads rows 600 to 799: limit 200, offset 600.
        filter.limit = kPageRows;
        filter.offset = index * kPageRows;
        const StoreResult<QList<SendRecord>> rows = m_store.query(filter);
        // The front of m_pageUse is the page unused longest, because every call moves its index to
        // the back. Evicting before inserting keeps the cache at 8 pages or fewer.
        if (m_pages.size() >= kCachedPages)
            m_pages.remove(m_pageUse.takeFirst());
        // A page that cannot be read stays empty until the next reload, told once, not at every
        // repaint.
        m_pages.insert(index, rows.ok() ? rows.value() : QList<SendRecord>());
        if (!rows.ok())
            emit failed(rows.error());
    }
    // Runs on hits too, so the use order follows every access. removeOne does nothing for a page
    // just read.
    m_pageUse.removeOne(index);
    m_pageUse.append(index);
    // recordAt copies the record out at once, so this pointer is never held across a later page()
    // call that may insert or evict.
    return &m_pages[index];
}

std::optional<SendRecord> HistoryModel::recordAt(int row) const
{
    if (row < 0 || row >= m_rows)
        return std::nullopt;
    // Row 450 is on page 2 (450 / 200), at position 50 within it.
    const QList<SendRecord>* rows = page(row / kPageRows);
    const int inPage = row % kPageRows;
    if (inPage >= rows->size())
        return std::nullopt; // unreadable, or deleted by the other copy since the count
    return rows->at(inPage);
}

int HistoryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int HistoryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kHistoryColumnCount;
}

QVariant HistoryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::TextAlignmentRole &&
                             role != Qt::ForegroundRole))
        return QVariant();
    const HistoryColumn column = HistoryColumn(index.column());
    // Alignment depends only on the column, so it is answered without reading a page from the
    // store.
    if (role == Qt::TextAlignmentRole) {
        const bool number = column == HistoryColumn::Baud || column == HistoryColumn::Bytes;
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    const std::optional<SendRecord> send = recordAt(index.row());
    if (!send)
        return QVariant();
    // Failed and Refused rows are drawn dark red, Missed and Cancelled grey; other outcomes keep
    // the view's colour.
    if (role == Qt::ForegroundRole) {
        switch (send->outcome) {
        case SendOutcome::Failed:
        case SendOutcome::Refused: return QBrush(QColor(0xB0, 0x00, 0x00));
        case SendOutcome::Missed:
        case SendOutcome::Cancelled: return QBrush(QColor(0x70, 0x70, 0x70));
        default: return QVariant();
        }
    }
    switch (column) {
    case HistoryColumn::At:
        // Stored times are shown in the filter's zone, the same zone the day filter counts days
        // in.
        return send->at.toTimeZone(m_filter.zone).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case HistoryColumn::Source: return sourceText(send->source);
    case HistoryColumn::Command: return send->command;
    case HistoryColumn::Target: return send->target;
    case HistoryColumn::Port: return send->port;
    case HistoryColumn::Device: return send->device;
    case HistoryColumn::Baud: return send->baud;
    case HistoryColumn::Bytes: return send->bytes;
    case HistoryColumn::Outcome: return outcomeText(send->outcome);
    // The whole text in the tip; one line in the cell.
    case HistoryColumn::Summary: return role == Qt::ToolTipRole ? send->summary : oneLine(send->summary);
    case HistoryColumn::Error: return role == Qt::ToolTipRole ? send->error : oneLine(send->error);
    }
    return QVariant();
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers, other roles and out-of-range sections fall back to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kHistoryColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return historyColumnTitle(HistoryColumn(section));
}
