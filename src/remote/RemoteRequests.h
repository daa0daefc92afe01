#pragma once

#include "link/Addressing.h"
#include "send/SendMode.h"
#include "store/SendRecord.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <variant>

// A request the API turns away before anything is queued: the HTTP status and the words for the
// caller, in Chinese; the characters the devices cannot show when that was the reason.
struct ApiError
{
    int status = 400;
    QString error;
    QStringList characters;

    QJsonObject json() const;
};

template <typename T>
using ApiResult = std::variant<T, ApiError>;

// A scrolling caption in a built-in font, as the send panel's refresh send or append sends it.
struct CaptionRequest
{
    QString text;
    SendMode font = SendMode::ScrollLargeFont;
    bool append = false;
    int autoCloseSeconds = 0;
    AddressTarget target;
};

struct SwitchRequest
{
    bool on = true;
    AddressTarget target;
};

// The body's JSON, checked for its shape and types (400) and its values' ranges (422 for the
// seconds and the text; 400 for a target no frame can carry). A missing target is the broadcast.
ApiResult<CaptionRequest> parseCaptionRequest(const QByteArray& body);
ApiResult<SwitchRequest> parseSwitchRequest(const QByteArray& body);
// {"broadcast": true} | {"address": 0-254} | {"queue": [0-254, ...]} (1 to 255 addresses).
ApiResult<AddressTarget> parseTarget(const QJsonValue& value);

// A guest's message as the page posts it: {"text": "...", "pin": "1234"}.
struct GuestPost
{
    QString text;
    QString pin;
};
ApiResult<GuestPost> parseGuestPost(const QByteArray& body);

// "?limit=N": 1..1000, 20 when absent.
ApiResult<int> parseHistoryLimit(const QString& limitText);

// One history row as the API gives it: the table's columns under their own names.
QJsonObject historyRowJson(const SendRecord& row);
