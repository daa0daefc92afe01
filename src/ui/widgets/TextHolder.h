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

    // Puts the holder's text and width back when it goes out of scope: the preview lays text out
    // as a command does without changing what the panels later read from the holder.
    class Restorer
    {
    public:
        explicit Restorer(TextHolder& holder) : m_holder(holder), m_text(holder.text()), m_width(holder.width()) {}
        ~Restorer()
        {
            m_holder.setWidth(m_width);
            m_holder.setText(m_text);
        }
        Restorer(const Restorer&) = delete;
        Restorer& operator=(const Restorer&) = delete;

    private:
        TextHolder& m_holder;
        QString m_text;
        int m_width;
    };

private:
    QTextEdit* m_field;
};
