/*
 * Builds the send panel's byte frames for a resolved target. Each builder passes a command class
 * and its one-byte parameters to CommandFrame::build, then appends the wider fields and, for most
 * commands, the queue bytes. Two-byte numbers go high byte first through appendWord.
 * scrollTextWrites returns three separate writes. messageRefreshFrame leaves the queue off, and
 * the caller sends it as a second write.
 */
#include "send/SendCommands.h"

#include "link/CommandFrame.h"

namespace {

// High byte first: 600 (0x0258) becomes 0x02 then 0x58.
void appendWord(QByteArray& bytes, quint16 value)
{
    bytes.append(char(value >> 8));
    bytes.append(char(value & 0xFF));
}

QByteArray frame(const AddressTarget& to, CommandClass cls, std::initializer_list<quint8> parameters)
{
    return CommandFrame::build(to.target, cls, parameters);
}

} // namespace

QList<QByteArray> scrollTextWrites(const AddressTarget& to, bool append, CaptionFont font, bool boot,
                                   const QByteArray& text)
{
    // The second parameter byte is 1 for append and 0 for refresh; the queue goes inside this
    // first write.
    QByteArray first = frame(to, CommandClass::ScrollText, {to.queueCount, quint8(append ? 1 : 0)});
    first.append(to.queue);
    QByteArray header;
    // The font value (0x00 or 0x01) is ORed with kBootFlag 0x20, so a small-font boot scroll sends
    // 0x21. The 16-bit text byte count follows.
    header.append(char(quint8(font) | (boot ? kBootFlag : 0)));
    appendWord(header, quint16(text.size()));
    return {first, header, text};
}

QByteArray messageRefreshFrame(const AddressTarget& to, CaptionFont size, quint8 number)
{
    // Unlike messageAppendFrame, no queue is appended here.
    return frame(to, CommandClass::ShowMessageReplace, {quint8(size), number, 0x00, to.queueCount});
}

QByteArray messageAppendFrame(const AddressTarget& to, CaptionFont size, quint8 number)
{
    return frame(to, CommandClass::ShowMessageAppend, {quint8(size), number, 0x00, to.queueCount}) + to.queue;
}

QByteArray shortcutScrollFrame(const AddressTarget& to, quint8 number, quint8 action)
{
    return frame(to, CommandClass::Shortcut, {number, to.queueCount, action}) + to.queue;
}

QByteArray autoCloseFrame(const AddressTarget& to, quint16 seconds, bool scrollLayer)
{
    QByteArray bytes = frame(to, CommandClass::AutoClose, {to.queueCount});
    appendWord(bytes, seconds);
    bytes.append(char(scrollLayer ? 0x01 : 0x00));
    return bytes + to.queue;
}

QByteArray storedPictureFrame(const AddressTarget& to, quint8 action, quint8 number, quint16 seconds)
{
    QByteArray bytes = frame(to, CommandClass::StoredPicture, {action, number, to.queueCount});
    appendWord(bytes, seconds);
    return bytes + to.queue;
}

QByteArray pictureShowFrame(const AddressTarget& to, int width, int height, const StaticPlacement& at)
{
    // The width travels as a count of 8-dot bytes: a width of 256 sends 32, and any remainder of
    // the division is dropped.
    QByteArray bytes = frame(to, CommandClass::DotPicture, {quint8(width / 8)});
    appendWord(bytes, quint16(height));
    bytes.append(char(at.horizontalOffset));
    appendWord(bytes, at.verticalPosition);
    // attribute() is background + 32 × brightness: background 16 with brightness 1 gives 48.
    bytes.append(char(at.attribute()));
    bytes.append(char(0x01));
    bytes.append(char(to.queueCount));
    bytes.append(char(0x00));
    return bytes + to.queue;
}

QByteArray staticTextFrame(const AddressTarget& to, CaptionFont font, quint8 lineSpacing, const StaticPlacement& at,
                           quint8 textBytes)
{
    // The vertical position needs two bytes, so it is appended after the one-byte parameters.
    QByteArray bytes = frame(to, CommandClass::StaticText, {to.queueCount, quint8(font), lineSpacing,
                                                            at.horizontalOffset});
    appendWord(bytes, at.verticalPosition);
    bytes.append(char(at.attribute()));
    bytes.append(char(textBytes));
    return bytes + to.queue;
}
