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

// A message that passed its checks: the frame's header, the cells and where they go, and the line
// the record file gets once it is on the line.
struct PreparedMessage
{
    ShortMessageHeader header;
    QByteArray data;
    AddressTarget to;
    QString recordText;
};

// The frame, then the cells, each drained; opens and closes the port. False when the port could
// not be opened or a write failed (already shown). The devices never confirm a stored message.
bool SendShortMessage(SerialLink& link, const PreparedMessage& message);

// Text or picture to cells before anything goes out, and the slot's line in the record file after.
// Every refusal (empty text, character height, size and cell limits, a cancelled file choice,
// the address) comes before the port is opened.
class ShortMessageDownload
{
public:
    using Resolver = std::function<std::optional<AddressTarget>()>;

    ShortMessageDownload(Prompter& prompter, WorkCanvas& canvas, RecordLists& records, const ProgramDirs& dirs);

    // `rendered` tells whether the text passed its checks (the panel remembers it then), even when
    // the address was refused afterwards.
    std::optional<PreparedMessage> prepareText(const MessageTextInput& in, const Resolver& resolveAddress,
                                               bool* rendered = nullptr);
    std::optional<PreparedMessage> preparePicture(const MessagePictureInput& in, const Resolver& resolveAddress);
    // The slot's new line once the message went out; false (and the operator told) when the file
    // could not be written.
    bool record(const PreparedMessage& message);

private:
    Prompter& m_prompter;
    WorkCanvas& m_canvas;
    RecordLists& m_records;
    const ProgramDirs& m_dirs;
};
