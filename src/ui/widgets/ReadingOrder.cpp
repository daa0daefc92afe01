#include "ui/widgets/ReadingOrder.h"

#include <QWidget>

#include <algorithm>

namespace {

bool takesTab(const QWidget* w)
{
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

// Siblings row by row: a control whose middle lies within the first control of the row belongs
// to that row (a label beside a taller field, a field beside its button); rows left to right.
QList<QWidget*> inRows(QList<QWidget*> siblings)
{
    std::stable_sort(siblings.begin(), siblings.end(), [](const QWidget* a, const QWidget* b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    QList<QWidget*> ordered;
    qsizetype rowStart = 0;
    for (qsizetype i = 0; i <= siblings.size(); ++i) {
        const bool newRow = i == siblings.size() ||
                            siblings[i]->geometry().center().y() > siblings[rowStart]->geometry().bottom();
        if (!newRow)
            continue;
        QList<QWidget*> row = siblings.mid(rowStart, i - rowStart);
        std::stable_sort(row.begin(), row.end(), [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
        ordered += row;
        rowStart = i;
    }
    return ordered;
}

void collect(QWidget* parent, QWidget* root, QList<QWidget*>& out)
{
    QList<QWidget*> children;
    for (QObject* object : parent->children()) {
        auto* w = qobject_cast<QWidget*>(object);
        if (w && !w->isWindow() && w->isVisibleTo(root))
            children.append(w);
    }
    for (QWidget* w : inRows(children)) {
        // A control that takes the focus is one stop, whatever it is made of inside.
        if (takesTab(w))
            out.append(w);
        else
            collect(w, root, out);
    }
}

} // namespace

namespace ReadingOrder {

QList<QWidget*> of(QWidget* root)
{
    QList<QWidget*> out;
    collect(root, root, out);
    return out;
}

void apply(QWidget* root)
{
    const QList<QWidget*> order = of(root);
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

} // namespace ReadingOrder
