#pragma once

class Prompter;
class SerialLink;

// The toolbar's caption switch: always to every device, each of which acknowledges with 0x99.
// value 0 switches the caption layer off, 1 on. True when the devices acknowledged.
bool SendCaptionToggle(SerialLink& link, Prompter& prompter, int value);
