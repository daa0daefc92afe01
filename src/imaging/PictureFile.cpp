#include "imaging/PictureFile.h"

#include "common/Prompter.h"
#include "imaging/WorkCanvas.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <cstdlib>

namespace {

// The formats a picture file may hold. Other decoders Qt carries (TIFF, WebP, TGA ...) are not
// offered: a file is judged by its content, and a guess such as TGA, which has no signature, must
// not turn a damaged file into a picture of noise.
bool isAcceptedFormat(const QByteArray& format)
{
    return format == "bmp" || format == "gif" || format == "jpeg" || format == "jpg" || format == "ico" ||
           format == "png";
}

quint32 le32(const QByteArray& b, int at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16 |
           quint32(quint8(b[at + 3])) << 24;
}

quint16 le16(const QByteArray& b, int at)
{
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}

// Qt's BMP reader fills the rows a file lacks with black and calls it a picture, so a file cut
// short would go out as a picture of noise: its rows must all be in the file. The header says
// where the rows begin and, for uncompressed rows, how many bytes they take.
bool bmpRowsComplete(QIODevice* device)
{
    const QByteArray head = device->peek(34);
    if (head.size() < 26)
        return false;
    const qint64 size = device->size();
    const qint64 offset = le32(head, 10);
    const quint32 headerSize = le32(head, 14);
    qint64 width = 0;
    qint64 height = 0;
    int bits = 0;
    quint32 compression = 0;
    if (headerSize == 12) { // the old OS/2 header
        width = le16(head, 18);
        height = le16(head, 20);
        bits = le16(head, 24);
    } else {
        if (head.size() < 34)
            return false;
        width = qint32(le32(head, 18));
        height = qint32(le32(head, 22));
        bits = le16(head, 28);
        compression = le32(head, 30);
    }
    if (offset > size)
        return false;
    // Run-length rows have no fixed size; the decoder stops at their end marker.
    constexpr quint32 kRgb = 0, kBitFields = 3, kAlphaBitFields = 6;
    if (compression != kRgb && compression != kBitFields && compression != kAlphaBitFields)
        return true;
    const qint64 rowBytes = (std::abs(width) * bits + 31) / 32 * 4;
    return offset + rowBytes * std::abs(height) <= size;
}

// A JPEG cut short loses its end marker: libjpeg warns and pads the picture with grey. The last
// scan must be followed by the end of the image (markers cannot occur inside coded data, where
// every 0xFF byte is stuffed; an embedded thumbnail's markers come before the main scans).
bool jpegComplete(QIODevice* device)
{
    const QByteArray bytes = device->peek(device->size());
    const qsizetype lastScan = bytes.lastIndexOf(QByteArrayView("\xFF\xDA", 2));
    return lastScan >= 0 && bytes.indexOf(QByteArrayView("\xFF\xD9", 2), lastScan) >= 0;
}

} // namespace

QImage decodePicture(QIODevice* device)
{
    if (device == nullptr || !device->isReadable())
        return {};
    const QByteArray format = QImageReader::imageFormat(device);
    if (!isAcceptedFormat(format))
        return {};
    if ((format == "bmp" && !bmpRowsComplete(device)) || ((format == "jpeg" || format == "jpg") && !jpegComplete(device)))
        return {};
    QImageReader reader(device, format);
    reader.setAutoDetectImageFormat(false);
    // The picture is shown at its stored pixel size and orientation, as the devices' tools did.
    reader.setAutoTransform(false);
    return reader.read();
}

std::optional<LoadedPicture> LoadPictureFile(Prompter& prompter, WorkCanvas& canvas, const QString& startDir)
{
    const QString path = prompter.openFile({PictureFileFilter.toString(), startDir});
    if (path.isEmpty())
        return std::nullopt;

    canvas.clear();
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    // Only a file: a FIFO would wait for a writer, a device would be read for ever.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        prompter.critical(PictureUnreadableMessage.toString() + name);
        return std::nullopt;
    }
    const QImage picture = decodePicture(&file);
    if (picture.isNull() || !canvas.setPicture(picture)) {
        canvas.clear();
        prompter.critical(PictureUndecodableMessage.toString() + name);
        return std::nullopt;
    }
    return LoadedPicture{path, canvas.size()};
}

QString pictureSummary(const QString& path, QSize size)
{
    return QStringLiteral("%1（%2 x %3）").arg(QFileInfo(path).fileName()).arg(size.width()).arg(size.height());
}
