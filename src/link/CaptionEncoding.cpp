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

// The code of one character of the text: its hex digits and how many UTF-16 units it took.
struct Glyph
{
    QString hex;
    qsizetype length = 1;
    bool substituted = false; // no code of its own: sent as the full-width question mark
};

constexpr QLatin1String kQuestionMark("A3BF");

class GlyphEncoder
{
public:
    Glyph glyphAt(const QString& text, qsizetype i, bool breaksAsFF)
    {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            return {kQuestionMark, 2, true}; // outside the device's character set
        // Half a pair, from a broken paste: the code page converter would hold it and spoil the
        // character after it.
        if (c.isSurrogate())
            return {kQuestionMark, 1, true};
        if (breaksAsFF && c == kLineBreakMark)
            return {QStringLiteral("FF")};
        const char16_t u = c.unicode();
        if (u == u' ' || u == u'\t')
            return {QStringLiteral("A1A1")};
        if (u == u'\r' || u == u'\n')
            return {QStringLiteral("A1")};
        if (u < 17)
            return {};
        if (u <= 127)
            return {QStringLiteral("A3") + QString::number(u + 0x80, 16).toUpper()};
        const QByteArray bytes = m_encoder.encode(QStringView(&c, 1));
        if (m_encoder.hasError() || bytes.size() != 2) {
            m_encoder.resetState();
            return {kQuestionMark, 1, true};
        }
        return {QString::fromLatin1(bytes.toHex().toUpper())};
    }

    QString encode(const QString& text, bool breaksAsFF)
    {
        QString hex;
        hex.reserve(text.size() * 4);
        for (qsizetype i = 0; i < text.size();) {
            const Glyph glyph = glyphAt(text, i, breaksAsFF);
            hex += glyph.hex;
            i += glyph.length;
        }
        return hex;
    }

private:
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

QStringList UnshowableCharacters(const QString& text)
{
    GlyphEncoder encoder;
    QStringList found;
    for (qsizetype i = 0; i < text.size();) {
        const Glyph glyph = encoder.glyphAt(text, i, false);
        const QString character = text.mid(i, glyph.length);
        if (glyph.substituted && !found.contains(character))
            found.append(character);
        i += glyph.length;
    }
    return found;
}
