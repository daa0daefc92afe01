#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The raw bytes of a file, so a test sees exactly what the program wrote (code page, line ends).
inline bool writeFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// "<missing>" when the file cannot be read, so a missing file never equals an empty one.
inline QByteArray readFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}
