#pragma once

#include <optional>

class ProgramDirs;

// How the main window is arranged. The full layout puts every panel and function within reach; the
// shipped layout is the window as the devices' old tool showed it: one work panel, the address
// mode, the address book, the menu and the font library out of sight. Names, captions and behaviour
// of every control are the same in both.
enum class WindowLayout { Full = 0, Shipped = 1 };

// The layout kept in savefiles/layout.txt ("0" full, "1" shipped); full when the file is missing
// or holds anything else.
WindowLayout readLayoutSetting(const ProgramDirs& dirs);
void saveLayoutSetting(const ProgramDirs& dirs, WindowLayout layout);
// "full" or "shipped", as the command line names them.
std::optional<WindowLayout> parseLayoutName(const char* name);
