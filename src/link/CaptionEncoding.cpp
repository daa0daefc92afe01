#include "link/CaptionEncoding.h"

#include <QStringEncoder>

namespace {

constexpr char16_t kLineBreakMark = u'ㄅ'; // stands for CR LF; the device gets FF for it

QString trimTrailingBreaks(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0) {
        const QChar c = text.at(end - 1);
        if (c != u'\r' && c != u'\n' && c != u' ')
            break;
        --end;
    }
    // A text of nothing but blanks and breaks is kept whole.
    return end == 0 ? text : text.left(end);
}

class GlyphEncoder
{
public:
    QString encode(const QString& text, bool breaksAsFF)
    {
        QString hex;
        hex.reserve(text.size() * 4);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                hex += QLatin1String("A3BF"); // outside the device's character set
                ++i;
                continue;
            }
            if (breaksAsFF && c == kLineBreakMark) {
                hex += QLatin1String("FF");
                continue;
            }
            hex += encodeOne(c);
        }
        return hex;
    }

private:
    QString encodeOne(QChar c)
    {
        const char16_t u = c.unicode();
        if (u == u' ' || u == u'\t')
            return QStringLiteral("A1A1");
        if (u == u'\r' || u == u'\n')
            return QStringLiteral("A1");
        if (u < 17)
            return QString();
        if (u <= 127)
            return QStringLiteral("A3") + QString::number(u + 0x80, 16).toUpper();
        const QByteArray bytes = m_encoder.encode(QStringView(&c, 1));
        if (m_encoder.hasError() || bytes.size() != 2) {
            m_encoder.resetState();
            return QStringLiteral("A3BF");
        }
        return QString::fromLatin1(bytes.toHex().toUpper());
    }

    QStringEncoder m_encoder{"GBK", QStringConverter::Flag::Stateless};
};

} // namespace

QString EncodeCaptionText(const QString& text)
{
    return GlyphEncoder().encode(trimTrailingBreaks(text), false);
}

QString EncodeCaptionLines(const QString& text)
{
    QString marked = text;
    marked.replace(QLatin1String("\r\n"), QString(QChar(kLineBreakMark)));
    return GlyphEncoder().encode(trimTrailingBreaks(marked), true);
}
