/*
 * Measures a text against its send mode's limit, counting it the way that mode's send does. Scroll
 * modes count encoded glyphs. Built-in static modes wrap the text first and count encoded bytes.
 * The custom-font mode counts the characters the editor holds.
 */
#include "send/TextUse.h"

#include "link/CaptionEncoding.h"
#include "send/SendLimits.h"
#include "send/StaticTextWrap.h"

std::optional<TextUse> TextUseOf(SendMode mode, const QString& text, int lineSpacing)
{
    switch (mode) {
    case SendMode::ScrollLargeFont:
    case SendMode::ScrollSmallFont:
        // Four hex digits are one glyph.
        return TextUse{int(EncodeCaptionText(text).size() / 4), kMaxScrollCharacters,
                       TextUse::Unit::Characters};
    case SendMode::StaticLargeFont:
    case SendMode::StaticSmallFont: {
        const WrappedStaticText wrapped =
            WrapStaticText(text, mode == SendMode::StaticLargeFont, lineSpacing);
        // Counts the wrapped text, so the breaks the wrap adds count against the limit; the
        // encoded length is halved to give bytes.
        return TextUse{int(EncodeCaptionLines(wrapped.text).size() / 2), kMaxStaticTextBytes,
                       TextUse::Unit::Bytes};
    }
    case SendMode::StaticCustomFont: {
        // The editor holds a line break as one character.
        QString held = text;
        // "AB\r\nC" counts as 4 characters, not 5.
        held.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        return TextUse{int(held.size()), kMaxSendEditorCharacters, TextUse::Unit::Characters};
    }
    default: return std::nullopt;
    }
}
