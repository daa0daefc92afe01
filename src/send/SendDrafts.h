#pragma once

#include "send/SendMode.h"

#include <QHash>
#include <QSet>
#include <QString>

// What the operator typed in a text mode and has not sent, one draft a mode, so that a restart or
// a crash does not take it away. Kept in savefiles/send_drafts.json as UTF-8: a draft may hold
// characters the devices' code page lacks, which the code page 936 files would lose.
class SendDrafts
{
public:
    explicit SendDrafts(QString path) : m_path(std::move(path)) {}

    static constexpr const char* kFileName = "send_drafts.json";

    // Reads the file; a missing or damaged one leaves no drafts (a draft is a convenience; a file
    // nobody can read must not hold up the window).
    void load();
    // Writes the drafts changed since the last load or save over what the file holds now, so that
    // a second copy of the program keeps the drafts of the modes it did not touch. Replaces the file
    // whole (removes it when no draft is left). False when the save failed; the one file writer has
    // told the operator.
    bool save();

    QString draft(SendMode mode) const { return m_drafts.value(key(mode)); }
    // An empty text leaves the mode without a draft. True when that changed anything.
    bool set(SendMode mode, const QString& text);

private:
    // The name of the mode's last-text file, which stays the same whatever the list order.
    static QString key(SendMode mode) { return QString::fromLatin1(lastTextFileOf(mode)); }

    static QHash<QString, QString> read(const QString& path);

    QString m_path;
    QHash<QString, QString> m_drafts;
    QSet<QString> m_changed;
};
