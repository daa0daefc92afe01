/*
 * Drives the main window from a script of text lines, one action per line, writing errors, history
 * rows and control states to the transcript. start stores the lines and calls proceed, which waits
 * until no line is busy (unless a press is holding a button down) and then schedules runNext after
 * any delay a wait line set. runNext settles posted events, runs the next line that is neither
 * blank nor a comment through runLine, and returns to proceed. A failing line writes its number
 * and reason and finishes with status 2; running out of lines, or a close line, finishes with 0,
 * and finish emits finished from the event loop.
 */
#include "ui/script/ScriptRunner.h"

#include "engine/Lines.h"

#include "ui/widgets/Controls.h"
#include "ui/shell/Form1.h"
#include "ui/windows/Form2.h"
#include "ui/script/ScriptPrompter.h"
#include "store/HistoryStore.h"
#include "ui/shell/HistoryRecorder.h"
#include "ui/panels/history/HistoryPanel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>
#include <QTimer>
#include <QTest>
#include <QTreeWidget>

#include <utility>

namespace {

// Handles pending events, then the posted ones, then whatever those produced, so the effects of
// one action have landed before the next step looks at the window.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Sends a synthetic mouse event straight to the widget: a press lists its button among those held,
// a release lists none, as after a real release.
void mouse(QWidget* target, QEvent::Type type, Qt::MouseButton button, QPoint at)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent event(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

// Scroll areas such as lists, tables and text editors take mouse input on their viewport, not on
// their frame.
QWidget* mouseTarget(QWidget* widget)
{
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
        return area->viewport();
    return widget;
}

// Where a click lands: on a list view, the middle of its current row (the one `select` chose), as
// the operator clicks a row; elsewhere the middle of the control.
QPoint clickPoint(QWidget* widget, QWidget* target)
{
    if (auto* view = qobject_cast<QAbstractItemView*>(widget); view && view->currentIndex().isValid()) {
        view->scrollTo(view->currentIndex());
        return view->visualRect(view->currentIndex()).center();
    }
    return target->rect().center();
}

// Letters go out with their upper-case key code, as a keyboard reports them, while the event text
// keeps the character's own case; for example 'a' is sent as Key_A with text "a". CR and LF both
// become Return with text "\r", tab becomes the Tab key, and any other character uses its own code
// as the key.
void typeCharacter(QWidget* widget, QChar c)
{
    int key = c.unicode();
    QString text(c);
    if (c == u'\r' || c == u'\n') {
        key = Qt::Key_Return;
        text = QStringLiteral("\r");
    } else if (c == u'\t') {
        key = Qt::Key_Tab;
    } else if (c.isLetter()) {
        key = c.toUpper().unicode();
    }
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &release);
}

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

ScriptRunner::ScriptRunner(Form1& form, ScriptPrompter& prompter, QTextStream& out)
    : m_form(form), m_prompter(prompter), m_out(out)
{
}

void ScriptRunner::start(const QStringList& lines)
{
    m_lines = lines;
    // m_next counts the lines already taken: it is the index of the next line, and after runNext
    // increments it, the 1-based number printed in errors.
    m_next = 0;
    // What start-up queued (the probe of the restored port) comes before the first line.
    proceed();
}

// Even with a zero delay, runNext goes through the timer, so it runs from the event loop after
// what the last action posted; std::exchange uses a wait line's delay once and resets it to zero.
void ScriptRunner::proceed()
{
    // A line starts once every command the line before queued has ended, with its boxes answered;
    // a held button keeps its command running until the line that lets it go.
    if (!m_holding && m_form.lines().anyBusy()) {
        // The connection is kept in m_idleWait so the handler can remove itself once the lines go
        // idle, rather than firing on every later busy change.
        m_idleWait = connect(&m_form.lines(), &Lines::busyChanged, this, [this] {
            if (m_form.lines().anyBusy())
                return;
            disconnect(m_idleWait);
            proceed();
        });
        return;
    }
    // After what the last action posted (a report, a finished command's steps).
    QTimer::singleShot(std::exchange(m_delayMs, 0), this, &ScriptRunner::runNext);
}

void ScriptRunner::runNext()
{
    settle();
    // Settling can run handlers that queue commands, so busy is checked again here; a held press
    // still lets the next line run.
    if (m_holding || !m_form.lines().anyBusy()) {
        while (m_next < m_lines.size() && !m_closed) {
            const int number = ++m_next;
            const QString line = m_lines.at(number - 1);
            // Blank lines and lines starting with '#' after trimming are skipped with no pause
            // while the loop goes on.
            if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1Char('#')))
                continue;
            QString error;
            if (!runLine(line, &error)) {
                m_out << "error line " << number << ": " << error << '\n';
                m_out.flush();
                return finish(2);
            }
            // A press leaves its button down and its command running, so the lines up to the
            // matching release must not wait for the lines to go idle.
            if (line.startsWith(QLatin1String("press ")))
                m_holding = true;
            else if (line.startsWith(QLatin1String("release ")))
                m_holding = false;
            // Each line that runs hands back to proceed, so one line runs per pass through the
            // event loop.
            return proceed();
        }
        // Every line ran, or a close line set m_closed: the script succeeds.
        return finish(0);
    }
    // Something the settling ran queued a command: wait for it too.
    proceed();
}

