#pragma once

#include "send/SendMode.h"

#include <QString>

#include <optional>

// How much of its mode's limit a text takes, counted as the send counts it: glyphs of a scrolling
// text (each CR or LF half of one, trailing blanks and breaks dropped), bytes of static text in a
// built-in font after it is broken into lines, characters of custom-font text as the editor holds them.
struct TextUse
{
    enum class Unit { Characters, Bytes };
    int used = 0;
    int limit = 0;
    Unit unit = Unit::Characters;
    bool over() const { return used > limit; }
};

// Nothing for the modes whose editor holds no text to send.
std::optional<TextUse> TextUseOf(SendMode mode, const QString& text, int lineSpacing);
