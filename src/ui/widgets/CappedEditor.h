#pragma once

#include <QPlainTextEdit>

// A multi-line editor that takes no more characters than the devices can use (a line break counts
// as one). Typing stops at the cap; a paste or a drop takes what fits; text the program sets is cut
// at the cap (Controls::setEditorText). A huge paste therefore never reaches the layout, which would
// hold the window for minutes on a megabyte.
class CappedEditor : public QPlainTextEdit
{
    Q_OBJECT
public:
    CappedEditor(int maxLength, QWidget* parent = nullptr);

    int maxLength() const { return m_maxLength; }
    // The text cut to the cap (a character outside the basic plane is never split).
    QString clipped(const QString& text) const;

protected:
    void insertFromMimeData(const QMimeData* source) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    // Characters that may still go in when the selection is replaced.
    int room() const;
    QString fit(const QString& text) const;

    int m_maxLength;
};
