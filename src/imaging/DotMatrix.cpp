/*
 * Turns the work canvas into dot bytes for the devices. Plain row extraction runs the shared
 * packer over the whole canvas with one threshold. The options overload either reuses that or
 * dithers the picture's columns into a zeroed buffer, and then flips only those columns when
 * inversion is asked. Cell extraction calls the same packer once per square cell and writes each
 * cell's bytes right after the previous cell's.
 */
#include "imaging/DotMatrix.h"

#include "imaging/DotPacker.h"
#include "imaging/Dithering.h"
#include "imaging/PictureOptions.h"
#include "imaging/WorkCanvas.h"

#include <algorithm>

std::optional<DotMatrix> ExtractDots(const WorkCanvas& canvas, DotThreshold threshold)
{
    const int width = canvas.width();
    const int height = canvas.height();
    // RowPacking needs every row to be a whole, even number of bytes, so a width of 100 is
    // refused.
    if (width % 16 != 0)
        return std::nullopt;

    DotMatrix matrix{width, height, DotLayout::RowPacking,
                     QByteArray(qsizetype(height) * (width / 8), Qt::Uninitialized)};
    // The buffer may stay uninitialised because the packer writes all width/8 bytes of every row;
    // with zero rows it is never called.
    if (height > 0) {
        const QImage& image = canvas.image();
        dotPacker()({image.constBits(), image.bytesPerLine(), 0, width, height}, threshold.value(),
                    matrix.bytes.data());
    }
    return matrix;
}

std::optional<DotMatrix> ExtractDots(const WorkCanvas& canvas, const PictureOptions& options, int pictureWidth)
{
    if (options.dithering == Dithering::None && !options.invert)
        return ExtractDots(canvas, options.threshold());
    const int width = canvas.width();
    const int height = canvas.height();
    if (width % 16 != 0)
        return std::nullopt;
    // Clamped so that a negative or oversized picture width never reaches past the canvas; 0 means
    // no column is dithered or inverted.
    const int picture = std::clamp(pictureWidth, 0, width);
    const int bytesPerRow = width / 8;

    std::optional<DotMatrix> matrix;
    if (options.dithering == Dithering::None) {
        matrix = ExtractDots(canvas, options.threshold());
    } else {
        // Zeroed because ditherDots leaves the bits from the picture width onward untouched, so
        // the widening columns stay empty.
        matrix = DotMatrix{width, height, DotLayout::RowPacking, QByteArray(qsizetype(height) * bytesPerRow, '\0')};
        ditherDots(canvas.image(), picture, options.dithering, options.ditherLevel(), matrix->bytes.data(),
                   bytesPerRow);
    }
    if (options.invert) {
        // Only the picture's own columns swap: the widening stays dark on the video.
        char* out = matrix->bytes.data();
        for (int y = 0; y < height; ++y) {
            char* row = out + qsizetype(y) * bytesPerRow;
            for (int b = 0; b < bytesPerRow; ++b) {
                const int first = b * 8;
                if (first >= picture)
                    break;
                // For a picture 20 wide, byte 2 covers columns 16..23: inside = 4 and the mask is
                // 0xF0, so only the four picture dots flip.
                const int inside = std::min(8, picture - first);
                const quint8 mask = quint8(0xFF << (8 - inside));
                row[b] = char(quint8(row[b]) ^ mask);
            }
        }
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
                     QByteArray(qsizetype(cells) * cellSize * (cellSize / 8), Qt::Uninitialized)};
    const QImage& image = canvas.image();
    const PackDots pack = dotPacker();
    // Cell c's bytes start at c × C × C/8, so for C = 48 each cell takes 288 bytes.
    const qsizetype cellBytes = qsizetype(cellSize) * (cellSize / 8);
    for (int cell = 0; cell < cells; ++cell) {
        pack({image.constBits(), image.bytesPerLine(), cell * cellSize, cellSize, cellSize},
             threshold.value(), matrix.bytes.data() + cell * cellBytes);
    }
    return matrix;
}
