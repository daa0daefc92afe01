#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The API's shared secret, kept in a file only its owner may read. It is compared, never printed:
// no log line, history row or answer carries it.
namespace RemoteToken {

// The token in the file (surrounding blanks and line ends dropped); nothing, with the reason in
// the operator's words, when the file is missing, unreadable, empty or too long for a token.
std::optional<QByteArray> read(const QString& path, QString* error = nullptr);
// Creates the file with a new random token, readable by its owner only (0600 from its first
// byte); an existing file is left as it is. False with the reason when it cannot be made.
bool ensure(const QString& path, QString* error = nullptr);
// 32 random bytes from the system's generator, as 64 hexadecimal digits.
QByteArray generate();
// The time taken does not depend on where the two differ, nor on their lengths.
bool matches(QByteArrayView given, QByteArrayView token);
// "Bearer TOKEN" from an Authorization header; empty when the header is of another kind.
QByteArray bearerOf(QByteArrayView authorization);

} // namespace RemoteToken
