#include "imaging/DotMatrix.h"

#include "imaging/WorkCanvas.h"

namespace {

// Eight neighbouring canvas pixels (0xAARRGGBB words) to one byte, leftmost pixel in bit 7.
// Swapping the bytes of 0xAARRGGBB gives 0xBBGGRRAA, so one shift yields the ColourValue 0x00BBGGRR.
inline char packEight(const quint32* pixels, ColourValue threshold)
{
    unsigned byte = 0;
    for (int i = 0; i < 8; ++i) {
        const auto value = ColourValue(__builtin_bswap32(pixels[i]) >> 8);
        byte = (byte << 1) | unsigned(value < threshold);
    }
    return char(byte);
}

inline const quint32* row(const QImage& image, int y)
{
    return reinterpret_cast<const quint32*>(image.constScanLine(y));
}

} // namespace

std::optional<DotMatrix> ExtractDots(const WorkCanvas& canvas, DotThreshold threshold)
{
    const int width = canvas.width();
    const int height = canvas.height();
    if (width % 16 != 0)
        return std::nullopt;

    DotMatrix matrix{width, height, DotLayout::RowPacking, QByteArray(qsizetype(height) * (width / 8), '\0')};
    char* out = matrix.bytes.data();
    const ColourValue limit = threshold.value();
    for (int y = 0; y < height; ++y) {
        const quint32* pixels = row(canvas.image(), y);
        for (int x = 0; x < width; x += 8)
            *out++ = packEight(pixels + x, limit);
    }
    return matrix;
}

std::optional<DotMatrix> ExtractCells(const WorkCanvas& canvas, int cellSize, DotThreshold threshold)
{
    const int width = canvas.width();
    if (cellSize <= 0 || cellSize % 8 != 0 || canvas.height() != cellSize || width % cellSize != 0)
        return std::nullopt;

    const int cells = width / cellSize;
    DotMatrix matrix{width, cellSize, DotLayout::CellPacking,
                     QByteArray(qsizetype(cells) * cellSize * (cellSize / 8), '\0')};
    char* out = matrix.bytes.data();
    const ColourValue limit = threshold.value();
    for (int cell = 0; cell < cells; ++cell) {
        const int left = cell * cellSize;
        for (int y = 0; y < cellSize; ++y) {
            const quint32* pixels = row(canvas.image(), y) + left;
            for (int x = 0; x < cellSize; x += 8)
                *out++ = packEight(pixels + x, limit);
        }
    }
    return matrix;
}