void ScriptRunner::finish(int status)
{
    // Once the caller's loop runs, whatever started the script.
    QMetaObject::invokeMethod(this, [this, status] { emit finished(status); }, Qt::QueuedConnection);
}

// Names resolve in this order: the Form2. prefix, the History. prefix, Form1, Form2, a control
// whose window is the main window, then a control of the remote window; nullptr when nothing
// matches.
QWidget* ScriptRunner::find(const QString& name) const
{
    if (name.startsWith(QLatin1String("Form2."))) {
        // The report, help or address window; else the please-wait window of a command.
        for (Form2* form2 : {m_form.form2(), m_form.progressWindow()}) {
            // mid(6) drops "Form2."; the report window is searched before the progress window, and
            // either may be null.
            if (QWidget* found = form2 ? form2->findChild<QWidget*>(name.mid(6)) : nullptr)
                return found;
        }
        return nullptr;
    }
    if (name.startsWith(QLatin1String("History."))) {
        // The history view, once "发送记录" has opened it.
        HistoryPanel* view = m_form.findChild<HistoryPanel*>();
        // mid(8) drops "History."; before the history view exists the name finds nothing.
        return view ? view->findChild<QWidget*>(name.mid(8)) : nullptr;
    }
    if (name == QLatin1String("Form1"))
        return &m_form;
    if (name == QLatin1String("Form2"))
        return m_form.form2();
    // The main window's own control: Form2 is a child window of Form1 and has names of its own.
    const QList<QWidget*> named = m_form.findChildren<QWidget*>(name);
    // findChildren also returns controls of child windows such as Form2, so only a control whose
    // top-level window is Form1 counts.
    for (QWidget* widget : named) {
        if (widget->window() == &m_form)
            return widget;
    }
    // The remote window's controls have names of their own, none shared with the main window.
    if (QWidget* remote = m_form.findChild<QWidget*>(QStringLiteral("RemoteWindow")))
        return remote->findChild<QWidget*>(name);
    return nullptr;
}

