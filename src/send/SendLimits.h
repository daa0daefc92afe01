#pragma once

// What the devices can take, shared by the entry rules of the fields and the senders that check
// the fields again before anything is written.

// Seconds carried in 16 bits, kept to 60000 (16.6 hours) by every timer the devices have.
inline constexpr int kMaxSeconds = 60000;
// The last scan line a PAL picture shows; NTSC devices take the same number.
inline constexpr int kMaxVerticalPosition = 590;
// Characters the send editor takes: twice the 2000 a scrolling text may carry, so a text just over
// the limit still meets its message, and room for custom-font text at small dot sizes.
inline constexpr int kMaxSendEditorCharacters = 4000;
