/*
 * Turns the scroll parameter panel's choices into three forms. The first is a frame naming the
 * target and its queue; the second is the 13-byte block written after it. The third is the
 * twenty-digit text that parseGdcs reads back and checks against the list sizes. The yellow rule
 * is tested both in sentBackground and in the block, on brightness position 4.
 */
#include "send/ScrollParameters.h"

#include "link/CommandFrame.h"

#include <algorithm>

namespace {

QString hexByte(int value)
{
    // Only the low byte is written, as two upper-case digits: 10 gives "0A", and a line of 400
    // gives "01" then "90" for its high and low byte.
    return QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QByteArray scrollParametersFrame(const AddressTarget& to)
{
    // The queue count is the only data given to build; the queue's bytes are appended after the
    // frame.
    return CommandFrame::build(to.target, CommandClass::ScrollParameters, {to.queueCount}) + to.queue;
}

int sentBackground(const ScrollParameterChoice& choice)
{
    return choice.at(ScrollList::Brightness) == kYellowBrightness ? kYellowBackground
                                                                   : choice.at(ScrollList::Background);
}

QByteArray scrollParametersBlock(const ScrollParameterChoice& choice)
{
    const bool yellow = choice.at(ScrollList::Brightness) == kYellowBrightness;
    QByteArray block;
    // The count list starts at one pass, which the devices call 2.
    block.append(char(choice.at(ScrollList::Count) + 2));
    block.append(char(quint8(choice.line >> 8)));
    block.append(char(quint8(choice.line)));
    block.append(char(yellow ? kYellowSentBrightness : choice.at(ScrollList::Brightness)));
    block.append(char(sentBackground(choice)));
    block.append(char(choice.at(ScrollList::BarTop)));
    block.append(char(choice.at(ScrollList::BarBottom)));
    block.append(char(choice.at(ScrollList::Speed)));
    // The devices move the caption in steps of four dots.
    block.append(char(choice.at(ScrollList::Offset) * 4));
    block.append(char(0x00)); // the one video input
    block.append(char(choice.keep ? 1 : 0));
    block.append(char(quint8(choice.pauseSeconds >> 8)));
    block.append(char(quint8(choice.pauseSeconds)));
    return block;
}

QString gdcsText(const ScrollParameterChoice& choice)
{
    QString text = hexByte(choice.at(ScrollList::Count));
    text += hexByte(choice.line >> 8);
    text += hexByte(choice.line);
    for (int i = 1; i < kScrollListCount; ++i)
        text += hexByte(choice.lists[size_t(i)]);
    return text;
}

std::optional<KeptScrollParameters> parseGdcs(const QString& text)
{
    QString digits = text;
    digits.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    digits = digits.trimmed();
    if (digits.size() != 20)
        return std::nullopt;
    // toInt alone would take a sign or a blank inside a pair.
    const auto isHexDigit = [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
    };
    if (!std::all_of(digits.cbegin(), digits.cend(), isHexDigit))
        return std::nullopt;
    int values[10];
    for (int i = 0; i < 10; ++i)
        values[i] = QStringView(digits).mid(2 * i, 2).toInt(nullptr, 16);
    KeptScrollParameters kept;
    kept.lists[0] = values[0];
    // Values of 0x01 and 0x90 give 1 * 256 + 144 = 400.
    kept.line = values[1] * 256 + values[2];
    for (int i = 1; i < kScrollListCount; ++i)
        kept.lists[size_t(i)] = values[i + 2];
    for (int i = 0; i < kScrollListCount; ++i) {
        // Each position must lie inside its list, so the single-entry video list accepts only 0
        // and the count list accepts 0 to 24.
        if (kept.lists[size_t(i)] < 0 || kept.lists[size_t(i)] >= kScrollListSizes[size_t(i)])
            return std::nullopt;
    }
    // Two bytes can carry up to 65535, more than any scan line.
    if (kept.line > kMaxScrollLine)
        return std::nullopt;
    return kept;
}
