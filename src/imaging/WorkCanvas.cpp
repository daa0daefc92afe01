/*
 * Keeps one QImage in Format_RGB32 on white. reset makes a blank one, setPicture either converts
 * an opaque picture or draws a transparent one over white, and resize, WidenCanvas and TrimToInk
 * change its size by copying rows into a fresh white image. When an image cannot be made, reset
 * and setPicture leave the canvas empty, while resize leaves it as it was.
 */
#include "imaging/WorkCanvas.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

bool WorkCanvas::reset(QSize size)
{
    // Cleared first, so a false return always leaves an empty canvas.
    m_image = QImage();
    if (size.isEmpty())
        return false;
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return false;
    image.fill(Qt::white);
    m_image = std::move(image);
    return true;
}

bool WorkCanvas::setPicture(const QImage& picture)
{
    if (!picture.hasAlphaChannel()) {
        // Nothing shows through an opaque picture: no white canvas to fill first.
        QImage opaque = picture.size().isEmpty() ? QImage() : picture.convertToFormat(QImage::Format_RGB32);
        m_image = std::move(opaque);
        return !m_image.isNull();
    }
    if (!reset(picture.size()))
        return false;
    QPainter painter(&m_image);
    // SourceOver blends each picture pixel by its alpha onto the white fill, so fully transparent
    // parts stay white.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(0, 0, picture);
    return true;
}

bool WorkCanvas::resize(QSize size)
{
    if (size == m_image.size())
        return true;
    if (size.isEmpty())
        return false;
    QImage resized(size, QImage::Format_RGB32);
    if (resized.isNull())
        return false; // the canvas keeps what it had
    resized.fill(Qt::white);
    const int rows = std::min(m_image.height(), size.height());
    // Four bytes per RGB32 pixel; shrinking 100 to 64 wide copies 256 bytes of each row, keeping
    // the left part.
    const size_t bytes = size_t(std::min(m_image.width(), size.width())) * 4;
    for (int y = 0; y < rows; ++y)
        std::memcpy(resized.scanLine(y), m_image.constScanLine(y), bytes);
    m_image = std::move(resized);
    return true;
}

ColourValue WorkCanvas::colourValue(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width() || y >= height())
        return -1;
    return colourValueOf(m_image.pixel(x, y));
}

void WidenCanvas(WorkCanvas& canvas, int unit, int minHeight)
{
    if (unit <= 0 || canvas.isEmpty())
        return;
    // Rounds up: width 50 with unit 16 becomes 64; width 64 stays 64.
    const int width = (canvas.width() + unit - 1) / unit * unit;
    const int height = std::max(canvas.height(), minHeight);
    canvas.resize(QSize(width, height));
}

void TrimToInk(WorkCanvas& canvas, int unit)
{
    if (unit <= 0 || canvas.isEmpty())
        return;
    const QImage& image = canvas.image();
    const int width = image.width();
    int lastInk = -1;
    // Scanning stops once ink is found in the last column, since nothing further right can be
    // found.
    for (int y = 0; y < image.height() && lastInk < width - 1; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = width - 1; x > lastInk; --x) {
            // The mask drops the alpha byte; only pure black (0x000000) counts as ink.
            if ((row[x] & 0xFFFFFF) == 0) {
                lastInk = x;
                break;
            }
        }
    }
    // Rightmost ink at x = 40 with unit 16: 41 columns round up to 48.
    const int trimmed = lastInk < 0 ? unit : (lastInk + 1 + unit - 1) / unit * unit;
    canvas.resize(QSize(trimmed, canvas.height()));
}
