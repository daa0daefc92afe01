/*
 * Reads a static-panel field as a decimal number and checks it against that field's range in a
 * fixed table. It returns either the rounded whole value or the field's refusal message.
 */
#include "content/StaticFields.h"

#include "common/TextFile.h"

#include <cmath>

namespace {

struct FieldRange
{
    StaticField field;
    double low;
    double high;
    const char16_t* refusal;
};

constexpr FieldRange kRanges[] = {
    {StaticField::HorizontalPosition, 0, 1024, u"“水平位移”必须为0-1024的十进制数"},
    {StaticField::VerticalPosition, 0, 620, u"“垂直位移”必须为0-620的十进制数"},
    {StaticField::DotSize, 1, 560, u"“字符点阵”必须为1-560的十进制数"},
    {StaticField::GrayAdjustment, -500, 500, u"“点阵提取时灰度调整”必须为-500～500之间的十进制数"},
};

const FieldRange& rangeOf(StaticField field)
{
    for (const FieldRange& r : kRanges) {
        if (r.field == field)
            return r;
    }
    // This is a fallback for a field missing from the table; each of the four enumerators has an
    // entry.
    return kRanges[0];
}

} // namespace

FieldReading readStaticField(StaticField field, const QString& text)
{
    const FieldRange& range = rangeOf(field);
    FieldReading reading;
    reading.refusal = QString::fromUtf16(range.refusal);
    const std::optional<double> value = TextFile::parseDecimal(text);
    if (!value)
        return reading;
    // The adjustment's rule compares the exact value; the other rules compare the rounded one.
    const double whole = std::nearbyint(*value);
    const double compared = field == StaticField::GrayAdjustment ? *value : whole;
    if (compared < range.low || compared > range.high)
        return reading;
    reading.value = int(whole);
    // The refusal is cleared only here, so every failing path returns the message with no value.
    reading.refusal.clear();
    return reading;
}
