/*
 * Two decorative widgets that paint a rounded rectangle or a thin horizontal line and let mouse
 * events pass through to the widgets beneath. LineShape positions itself from twip coordinates.
 */
#include "ui/widgets/Shapes.h"

#include "ui/widgets/Twips.h"

#include <QPainter>

RoundedShape::RoundedShape(QWidget* parent, const QString& name, QColor fill, QColor border)
    : QWidget(parent), m_fill(fill), m_border(border)
{
    setObjectName(name);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RoundedShape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_border, 1.5));
    painter.setBrush(m_fill);
    // The corner radius is a sixth of the shorter side, and the rectangle is inset by one pixel so
    // the 1.5 px pen is not clipped at the widget's edges.
    const qreal radius = qMin(width(), height()) / 6.0;
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius, radius);
}

LineShape::LineShape(QWidget* parent, const QString& name, QColor colour) : QWidget(parent), m_colour(colour)
{
    setObjectName(name);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LineShape::stretch(int x1, int x2, int y)
{
    setGeometry(Twips::toPx(qMin(x1, x2)), Twips::toPx(y), qMax(1, Twips::toPx(qAbs(x2 - x1))), 2);
}

void LineShape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(m_colour, 1));
    painter.drawLine(0, 0, width(), 0);
}
