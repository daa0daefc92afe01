#include "imaging/Dithering.h"

#include <array>

namespace {

struct Share
{
    int dx;
    int dy;
    int weight;
};

// The neighbours each kernel feeds and their shares of the error, in 1/16 (Floyd-Steinberg) and
// 1/8 (Atkinson; two eighths are dropped on purpose, which keeps dark and light areas clean).
constexpr std::array<Share, 4> kFloydSteinberg{{{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}}};
constexpr int kFloydSteinbergDivisor = 16;
constexpr std::array<Share, 6> kAtkinson{{{1, 0, 1}, {2, 0, 1}, {-1, 1, 1}, {0, 1, 1}, {1, 1, 1}, {0, 2, 1}}};
constexpr int kAtkinsonDivisor = 8;

// Rows of error ahead of the current one, with two columns of margin on each side so the kernels
// need no edge tests; what falls into a margin is lost, as at the picture's edge.
template <size_t N>
void diffuse(const QImage& picture, int width, int level, const std::array<Share, N>& shares, int divisor,
             int rowsAhead, std::vector<quint8>& dots)
{
    const int height = picture.height();
    const int stride = width + 4;
    std::vector<int> errors(size_t(stride) * size_t(rowsAhead + 1), 0);
    for (int y = 0; y < height; ++y) {
        int* rows[3] = {};
        for (int r = 0; r <= rowsAhead; ++r)
            rows[r] = errors.data() + size_t((y + r) % (rowsAhead + 1)) * size_t(stride) + 2;
        const auto* pixels = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        quint8* out = dots.data() + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            const int value = greyOf(pixels[x]) + rows[0][x];
            const bool dot = value < level;
            out[x] = dot ? 1 : 0;
            const int error = value - (dot ? 0 : 255);
            for (const Share& s : shares)
                rows[s.dy][x + s.dx] += error * s.weight / divisor;
        }
        // The row just finished becomes the farthest row ahead, empty again.
        std::fill(rows[0] - 2, rows[0] - 2 + stride, 0);
    }
}

} // namespace

std::vector<quint8> ditherDots(const QImage& picture, int width, Dithering dithering, int level)
{
    std::vector<quint8> dots(size_t(std::max(0, width)) * size_t(picture.height()), 0);
    if (width <= 0 || picture.isNull() || width > picture.width())
        return dots;
    const QImage rgb = picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
    switch (dithering) {
    case Dithering::FloydSteinberg:
        diffuse(rgb, width, level, kFloydSteinberg, kFloydSteinbergDivisor, 1, dots);
        break;
    case Dithering::Atkinson:
        diffuse(rgb, width, level, kAtkinson, kAtkinsonDivisor, 2, dots);
        break;
    case Dithering::None:
        break;
    }
    return dots;
}
