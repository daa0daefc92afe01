#pragma once

#include <QString>

// Static text in a built-in font: the device lays the text out in cells of 48 (large) or 32
// (small) dots and has room for at most 480 scan lines and 16896 bytes of dots.
struct WrappedStaticText
{
    QString text;      // with CR LF between lines, at most `perLine` characters a line
    int lines = 0;     // L
    int breaks = 0;    // b
    int longest = 0;   // w, in characters
    int scanLines = 0; // L x h + b x s
    int dotBytes = 0;  // what the device must hold
    bool tooTall() const { return scanLines > 480; }
    bool tooLarge() const { return dotBytes > 16896; }
};

// Drops one final line break, collapses blank lines, and breaks lines longer than 16 (large) or 24
// (small) characters.
WrappedStaticText WrapStaticText(const QString& text, bool largeFont, int lineSpacing);
