// The per-pixel arithmetic shared by the raster loops: fixed point, the paint modes, and
// their one-, four- and eight-pixel forms. Internal to the renderer.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/render/Raster.h"

// SSE2 is part of every x86-64; elsewhere (or with KV_RASTER_SCALAR, to test the plain loops)
// the same arithmetic runs one pixel at a time and gives the same pixels.
#if defined(__SSE2__) && !defined(KV_RASTER_SCALAR)
#include <emmintrin.h>
#define KV_RASTER_SSE2 1
#ifdef __wasm_simd128__
#include <wasm_simd128.h>  // where a WebAssembly instruction does an SSE2 sequence's work
#endif
// Machines with AVX2 (checked at run time) filter eight pixels at a time; KV_RASTER_NO_AVX2
// keeps to the SSE2 loops, to test them on such machines.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(KV_RASTER_NO_AVX2)
#include <immintrin.h>
#define KV_RASTER_AVX2 1
#define KV_TARGET_AVX2 __attribute__((target("avx2")))
// The per-pixel helpers of the AVX2 loops: inlined, so their vectors stay in registers.
#define KV_INLINE_AVX2 __attribute__((target("avx2"), always_inline)) inline
#endif
#endif

namespace eng {
namespace raster {
namespace detail {

// Texel coordinates are 16.16 fixed point. The filter blends across a row by u's fraction
// rounded to 1/64 (weights 64 − f and f, small enough for byte lanes, and no coarser than the
// 1/128 steps of a truncated 7-bit fraction), then down by v's fraction to 15 bits (a signed
// 16-bit multiplier); each row blend is at most 255 × 64, so every step fits a 16-bit lane.
constexpr int kFracBits = 16;
constexpr int64_t kOne = int64_t(1) << kFracBits;
constexpr int kAcrossBits = 6;
constexpr int kAcrossOne = 1 << kAcrossBits;
constexpr int kDownBits = 15;
constexpr int kChunk = 256;  // nearest samples taken before they are painted

enum class Mode { Replace, Over, Add };

inline uint32_t div255(uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

inline int64_t toFixed(double v) {
    // Far beyond any texture, yet small enough that a coordinate plus a step times a frame's
    // width stays well inside 64 bits, even for degenerate mappings.
    const double limit = 1e6;
    return static_cast<int64_t>(std::llround(std::max(-limit, std::min(limit, v)) * double(kOne)));
}

// ---- one pixel at a time: tails, and everything without SSE2 ----

inline uint32_t scalePixel(uint32_t s, const Paint& p) {
    return (div255((s >> 24) * p.a) << 24) | (div255(((s >> 16) & 0xff) * p.r) << 16) |
           (div255(((s >> 8) & 0xff) * p.g) << 8) | div255((s & 0xff) * p.b);
}

inline uint32_t overPixel(uint32_t s, uint32_t d) {
    const uint32_t inv = 255 - (s >> 24);
    if (inv == 0) {
        return s;
    }
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t c = ((s >> shift) & 0xff) + div255(((d >> shift) & 0xff) * inv);
        out |= std::min<uint32_t>(c, 255) << shift;
    }
    return out;
}

inline uint32_t addPixel(uint32_t s, uint32_t d) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t c = ((s >> shift) & 0xff) + ((d >> shift) & 0xff);
        out |= std::min<uint32_t>(c, 255) << shift;
    }
    return out;
}

template <bool Tint, Mode M>
inline void paintOne(uint32_t* dst, uint32_t s, const Paint& p) {
    if (Tint) {
        s = scalePixel(s, p);
    }
    if (M == Mode::Replace) {
        *dst = s;
    } else if (s != 0) {
        *dst = M == Mode::Add ? addPixel(s, *dst) : overPixel(s, *dst);
    }
}

inline uint32_t acrossWeight(int64_t u) {
    constexpr int drop = kFracBits - kAcrossBits;
    return static_cast<uint32_t>(((u & (kOne - 1)) + (int64_t(1) << (drop - 1))) >> drop);
}

inline uint32_t downWeight(int64_t v) {
    return static_cast<uint32_t>((v & (kOne - 1)) >> (kFracBits - kDownBits));
}

// The filter of the vector loops, one channel at a time: the down blend rounds down, as their
// high-half multiply does, so every path gives the same pixels.
inline uint32_t bilinear(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, uint32_t fx,
                         uint32_t fy) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t top =
            ((tl >> shift) & 0xff) * (kAcrossOne - fx) + ((tr >> shift) & 0xff) * fx;
        const uint32_t bottom =
            ((bl >> shift) & 0xff) * (kAcrossOne - fx) + ((br >> shift) & 0xff) * fx;
        const uint32_t m = (top * ((1u << kDownBits) - fy) + bottom * fy) >> kDownBits;
        out |= ((m + kAcrossOne / 2) >> kAcrossBits) << shift;
    }
    return out;
}

