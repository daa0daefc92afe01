#pragma once

#include <QColor>
#include <QWidget>

// The rounded backdrops and connecting lines of the menu. Like the drawn shapes of the old
// window, they take no mouse events: the pointer over a shape is over what lies beneath.
class RoundedShape : public QWidget
{
public:
    RoundedShape(QWidget* parent, const QString& name, QColor fill, QColor border);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
    QColor m_border;
};

class LineShape : public QWidget
{
public:
    LineShape(QWidget* parent, const QString& name, QColor colour);
    // A horizontal line from x1 to x2 at y (twips).
    void stretch(int x1, int x2, int y);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
};
