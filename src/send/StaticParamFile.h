#pragma once

#include <QString>

#include <optional>

// The display parameters a static send mode keeps between runs, one file per mode, eleven lines.
struct StaticParams
{
    bool horizontal = true; // written as 255 / 0, never read back
    int fontIndex = 0;      // Combo24
    int brightness = 1;     // Combo26
    QString dotSize;        // Text19
    int lineSpacing = 5;    // Combo5
    int horizontalOffset = 3; // Combo25
    QString verticalPosition; // Text21
    int shift = 20;         // Combo22 list index
    int heightIncrease = 0; // Combo23
    int background = 16;    // Combo21
    int bold = 0;           // Check2
};

namespace StaticParamFile {

bool write(const QString& path, const StaticParams& params);
// The parameters of a file of exactly eleven lines whose list positions are whole numbers;
// nullopt for any other file, which then changes nothing.
std::optional<StaticParams> read(const QString& path);

} // namespace StaticParamFile
