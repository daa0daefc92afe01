#include "imaging/DotMatrix.h"

#include "imaging/DotPacker.h"
#include "imaging/WorkCanvas.h"

std::optional<DotMatrix> ExtractDots(const WorkCanvas& canvas, DotThreshold threshold)
{
    const int width = canvas.width();
    const int height = canvas.height();
    if (width % 16 != 0)
        return std::nullopt;

    DotMatrix matrix{width, height, DotLayout::RowPacking,
                     QByteArray(qsizetype(height) * (width / 8), Qt::Uninitialized)};
    if (height > 0) {
        const QImage& image = canvas.image();
        dotPacker()({image.constBits(), image.bytesPerLine(), 0, width, height}, threshold.value(),
                    matrix.bytes.data());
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
    const qsizetype cellBytes = qsizetype(cellSize) * (cellSize / 8);
    for (int cell = 0; cell < cells; ++cell) {
        pack({image.constBits(), image.bytesPerLine(), cell * cellSize, cellSize, cellSize},
             threshold.value(), matrix.bytes.data() + cell * cellBytes);
    }
    return matrix;
}
