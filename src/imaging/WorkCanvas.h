#pragma once

#include "imaging/DotThreshold.h"

#include <QImage>
#include <QSize>

class QPaintDevice;

// The one off-screen picture that every picture and text operation draws on and reads back.
// It is always opaque 32-bit RGB on white: transparent parts of a loaded picture show the white
// background, as they did on the old picture box, and the dot packer can read it as plain words.
class WorkCanvas
{
public:
    WorkCanvas() = default;

    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    QSize size() const { return m_image.size(); }
    bool isEmpty() const { return m_image.isNull(); }

    // Drops the content; the canvas has no size until the next picture or reset.
    void clear() { m_image = QImage(); }
    // An all-white canvas of the given size. False (and an empty canvas) when the size is empty
    // or the memory for it cannot be had.
    bool reset(QSize size);
    // The picture at its natural pixel size, drawn over white.
    bool setPicture(const QImage& picture);
    // New size with the content kept at the top-left corner, pixel for pixel; new area is white.
    bool resize(QSize size);

    ColourValue colourValue(int x, int y) const;

    // Read-only access for the dot packer and for tests; always Format_RGB32 when not empty.
    const QImage& image() const { return m_image; }
    // For drawing text in black on the white canvas.
    QPaintDevice* paintDevice() { return &m_image; }

private:
    QImage m_image;
};

// Adds white columns at the right up to the smallest multiple of unit that is at least the width,
// and white rows at the bottom up to minHeight when the canvas is lower. Never scales.
void WidenCanvas(WorkCanvas& canvas, int unit, int minHeight = 0);

// Cuts the canvas after its rightmost pure black column (ColourValue 0), rounded up to a multiple
// of unit; a canvas without black becomes unit wide. Grey edge pixels of smoothed text do not count.
void TrimToInk(WorkCanvas& canvas, int unit);
