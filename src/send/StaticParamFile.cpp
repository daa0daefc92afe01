/*
 * Writes and reads a static mode's eleven display parameters as CRLF-joined lines in a fixed
 * order. read accepts only a file of exactly eleven lines whose numeric positions parse as whole
 * numbers, and otherwise returns nullopt. Dot size and vertical position stay as raw text in both
 * directions.
 */
#include "send/StaticParamFile.h"

#include "common/TextFile.h"

#include <QStringList>

namespace StaticParamFile {

bool write(const QString& path, const StaticParams& p)
{
    // The order of this list is the file format; read takes the same positions back by index.
    const QStringList lines{p.horizontal ? QStringLiteral("255") : QStringLiteral("0"),
                            QString::number(p.fontIndex),
                            QString::number(p.brightness),
                            p.dotSize,
                            QString::number(p.lineSpacing),
                            QString::number(p.horizontalOffset),
                            p.verticalPosition,
                            QString::number(p.shift),
                            QString::number(p.heightIncrease),
                            QString::number(p.background),
                            QString::number(p.bold)};
    return TextFile::write(path, lines.join(QLatin1String("\r\n")));
}

std::optional<StaticParams> read(const QString& path)
{
    const std::optional<QStringList> lines = TextFile::readLines(path, TextFile::kParameterBytes);
    // A file with more or fewer than eleven lines is rejected whole, without partial values.
    if (!lines || lines->size() != 11)
        return std::nullopt;
    int numbers[11] = {};
    // Positions 0, 3 and 6 are not parsed as numbers: 0 is the horizontal flag, and 3 and 6 are
    // kept as text.
    for (int i : {1, 2, 4, 5, 7, 8, 9, 10}) {
        const std::optional<int> n = TextFile::parseWholeNumber(lines->at(i));
        if (!n)
            return std::nullopt;
        numbers[i] = *n;
    }
    StaticParams p;
    // Any first line other than "0" after trimming reads as horizontal, so both "255" and "1" give
    // true.
    p.horizontal = lines->at(0).trimmed() != QLatin1String("0");
    p.fontIndex = numbers[1];
    p.brightness = numbers[2];
    p.dotSize = lines->at(3);
    p.lineSpacing = numbers[4];
    p.horizontalOffset = numbers[5];
    p.verticalPosition = lines->at(6);
    p.shift = numbers[7];
    p.heightIncrease = numbers[8];
    p.background = numbers[9];
    p.bold = numbers[10];
    return p;
}

} // namespace StaticParamFile
