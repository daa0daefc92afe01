/*
 * Maps COM1..COM12 to device paths: entries set explicitly or read from a file sit in m_entries,
 * and any number without one falls back to a path computed from its number.
 */
#include "link/PortMap.h"

#include "common/TextFile.h"

#include <QRegularExpression>

QString PortMap::defaultDevice(int com)
{
    if (com < 1 || com > kPortCount)
        return QString();
    static const char* const families[] = {"/dev/ttyUSB", "/dev/ttyACM", "/dev/ttyS"};
    const int index = com - 1;
    // Four numbers per family; COM6 gives index 5, family 1, "/dev/ttyACM1".
    return QString::fromLatin1(families[index / 4]) + QString::number(index % 4);
}

bool PortMap::parseEntry(const QString& text, int* com, QString* device)
{
    // The lazy capture drops trailing blanks: "com3 = /dev/ttyUSB1 " gives 3 and "/dev/ttyUSB1".
    static const QRegularExpression entry(QStringLiteral("^\\s*COM(\\d{1,2})\\s*=\\s*(\\S.*?)\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = entry.match(text);
    if (!match.hasMatch())
        return false;
    const int n = match.captured(1).toInt();
    // COM0 and COM13 fit the pattern but are refused here.
    if (n < 1 || n > kPortCount)
        return false;
    *com = n;
    *device = match.captured(2);
    return true;
}

void PortMap::set(int com, const QString& device)
{
    if (com >= 1 && com <= kPortCount)
        m_entries.insert(com, device);
}

void PortMap::loadFile(const QString& path)
{
    const auto lines = TextFile::readLines(path, TextFile::kPortMapBytes);
    if (!lines)
        return;
    for (const QString& line : *lines) {
        int com = 0;
        QString device;
        if (parseEntry(line, &com, &device))
            set(com, device);
    }
}

QString PortMap::devicePath(int com) const
{
    return m_entries.value(com, defaultDevice(com));
}
