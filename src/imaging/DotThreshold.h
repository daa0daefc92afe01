#pragma once

#include <QRgb>
#include <QtGlobal>

#include <algorithm>

// A pixel as the devices' tools have always compared it: R + 256·G + 65536·B (0x00BBGGRR).
// Reading outside the canvas gives -1. Because the packed number is compared as a whole, blue
// decides first, then green, then red.
using ColourValue = qint32;

constexpr ColourValue colourValueOf(QRgb rgb)
{
    return qRed(rgb) + (qGreen(rgb) << 8) + (qBlue(rgb) << 16);
}

// A pixel is a dot exactly when its ColourValue is below the threshold. The static panel lets the
// operator move the threshold in steps of 0x1000 ("点阵提取时灰度调整", k from -500 to 500); everything
// else uses the base value.
class DotThreshold
{
public:
    static constexpr ColourValue Base = 0xCFFFFF;
    static constexpr ColourValue AdjustmentStep = 0x1000;
    static constexpr int MinAdjustment = -500;
    static constexpr int MaxAdjustment = 500;

    constexpr DotThreshold() = default;

    // The entry rule of the adjustment field keeps k in range; clamping keeps a stray value from
    // leaving the threshold range the devices were tuned for.
    static constexpr DotThreshold adjusted(int k)
    {
        return DotThreshold(Base + AdjustmentStep * std::clamp(k, MinAdjustment, MaxAdjustment));
    }

    constexpr ColourValue value() const { return m_value; }
    constexpr bool isDot(ColourValue v) const { return v < m_value; }

    friend constexpr bool operator==(DotThreshold, DotThreshold) = default;

private:
    constexpr explicit DotThreshold(ColourValue value) : m_value(value) {}

    ColourValue m_value = Base;
};