// Splits at single blanks into the verb, the name and an argument that keeps everything after the
// name, inner blanks included; for example "set Text22 12 34" gives verb set, name Text22 and
// argument "12 34". The verbs answer, pick, wait, history and close take the whole rest and look
// up no control. Returns false with error set when the line cannot run.
bool ScriptRunner::runLine(const QString& line, QString* error)
{
    const QString verb = line.section(QLatin1Char(' '), 0, 0);
    const QString rest = line.section(QLatin1Char(' '), 1);
    const QString name = rest.section(QLatin1Char(' '), 0, 0);
    const QString argument = rest.section(QLatin1Char(' '), 1);

    if (verb == QLatin1String("answer")) {
        static const QMap<QString, MsgAnswer> answers{{QStringLiteral("Yes"), MsgAnswer::Yes},
                                                      {QStringLiteral("No"), MsgAnswer::No},
                                                      {QStringLiteral("OK"), MsgAnswer::Ok},
                                                      {QStringLiteral("Cancel"), MsgAnswer::Cancel}};
        // The word is matched after trimming and is case-sensitive, so "yes" is refused.
        if (!answers.contains(rest.trimmed())) {
            *error = QStringLiteral("answer takes Yes, No, OK or Cancel");
            return false;
        }
        m_prompter.queueAnswer(answers.value(rest.trimmed()));
        return true;
    }
    if (verb == QLatin1String("pick")) {
        // The whole rest is the path, so blanks need no quoting, and its escapes are undone.
        m_prompter.queueFile(Transcript::unescape(rest));
        return true;
    }
    if (verb == QLatin1String("wait")) {
        bool ok = false;
        const int ms = rest.trimmed().toInt(&ok);
        if (!ok || ms < 0) {
            *error = QStringLiteral("wait takes milliseconds");
            return false;
        }
        // Only the pause before the next line is set; proceed uses it once.
        m_delayMs = ms;
        return true;
    }
    if (verb == QLatin1String("history")) {
        bool ok = false;
        const int count = rest.trimmed().toInt(&ok);
        if (!ok || count < 1) {
            *error = QStringLiteral("history takes a number of rows");
            return false;
        }
        printHistory(count);
        return true;
    }
    if (verb == QLatin1String("close")) {
        // m_closed stops runNext's loop, so lines after a close never run and the script finishes
        // with 0.
        m_form.close();
        m_closed = true;
        return true;
    }

    static const QStringList controlVerbs{"set",        "type", "choose", "click", "press", "release",
                                          "rightclick", "tick", "select", "caret", "show",  "key"};
    if (!controlVerbs.contains(verb)) {
        *error = QStringLiteral("unknown action %1").arg(verb);
        return false;
    }
    // One blank between the action and the name, and a name as the controls carry them: an empty
    // name would match the first control that has none.
    static const QRegularExpression controlName(
        QStringLiteral("^(Form2\\.|History\\.)?[A-Za-z][A-Za-z0-9_]*(\\(\\d+\\))?$"));
    // A doubled blank after the verb, as in "click  Command9", or no name at all, leaves the name
    // empty.
    if (name.isEmpty()) {
        *error = QStringLiteral("%1 needs the name of a control after one blank").arg(verb);
        return false;
    }
    // Accepted forms include Command9, Option5(1), Form2.Text1 and History.Tree1.
    if (!controlName.match(name).hasMatch()) {
        *error = QStringLiteral("malformed control name %1").arg(Transcript::quote(name));
        return false;
    }
    QWidget* widget = find(name);
    if (!widget) {
        *error = QStringLiteral("no control named %1").arg(name);
        return false;
    }
    // show runs before the enabled check, so a disabled control can still be inspected.
    if (verb == QLatin1String("show")) {
        show(name, widget);
        return true;
    }
    // A disabled control ignores the operator, and so it ignores the script.
    if (!widget->isEnabled())
        return true;

    const QString text = Transcript::unescape(argument);
    bool numberOk = false;
    // The number is the first blank-separated word of the raw argument, used by choose, tick,
    // select and caret; text is the unescaped argument, used by set and type.
    const int number = argument.section(QLatin1Char(' '), 0, 0).toInt(&numberOk);

    if (verb == QLatin1String("set")) {
        // The text is set directly, without key events; a combo box takes text only when editable,
        // so a fixed list needs choose.
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            edit->setText(text);
        else if (auto* editor = qobject_cast<QPlainTextEdit*>(widget))
            Controls::setEditorText(editor, text);
        else if (auto* rich = qobject_cast<QTextEdit*>(widget))
            Controls::setEditorText(rich, text);
        else if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->isEditable())
            combo->setEditText(text);
        else {
            *error = QStringLiteral("%1 holds no text").arg(name);
            return false;
        }
        return true;
    }
    if (verb == QLatin1String("type")) {
        if (!qobject_cast<QLineEdit*>(widget) && !qobject_cast<QPlainTextEdit*>(widget)) {
            *error = QStringLiteral("%1 takes no typing").arg(name);
            return false;
        }
        // Focus first, so the keys land where typing would; the settle after each character lets
        // per-keystroke handlers run before the next key.
        widget->setFocus();
        for (QChar c : text) {
            typeCharacter(widget, c);
            settle();
        }
        return true;
    }
    if (verb == QLatin1String("key")) {
        // Through the platform's way in, so the window's shortcuts see the key as they see a real one.
        const QKeySequence sequence(argument.trimmed());
        // QKeySequence parses texts such as Ctrl+Return; an empty or unparsable text, or a
        // sequence of several keys such as "Ctrl+K, Ctrl+S", is refused.
        if (argument.trimmed().isEmpty() || sequence.isEmpty() || sequence.count() != 1) {
            *error = QStringLiteral("key takes one key such as F2, Space or Ctrl+Return");
            return false;
        }
        // The operator types into the window they look at: it is the active one.
        widget->activateWindow();
        QApplication::setActiveWindow(widget->window());
        widget->setFocus();
        const QKeyCombination combination = sequence[0];
        // keyClick sends the press and the release of the key with its modifiers.
        QTest::keyClick(widget, combination.key(), combination.keyboardModifiers());
        return true;
    }
    if (verb == QLatin1String("choose")) {
        auto* combo = qobject_cast<QComboBox*>(widget);
        // The entry must be a valid index, from 0 to count minus one.
        if (!combo || !numberOk || number < 0 || number >= combo->count()) {
            *error = QStringLiteral("%1 has no entry %2").arg(name, argument);
            return false;
        }
        Controls::choose(combo, number);
        return true;
    }
    if (verb == QLatin1String("click")) {
        // Buttons use click(), which emits the click signals and toggles a checkable button; any
        // other control gets a synthetic left press and release at its click point.
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            button->click();
        } else {
            QWidget* target = mouseTarget(widget);
            const QPoint centre = clickPoint(widget, target);
            mouse(target, QEvent::MouseButtonPress, Qt::LeftButton, centre);
            mouse(target, QEvent::MouseButtonRelease, Qt::LeftButton, centre);
        }
        return true;
    }
    if (verb == QLatin1String("press") || verb == QLatin1String("release") || verb == QLatin1String("rightclick")) {
        QWidget* target = mouseTarget(widget);
        const QPoint centre = clickPoint(widget, target);
        // press and release come from separate lines, so a button can stay held down between them;
        // rightclick sends both halves with the right button.
        if (verb == QLatin1String("press")) {
            mouse(target, QEvent::MouseButtonPress, Qt::LeftButton, centre);
        } else if (verb == QLatin1String("release")) {
            mouse(target, QEvent::MouseButtonRelease, Qt::LeftButton, centre);
        } else {
            mouse(target, QEvent::MouseButtonPress, Qt::RightButton, centre);
            mouse(target, QEvent::MouseButtonRelease, Qt::RightButton, centre);
        }
        return true;
    }
    if (verb == QLatin1String("tick") || verb == QLatin1String("select")) {
        const int row = number;
        // For tick, the word after the row is the state: "1" checks the item, anything else or
        // nothing unchecks it.
        const bool tickOn = argument.section(QLatin1Char(' '), 1, 1) == QLatin1String("1");
        // Tree and list widgets are tried first through their own items; only these take tick, and
        // any other item view takes select alone.
        if (auto* tree = qobject_cast<QTreeWidget*>(widget); tree && numberOk && row >= 0 &&
                                                             row < tree->topLevelItemCount()) {
            QTreeWidgetItem* item = tree->topLevelItem(row);
            if (verb == QLatin1String("tick"))
                item->setCheckState(0, tickOn ? Qt::Checked : Qt::Unchecked);
            else
                tree->setCurrentItem(item);
            return true;
        }
        if (auto* listWidget = qobject_cast<QListWidget*>(widget); listWidget && numberOk && row >= 0 &&
                                                                   row < listWidget->count()) {
            QListWidgetItem* item = listWidget->item(row);
            if (verb == QLatin1String("tick"))
                item->setCheckState(tickOn ? Qt::Checked : Qt::Unchecked);
            else
                listWidget->setCurrentItem(item);
            return true;
        }
        if (auto* view = qobject_cast<QAbstractItemView*>(widget); view && verb == QLatin1String("select") &&
                                                                   numberOk && row >= 0 && view->model() &&
                                                                   row < view->model()->rowCount()) {
            // A table: the whole row, as a click on it chooses.
            const QModelIndex index = view->model()->index(row, 0);
            view->setCurrentIndex(index);
            view->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            return true;
        }
        *error = QStringLiteral("%1 has no row %2").arg(name, argument);
        return false;
    }
    // caret
    auto* editor = qobject_cast<QPlainTextEdit*>(widget);
    // The document counts one more character than its text holds, its closing paragraph separator,
    // so for the text "ab" characterCount is 3 and positions 0 to 2 are allowed.
    if (!editor || !numberOk || number < 0 || number > editor->document()->characterCount() - 1) {
        *error = QStringLiteral("%1 has no character %2").arg(name, argument);
        return false;
    }
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(number);
    editor->setTextCursor(cursor);
    // The synthetic click lands where the cursor now stands, so handlers reacting to a click in
    // the editor see the same position the cursor holds.
    const QPoint at = editor->cursorRect(cursor).center();
    mouse(editor->viewport(), QEvent::MouseButtonPress, Qt::LeftButton, at);
    mouse(editor->viewport(), QEvent::MouseButtonRelease, Qt::LeftButton, at);
    return true;
}

