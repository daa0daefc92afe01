/*
 * Holds a plain-text editor to a character cap on every path by which the operator adds text:
 * typed keys, pasted or dropped data, and input-method commits. Each path measures the room left,
 * counting the current selection as replaced, then cuts the incoming text to fit and beeps when
 * anything is lost. Text the program sets goes through clipped instead, which cuts to the cap
 * alone.
 */
#include "ui/widgets/CappedEditor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>

namespace {

// Keeps count UTF-16 units, one fewer when the last kept unit opens a surrogate pair: with count 3
// on "ab" followed by a pair, "ab" comes back.
QString leftWhole(const QString& text, qsizetype count)
{
    if (count <= 0)
        return QString();
    if (count >= text.size())
        return text;
    // Never half of a surrogate pair.
    if (text.at(count - 1).isHighSurrogate())
        --count;
    return text.left(count);
}

} // namespace

CappedEditor::CappedEditor(int maxLength, QWidget* parent) : QPlainTextEdit(parent), m_maxLength(maxLength) {}

QString CappedEditor::clipped(const QString& text) const
{
    return leftWhole(text, m_maxLength);
}

int CappedEditor::room() const
{
    // An empty document still has a character count of 1, so its length here is 0.
    const int length = document()->characterCount() - 1; // the document's closing paragraph mark
    const QTextCursor cursor = textCursor();
    // Selected characters go when new text replaces them: with a cap of 10, 8 characters held and
    // 3 selected, room is 10 - (8 - 3) = 5.
    return m_maxLength - (length - (cursor.selectionEnd() - cursor.selectionStart()));
}

QString CappedEditor::fit(const QString& text) const
{
    QString plain = text;
    // Line ends become one break each, as the editor holds them.
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // With no room left, leftWhole's count check returns an empty string.
    return leftWhole(plain, room());
}

void CappedEditor::insertFromMimeData(const QMimeData* source)
{
    if (isReadOnly() || !source || !source->hasText())
        return;
    const QString text = fit(source->text());
    if (text.size() < source->text().size())
        QApplication::beep();
    if (!text.isEmpty())
        insertPlainText(text);
    ensureCursorVisible();
}

void CappedEditor::keyPressEvent(QKeyEvent* event)
{
    // A key that types (not a shortcut, not a movement) is refused once the editor is full.
    const QString typed = event->text();
    // Control and Alt combinations are shortcuts and pass through; Return, Enter and Tab count as
    // typing because each adds a character.
    const bool types = !isReadOnly() && !typed.isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
                       (typed.at(0).isPrint() || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                        event->key() == Qt::Key_Tab);
    if (types && room() < 1) {
        QApplication::beep();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CappedEditor::inputMethodEvent(QInputMethodEvent* event)
{
    if (event->commitString().isEmpty() || isReadOnly()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    const QString text = fit(event->commitString());
    // A commit that fits whole goes through untouched; otherwise a copy keeps the preedit,
    // attributes and replacement range and carries only the part that fits.
    if (text.size() == event->commitString().size()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    QApplication::beep();
    QInputMethodEvent cut(event->preeditString(), event->attributes());
    cut.setCommitString(text, event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&cut);
}
