#pragma once

#include <QLabel>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTextEdit;
class QWidget;

// A label the operator can click, as the device menus and the clear link are. From the keyboard
// it takes the focus with Tab and is clicked with Space or Enter.
class ClickLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// Builders for the window's controls. Every control carries its layout name as objectName
// ("Command11(0)"), so tests and scripts reach it by that name. Positions are in twips.
namespace Controls {

void place(QWidget* widget, int left, int top, int width, int height);
void move(QWidget* widget, int left, int top);
int left(const QWidget* widget);
int top(const QWidget* widget);
int width(const QWidget* widget);
int height(const QWidget* widget);

QGroupBox* frame(QWidget* parent, const QString& name, const QString& title, int left, int top, int width,
                 int height);
QPushButton* button(QWidget* parent, const QString& name, const QString& caption, int left, int top, int width,
                    int height);
QLabel* label(QWidget* parent, const QString& name, const QString& caption, int left, int top, int width,
              int height);
ClickLabel* clickLabel(QWidget* parent, const QString& name, const QString& caption, int left, int top,
                       int width, int height);
QComboBox* list(QWidget* parent, const QString& name, const QStringList& entries, int left, int top, int width);
QLineEdit* field(QWidget* parent, const QString& name, const QString& text, int left, int top, int width,
                 int height);
QPlainTextEdit* editor(QWidget* parent, const QString& name, int left, int top, int width, int height);
// An editor that takes at most maxLength characters (CappedEditor): for text bound for a device.
QPlainTextEdit* cappedEditor(QWidget* parent, const QString& name, int maxLength, int left, int top, int width,
                             int height);
QCheckBox* check(QWidget* parent, const QString& name, const QString& caption, int left, int top, int width,
                 int height);
QRadioButton* option(QWidget* parent, const QString& name, const QString& caption, int left, int top, int width,
                     int height);

// A hidden multi-line field that only holds text for rendering; its lines wrap at its own
// width whether or not it is shown.
QTextEdit* holder(QWidget* parent, const QString& name, int left, int top, int width, int height);
// Gives the holder a new width (twips), which is also where its lines wrap.
void setHolderWidth(QTextEdit* holder, int widthPx);

// Multi-line fields hold their lines joined by CR LF, as the devices and the files expect. A capped
// editor takes the text up to its cap.
QString editorText(const QPlainTextEdit* editor);
void setEditorText(QPlainTextEdit* editor, const QString& text);
QString editorText(const QTextEdit* editor);
void setEditorText(QTextEdit* editor, const QString& text);

// Selects an entry as the operator would, so the list's choice handling runs (QComboBox::activated).
void choose(QComboBox* list, int index);

} // namespace Controls
