/*
 * Keeps the API token in a file. ensure makes the file once, with a fresh token from generate, and
 * read takes the token back. bearerOf and matches check a request's Authorization value against
 * that token. Failures come back as false or nothing, with an operator message in error when a
 * pointer is given.
 */
#include "remote/RemoteToken.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace RemoteToken {

namespace {
constexpr qint64 kMaxTokenFile = 4096;
}

std::optional<QByteArray> read(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("无法读取令牌文件 %1：%2").arg(path, file.errorString());
        return std::nullopt;
    }
    // Reading one byte past the cap lets an over-long file show as too long, instead of being cut
    // to a token that looks valid.
    const QByteArray token = file.read(kMaxTokenFile + 1).trimmed();
    if (token.isEmpty() || token.size() > kMaxTokenFile) {
        if (error)
            *error = QStringLiteral("令牌文件 %1 是空的或过长").arg(path);
        return std::nullopt;
    }
    return token;
}

QByteArray generate()
{
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    // Eight 32-bit words are 32 bytes, which toHex writes as 64 lower-case hexadecimal digits.
    return QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex();
}

bool ensure(const QString& path, QString* error)
{
    // An existing file is kept whatever it holds; its contents are checked only when read is
    // called.
    if (QFileInfo::exists(path))
        return true;
    QFile file(path);
    // Created with the owner's permissions only, so no other user can read it even for a moment.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        if (error)
            *error = QStringLiteral("无法创建令牌文件 %1：%2").arg(path, file.errorString());
        return false;
    }
    const QByteArray token = generate() + '\n';
    if (file.write(token) != token.size() || !file.flush()) {
        if (error)
            *error = QStringLiteral("无法写入令牌文件 %1：%2").arg(path, file.errorString());
        file.close();
        // A half-written file would be accepted by ensure as it stands, so it is removed.
        file.remove();
        return false;
    }
    return true;
}

bool matches(QByteArrayView given, QByteArrayView token)
{
    // An empty token matches nothing, so an unset secret never lets a request through.
    if (token.isEmpty())
        return false;
    // Digests of equal length, compared in full: neither a length nor a first difference shows in
    // the time taken.
    const QByteArray a = QCryptographicHash::hash(given, QCryptographicHash::Sha256);
    const QByteArray b = QCryptographicHash::hash(token, QCryptographicHash::Sha256);
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QByteArray bearerOf(QByteArrayView authorization)
{
    const QByteArray value = authorization.toByteArray().trimmed();
    constexpr QByteArrayView scheme("bearer ");
    // Example: "  Bearer abc " trims to "Bearer abc", whose first seven bytes lower to "bearer ",
    // giving "abc". "Bearer " alone is no longer than the scheme and yields empty.
    if (value.size() <= scheme.size() || value.left(scheme.size()).toLower() != scheme)
        return {};
    return value.mid(scheme.size()).trimmed();
}

} // namespace RemoteToken
