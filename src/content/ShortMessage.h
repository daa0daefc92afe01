#pragma once

#include "imaging/DotMatrix.h"
#include "imaging/TextRaster.h"
#include "link/Addressing.h"
#include "link/CommandWrites.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Prompter;
class ProgramDirs;
class RecordLists;
class SerialLink;
class WorkCanvas;

// A graphic short message: a strip of square character cells a device stores in one of 30 slots
// of each size, for the scroll send modes to call up by number.
enum class MessageSize : quint8 { Large = 0, Small = 1 };
enum class MessageKind { Text, Picture };

inline constexpr int kMessageSlots = 30;

// 48 dots large, 32 small.
int messageCellSize(MessageSize size);
// The record file of the size: "DXD" large, "DXX" small.
QString messageRecordFile(MessageSize size);

struct ShortMessageHeader
{
    MessageSize size = MessageSize::Large;
    int slot = 1;         // 1..30
    bool showNow = true;  // "下载完毕立即显示"
    int cells = 0;
};

// The parameter frame (class 0x81): 5A 5B target 81 01 N size slot-1 show q N, then the queue.
QByteArray shortMessageFrame(const AddressTarget& to, const ShortMessageHeader& header);
// The cells as packed, then 01 N N A1 F2 and N pairs A1 EE (typed text) or A1 F5 (a picture): the
// devices read the pairs as one ◎ and a ☆ or □ per cell.
QByteArray shortMessageData(const DotMatrix& strip, MessageKind kind);

// The editor text without its trailing line breaks.
QString withoutTrailingLineBreaks(QString text);
// What the record file keeps for a typed message: its lines joined by single spaces.
QString textRecordText(const QString& text);
// What it keeps for a picture: "(图片128 x 32) logo.bmp", the file's name with full-width forms
// turned half-width.
QString pictureRecordText(QSize strip, const QString& path);

// Refused before anything is rendered (error icon, title "错误").
inline constexpr QStringView EmptyMessageText = u"没有要下载的字符，请先输入文字";

struct MessageTextInput
{
    QString text;            // the editor's text, trailing line breaks already removed
    MessageTextStyle style;  // font, size change, shift, bold; the cell size follows `size`
    MessageSize size = MessageSize::Large;
    int slot = 1;
    bool showNow = true;
};

// The typed text as the strip of cells the devices store (its checks, rendering and cell limits),
// or nothing after telling the operator why not.
std::optional<DotMatrix> messageTextStrip(Prompter& prompter, WorkCanvas& canvas, const MessageTextInput& in);
// What "下载字符" would write for the text, to every device, for the preview: the frame and the
// cells. The preview shows the message scrolling, so the frame asks for it to show at once whatever
// "下载完毕立即显示" says; the remark then says so.
CommandWrites messageTextWrites(const MessageTextInput& in);

struct MessagePictureInput
{
    MessageSize size = MessageSize::Large;
    int slot = 1;
    bool showNow = true;
};

struct MessageOutcome
{
    bool rendered = false; // the text passed its checks; the panel remembers it
    bool sent = false;     // the frame and the cells went out
    bool recorded = false; // the record file holds the slot's new line
};

// Text or picture to cells, cells to the devices, then the slot's line in the record file.
// Every refusal (empty text, character height, size and cell limits, a cancelled file choice,
// the address) comes before the port is opened. The devices never confirm a stored message.
class ShortMessageDownload
{
public:
    using Resolver = std::function<std::optional<AddressTarget>()>;

    ShortMessageDownload(SerialLink& link, Prompter& prompter, WorkCanvas& canvas, RecordLists& records,
                         const ProgramDirs& dirs);

    // Runs once the address is known, just before the port opens (the panel shows its progress).
    void setTransferStarting(std::function<void()> starting) { m_starting = std::move(starting); }

    MessageOutcome text(const MessageTextInput& in, const Resolver& resolveAddress);
    MessageOutcome picture(const MessagePictureInput& in, const Resolver& resolveAddress);

private:
    bool send(const ShortMessageHeader& header, const QByteArray& data, const Resolver& resolveAddress);
    bool record(MessageSize size, int slot, const QString& text);

    SerialLink& m_link;
    Prompter& m_prompter;
    WorkCanvas& m_canvas;
    RecordLists& m_records;
    const ProgramDirs& m_dirs;
    std::function<void()> m_starting;
};
