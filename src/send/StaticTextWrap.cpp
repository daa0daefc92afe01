/*
 * Breaks static text for a built-in font into lines and measures it. It first trims and collapses
 * line breaks, then breaks each line after 16 (large) or 24 (small) characters. It then counts the
 * lines and finds the longest. From those counts, the 48 or 32 dot cell and the line spacing, it
 * works out the scan lines and dot bytes that tooTall and tooLarge check.
 */
#include "send/StaticTextWrap.h"

#include <QStringList>

#include <algorithm>

WrappedStaticText WrapStaticText(const QString& input, bool largeFont, int lineSpacing)
{
    const int perLine = largeFont ? 16 : 24;
    const int cell = largeFont ? 48 : 32;
    const int bytesPerRow = cell / 8;

    QString text = input;
    if (text.size() >= 2 && text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    // Each pass shrinks a run of breaks, so two passes bring up to four CR LF in a row down to
    // one; three become two after the first pass and one after the second.
    for (int pass = 0; pass < 2; ++pass)
        text.replace(QLatin1String("\r\n\r\n"), QLatin1String("\r\n"));

    QString wrapped;
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A CR resets the count, and a lone CR is written as CR LF too.
        if (c == u'\r') {
            wrapped += QLatin1String("\r\n");
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i; // its LF
            count = 0;
            continue;
        }
        // With the large font, the 17th character of a line gets a CR LF before it and counts as
        // 1, so 17 characters become 16 + 1.
        if (++count == perLine + 1) {
            wrapped += QLatin1String("\r\n");
            count = 1;
        }
        wrapped += c;
    }

    WrappedStaticText result;
    result.text = wrapped;
    const QStringList lines = wrapped.split(QLatin1String("\r\n"));
    result.breaks = int(lines.size()) - 1;
    result.lines = result.breaks + 1;
    for (const QString& line : lines)
        result.longest = std::max(result.longest, int(line.size()));
    // Large font, 3 lines, spacing 5: 3 x 48 + 2 x 5 = 154 scan lines.
    result.scanLines = result.lines * cell + result.breaks * lineSpacing;
    // Large font, 2 lines, longest 16, spacing 5: 2 x 16 x 48 x 6 + 1 x 5 x 16 x 6 = 9216 + 480 =
    // 9696 bytes.
    result.dotBytes = result.lines * result.longest * cell * bytesPerRow +
                      result.breaks * lineSpacing * result.longest * bytesPerRow;
    return result;
}
