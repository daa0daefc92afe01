#pragma once

#include "content/StaticDisplay.h"
#include "imaging/PictureOptions.h"
#include "imaging/TextRaster.h"
#include "link/Addressing.h"
#include "link/CommandWrites.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "imaging/DotMatrix.h"

class Prompter;
class SerialLink;
class WorkCanvas;

// The static panel's download frame (class 0x88), 16 + q bytes: the picture's size, its place and
// attribute, the queue inside the frame, and a check byte, the XOR of everything from byte 4 on.
// The send panel's picture frame shares the class but has another layout and no reply.
QByteArray staticDownloadFrame(const AddressTarget& to, int width, int height, const StaticDisplay& at);
// The dots in one block, followed by their XOR.
QByteArray staticDataBlock(const QByteArray& dots);

// What "下载图片" would write for the picture on the canvas (at its natural size, as the dialog
// loads it) and "下载字符" for the text: the frame and the data block, or the message the download
// would refuse with. The canvas ends as the download leaves it (scaled, widened). Nothing is asked.
CommandWrites staticPictureWrites(WorkCanvas& canvas, const StaticDisplay& at, const PictureOptions& options,
                                  const AddressTarget& to = {});
CommandWrites staticTextWrites(WorkCanvas& canvas, const QStringList& lines, const StaticTextStyle& style,
                               const StaticDisplay& at, int grayAdjustment, const AddressTarget& to = {});

// Time the devices get to answer the parameter frame, and to store the data block once it has
// crossed the line.
inline constexpr int kParameterReplyMs = 1550;
inline constexpr int kDataReplyMs = 5550;

// The please-wait window of a download.
class DownloadProgress
{
public:
    virtual ~DownloadProgress() = default;
    virtual void show() = 0;
    // The data block goes out now: the window follows it on the line.
    virtual void followBlock() = 0;
    virtual void hide() = 0;
};

enum class StaticOutcome
{
    NotSent,        // refused, cancelled, or the port would not open: the operator was told why
    Done,           // both replies came: "下载完成！"
    NoParameterAck, // "参数传送后通信应答错误！1"; the data block was not sent
    NoDataAck,      // "图片数据传送后通信应答错误！2"
    LineFailed,     // a write failed; the link told the operator and closed the port
};

// The transfer that picture and text downloads share: the frame, 0x99 within 1,550 ms, the data
// block in one write, 0x99 after it. The progress window is on screen when it is called and hidden
// when it returns, before any message of a reply. Opens the port when it is closed and always
// closes it.
StaticOutcome SendStaticDots(SerialLink& link, Prompter& prompter, DownloadProgress& progress, const AddressTarget& to,
                             const DotMatrix& dots, const StaticDisplay& at);

// A download that passed its checks: the dots and where they go, ready for SendStaticDots.
struct StaticDots
{
    AddressTarget to;
    DotMatrix dots;
    StaticDisplay at;
    QString summary; // the picture's file and size, or the text, for the history
};

using StaticResolver = std::function<std::optional<AddressTarget>()>;

// The steps of a download before the port: the target, the picture dialog or the rendering, the
// size limits and the dots. Nothing when refused or cancelled (the operator was told).
// A picture takes the operator's picture options (dithering, inversion, scaling to fit) with the
// threshold of grayAdjustment; typed text always the plain threshold.
std::optional<StaticDots> PrepareStaticPicture(Prompter& prompter, WorkCanvas& canvas, const StaticDisplay& at,
                                               int grayAdjustment, const QString& startDir,
                                               const StaticResolver& resolve, const PictureOptions& options = {});
std::optional<StaticDots> PrepareStaticText(Prompter& prompter, WorkCanvas& canvas, const QStringList& lines,
                                            const StaticTextStyle& style, const StaticDisplay& at,
                                            int grayAdjustment, const StaticResolver& resolve);

// A picture file or rendered text downloaded as the devices' static picture. The caller has read
// the panel's fields; every check and dialog comes before the port is opened.
class StaticDownload
{
public:
    using Resolver = StaticResolver;

    StaticDownload(SerialLink& link, Prompter& prompter, WorkCanvas& canvas, DownloadProgress& progress);

    // How pictures become dots (dithering, inversion, scaling); their threshold is the grayAdjustment
    // of each download. Typed text always takes the plain threshold.
    void setPictureOptions(const PictureOptions& options) { m_options = options; }

    // "下载图片": the picture dialog starts in startDir.
    StaticOutcome picture(const StaticDisplay& at, int grayAdjustment, const QString& startDir,
                          const Resolver& resolve);
    // "下载字符": the lines as the text holder shows them.
    StaticOutcome text(const QStringList& lines, const StaticTextStyle& style, const StaticDisplay& at,
                       int grayAdjustment, const Resolver& resolve);

private:
    StaticOutcome send(const std::optional<StaticDots>& prepared);

    SerialLink& m_link;
    Prompter& m_prompter;
    WorkCanvas& m_canvas;
    DownloadProgress& m_progress;
    PictureOptions m_options;
};
