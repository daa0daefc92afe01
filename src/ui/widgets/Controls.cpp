/*
 * Builds the window's controls at positions given in twips, names each one, and converts
 * multi-line text between the CR LF that files and devices use and the LF that Qt editors hold.
 * The position helpers convert through Twips both ways, so reading a placed widget back gives
 * twips again. ClickLabel makes a label act as a button: it emits clicked on a left click or on
 * Space or Enter, and draws the style's focus frame while focused.
 */
#include "ui/widgets/Controls.h"

#include "ui/widgets/CappedEditor.h"
#include "ui/widgets/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTextEdit>

void ClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // Emits only when the left button is released inside the label, so a press dragged off the
    // label does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void ClickLabel::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Only plain or keypad Space and Enter click; with another modifier the key goes on to
        // QLabel.
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            emit clicked();
            return;
        }
        break;
    default: break;
    }
    QLabel::keyPressEvent(event);
}

void ClickLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    // A QLabel draws no focus frame of its own, so the style's frame is painted over it while it
    // has focus.
    if (!hasFocus())
        return;
    QPainter painter(this);
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
}

namespace Controls {

void place(QWidget* widget, int left, int top, int width, int height)
{
    widget->setGeometry(Twips::rect(left, top, width, height));
}

void move(QWidget* widget, int left, int top)
{
    widget->move(Twips::toPx(left), Twips::toPx(top));
}

int left(const QWidget* widget)
{
    return Twips::fromPx(widget->x());
}

int top(const QWidget* widget)
{
    return Twips::fromPx(widget->y());
}

int width(const QWidget* widget)
{
    return Twips::fromPx(widget->width());
}

int height(const QWidget* widget)
{
    return Twips::fromPx(widget->height());
}

// Returns the same pointer with its own type, so each builder can create, name and go on
// configuring the widget in one expression.
template <typename W> W* named(W* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

QGroupBox* frame(QWidget* parent, const QString& name, const QString& title, int left, int top, int width,
                 int height)
{
    auto* box = named(new QGroupBox(title, parent), name);
    // Lets mouse moves over the box reach it without a button held.
    box->setMouseTracking(true);
    place(box, left, top, width, height);
    return box;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption, int left, int top, int width,
                    int height)
{
    auto* b = named(new QPushButton(caption, parent), name);
    // Without this, a button in a dialog would become the default when focused and take the Enter
    // key.
    b->setAutoDefault(false);
    place(b, left, top, width, height);
    return b;
}

QLabel* label(QWidget* parent, const QString& name, const QString& caption, int left, int top, int width,
              int height)
{
    auto* l = named(new QLabel(caption, parent), name);
    place(l, left, top, width, height);
    return l;
}

ClickLabel* clickLabel(QWidget* parent, const QString& name, const QString& caption, int left, int top,
                       int width, int height)
{
    auto* l = named(new ClickLabel(caption, parent), name);
    l->setCursor(Qt::PointingHandCursor);
    // Tab reaches the label, but a click does not move focus to it.
    l->setFocusPolicy(Qt::TabFocus);
    place(l, left, top, width, height);
    return l;
}

QComboBox* list(QWidget* parent, const QString& name, const QStringList& entries, int left, int top, int width)
{
    auto* c = named(new QComboBox(parent), name);
    c->addItems(entries);
    c->setMaxVisibleItems(20);
    // A list is given no height: it keeps the style's natural height from sizeHint.
    c->move(Twips::toPx(left), Twips::toPx(top));
    c->resize(Twips::toPx(width), c->sizeHint().height());
    return c;
}

QLineEdit* field(QWidget* parent, const QString& name, const QString& text, int left, int top, int width,
                 int height)
{
    auto* f = named(new QLineEdit(text, parent), name);
    place(f, left, top, width, height);
    return f;
}

QPlainTextEdit* editor(QWidget* parent, const QString& name, int left, int top, int width, int height)
{
    auto* e = named(new QPlainTextEdit(parent), name);
    // As in the devices' old tool, whose text boxes let Tab move on: no caption or picture text
    // needs a tab character, and an editor that keeps Tab is a trap for the keyboard.
    e->setTabChangesFocus(true);
    place(e, left, top, width, height);
    return e;
}

QPlainTextEdit* cappedEditor(QWidget* parent, const QString& name, int maxLength, int left, int top, int width,
                             int height)
{
    auto* e = named(new CappedEditor(maxLength, parent), name);
    // Tab moves focus here too, as in editor.
    e->setTabChangesFocus(true);
    place(e, left, top, width, height);
    return e;
}

QCheckBox* check(QWidget* parent, const QString& name, const QString& caption, int left, int top, int width,
                 int height)
{
    auto* c = named(new QCheckBox(caption, parent), name);
    place(c, left, top, width, height);
    return c;
}

QRadioButton* option(QWidget* parent, const QString& name, const QString& caption, int left, int top, int width,
                     int height)
{
    auto* o = named(new QRadioButton(caption, parent), name);
    place(o, left, top, width, height);
    return o;
}

QTextEdit* holder(QWidget* parent, const QString& name, int left, int top, int width, int height)
{
    auto* h = named(new QTextEdit(parent), name);
    h->setAcceptRichText(false);
    // FixedPixelWidth wraps at a width in pixels, which is set just below from the placed width so
    // the wrap sits at the field's edge even while hidden.
    h->setLineWrapMode(QTextEdit::FixedPixelWidth);
    place(h, left, top, width, height);
    h->setLineWrapColumnOrWidth(h->width());
    return h;
}

void setHolderWidth(QTextEdit* holder, int widthPx)
{
    holder->resize(widthPx, holder->height());
    // Size and wrap width change together, so the lines keep wrapping at the field's edge.
    holder->setLineWrapColumnOrWidth(widthPx);
}

namespace {
QString withCrLf(QString text)
{
    // toPlainText gives LF only, so each LF becomes one CR LF.
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}
QString withLf(QString text)
{
    // Only CR LF pairs become LF; a lone CR stays as it is.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}
} // namespace

QString editorText(const QPlainTextEdit* editor)
{
    return withCrLf(editor->toPlainText());
}

void setEditorText(QPlainTextEdit* editor, const QString& text)
{
    // The cut is made after CR LF becomes LF, so each line break costs one character of the cap.
    if (auto* capped = qobject_cast<CappedEditor*>(editor))
        editor->setPlainText(capped->clipped(withLf(text)));
    else
        editor->setPlainText(withLf(text));
}

QString editorText(const QTextEdit* editor)
{
    return withCrLf(editor->toPlainText());
}

void setEditorText(QTextEdit* editor, const QString& text)
{
    editor->setPlainText(withLf(text));
}

void choose(QComboBox* list, int index)
{
    list->setCurrentIndex(index);
    // setCurrentIndex alone signals only a change of index; emitting activated runs the
    // operator-choice handlers even when the index stays the same.
    emit list->activated(index);
}

} // namespace Controls
