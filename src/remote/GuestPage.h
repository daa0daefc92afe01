#pragma once

#include <QByteArray>
#include <QString>

// The page guests open on their phones: one text field with a live count, the room PIN when one
// is asked, a send button and, for passing the address on, its QR code. Everything it needs is in
// the page itself: it works on a venue's Wi-Fi without the internet.
QByteArray guestPageHtml(const QString& pageAddress, bool pinAsked);

// Text as it may stand inside an HTML element or a quoted attribute.
QString htmlEscaped(const QString& text);
