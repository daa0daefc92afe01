/*
 * Turns typed text or a picture file into the strip of cells a device keeps as a numbered short
 * message, sends it, and notes it in the record file. prepareText and preparePicture render on the
 * shared WorkCanvas and run every check before asking for the address, so a refusal never opens
 * the port. SendShortMessage then writes the frame and the data, and record updates DXD or DXX
 * afterwards. messageTextWrites runs the same text path on a private canvas with a NotePrompter,
 * so the preview gets its bytes and any refusal becomes a note rather than a prompt.
 */
#include "content/ShortMessage.h"

#include "common/NotePrompter.h"
#include "common/ProgramDirs.h"
#include "common/Prompter.h"
#include "imaging/ImageUse.h"
#include "imaging/PictureFile.h"
#include "imaging/WorkCanvas.h"
#include "link/CommandFrame.h"
#include "link/SerialLink.h"
#include "records/RecordLists.h"

#include <QFileInfo>

namespace {

const QString kErrorTitle = QStringLiteral("错误");

ImageUse textUse(MessageSize size)
{
    return size == MessageSize::Large ? ImageUse::LargeMessageText : ImageUse::SmallMessageText;
}

ImageUse pictureUse(MessageSize size)
{
    return size == MessageSize::Large ? ImageUse::LargeMessagePicture : ImageUse::SmallMessagePicture;
}

// Full-width forms U+FF01..U+FF5E move down by 0xFEE0: 'Ａ' U+FF21 becomes 'A' U+0041. The
// ideographic space becomes a plain space, and every other character is kept.
QString halfWidth(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        if (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E)
            c = QChar(c.unicode() - 0xFEE0);
        else if (c.unicode() == 0x3000)
            c = QLatin1Char(' ');
    }
    return out;
}

} // namespace

int messageCellSize(MessageSize size)
{
    return size == MessageSize::Large ? 48 : 32;
}

QString messageRecordFile(MessageSize size)
{
    return size == MessageSize::Large ? QStringLiteral("DXD") : QStringLiteral("DXX");
}

QByteArray shortMessageFrame(const AddressTarget& to, const ShortMessageHeader& header)
{
    // The cell count N appears twice and the slot goes out zero-based, so slot 1 is sent as 0. The
    // queue bytes follow the frame unchanged.
    const quint8 cells = quint8(header.cells);
    return CommandFrame::build(to.target, CommandClass::ShortMessage,
                               {0x01, cells, quint8(header.size), quint8(header.slot - 1),
                                quint8(header.showNow ? 1 : 0), to.queueCount, cells}) +
           to.queue;
}

QByteArray shortMessageData(const DotMatrix& strip, MessageKind kind)
{
    const int cells = strip.cellCount();
    // A 3-cell text strip ends with its packed bytes followed by 01 03 03 A1 F2 A1 EE A1 EE A1 EE.
    QByteArray data = strip.bytes;
    data.append(char(0x01));
    data.append(char(quint8(cells)));
    data.append(char(quint8(cells)));
    data.append("\xA1\xF2", 2);
    const char mark = kind == MessageKind::Text ? char(0xEE) : char(0xF5);
    for (int i = 0; i < cells; ++i) {
        data.append(char(0xA1));
        data.append(mark);
    }
    return data;
}

