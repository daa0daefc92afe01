/*
 * Reads the fixed-size font library from a file and sends it to every device block by block.
 * FontLibraryDownloader::run opens the port, then for each block calls the hook, writes the
 * header, drains, writes the block, waits for the first 0x55, pauses and checks the late bytes.
 * The result records where and why it stopped, and an opened port is always closed.
 */
#include "content/FontLibrary.h"

#include "common/Clock.h"
#include "link/CommandFrame.h"
#include "link/SerialLink.h"

#include <QIODevice>

namespace {
const QString kFontAck = QStringLiteral("55");
constexpr char kFontAckByte = 0x55;
} // namespace

QByteArray fontBlockHeader(int block)
{
    return CommandFrame::build(kBroadcast, CommandClass::FontBlock, {quint8(block)});
}

std::optional<QByteArray> readFontLibrary(QIODevice* file, qint64* fileSize)
{
    if (fileSize)
        *fileSize = -1;
    if (file == nullptr || !file->isReadable())
        return std::nullopt;
    // A random-access file reports its whole size, even past the library; a sequential one can
    // only report what was read, which is set after the loop.
    if (fileSize && !file->isSequential())
        *fileSize = file->size();
    QByteArray library(kFontLibraryBytes, Qt::Uninitialized);
    qint64 got = 0;
    // read may return fewer bytes than asked, so this loops until the buffer is full or read
    // returns 0 at the end or -1 on error.
    while (got < kFontLibraryBytes) {
        const qint64 n = file->read(library.data() + got, kFontLibraryBytes - got);
        if (n <= 0)
            break;
        got += n;
    }
    if (fileSize && file->isSequential())
        *fileSize = got;
    if (got < kFontLibraryBytes)
        return std::nullopt;
    return library;
}

QString fontFileTooShortText(qint64 fileSize)
{
    return QStringLiteral("字库文件不完整：字库需要%1字节，所选文件只有%2字节。没有发送任何数据。")
        .arg(kFontLibraryBytes)
        .arg(std::max<qint64>(fileSize, 0));
}

QString fontBlockErrorText(int block)
{
    return QStringLiteral("返回错误2  ") + QString::number(block);
}

QString fontCancelledText(int blocksStored)
{
    return QStringLiteral("字库下载已取消。设备中现在只有前%1块字库数据（共%2块），字库不完整，"
                          "显示的字符可能不正确。请重新下载字库，新的下载将从第0块开始。")
        .arg(blocksStored)
        .arg(kFontBlocks);
}

FontLibraryDownloader::FontLibraryDownloader(SerialLink& link, Clock& clock) : m_link(link), m_clock(clock) {}

FontDownloadResult FontLibraryDownloader::run(const QByteArray& library)
{
    FontDownloadResult result;
    if (library.size() < kFontLibraryBytes || !m_link.OpenPort()) {
        result.end = FontDownloadEnd::LinkFailed;
        return result;
    }
    for (int block = 0; block < kFontBlocks; ++block) {
        result.block = block;
        if (m_beforeBlock && !m_beforeBlock(block)) {
            result.end = FontDownloadEnd::Cancelled;
            break;
        }
        if (!m_link.WriteBytes(fontBlockHeader(block)) || !m_link.DrainOutput() ||
            !m_link.WriteBytes(library.mid(qsizetype(block) * kFontBlockSize, kFontBlockSize))) {
            result.end = m_link.cancelled() ? FontDownloadEnd::Cancelled : FontDownloadEnd::LinkFailed;
            break;
        }
        // The device answers once the whole block has crossed the line and been stored; at a slow
        // speed the block alone takes seconds (8.5 s at 4,800 baud). Every device on the line
        // answers with its own 0x55: the first ends the wait, the others arrive during the pause.
        const int acks = m_link.ReceiveAcknowledgements(kFontAckByte, kFontAckTimeoutMs, m_link.msStillOnLine(), 0);
        // A negative count means other bytes came; they are shown in hex instead of "55".
        result.reply = acks > 0 ? kFontAck : acks == 0 ? QStringLiteral("Err") : toHexText(m_link.LastReplyBytes());
        if (acks <= 0) {
            result.end = m_link.cancelled()  ? FontDownloadEnd::Cancelled
                         : m_link.failed()   ? FontDownloadEnd::LinkFailed
                                             : FontDownloadEnd::NotAcknowledged;
            break;
        }
        m_clock.pause(kFontBlockPauseMs);
        const QByteArray late = m_link.TakeLateInput();
        // The other devices' answers arrive during the pause. Any byte among them that is not 0x55
        // stops the download; an empty input passes.
        if (late.count(kFontAckByte) != late.size()) {
            result.reply = toHexText(late);
            result.end = FontDownloadEnd::NotAcknowledged;
            break;
        }
        // A cancel seen after this block was acknowledged counts that block as stored, so block
        // becomes the number of blocks now held by the devices.
        if (m_link.cancelled()) {
            result.block = block + 1;
            result.end = FontDownloadEnd::Cancelled;
            break;
        }
    }
    m_link.ClosePort();
    return result;
}
