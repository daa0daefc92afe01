#include "common/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QRegularExpression>

#include <cmath>

namespace TextFile {

std::optional<QString> readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        return QString::fromLocal8Bit(bytes);
    return QString(decoder.decode(bytes));
}

std::optional<QStringList> readLines(const QString& path)
{
    std::optional<QString> text = readText(path);
    if (!text)
        return std::nullopt;
    QString normalised = *text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (normalised.isEmpty())
        return QStringList();
    if (normalised.endsWith(QLatin1Char('\n')))
        normalised.chop(1);
    return normalised.split(QLatin1Char('\n'));
}

std::optional<QString> readFirstLine(const QString& path)
{
    std::optional<QStringList> lines = readLines(path);
    if (!lines)
        return std::nullopt;
    return lines->isEmpty() ? QString() : lines->first();
}

bool write(const QString& path, const QString& text, QString* error)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("cannot create %1").arg(folder);
        return false;
    }
    QStringEncoder encoder("GBK");
    const QByteArray bytes = encoder.isValid() ? QByteArray(encoder.encode(text)) : text.toLocal8Bit();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

qsizetype encodedLength(QStringView text)
{
    // One encoder per thread: opening the code page converter costs more than measuring a line.
    thread_local QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    qsizetype length = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const QStringView character = text.mid(i, pair ? 2 : 1);
        length += character[0].unicode() < 0x80 || QByteArray(encoder.encode(character)).size() < 2 ? 1 : 2;
        i += pair ? 1 : 0;
    }
    return length;
}

std::optional<int> parseWholeNumber(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<double> parseDecimal(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)\\s*$"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    return text.trimmed().toDouble();
}

std::optional<qint64> parseRounded(const QString& text)
{
    const std::optional<double> value = parseDecimal(text);
    if (!value || std::fabs(*value) > 9.0e15)
        return std::nullopt;
    return qint64(std::nearbyint(*value)); // the default rounding mode: halves to even
}

} // namespace TextFile
