/*
 * Turns the operator's dot options into a dither grey level and into the four-field text the
 * settings file keeps, and reads that text back, refusing any field outside the ranges the struct
 * allows.
 */
#include "imaging/PictureOptions.h"

#include <QStringList>

int PictureOptions::ditherLevel() const
{
    const int k = std::clamp(thresholdAdjustment, DotThreshold::MinAdjustment, DotThreshold::MaxAdjustment);
    // Integer division truncates toward zero: k = -500 gives 128 - 125 = 3, k = 500 gives 253, and
    // k = -3 still gives 128.
    return 128 + k / 4;
}

QString formatPictureOptions(const PictureOptions& options)
{
    return QStringLiteral("%1,%2,%3,%4")
        .arg(options.thresholdAdjustment)
        .arg(int(options.dithering))
        .arg(options.invert ? 1 : 0)
        .arg(options.scaleToFit ? 1 : 0);
}

std::optional<PictureOptions> parsePictureOptions(const QString& text)
{
    // Text with three or five commas splits into the wrong count and is refused; an empty text is
    // one empty part.
    const QStringList parts = text.trimmed().split(u',');
    if (parts.size() != 4)
        return std::nullopt;
    int values[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        // An empty field or a fraction such as "1.5" fails toInt and refuses the whole text.
        values[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    if (values[0] < DotThreshold::MinAdjustment || values[0] > DotThreshold::MaxAdjustment)
        return std::nullopt;
    // The bound relies on the enum's order None = 0, FloydSteinberg = 1, Atkinson = 2; a mode
    // added after Atkinson needs this bound moved.
    if (values[1] < 0 || values[1] > int(Dithering::Atkinson))
        return std::nullopt;
    // Flags must be exactly 0 or 1, so "2" is refused rather than read as true.
    for (int flag : {values[2], values[3]}) {
        if (flag != 0 && flag != 1)
            return std::nullopt;
    }
    PictureOptions options;
    options.thresholdAdjustment = values[0];
    options.dithering = Dithering(values[1]);
    options.invert = values[2] == 1;
    options.scaleToFit = values[3] == 1;
    return options;
}