#if KV_RASTER_SSE2

// div255 in eight lanes: (t + (t >> 8)) >> 8 is the high half of t × 257.
inline __m128i div255x8(__m128i x) {
    const __m128i t = _mm_add_epi16(x, _mm_set1_epi16(128));
#ifdef __wasm_simd128__
    // WebAssembly has no high-half multiply (it takes two widening ones and a shuffle): the
    // shifts give the same lanes.
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
#else
    return _mm_mulhi_epu16(t, _mm_set1_epi16(257));
#endif
}

// Each pixel's alpha in its four 16-bit lanes.
inline __m128i alphaLanes(__m128i s) {
#ifdef __wasm_simd128__
    return wasm_i8x16_shuffle(s, s, 6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
#else
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xff), 0xff);
#endif
}

// Over of eight 16-bit channels (two pixels): s + d × (255 − αs) / 255.
inline __m128i overx2(__m128i s, __m128i d) {
    const __m128i alpha = alphaLanes(s);
    const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(255), alpha);
    return _mm_add_epi16(s, div255x8(_mm_mullo_epi16(d, inv)));
}

#endif

#if KV_RASTER_SSE2

// Paints four source pixels onto four target pixels; `factors` holds the paint's factors as
// 16-bit lanes, twice.
template <bool Tint, Mode M>
inline void paintFour(uint32_t* dst, __m128i s, __m128i factors, bool keepsAlpha) {
    const __m128i zero = _mm_setzero_si128();
    auto* out = reinterpret_cast<__m128i*>(dst);
    if (M != Mode::Replace && _mm_movemask_epi8(_mm_cmpeq_epi32(s, zero)) == 0xffff) {
        return;  // nothing to add
    }
    // Opaque samples under a paint that keeps alpha cover what was there: no blending.
    bool opaque = false;
    if (M == Mode::Over && keepsAlpha) {
        const __m128i alphaMask = _mm_set1_epi32(int(0xff000000u));
        opaque =
            _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alphaMask), alphaMask)) == 0xffff;
        if (!Tint && opaque) {
            _mm_storeu_si128(out, s);
            return;
        }
    }
    __m128i lo = _mm_unpacklo_epi8(s, zero);
    __m128i hi = _mm_unpackhi_epi8(s, zero);
    if (Tint) {
        lo = div255x8(_mm_mullo_epi16(lo, factors));
        hi = div255x8(_mm_mullo_epi16(hi, factors));
    }
    if (opaque) {
        _mm_storeu_si128(out, _mm_packus_epi16(lo, hi));
        return;
    }
    if (M == Mode::Over) {
        const __m128i d = _mm_loadu_si128(out);
        _mm_storeu_si128(out, _mm_packus_epi16(overx2(lo, _mm_unpacklo_epi8(d, zero)),
                                               overx2(hi, _mm_unpackhi_epi8(d, zero))));
        return;
    }
    if (Tint) {
        s = _mm_packus_epi16(lo, hi);
    }
    _mm_storeu_si128(out, M == Mode::Add ? _mm_adds_epu8(s, _mm_loadu_si128(out)) : s);
}

