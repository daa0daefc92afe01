#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The dots of a QR code, a square of `size` modules, dark where set.
struct QrMatrix
{
    int size = 0;
    QByteArray dots; // size * size, row by row, 1 for dark

    bool dark(int x, int y) const { return dots.at(y * size + x) != 0; }
};

// The text as a QR code with medium error correction; nothing when it is too long for one.
std::optional<QrMatrix> encodeQr(const QByteArray& text);
// An SVG image of the code with its quiet zone of four modules, `module` pixels a module: drawn
// inline in a page, so that a phone needs nothing from elsewhere to show it.
QString qrSvg(const QrMatrix& qr, int module = 6);
