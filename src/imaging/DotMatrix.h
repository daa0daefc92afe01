#pragma once

#include "imaging/DotThreshold.h"

#include <QByteArray>

#include <optional>

class WorkCanvas;
struct PictureOptions;

// How the dots travel to a device. In both, bit 1 is a dot, the leftmost of a byte's eight dots is
// the most significant bit, and one running byte counter covers the whole matrix.
enum class DotLayout
{
    // Static pictures and static text: rows from the top down, each row left to right; the width is
    // a multiple of 16, so every row is a whole, even number of bytes.
    RowPacking,
    // Graphic short messages: a strip of square C x C cells taken left to right, each cell row by
    // row from its top, each cell row C/8 bytes.
    CellPacking,
};

struct DotMatrix
{
    int width = 0;
    int height = 0;
    DotLayout layout = DotLayout::RowPacking;
    QByteArray bytes;

    int bytesPerRow() const { return width / 8; }
    // The number of cells of a CellPacking strip (its cell size is its height).
    int cellCount() const { return layout == DotLayout::CellPacking && height > 0 ? width / height : 0; }
};

// Row packing of the whole canvas. Nothing when the canvas width is not a multiple of 16.
std::optional<DotMatrix> ExtractDots(const WorkCanvas& canvas, DotThreshold threshold);

// Row packing with the operator's picture options: the threshold, or a dithering with the
// threshold's level, then inverted when asked. The first pictureWidth columns are the picture; the
// columns after them are its widening and stay empty whatever the options. With no dithering and
// no inversion the bytes are those of the plain extraction above with the options' threshold.
std::optional<DotMatrix> ExtractDots(const WorkCanvas& canvas, const PictureOptions& options, int pictureWidth);

// Cell packing with cell size C (a multiple of 8). Nothing when the canvas is not C high or its width
// is not a multiple of C.
std::optional<DotMatrix> ExtractCells(const WorkCanvas& canvas, int cellSize, DotThreshold threshold);
