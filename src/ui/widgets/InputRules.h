#pragma once

#include <QString>
#include <QStringView>

#include <span>

class Prompter;
class QLineEdit;

// The numeric entry fields judge their text on every change, keystroke by keystroke and when the
// program sets it. A refused text brings a message and the field goes back to a fixed text, from
// which the operator types on. The senders that read these fields later convert the text again
// themselves; the rules only keep the operator from typing nonsense.

enum class InputRuleKind
{
    Limit,        // the value, rounded halves to even, at most `limit`; no lower bound
    SquaredLimit, // the square of the rounded value at most `limit` (character cell in dots)
    ExactRange,   // the exact value from -limit to limit; a lone sign or digit may start the text
    SpaceFree,    // spaces are dropped as typed; any number is taken
};

struct InputRule
{
    QStringView field; // objectName of the field
    InputRuleKind kind;
    double limit;
    QStringView tooLarge; // empty for SpaceFree
    QStringView notNumber;
    QStringView setBack; // the text the field gets after a message
};

// One row for every numeric field of the main window.
std::span<const InputRule> inputRules();
// The row of the field with this objectName, or nullptr.
const InputRule* findInputRule(QStringView field);

enum class InputAction
{
    Accept,  // the text stays as typed
    SetBack, // show `message`, then set the field to `text`
    Replace, // set the field to `text` (spaces dropped), no message
};

struct InputVerdict
{
    InputAction action = InputAction::Accept;
    QString message;
    QString text;

    bool operator==(const InputVerdict&) const = default;
};

// A decimal number is what TextFile::parseDecimal reads (the senders read the fields the same
// way); a number beyond the range of double reads as infinity and counts as too large.
InputVerdict checkInput(const InputRule& rule, const QString& text);

// Runs the field's rule (looked up by its objectName) on every textChanged of the field. The
// message box goes through `prompter`, which must outlive the field. Setting the field back is
// a change too and runs the rule again; the set-back text is one the rule accepts, and a set-back
// to the text the field already holds is no change, so this never recurses further.
void bindInputRule(QLineEdit* field, Prompter& prompter);
// Runs the rule of `checked` on every change of `watched` (the address panel checks its address
// field when the description beside it changes as well).
void bindInputRule(QLineEdit* watched, QLineEdit* checked, Prompter& prompter);
// The same with a rule given outright; the row is copied, its texts must outlive the binding.
void bindInputRule(QLineEdit* watched, QLineEdit* checked, const InputRule& rule, Prompter& prompter);
