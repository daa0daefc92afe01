#pragma once

#include "content/Shortcut.h"
#include "imaging/PictureOptions.h"
#include "link/CommandWrites.h"
#include "send/SendAction.h"

#include <QImage>

// What a click of "刷新发送" would write now with the send panel's inputs, to every device
// (address 255), for the preview: the mode's frames from the same builders and checks SendAction
// uses, the automatic close left out (it changes nothing until it runs out). The temporary picture
// is `picture`, as the file dialog would load it; nothing is asked and nothing is written to a file.
CommandWrites sendPreviewWrites(const SendInputs& in, const QImage& picture, const PictureOptions& options);

// What "保存" of the combined shortcut editor would write, to every device, followed by the send
// panel's call that scrolls stored shortcut `number` (1..16), for the preview. The short messages it
// calls are the devices' own: the preview knows none of their dots, and says so.
CommandWrites shortcutPreviewWrites(const ShortcutSegments& segments, int number, MessageSize size);
