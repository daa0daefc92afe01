#include "imaging/Dithering.h"

#include <algorithm>
#include <vector>

namespace {

// Rounded toward zero, as C++ divides: the shares of a negative error are as large as those of a
// positive one.
constexpr int share(int error, int weight, int divisor)
{
    return error * weight / divisor;
}

// The pixel's place in a packed row: bits gathered eight at a time, leftmost first.
struct RowPacker
{
    quint8* out;
    unsigned byte = 0;

    void put(int x, bool dot)
    {
        byte = (byte << 1) | unsigned(dot);
        if ((x & 7) == 7) {
            out[x >> 3] = quint8(byte);
            byte = 0;
        }
    }
    void finish(int width)
    {
        const int used = width & 7;
        if (used == 0)
            return;
        const quint8 keep = quint8(0xFF >> used);
        out[width >> 3] = quint8((out[width >> 3] & keep) | (byte << (8 - used)));
    }
};

// Error rows ahead of the current one, each with one column of margin on either side (what falls
// there is lost, as at the picture's edge). The error a pixel passes along its own row, and the
// shares for the row below while they still grow, stay in registers: half a million pixels for the
// largest picture, each waiting on the one before.
class ErrorRows
{
public:
    ErrorRows(int width, int rows)
        : m_stride(width + 2), m_errors(size_t(m_stride) * size_t(rows), 0), m_rows(rows)
    {
    }
    // Row y + ahead of the picture, from column -1.
    int* row(int y, int ahead)
    {
        return m_errors.data() + size_t((y + ahead) % m_rows) * size_t(m_stride) + 1;
    }
    void clear(int y) { std::fill_n(row(y, 0) - 1, m_stride, 0); }

private:
    int m_stride;
    std::vector<int> m_errors;
    int m_rows;
};

// Floyd-Steinberg: 7/16 to the right, 3/16, 5/16 and 1/16 below left, below and below right.
void floydSteinberg(const QImage& picture, int width, int level, char* out, int bytesPerRow)
{
    ErrorRows errors(width, 2);
    for (int y = 0; y < picture.height(); ++y) {
        const int* here = errors.row(y, 0);
        int* below = errors.row(y, 1);
        const auto* pixels = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        RowPacker packed{reinterpret_cast<quint8*>(out) + qsizetype(y) * bytesPerRow};
        int right = 0;     // for x + 1
        int belowLeft = 0; // for x - 1 of the row below, complete once pixel x is done
        int belowHere = 0; // for x of the row below
        for (int x = 0; x < width; ++x) {
            const int value = greyOf(pixels[x]) + here[x] + right;
            const bool dot = value < level;
            packed.put(x, dot);
            const int error = dot ? value : value - 255;
            right = share(error, 7, 16);
            below[x - 1] = belowLeft + share(error, 3, 16);
            belowLeft = belowHere + share(error, 5, 16);
            belowHere = share(error, 1, 16);
        }
        below[width - 1] = belowLeft;
        packed.finish(width);
        errors.clear(y);
    }
}

// Atkinson: an eighth each to the two pixels on the right, the three below and the one two rows
// down; the two eighths left over are dropped.
void atkinson(const QImage& picture, int width, int level, char* out, int bytesPerRow)
{
    ErrorRows errors(width, 3);
    for (int y = 0; y < picture.height(); ++y) {
        const int* here = errors.row(y, 0);
        int* below = errors.row(y, 1);
        int* twoBelow = errors.row(y, 2);
        const auto* pixels = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        RowPacker packed{reinterpret_cast<quint8*>(out) + qsizetype(y) * bytesPerRow};
        int next = 0;      // for x + 1
        int afterNext = 0; // for x + 2
        int belowLeft = 0; // this row's shares for x - 1 of the row below
        int belowHere = 0; // for x of the row below
        for (int x = 0; x < width; ++x) {
            const int value = greyOf(pixels[x]) + here[x] + next;
            const bool dot = value < level;
            packed.put(x, dot);
            const int eighth = share(dot ? value : value - 255, 1, 8);
            next = afterNext + eighth;
            afterNext = eighth;
            below[x - 1] += belowLeft + eighth;
            belowLeft = belowHere + eighth;
            belowHere = eighth;
            twoBelow[x] = eighth;
        }
        below[width - 1] += belowLeft;
        packed.finish(width);
        errors.clear(y);
    }
}

} // namespace

void ditherDots(const QImage& picture, int width, Dithering dithering, int level, char* out, int bytesPerRow)
{
    if (width <= 0 || picture.isNull() || width > picture.width() || width > bytesPerRow * 8)
        return;
    const QImage rgb =
        picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
    switch (dithering) {
    case Dithering::FloydSteinberg:
        floydSteinberg(rgb, width, level, out, bytesPerRow);
        break;
    case Dithering::Atkinson:
        atkinson(rgb, width, level, out, bytesPerRow);
        break;
    case Dithering::None:
        break;
    }
}
