#pragma once

#include "link/PortDescription.h"

#include <QList>

class QComboBox;

// The port list's drop-down shows beside each entry ("COM1") the device node or network address it
// stands for, the USB adapter's product name and whether the node is there now. The entries' own
// texts stay as they are: script mode and COM.TXT know the list by them.
namespace PortListView {

enum Role {
    PathRole = 0x0100 + 40, // Qt::UserRole + 40: the node or address
    PresentRole,            // bool; absent for network addresses, which are not probed
    DetailRole,             // the summary line drawn beside the entry
};

// Draws the descriptions; once, when the list is made.
void install(QComboBox* list);
// Puts the descriptions of COM1..COM12 on entries 1..12 and widens the drop-down to show them.
void describe(QComboBox* list, const QList<PortDescription>& ports);

} // namespace PortListView
