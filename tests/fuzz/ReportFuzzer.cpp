// Arbitrary bytes as a device's caption report: the first three are the header, the rest the
// block. Whatever a device (or a noisy line) sends, the decoder must neither crash nor read past
// the block, and must give a report exactly when the block holds what the header promises.

#include "device/CaptionReport.h"

#include <QByteArray>
#include <QString>

#include <cstdlib>
#include <memory>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const size_t headerSize = size < 3 ? size : 3;
    const QByteArray header(reinterpret_cast<const char*>(data), qsizetype(headerSize));
    // The block in a buffer of its exact size, so that one byte read too far is caught.
    const size_t blockSize = size - headerSize;
    const std::unique_ptr<char[]> block(new char[blockSize > 0 ? blockSize : 1]);
    std::copy(data + headerSize, data + size, block.get());
    const QByteArrayView blockView(block.get(), qsizetype(blockSize));

    const std::optional<QString> report = FormatCaptionReport(QStringLiteral("7"), header, blockView);
    const int promised = captionReportBlockSize(header);
    require(report.has_value() == (promised >= 0 && qsizetype(blockSize) >= promised));
    if (report) {
        require(report->startsWith(QStringLiteral("          以下是地址码为 7 的字幕信息\r\n\r\n")));
        require(report->contains(QStringLiteral("\r\n滚动字符总数：")));
        require(report->contains(QStringLiteral("静止图文背景效果：")));
    }
    return 0;
}