QString withoutTrailingLineBreaks(QString text)
{
    // Strips any mix of CR and LF from the end, so "ab\r\n\r\n" becomes "ab"; breaks inside the
    // text are kept.
    while (text.endsWith(QLatin1Char('\r')) || text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

QString textRecordText(const QString& text)
{
    QString line = text;
    // Only CR LF pairs become a space; a lone CR or LF stays as it is.
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    return line;
}

QString pictureRecordText(QSize strip, const QString& path)
{
    return QStringLiteral("(图片%1 x %2) ").arg(strip.width()).arg(strip.height()) +
           halfWidth(QFileInfo(path).fileName());
}

ShortMessageDownload::ShortMessageDownload(Prompter& prompter, WorkCanvas& canvas, RecordLists& records,
                                           const ProgramDirs& dirs)
    : m_prompter(prompter), m_canvas(canvas), m_records(records), m_dirs(dirs)
{
}

std::optional<DotMatrix> messageTextStrip(Prompter& prompter, WorkCanvas& canvas, const MessageTextInput& in)
{
    // Six blanks alone would store one empty cell under a blank record line.
    if (in.text.isEmpty()) {
        prompter.critical(EmptyMessageText.toString(), kErrorTitle);
        return std::nullopt;
    }
    MessageTextStyle style = in.style;
    // The cell size always follows the message size, whatever the style passed in carried.
    style.cellSize = messageCellSize(in.size);
    const RenderResult result = RenderMessageText(canvas, in.text.split(QStringLiteral("\r\n")), style);
    if (!result.ok()) {
        prompter.critical(result.error);
        return std::nullopt;
    }
    // This runs on the same canvas RenderMessageText has just drawn on, after it.
    return prepareDots(prompter, canvas, textUse(in.size), DotThreshold());
}

CommandWrites messageTextWrites(const MessageTextInput& in)
{
    NotePrompter notes;
    WorkCanvas canvas;
    const std::optional<DotMatrix> strip = messageTextStrip(notes, canvas, in);
    // A refusal gives no writes, only the note a prompt would have shown.
    if (!strip)
        return {{}, notes.note()};
    const ShortMessageHeader header{in.size, in.slot, true, strip->cellCount()};
    return {{shortMessageFrame(AddressTarget{}, header), shortMessageData(*strip, MessageKind::Text)},
            in.showNow ? QString()
                       : QStringLiteral("没有勾选“下载完毕立即显示”：下载后设备只保存，这里画出调用它时的样子")};
}

std::optional<PreparedMessage> ShortMessageDownload::prepareText(const MessageTextInput& in,
                                                                 const Resolver& resolveAddress, bool* rendered)
{
    if (rendered)
        *rendered = false;
    const std::optional<DotMatrix> strip = messageTextStrip(m_prompter, m_canvas, in);
    if (!strip)
        return std::nullopt;
    // Set before the address is asked for, so it stays true when resolveAddress refuses.
    if (rendered)
        *rendered = true;
    const std::optional<AddressTarget> to = resolveAddress();
    if (!to)
        return std::nullopt;
    return PreparedMessage{ShortMessageHeader{in.size, in.slot, in.showNow, strip->cellCount()},
                           shortMessageData(*strip, MessageKind::Text), *to, textRecordText(in.text)};
}

std::optional<PreparedMessage> ShortMessageDownload::preparePicture(const MessagePictureInput& in,
                                                                    const Resolver& resolveAddress)
{
    // This fills m_canvas, which prepareDots reads next.
    const std::optional<LoadedPicture> loaded = LoadPictureFile(m_prompter, m_canvas, m_dirs.programDir());
    if (!loaded)
        return std::nullopt;
    const std::optional<DotMatrix> strip = prepareDots(m_prompter, m_canvas, pictureUse(in.size), DotThreshold());
    if (!strip)
        return std::nullopt;
    const std::optional<AddressTarget> to = resolveAddress();
    if (!to)
        return std::nullopt;
    return PreparedMessage{ShortMessageHeader{in.size, in.slot, in.showNow, strip->cellCount()},
                           shortMessageData(*strip, MessageKind::Picture), *to,
                           pictureRecordText(QSize(strip->width, strip->height), loaded->path)};
}

bool SendShortMessage(SerialLink& link, const PreparedMessage& message)
{
    if (!link.OpenPort())
        return false;
    // Each write is drained before the next one. The && stops at the first failure, so nothing
    // after it is sent.
    const bool ok = link.WriteBytes(shortMessageFrame(message.to, message.header)) && link.DrainOutput() &&
                    link.WriteBytes(message.data) && link.DrainOutput();
    link.ClosePort();
    // The link's own failed state is checked as well, after the port is closed.
    return ok && !link.failed();
}

bool ShortMessageDownload::record(const PreparedMessage& message)
{
    const MessageSize size = message.header.size;
    QString error;
    // header.slot is passed unchanged as 1..30, not the zero-based value the frame carries.
    if (m_records.UpdateRecordSlot(messageRecordFile(size), message.header.slot, message.recordText, &error))
        return true;
    // The device has the message; only this computer's note of it is missing.
    m_prompter.inform(QStringLiteral("图文短信已发送，但无法更新记录文件%1.TXT：%2").arg(messageRecordFile(size), error),
                      MsgIcon::Exclamation);
    return false;
}
