#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class Clock;
class QIODevice;
class SerialLink;

// A device's character font library: 51 blocks of 4,096 bytes, each announced by a header and
// acknowledged by the device with 0x55 once stored. Always for every device on the line.
inline constexpr int kFontBlocks = 51;
inline constexpr int kFontBlockSize = 4096;
inline constexpr qint64 kFontLibraryBytes = qint64(kFontBlocks) * kFontBlockSize; // 208,896
// Per block: the acknowledgement's time-out once the block is on the line, and the pause after it.
inline constexpr int kFontAckTimeoutMs = 5500;
inline constexpr int kFontBlockPauseMs = 20;

// 5A 5B FF 91 and the block number.
QByteArray fontBlockHeader(int block);

// The library part of a font file: its first 208,896 bytes, never read beyond. Nothing when the
// file is shorter (an empty or cut-off file) or cannot be read; `fileSize` then says how long it was
// (-1 when it could not be read at all).
std::optional<QByteArray> readFontLibrary(QIODevice* file, qint64* fileSize = nullptr);
// The refusal of a short file (error icon, title "错误").
QString fontFileTooShortText(qint64 fileSize);

enum class FontDownloadEnd
{
    Complete,
    NotAcknowledged, // `block` got no 0x55 in time
    Cancelled,       // stopped before `block`; blocks 0 .. block-1 are in the devices
    LinkFailed,      // the port could not be opened or a write failed (already shown)
};

struct FontDownloadResult
{
    FontDownloadEnd end = FontDownloadEnd::Complete;
    int block = 0;
    QString reply; // what came instead of "55"; "Err" when nothing came
};

// "返回错误2  7": block 7 was not acknowledged.
QString fontBlockErrorText(int block);
// What a cancelled download leaves in the devices.
QString fontCancelledText(int blocksStored);

// Header, drain, block, acknowledgement, pause: no pipelining, so a device that stores slowly is
// never overrun. Opens the port and closes it at the end, whatever the end.
class FontLibraryDownloader
{
public:
    FontLibraryDownloader(SerialLink& link, Clock& clock);

    // Runs before each block with its number (the window runs its events there); returning false
    // stops the download cleanly before that block.
    void setBeforeBlock(std::function<bool(int block)> beforeBlock) { m_beforeBlock = std::move(beforeBlock); }

    // `library` holds at least 208,896 bytes (readFontLibrary); only those are sent.
    FontDownloadResult run(const QByteArray& library);

private:
    SerialLink& m_link;
    Clock& m_clock;
    std::function<bool(int)> m_beforeBlock;
};
