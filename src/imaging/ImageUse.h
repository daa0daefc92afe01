#pragma once

#include "common/Prompter.h"
#include "imaging/DotMatrix.h"
#include "imaging/PictureOptions.h"

#include <QSize>
#include <QStringView>

#include <functional>
#include <optional>
#include <span>

class WorkCanvas;

// What a dot picture is made for. Each use has its own size limits, its own width unit and packing.
enum class ImageUse
{
    StaticPicture,       // static panel, "下载图片"
    StaticText,          // static panel, "下载字符" (text rendered in a desktop font)
    SendPicture,         // send panel, temporary picture
    SendText,            // send panel, static text in a desktop font
    LargeMessagePicture, // graphic short message from a picture, 48-dot cells
    SmallMessagePicture, // graphic short message from a picture, 32-dot cells
    LargeMessageText,    // graphic short message from typed text, 48-dot cells
    SmallMessageText,    // graphic short message from typed text, 32-dot cells
};

enum class LimitCheck
{
    Width,  // the picture or rendered text as it came, before widening
    Height, // likewise
    Pixels, // width x height, likewise
    Cells,  // cells of the finished strip (width / cell size), after widening
};

// One row of the size limit table: the use is refused when the measure is above limit. When
// valueSuffix is not empty, the measured value and the suffix follow the text.
struct SizeLimit
{
    ImageUse use;
    LimitCheck check;
    qint64 limit;
    QStringView text;
    QStringView valueSuffix;
    MsgIcon icon;
};

// All limits of all uses, each use's rows in the order they are checked.
std::span<const SizeLimit> sizeLimits();

// Cell size of a short message use (48 or 32); 0 for the others.
int cellSizeOf(ImageUse use);

// The first row of the use that the size breaks among the rows of the given checks, or nullptr.
const SizeLimit* exceededLimit(ImageUse use, QSize size, std::initializer_list<LimitCheck> checks);
QString limitMessage(const SizeLimit& limit, QSize size);

// The refusal in numbers, for the operator who must shrink the picture: its size, the limit it
// broke and, for a picture's own measures, the largest size in its proportions that every limit
// of the use lets through. "图片 1000 × 300，宽度超过上限 864 像素；按原比例最大可用 864 × 259".
QString refusalDetail(const SizeLimit& limit, QSize size);

// Told of every refusal by a size limit, with its detail, after its message box (a status line
// keeps it in view). One listener for the program, or none.
namespace SizeRefusals {
using Listener = std::function<void(const QString& detail)>;
void setListener(Listener listener);
} // namespace SizeRefusals

// Width, height and pixel limits of the use on a loaded picture (before widening) or on rendered
// text. Shows the first failing row's message (empty title) and returns false.
bool checkSizeLimits(Prompter& prompter, ImageUse use, QSize size);
// Cell count limits of a short message use on the finished strip.
bool checkCellLimits(Prompter& prompter, ImageUse use, QSize strip);

// The whole path from what is on the canvas to the dots a use sends: its size limits, widening to
// its unit (16, or the cell size with the cell size as minimum height), the cell limits, then the
// packing of the use. Nothing after a limit message; the canvas then keeps the picture.
std::optional<DotMatrix> prepareDots(Prompter& prompter, WorkCanvas& canvas, ImageUse use,
                                     DotThreshold threshold);

// The largest size within the use's width, height and pixel limits with the picture's aspect
// ("缩放到合适大小"); the size itself when it is within them already.
QSize fittedSize(ImageUse use, QSize size);
// Scales the canvas down to fittedSize (smoothly, over white); false when it was within the limits.
bool ScaleToFit(WorkCanvas& canvas, ImageUse use);

// prepareDots for a picture with the operator's options: scaled to fit first when asked, then the
// same limits and widening, then the options' extraction (row packing uses; the cell uses take the
// options' threshold only). With plain options it is prepareDots with the options' threshold.
std::optional<DotMatrix> prepareDots(Prompter& prompter, WorkCanvas& canvas, ImageUse use,
                                     const PictureOptions& options);
