#include "imaging/DotPacker.h"

#include <array>
#include <climits>

#if defined(CD_HAVE_AVX2_PACKER)
#include <immintrin.h>
#endif

namespace {

// Swapping the bytes of a pixel 0xAARRGGBB gives 0xBBGGRRAA = ColourValue << 8 | alpha. Whatever the
// alpha, that word is below threshold << 8 exactly when the ColourValue is below the threshold, so
// the dot test is one swap and one unsigned compare.
inline quint32 swappedThreshold(ColourValue threshold)
{
    return quint32(threshold) << 8;
}

inline const quint32* rowAt(const PixelRect& rect, int y)
{
    return reinterpret_cast<const quint32*>(rect.bits + rect.stride * y) + rect.left;
}

} // namespace

void packDotsPortable(const PixelRect& rect, ColourValue threshold, char* out)
{
    const quint32 limit = swappedThreshold(threshold);
    for (int y = 0; y < rect.rows; ++y) {
        const quint32* pixels = rowAt(rect, y);
        for (int x = 0; x < rect.width; x += 8) {
            unsigned byte = 0;
            for (int i = 0; i < 8; ++i)
                byte = (byte << 1) | unsigned(__builtin_bswap32(pixels[x + i]) < limit);
            *out++ = char(byte);
        }
    }
}

#if defined(CD_HAVE_AVX2_PACKER)

namespace {

// The vector compare yields pixel 0 in bit 0; the devices want it in bit 7.
constexpr std::array<char, 256> kReversedBits = [] {
    std::array<char, 256> table{};
    for (int i = 0; i < 256; ++i) {
        int reversed = 0;
        for (int bit = 0; bit < 8; ++bit)
            reversed |= ((i >> bit) & 1) << (7 - bit);
        table[size_t(i)] = char(reversed);
    }
    return table;
}();

} // namespace

bool avx2Supported()
{
    return __builtin_cpu_supports("avx2");
}

__attribute__((target("avx2"))) void packDotsAvx2(const PixelRect& rect, ColourValue threshold, char* out)
{
    const __m256i swapBytes = _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, //
                                               3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
    // AVX2 compares signed words only: flipping the top bit of both sides orders them as unsigned.
    const __m256i flip = _mm256_set1_epi32(INT_MIN);
    const __m256i limit = _mm256_set1_epi32(int(swappedThreshold(threshold) ^ 0x80000000u));
    for (int y = 0; y < rect.rows; ++y) {
        const quint32* pixels = rowAt(rect, y);
        for (int x = 0; x < rect.width; x += 8) {
            const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + x));
            const __m256i key = _mm256_xor_si256(_mm256_shuffle_epi8(p, swapBytes), flip);
            const __m256i dots = _mm256_cmpgt_epi32(limit, key);
            *out++ = kReversedBits[size_t(_mm256_movemask_ps(_mm256_castsi256_ps(dots)))];
        }
    }
}

#endif

PackDots dotPacker()
{
#if defined(CD_HAVE_AVX2_PACKER)
    static const PackDots packer = avx2Supported() ? &packDotsAvx2 : &packDotsPortable;
#else
    static const PackDots packer = &packDotsPortable;
#endif
    return packer;
}
