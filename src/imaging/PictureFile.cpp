#include "imaging/PictureFile.h"

#include "common/Prompter.h"
#include "imaging/WorkCanvas.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace {

// The formats a picture file may hold. Other decoders Qt carries (TIFF, WebP, TGA ...) are not
// offered: a file is judged by its content, and a guess such as TGA, which has no signature, must
// not turn a damaged file into a picture of noise.
bool isAcceptedFormat(const QByteArray& format)
{
    return format == "bmp" || format == "gif" || format == "jpeg" || format == "jpg" || format == "ico" ||
           format == "png";
}

} // namespace

QImage decodePicture(QIODevice* device)
{
    if (device == nullptr || !device->isReadable())
        return {};
    const QByteArray format = QImageReader::imageFormat(device);
    if (!isAcceptedFormat(format))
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
    if (!file.open(QIODevice::ReadOnly)) {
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
