#include "send/SendDrafts.h"

#include "common/TextFile.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Five editors of at most a few thousand characters each; anything far bigger was not written here.
constexpr qint64 kMaxDraftFileBytes = 256 * 1024;

} // namespace

void SendDrafts::load()
{
    m_drafts.clear();
    const std::optional<QByteArray> bytes = TextFile::readBytes(m_path, kMaxDraftFileBytes);
    if (!bytes)
        return;
    const QJsonObject drafts = QJsonDocument::fromJson(*bytes).object();
    for (int i = 0; i < kSendModeCount; ++i) {
        const SendMode mode = SendMode(i);
        if (!isTextMode(mode))
            continue;
        const QString text = drafts.value(key(mode)).toString();
        if (!text.isEmpty())
            m_drafts.insert(key(mode), text);
    }
}

bool SendDrafts::save() const
{
    if (m_drafts.isEmpty())
        return !QFile::exists(m_path) || QFile::remove(m_path);
    QJsonObject drafts;
    for (auto it = m_drafts.cbegin(); it != m_drafts.cend(); ++it)
        drafts.insert(it.key(), it.value());
    return TextFile::writeBytes(m_path, QJsonDocument(drafts).toJson(QJsonDocument::Indented));
}

bool SendDrafts::set(SendMode mode, const QString& text)
{
    if (!isTextMode(mode) || draft(mode) == text)
        return false;
    if (text.isEmpty())
        m_drafts.remove(key(mode));
    else
        m_drafts.insert(key(mode), text);
    return true;
}
