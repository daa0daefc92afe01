/*
 * Turns text into a QR module matrix through libqrencode and draws that matrix as a self-contained
 * SVG. encodeQr keeps only each module's colour; qrSvg reads the matrix through QrMatrix::dark and
 * shifts every dark module past a four-module quiet zone.
 */
#include "remote/QrCode.h"

#include <qrencode.h>

#include <memory>

std::optional<QrMatrix> encodeQr(const QByteArray& text)
{
    // The unique_ptr frees the library's code through QRcode_free on every return. Version 0 lets
    // the library choose the smallest version the text fits.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(text.constData(), 0, QR_ECLEVEL_M), &QRcode_free);
    if (!code)
        return std::nullopt;
    QrMatrix qr;
    qr.size = code->width;
    // The width is widened to qsizetype before squaring, so the byte count is computed in the
    // wider type.
    qr.dots.resize(qsizetype(qr.size) * qr.size);
    // The library's lowest bit of each byte is the module's colour; the others say what it is part of.
    for (qsizetype i = 0; i < qr.dots.size(); ++i)
        qr.dots[i] = char(code->data[i] & 1);
    return qr;
}

QString qrSvg(const QrMatrix& qr, int module)
{
    constexpr int kQuiet = 4;
    // Worked example: a 21-module code at 6 pixels a module gives (21 + 8) * 6 = 174 pixels a
    // side.
    const int side = (qr.size + 2 * kQuiet) * module;
    QString path;
    for (int y = 0; y < qr.size; ++y) {
        for (int x = 0; x < qr.size; ++x) {
            if (qr.dark(x, y))
                path += QStringLiteral("M%1 %2h%3v%3h-%3z").arg((x + kQuiet) * module).arg((y + kQuiet) * module).arg(module);
        }
    }
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" viewBox=\"0 0 %1 %1\">"
                          "<rect width=\"%1\" height=\"%1\" fill=\"#fff\"/><path fill=\"#000\" d=\"%2\"/></svg>")
        .arg(side)
        .arg(path);
}
