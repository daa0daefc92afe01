/*
 * Answers script-mode message boxes and file dialogs without blocking, taking answers and paths
 * from the queues that queueAnswer and queueFile fill, in the order they were queued. Each request
 * writes one transcript line, flushed at once so the transcript keeps pace with the run.
 * Transcript's quote and unescape are the escaping used both for that output and for a script's
 * TEXT arguments.
 */
#include "ui/script/ScriptPrompter.h"

namespace {

// A None icon, or any value outside the switch, prints "none".
QString iconName(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Critical: return QStringLiteral("critical");
    case MsgIcon::Question: return QStringLiteral("question");
    case MsgIcon::Exclamation: return QStringLiteral("exclamation");
    case MsgIcon::Information: return QStringLiteral("information");
    case MsgIcon::None: break;
    }
    return QStringLiteral("none");
}

// Whether a box with these buttons can return the answer; YesNoCancel accepts Yes, No and Cancel,
// every answer but Ok.
bool offers(MsgButtons buttons, MsgAnswer answer)
{
    switch (buttons) {
    case MsgButtons::Ok: return answer == MsgAnswer::Ok;
    case MsgButtons::OkCancel: return answer == MsgAnswer::Ok || answer == MsgAnswer::Cancel;
    case MsgButtons::YesNo: return answer == MsgAnswer::Yes || answer == MsgAnswer::No;
    case MsgButtons::YesNoCancel: return answer != MsgAnswer::Ok;
    }
    return false;
}

} // namespace

namespace Transcript {

QString quote(const QString& text)
{
    QString out;
    // Two extra characters for the quotes; escapes can still grow the string beyond this.
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'"': out += QLatin1String("\\\""); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        default: out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

QString unescape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A backslash as the last character has nothing to escape and is kept as it is.
        if (c != u'\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const QChar next = text.at(++i);
        switch (next.unicode()) {
        case u'r': out += QLatin1Char('\r'); break;
        case u'n': out += QLatin1Char('\n'); break;
        case u't': out += QLatin1Char('\t'); break;
        case u'\\': out += QLatin1Char('\\'); break;
        // Any other pair, such as an escaped quote, keeps both characters, so unescape is not the
        // full inverse of quote.
        default:
            out += c;
            out += next;
        }
    }
    return out;
}

QString answerName(MsgAnswer answer)
{
    switch (answer) {
    case MsgAnswer::Ok: return QStringLiteral("OK");
    case MsgAnswer::Cancel: return QStringLiteral("Cancel");
    case MsgAnswer::Yes: return QStringLiteral("Yes");
    case MsgAnswer::No: return QStringLiteral("No");
    }
    // An answer outside the four names gives an empty string.
    return QString();
}

} // namespace Transcript

MsgAnswer ScriptPrompter::message(const MessageRequest& request)
{
    MsgAnswer answer = request.defaultAnswer;
    // A queued answer is for a box that asks; an OK-only box just takes its one button.
    if (request.buttons != MsgButtons::Ok && !m_answers.isEmpty()) {
        // The queued answer is consumed even when this box does not offer it; it is then dropped,
        // the box keeps its default, and the next box sees the following answer.
        const MsgAnswer queued = m_answers.takeFirst();
        if (offers(request.buttons, queued))
            answer = queued;
    }
    // One line per box, for example: msgbox icon=question title="Save" text="Keep it?" answer=Yes.
    m_out << "msgbox icon=" << iconName(request.icon) << " title=" << Transcript::quote(request.title)
          << " text=" << Transcript::quote(request.text) << " answer=" << Transcript::answerName(answer) << '\n';
    m_out.flush();
    return answer;
}

QString ScriptPrompter::openFile(const FileRequest& request)
{
    // An empty queue answers with an empty path; open and save dialogs draw from the same queue,
    // so their order in the script must match the order the dialogs appear.
    const QString path = m_files.isEmpty() ? QString() : m_files.takeFirst();
    m_out << "dialog filter=" << Transcript::quote(request.filter) << " dir=" << Transcript::quote(request.startDir)
          << " answer=" << Transcript::quote(path) << '\n';
    m_out.flush();
    return path;
}

QString ScriptPrompter::saveFile(const SaveRequest& request)
{
    const QString path = m_files.isEmpty() ? QString() : m_files.takeFirst();
    m_out << "savedialog filter=" << Transcript::quote(request.filter) << " dir=" << Transcript::quote(request.startDir)
          << " name=" << Transcript::quote(request.fileName) << " answer=" << Transcript::quote(path) << '\n';
    m_out.flush();
    return path;
}
