#pragma once

#include <QString>
#include <QStringList>

class QTextEdit;
class QWidget;

// The hidden multi-line field Text13 that text is laid out in before it is rendered: its lines
// wrap at its own width whether or not it is shown, so the lines drawn are the lines the operator
// saw in the editor of the same width.
class TextHolder
{
public:
    explicit TextHolder(QWidget* form);

    QTextEdit* field() const { return m_field; }
    QString text() const;
    void setText(const QString& text);
    // A new width in pixels, which is also where its lines wrap.
    void setWidth(int widthPx);
    int width() const;
    // The lines as the field shows them (EditLines of its document).
    QStringList lines() const;

private:
    QTextEdit* m_field;
};
