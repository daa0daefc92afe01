// Arbitrary bytes as a picture file: decoding, the size limits of every picture use, widening and
// both packings. Whatever the file holds, the program must neither crash nor leak, and every
// matrix it would send must have exactly the size its layout promises.

#include "common/Prompter.h"
#include "imaging/ImageUse.h"
#include "imaging/PictureFile.h"
#include "imaging/WorkCanvas.h"

#include <QBuffer>
#include <QCoreApplication>

#include <cstdlib>

namespace {

class SilentPrompter : public Prompter
{
public:
    MsgAnswer message(const MessageRequest& request) override { return request.defaultAnswer; }
    QString openFile(const FileRequest&) override { return {}; }
    QString saveFile(const SaveRequest&) override { return {}; }
};

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The GIF, JPEG and ICO decoders are plugins; the application object finds them as the program does.
    static QCoreApplication app(*argc, *argv);
    // Decoders complain about every damaged file; the fuzzer's own output is what matters.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QImage picture = decodePicture(&buffer);
    if (picture.isNull())
        return 0;
    WorkCanvas loaded;
    if (!loaded.setPicture(picture))
        return 0;
    require(loaded.size() == picture.size());

    // The gray adjustment comes from the last byte, so thresholds over the whole range are tried.
    const int k = size > 0 ? int(data[size - 1]) * 4 - 500 : 0;
    SilentPrompter prompter;
    for (ImageUse use : {ImageUse::StaticPicture, ImageUse::SendPicture, ImageUse::LargeMessagePicture,
                         ImageUse::SmallMessagePicture}) {
        WorkCanvas canvas = loaded;
        const auto matrix = prepareDots(prompter, canvas, use, DotThreshold::adjusted(k));
        if (!matrix)
            continue;
        require(matrix->width >= picture.width() && matrix->height >= picture.height());
        const int cellSize = cellSizeOf(use);
        if (cellSize == 0) {
            require(matrix->width % 16 == 0 && matrix->width - picture.width() < 16);
            require(matrix->bytes.size() == qsizetype(matrix->height) * matrix->width / 8);
        } else {
            require(matrix->height == cellSize && matrix->width % cellSize == 0);
            require(matrix->bytes.size() == qsizetype(matrix->cellCount()) * cellSize * cellSize / 8);
        }
    }
    return 0;
}
