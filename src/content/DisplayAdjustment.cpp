/*
 * Builds and sends the frames that nudge the static picture and store its place in every device on
 * the line. NudgeOffset works on a port the caller holds open and checks each three-byte answer
 * with decodeNudgeReply; SaveDisplayParams opens and closes the port itself.
 */
#include "content/DisplayAdjustment.h"

#include "common/Prompter.h"
#include "link/CommandFrame.h"
#include "link/SerialLink.h"

namespace {

constexpr quint8 kFixedMark = 0x02; // as in the static download frame
const QString kNoAnswer = QStringLiteral("通信应答错误！");

} // namespace

QByteArray nudgeFrame(NudgeAxis axis, NudgeDirection direction)
{
    // The direction byte goes out twice, because the check of a single byte is that byte itself.
    const quint8 d = quint8(direction);
    return CommandFrame::build(kBroadcast, CommandClass(quint8(axis)), {d, d});
}

QByteArray displayParamsFrame(const StaticDisplay& at)
{
    QByteArray frame = CommandFrame::build(kBroadcast, CommandClass::StorePosition,
                                           {quint8(at.x >> 8), quint8(at.x), quint8(at.y >> 8), quint8(at.y),
                                            at.attribute(), kFixedMark});
    // The check is the XOR of everything after the four header bytes: X, Y, the attribute and
    // kFixedMark. It is appended only after they are built, so sliced(4) sees exactly those six
    // bytes.
    frame += char(CommandFrame::xorCheck(QByteArrayView(frame).sliced(4)));
    return frame;
}

std::optional<NudgeReply> decodeNudgeReply(const QByteArray& bytes)
{
    if (bytes.size() != 3)
        return std::nullopt;
    const quint8 high = quint8(bytes[0]);
    const quint8 low = quint8(bytes[1]);
    // Big-endian: high 0x01 and low 0x2C give 300, and the check holds when the third byte is 0x01
    // ^ 0x2C = 0x2D.
    return NudgeReply{high * 256 + low, quint8(high ^ low) == quint8(bytes[2])};
}

std::optional<NudgeReply> NudgeOffset(SerialLink& link, Prompter& prompter, NudgeAxis axis, NudgeDirection direction)
{
    constexpr int kAnswerBytes = 3;
    if (!link.WriteBytes(nudgeFrame(axis, direction)))
        return std::nullopt;
    const QByteArray answers = link.ReceiveAnswers(kAnswerBytes, kAdjustmentReplyMs);
    if (answers.size() < kAnswerBytes) {
        // A link that failed has already told the operator, so only a silent line gets kNoAnswer.
        if (!link.failed())
            prompter.inform(kNoAnswer);
        return std::nullopt;
    }
    std::optional<NudgeReply> reply = decodeNudgeReply(answers.left(kAnswerBytes));
    // Every device answers, so the bytes must be whole three-byte replies, each with a good check:
    // 7 bytes fail at once, and 6 bytes pass only if the second reply checks too.
    bool whole = answers.size() % kAnswerBytes == 0;
    for (qsizetype i = kAnswerBytes; whole && i < answers.size(); i += kAnswerBytes)
        whole = decodeNudgeReply(answers.mid(i, kAnswerBytes))->checkOk;
    reply->checkOk = reply->checkOk && whole;
    if (!reply->checkOk)
        prompter.inform(QStringLiteral("通信应答错误！2"));
    return reply;
}

bool SaveDisplayParams(SerialLink& link, Prompter& prompter, const StaticDisplay& at)
{
    if (!link.OpenPort())
        return false;
    bool acknowledged = false;
    if (link.WriteBytes(displayParamsFrame(at))) {
        // Sent to every device: each acknowledges with its own 0x99.
        acknowledged = link.ReceiveAcknowledgements(kAckStored, kAdjustmentReplyMs) > 0;
        if (!acknowledged && !link.failed())
            prompter.inform(kNoAnswer);
    }
    // Reached on every path once the port is open, whether the write or the acknowledgement
    // failed.
    link.ClosePort();
    return acknowledged;
}
