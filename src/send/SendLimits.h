#pragma once

// What the devices can take, shared by the entry rules of the fields and the senders that check
// the fields again before anything is written.

// Seconds carried in 16 bits, kept to 60000 (16.6 hours) by every timer the devices have.
inline constexpr int kMaxSeconds = 60000;
// The last scan line a PAL picture shows; NTSC devices take the same number.
inline constexpr int kMaxVerticalPosition = 590;
// Characters the send editor takes. No mode uses more than about 2000: a scrolling text carries
// 2000, custom-font text fills the 133,120 dots of a picture with 2,080 characters of 8 dots, static
// text in a built-in font takes 255 bytes. A little more, so that a text just over the scrolling
// limit still meets its message.
inline constexpr int kMaxSendEditorCharacters = 2100;
// Glyphs one scrolling text carries (each CR or LF counts half).
inline constexpr int kMaxScrollCharacters = 2000;
// Bytes of static text in a built-in font: the frame carries the count in one byte.
inline constexpr int kMaxStaticTextBytes = 255;
