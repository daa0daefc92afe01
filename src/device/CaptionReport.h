#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

class Prompter;
class SerialLink;

// A device tells what it is set to show in two parts: a 3-byte header (the length n of its stored
// scrolling text, big-endian, and the scrolling font), then a block of n text bytes followed by a
// 39-byte status record.
inline constexpr int kReportHeaderSize = 3;
inline constexpr int kReportStatusSize = 39;

// 5A 5B A 84 FE: the report request to one address.
QByteArray captionReportRequest(quint8 address);

// n + 39 for a header; -1 when the header is not 3 bytes.
int captionReportBlockSize(QByteArrayView header);

// The report as the operator reads it, headed by the address as typed. Nothing when the header is
// not 3 bytes or the block is shorter than the header promises; bytes after the promised block are
// ignored. Two-byte fields, the text length included, are read unsigned.
std::optional<QString> FormatCaptionReport(const QString& addressText, QByteArrayView header, QByteArrayView block);

struct CaptionReportReply
{
    QByteArray header;
    QByteArray block;
};

// Asks the device at `address` for its report and reads both parts whole. `beforeBlock` runs once
// the header has told the block's size. The block's wait is bounded by twice its time on the line
// plus a margin, however slowly its bytes trickle in. Nothing after telling the operator that no
// device answered or that the answer was not a report (or after a port failure, already shown).
// Opens and closes the port.
std::optional<CaptionReportReply> RequestCaptionReport(SerialLink& link, Prompter& prompter, quint8 address,
                                                       const std::function<void(int blockBytes)>& beforeBlock = {});