// Asks the store for count records through a filter with only a limit set; a missing store or a
// failed query prints "history unavailable" instead, and the script carries on.
void ScriptRunner::printHistory(int count)
{
    HistoryStore* store = m_form.history().store();
    if (!store) {
        m_out << "history unavailable\n";
        m_out.flush();
        return;
    }
    HistoryFilter last;
    last.limit = count;
    const StoreResult<QList<SendRecord>> rows = store->query(last);
    if (!rows.ok()) {
        m_out << "history unavailable " << Transcript::quote(rows.error().message) << '\n';
        m_out.flush();
        return;
    }
    // Oldest first, as the transcript reads.
    for (auto it = rows.value().crbegin(); it != rows.value().crend(); ++it) {
        m_out << "history source=" << sourceKey(it->source) << " command=" << Transcript::quote(it->command)
              << " target=" << Transcript::quote(it->target) << " bytes=" << it->bytes
              << " outcome=" << outcomeKey(it->outcome) << " summary=" << Transcript::quote(it->summary);
        // The error field appears only when the record has one.
        if (!it->error.isEmpty())
            m_out << " error=" << Transcript::quote(it->error);
        m_out << '\n';
    }
    m_out.flush();
}

// Writes one line: the control's text or caption by its kind (a combo also gives its index and
// count, a checkable button its checked flag), then visible and enabled, for example: show Combo14
// text="A" index=0 count=3 visible=0 enabled=1.
void ScriptRunner::show(const QString& name, QWidget* widget)
{
    QStringList fields;
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        fields << QStringLiteral("text=") + Transcript::quote(edit->text());
    } else if (auto* editor = qobject_cast<QPlainTextEdit*>(widget)) {
        fields << QStringLiteral("text=") + Transcript::quote(Controls::editorText(editor));
    } else if (auto* rich = qobject_cast<QTextEdit*>(widget)) {
        fields << QStringLiteral("text=") + Transcript::quote(Controls::editorText(rich));
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        fields << QStringLiteral("text=") + Transcript::quote(combo->currentText())
               << QStringLiteral("index=%1").arg(combo->currentIndex()) << QStringLiteral("count=%1").arg(combo->count());
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        fields << QStringLiteral("caption=") + Transcript::quote(button->text());
        if (button->isCheckable())
            fields << QStringLiteral("checked=") + flag(button->isChecked());
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        fields << QStringLiteral("caption=") + Transcript::quote(label->text());
    } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        fields << QStringLiteral("caption=") + Transcript::quote(box->title());
    } else if (widget->isWindow()) {
        fields << QStringLiteral("caption=") + Transcript::quote(widget->windowTitle());
    }
    // Visibility and enabling are the control's own settings, as the layout sets them, whether
    // or not the panel around it is shown just now.
    fields << QStringLiteral("visible=") + flag(!widget->isHidden())
           << QStringLiteral("enabled=") + flag(!widget->testAttribute(Qt::WA_ForceDisabled));
    m_out << "show " << name << ' ' << fields.join(QLatin1Char(' ')) << '\n';
    m_out.flush();
}
