#pragma once

class AddressSource;
class Clock;
class CommandGuard;
class LineChoice;
class ProgramDirs;
class Prompter;
class RecordLists;
class SecondaryWindow;
class TextHolder;
class WorkCanvas;

// What the main window gives every panel. Panels never reach into each other's controls: what
// one needs from another travels as a signal wired in the main window.
struct PanelContext
{
    LineChoice& line;        // the chosen port and speed; commands take a copy when built
    Prompter& prompter;
    Clock& clock;
    const ProgramDirs& dirs;
    WorkCanvas& canvas;      // the hidden picture every picture and rendered text passes through
    TextHolder& holder;      // the hidden text field that rendered static text is laid out in
    AddressSource& addresses;
    CommandGuard& guard;     // builds and queues the commands; disables what would queue another
    SecondaryWindow& windows;
    RecordLists& records;    // what this computer stored in each slot of the devices
};
