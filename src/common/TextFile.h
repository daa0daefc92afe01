#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// The one reader and writer of the program's text files: code page 936 (GBK) bytes with CR LF
// line ends, so a savefiles folder can travel between installations of any age.
namespace TextFile {

// The whole text with its line ends as stored; nullopt when the file cannot be read.
std::optional<QString> readText(const QString& path);
// Lines split at CR LF (a lone LF or CR also ends a line); no empty line after a final line end.
std::optional<QStringList> readLines(const QString& path);
// The first line, up to its line end or the end of the file.
std::optional<QString> readFirstLine(const QString& path);

// Replaces the file whole, or leaves the old one untouched on failure (a crash or a full disk
// never leaves half a file). Creates the folder when it is missing.
bool write(const QString& path, const QString& text, QString* error = nullptr);

// Bytes the text takes when written: 2 for each double-byte character, 1 for any other (a
// character the code page lacks is stored as one "?").
qsizetype encodedLength(QStringView text);

// A decimal whole number with optional blanks and sign; nullopt for anything else.
std::optional<int> parseWholeNumber(const QString& text);
// A decimal number as operators type it: optional blanks and sign, digits with an optional
// decimal point; no exponent, hex or digit grouping. nullopt for anything else.
std::optional<double> parseDecimal(const QString& text);
// parseDecimal rounded to a whole number, halves to the even neighbour; nullopt also when it does
// not fit an int.
std::optional<qint64> parseRounded(const QString& text);

} // namespace TextFile