// Whether a 16.16 coordinate fits a 32-bit lane with room for steps.
inline bool fitsLanes(int64_t v) {
    return v > -(int64_t(1) << 30) && v < (int64_t(1) << 30);
}

inline __m128i factorLanes(const Paint& p) {
    return _mm_set_epi16(p.a, p.r, p.g, p.b, p.a, p.r, p.g, p.b);
}

#endif

#if KV_RASTER_AVX2

KV_TARGET_AVX2 inline __m256i div255x16(__m256i x) {
    return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

KV_TARGET_AVX2 inline __m256i overx4(__m256i s, __m256i d) {
    // Each pixel's alpha into its four lanes, in one byte shuffle.
    const __m256i spread = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15,
                                            6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    const __m256i alpha = _mm256_shuffle_epi8(s, spread);
    const __m256i inv = _mm256_sub_epi16(_mm256_set1_epi16(255), alpha);
    return _mm256_add_epi16(s, div255x16(_mm256_mullo_epi16(d, inv)));
}

// Eight samples as 16-bit channels, the way the filter leaves them and the painting takes
// them: samples 0, 1, 4, 5 in `lo`, 2, 3, 6, 7 in `hi` (the byte unpacks' order).
struct Wide {
    __m256i lo, hi;
};

// paintFour, eight pixels wide.
template <bool Tint, Mode M>
KV_INLINE_AVX2 void paintEight(uint32_t* dst, Wide s, __m256i factors, bool keepsAlpha) {
    const __m256i zero = _mm256_setzero_si256();
    auto* out = reinterpret_cast<__m256i*>(dst);
    const __m256i either = _mm256_or_si256(s.lo, s.hi);
    if (_mm256_testz_si256(either, either)) {
        return;  // nothing to add
    }
    // Opaque samples under a paint that keeps alpha cover what was there: no blending. Two
    // channels of at most 255 have all eight bits in common only when both are 255.
    bool opaque = false;
    if (M == Mode::Over && keepsAlpha) {
        const __m256i alphaLanes = _mm256_set1_epi64x(int64_t(0xff) << 48);
        opaque = _mm256_testc_si256(_mm256_and_si256(s.lo, s.hi), alphaLanes);
        if (!Tint && opaque) {
            _mm256_storeu_si256(out, _mm256_packus_epi16(s.lo, s.hi));
            return;
        }
    }
    __m256i lo = s.lo;
    __m256i hi = s.hi;
    if (Tint) {
        lo = div255x16(_mm256_mullo_epi16(lo, factors));
        hi = div255x16(_mm256_mullo_epi16(hi, factors));
    }
    if (opaque) {
        _mm256_storeu_si256(out, _mm256_packus_epi16(lo, hi));
        return;
    }
    if (M == Mode::Over) {
        const __m256i d = _mm256_loadu_si256(out);
        _mm256_storeu_si256(out, _mm256_packus_epi16(overx4(lo, _mm256_unpacklo_epi8(d, zero)),
                                                     overx4(hi, _mm256_unpackhi_epi8(d, zero))));
        return;
    }
    _mm256_storeu_si256(out,
                        _mm256_adds_epu8(_mm256_packus_epi16(lo, hi), _mm256_loadu_si256(out)));
}

KV_INLINE_AVX2 __m256i loadEight(const uint32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

inline bool hasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Pixels before p reaches a 32-byte boundary: eight-pixel stores that straddle cache lines cost
// more.
inline int pixelsToAlign(const uint32_t* p) {
    return static_cast<int>(((32 - (reinterpret_cast<uintptr_t>(p) & 31)) & 31) / 4);
}

#endif

// Paints n source pixels onto n target pixels the way the paint says.
void paintRow(uint32_t* dst, const uint32_t* src, int n, const Paint& p);

}  // namespace detail
}  // namespace raster
}  // namespace eng
