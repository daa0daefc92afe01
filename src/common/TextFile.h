#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// The one reader and writer of the program's text files: code page 936 (GBK) bytes with CR LF
// line ends, so a savefiles folder can travel between installations of any age.
namespace TextFile {

// The most bytes a file of each kind holds when the program wrote it. A bigger file, or anything
// that is not a regular file (a FIFO, a link to a device, a folder), is read as unreadable: no
// file in savefiles can hang start-up or fill the memory.
inline constexpr qint64 kSettingBytes = 64;          // one number: COM.TXT, BTL.TXT, end_fs_mode.txt
inline constexpr qint64 kParameterBytes = 1024;      // a few short lines: static display parameters
inline constexpr qint64 kPortMapBytes = 16 * 1024;   // PORTS.TXT: twelve "COMn=DEVICE" lines
inline constexpr qint64 kAnyTextBytes = 1024 * 1024; // files with no cap of their own

// The raw bytes of a regular file of at most maxBytes; nullopt for anything else.
std::optional<QByteArray> readBytes(const QString& path, qint64 maxBytes);
// The whole text with its line ends as stored; nullopt when the file cannot be read.
std::optional<QString> readText(const QString& path, qint64 maxBytes = kAnyTextBytes);
// Lines split at CR LF (a lone LF or CR also ends a line); no empty line after a final line end.
std::optional<QStringList> readLines(const QString& path, qint64 maxBytes = kAnyTextBytes);
// The first line, up to its line end or the end of the file.
std::optional<QString> readFirstLine(const QString& path, qint64 maxBytes = kAnyTextBytes);
// The lines as readLines splits them, each as the bytes the file holds (line ends taken off).
std::optional<QList<QByteArray>> readByteLines(const QString& path, qint64 maxBytes = kAnyTextBytes);

// Code page 936 bytes and text. A byte the code page cannot read becomes U+FFFD; a character it
// lacks is stored as one "?".
QString decode(const QByteArray& bytes);
QByteArray encode(const QString& text);
// The bytes that store `text` in a file that held `asRead`: those very bytes while the text is
// still what they say, so a line nobody changed is written back as it was, even one with bytes the
// code page cannot read; else the text's own bytes.
QByteArray keepBytes(const QString& text, const QByteArray& asRead);

// Replaces the file whole, or leaves the old one untouched on failure (a crash, a kill or a full
// disk never leaves half a file). Creates the folder when it is missing. A file the user may not
// write is replaced all the same when its folder is writable; a link is followed to its file.
// A failure is reported to SaveFailures and `error` says why, in the operator's words.
bool write(const QString& path, const QString& text, QString* error = nullptr);
// The same for bytes already in the code page.
bool writeBytes(const QString& path, const QByteArray& bytes, QString* error = nullptr);
// The temporary file a save writes before it takes the file's place: "<name>.XXXXXX".
bool isSaveTemporary(const QString& fileName);
// Removes the temporaries of saves that were killed in the middle, in one folder; a save still
// running in another instance keeps its own. Returns how many were removed.
int removeStaleTemporaries(const QString& folder);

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
