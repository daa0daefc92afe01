/*
 * Draws the port combo box's drop-down rows in two parts: the entry text in a fixed-width column,
 * then a per-port summary coloured by whether the device node is present. describe stores each
 * port's path, presence and summary on its entry under custom item roles and widens the drop-down.
 * The delegate that install sets reads those roles back when painting and sizing rows. Entries
 * without a summary fall back to the stock delegate.
 */
#include "ui/widgets/PortListView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// Padding in pixels after the entry column and at the end of a row.
constexpr int kGapPx = 16;
// Detail colours for unselected rows: green when the node exists, grey when it does not; rows with
// no PresentRole keep the palette's text colour.
const QColor kPresent(0, 130, 0);
const QColor kMissing(150, 150, 150);

class PortDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The entries' texts take one column as wide as the widest ("COM12"), the details the rest.
    static int entryColumn(const QFontMetrics& fm) { return fm.horizontalAdvance(QStringLiteral("COM12")) + kGapPx; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString detail = index.data(PortListView::DetailRole).toString();
        // Entry 0 and any entry describe has not filled have no detail and paint as ordinary
        // items.
        if (detail.isEmpty()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem entry = option;
        initStyleOption(&entry, index);
        const int column = entryColumn(entry.fontMetrics);
        entry.rect.setWidth(column);
        // The selection highlight spans the whole row, not only the entry's column.
        QStyleOptionViewItem row = option;
        initStyleOption(&row, index);
        // Drawing the item with its text cleared paints background, focus and selection across the
        // full row; the text is drawn afterwards into the entry column alone.
        row.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &row, painter, widget);
        style->drawItemText(painter, entry.rect.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, entry.palette,
                            true, entry.text,
                            (option.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text);

        const QVariant present = index.data(PortListView::PresentRole);
        painter->save();
        const bool selected = option.state & QStyle::State_Selected;
        QColor colour = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        if (!selected && present.isValid())
            colour = present.toBool() ? kPresent : kMissing;
        painter->setPen(colour);
        // The details start right after the entry column and stop 4 px short of the row's right
        // edge; a summary still too long is elided in the middle.
        const QRect rest = option.rect.adjusted(column, 0, -4, 0);
        painter->drawText(rest, Qt::AlignVCenter | Qt::AlignLeft,
                          option.fontMetrics.elidedText(detail, Qt::ElideMiddle, rest.width()));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const QString detail = index.data(PortListView::DetailRole).toString();
        // Width hint: entry column, detail width and one more gap; with a 40 px "COM12" and a 200
        // px summary, 40 + 16 + 200 + 16 = 272.
        if (!detail.isEmpty())
            size.setWidth(std::max(size.width(), entryColumn(option.fontMetrics) +
                                                     option.fontMetrics.horizontalAdvance(detail) + kGapPx));
        return size;
    }
};

} // namespace

namespace PortListView {

void install(QComboBox* list)
{
    // The combo box is the delegate's QObject parent, so the delegate is deleted with the list.
    list->setItemDelegate(new PortDelegate(list));
}

void describe(QComboBox* list, const QList<PortDescription>& ports)
{
    int widest = 0;
    const QFontMetrics fm(list->view()->font());
    for (const PortDescription& port : ports) {
        // Entry 0 and COM numbers past the list's last entry are skipped, so data lands only on
        // existing COM entries.
        if (port.com < 1 || port.com >= list->count())
            continue;
        const QString summary = port.summary();
        list->setItemData(port.com, port.path, PathRole);
        // An invalid QVariant leaves PresentRole unset for network ports, which the delegate reads
        // as no presence colour.
        list->setItemData(port.com, port.network ? QVariant() : QVariant(port.present), PresentRole);
        list->setItemData(port.com, summary, DetailRole);
        list->setItemData(port.com, summary, Qt::ToolTipRole);
        widest = std::max(widest, fm.horizontalAdvance(summary));
    }
    // The drop-down may be wider than the button it opens under; the details need the room.
    list->view()->setMinimumWidth(PortDelegate::entryColumn(fm) + widest + 2 * kGapPx);
}

} // namespace PortListView
