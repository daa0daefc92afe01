#pragma once

#include <QString>
#include <QStringList>

// The devices draw text from built-in fonts addressed by code page 936 double-byte codes.
// Both encoders return hex text, two upper-case digits per byte; four digits are one glyph.
//
// ASCII letters, digits and signs go as their full-width forms (A3, code + 0x80), the blank as
// the full-width blank A1A1, and each CR or LF as the half-width blank A1. A tab is a blank
// (A1A1). Other control codes have no glyph and are left out. A character outside code page
// 936, or one that it holds as a lone byte above 0x7F, would unpair the device's double-byte
// reading, so it goes as the full-width question mark A3BF.

// Scrolling text: trailing blanks and line breaks are dropped.
QString EncodeCaptionText(const QString& text);
// Static text: each CR LF pair becomes the line-break byte FF (also at the very end).
QString EncodeCaptionLines(const QString& text);
// The characters of a text that the devices cannot show, each once, in the order they first
// appear: the ones both encoders send as the full-width question mark ("欢迎😀光临€" gives 😀 and €).
// A full-width question mark typed as such is shown and is not among them.
QStringList UnshowableCharacters(const QString& text);
