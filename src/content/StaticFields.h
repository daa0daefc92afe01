#pragma once

#include <QString>

#include <optional>

// The static panel's numeric fields as a command reads them. Their entry rules let an empty field,
// a negative number or a lone sign stand while the operator types; none of these can go into a
// frame, so a command that meets one is refused with a message naming the field, before anything
// is written.
enum class StaticField
{
    HorizontalPosition, // Text22 "水平位移", 0..1024
    VerticalPosition,   // Text9 "垂直位移", 0..620
    DotSize,            // Text12 "字符点阵", 1..560
    GrayAdjustment,     // Text23 "点阵提取时灰度调整", -500..500
};

struct FieldReading
{
    std::optional<int> value;
    QString refusal; // the message when there is no value

    bool ok() const { return value.has_value(); }
};

// A decimal number, rounded to a whole one with halves to the even neighbour, inside the field's
// range. The gray adjustment is compared exactly before it is rounded, as its entry rule does.
FieldReading readStaticField(StaticField field, const QString& text);
