#pragma once

#include "link/Addressing.h"

#include <QByteArray>
#include <QList>

// The frames of the send panel. Each takes the resolved target; where the queue travels inside
// the frame it is appended here, where it goes as a second write the caller sends
// AddressTarget::queue itself.

enum class CaptionFont : quint8 { Large = 0x00, Small = 0x01 };
inline constexpr quint8 kBootFlag = 0x20;

// Scrolling text in a built-in font: frame with the queue, then a header with the byte count,
// then the encoded text.
QList<QByteArray> scrollTextWrites(const AddressTarget& to, bool append, CaptionFont font, bool boot,
                                   const QByteArray& text);
// A stored graphic short message replaces the scrolling message (queue as a second write).
QByteArray messageRefreshFrame(const AddressTarget& to, CaptionFont size, quint8 number);
// The same, put ahead of the scrolling message (queue appended).
QByteArray messageAppendFrame(const AddressTarget& to, CaptionFont size, quint8 number);
// A stored combined shortcut: scroll now (action 0) or make it the boot scroll (action 1).
QByteArray shortcutScrollFrame(const AddressTarget& to, quint8 number, quint8 action);
// Orders the device to close a layer after `seconds`: scrolling (layer 1) or static (layer 0).
QByteArray autoCloseFrame(const AddressTarget& to, quint16 seconds, bool scrollLayer);
// A picture stored in the device: show now (action 0) or make it the boot picture (action 1).
QByteArray storedPictureFrame(const AddressTarget& to, quint8 action, quint8 number, quint16 seconds);

// Where and how the device shows static content.
struct StaticPlacement
{
    quint8 horizontalOffset = 3; // 0..62
    quint16 verticalPosition = 150;
    quint8 background = 16;      // 0..16
    quint8 brightness = 1;       // 0..3
    quint8 attribute() const { return quint8(background + 32 * brightness); }
};

// A dot picture for temporary display: the frame; the dots follow as the second write.
QByteArray pictureShowFrame(const AddressTarget& to, int width, int height, const StaticPlacement& at);
// Static text in a built-in font: the frame; the encoded text follows as the second write.
QByteArray staticTextFrame(const AddressTarget& to, CaptionFont font, quint8 lineSpacing, const StaticPlacement& at,
                           quint8 textBytes);
