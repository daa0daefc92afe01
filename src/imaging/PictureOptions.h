#pragma once

#include "imaging/DotThreshold.h"

#include <QString>

#include <optional>

// How a photograph's tones become dots when a plain threshold would eat its detail.
enum class Dithering
{
    None,           // the devices' own threshold, byte for byte as their old tool did it
    FloydSteinberg, // error diffusion to four neighbours (7, 3, 5, 1 sixteenths)
    Atkinson,       // error diffusion of six eighths to six neighbours; keeps contrast, loses some tone
};

// What the operator chose for turning a picture into dots. The default is the threshold the
// devices were tuned for: with every option off the dots are exactly those of a plain extraction.
struct PictureOptions
{
    int thresholdAdjustment = 0; // k, -500..500 ("点阵提取时灰度调整"); more takes in lighter pixels
    Dithering dithering = Dithering::None;
    bool invert = false;     // dots where the picture is light, not where it is dark
    bool scaleToFit = false; // a picture larger than the use allows is scaled down, keeping its aspect

    bool isPlain() const { return dithering == Dithering::None && !invert && !scaleToFit; }
    DotThreshold threshold() const { return DotThreshold::adjusted(thresholdAdjustment); }
    // The grey level (0 black .. 255 white) below which a dithered pixel, with its share of the
    // neighbours' error, is a dot: 128 at k = 0, 3 at -500 and 253 at 500.
    int ditherLevel() const;

    friend bool operator==(const PictureOptions&, const PictureOptions&) = default;
};

// The options as their settings file keeps them: "k,dithering,invert,scale", e.g. "0,0,0,0".
QString formatPictureOptions(const PictureOptions& options);
// Nothing for text that formatPictureOptions could not have written (a value out of range included).
std::optional<PictureOptions> parsePictureOptions(const QString& text);
