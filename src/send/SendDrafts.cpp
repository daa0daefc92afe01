/*
 * Keeps one unsent draft per text mode in a JSON object keyed by the mode's last-text file name.
 * The file is read through TextFile with a size cap. save rereads the file and overlays only the
 * modes marked changed, so keys written by another copy of the program for untouched modes
 * survive.
 */
#include "send/SendDrafts.h"

#include "common/TextFile.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Five editors of at most a few thousand characters each; anything far bigger was not written here.
constexpr qint64 kMaxDraftFileBytes = 256 * 1024;

} // namespace

QHash<QString, QString> SendDrafts::read(const QString& path)
{
    QHash<QString, QString> found;
    const std::optional<QByteArray> bytes = TextFile::readBytes(path, kMaxDraftFileBytes);
    if (!bytes)
        return found;
    // Anything that is not a JSON object yields an empty object and so no drafts. Only text-mode
    // keys with non-empty strings are taken.
    const QJsonObject drafts = QJsonDocument::fromJson(*bytes).object();
    for (int i = 0; i < kSendModeCount; ++i) {
        const SendMode mode = SendMode(i);
        if (!isTextMode(mode))
            continue;
        const QString text = drafts.value(key(mode)).toString();
        if (!text.isEmpty())
            found.insert(key(mode), text);
    }
    return found;
}

void SendDrafts::load()
{
    m_drafts = read(m_path);
    m_changed.clear();
}

bool SendDrafts::save()
{
    QHash<QString, QString> kept = read(m_path);
    // A changed mode that no longer has a draft in memory is removed from what the file keeps.
    for (const QString& mode : std::as_const(m_changed)) {
        if (m_drafts.contains(mode))
            kept.insert(mode, m_drafts.value(mode));
        else
            kept.remove(mode);
    }
    bool saved = false;
    if (kept.isEmpty()) {
        // With no drafts left the file is deleted; a file that is already missing counts as saved.
        saved = !QFile::exists(m_path) || QFile::remove(m_path);
    } else {
        QJsonObject drafts;
        for (auto it = kept.cbegin(); it != kept.cend(); ++it)
            drafts.insert(it.key(), it.value());
        saved = TextFile::writeBytes(m_path, QJsonDocument(drafts).toJson(QJsonDocument::Indented));
    }
    if (saved)
        m_changed.clear();
    return saved;
}

bool SendDrafts::set(SendMode mode, const QString& text)
{
    // An unchanged text returns false without marking the mode changed, so save leaves that key as
    // the file holds it.
    if (!isTextMode(mode) || draft(mode) == text)
        return false;
    if (text.isEmpty())
        m_drafts.remove(key(mode));
    else
        m_drafts.insert(key(mode), text);
    m_changed.insert(key(mode));
    return true;
}
