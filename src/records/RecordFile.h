#pragma once

#include <QString>

class ProgramDirs;

// The whole-text memo of a send mode (savefiles/<name>.TXT): its lines joined by CR LF, no line
// end after the last; empty when the file does not exist.
QString ReadTextMemo(const ProgramDirs& dirs, const QString& name);
