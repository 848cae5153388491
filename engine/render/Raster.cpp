#include "engine/render/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

// SSE2 is part of every x86-64; elsewhere (or with KV_RASTER_SCALAR, to test the plain loops)
// the same arithmetic runs one pixel at a time and gives the same pixels.
#if defined(__SSE2__) && !defined(KV_RASTER_SCALAR)
#include <emmintrin.h>
#define KV_RASTER_SSE2 1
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

namespace {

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

int64_t toFixed(double v) {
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
    return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

// Over of eight 16-bit channels (two pixels): s + d × (255 − αs) / 255.
inline __m128i overx2(__m128i s, __m128i d) {
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xff), 0xff);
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

inline __m128i factorLanes(const Paint& p) {
    return _mm_set_epi16(p.a, p.r, p.g, p.b, p.a, p.r, p.g, p.b);
}

#endif

// One texel, with the edge rule for coordinates outside the source.
template <Edge E>
inline uint32_t tap(const Source& s, int64_t x, int64_t y) {
    if (E == Edge::Clamp) {
        x = std::max<int64_t>(0, std::min<int64_t>(s.width - 1, x));
        y = std::max<int64_t>(0, std::min<int64_t>(s.height - 1, y));
    } else if (x < 0 || y < 0 || x >= s.width || y >= s.height) {
        return 0;
    }
    return s.pixels[static_cast<size_t>(y) * s.stride + static_cast<size_t>(x)];
}

// One bilinear sample at 16.16 texel (u, v), already moved back half a texel to the top-left
// tap. Right shifts of negative coordinates floor them.
template <Edge E>
inline uint32_t sampleOne(const Source& s, int64_t u, int64_t v) {
    const int64_t ix = u >> kFracBits;
    const int64_t iy = v >> kFracBits;
    uint32_t tl, tr, bl, br;
    if (static_cast<uint64_t>(ix) < static_cast<uint64_t>(s.width - 1) &&
        static_cast<uint64_t>(iy) < static_cast<uint64_t>(s.height - 1)) {
        const size_t stride = static_cast<size_t>(s.stride);
        const uint32_t* p = s.pixels + static_cast<size_t>(iy) * stride + static_cast<size_t>(ix);
        tl = p[0];
        tr = p[1];
        bl = p[stride];
        br = p[stride + 1];
    } else {
        tl = tap<E>(s, ix, iy);
        tr = tap<E>(s, ix + 1, iy);
        bl = tap<E>(s, ix, iy + 1);
        br = tap<E>(s, ix + 1, iy + 1);
    }
    return (tl | tr | bl | br) == 0 ? 0 : bilinear(tl, tr, bl, br, acrossWeight(u), downWeight(v));
}

#if KV_RASTER_SSE2

inline bool fitsLanes(int64_t v) {
    return v > -(int64_t(1) << 30) && v < (int64_t(1) << 30);
}

// The source fits the four-at-a-time path: texel offsets y · stride + x come out of one 16-bit
// multiply-add.
inline bool fitsFour(const Source& s) {
    return s.stride < 32768 && s.height < 32768 && s.width < 32768;
}

// Four samples at once where all their taps lie inside the source; false (nothing written) when
// one does not. u and v hold the four coordinates, moved back half a texel.
inline bool sampleFour(const Source& s, __m128i u, __m128i v, __m128i& result) {
    const __m128i ix = _mm_srai_epi32(u, kFracBits);
    const __m128i iy = _mm_srai_epi32(v, kFracBits);
    const __m128i minusOne = _mm_set1_epi32(-1);
    const __m128i inside =
        _mm_and_si128(_mm_and_si128(_mm_cmpgt_epi32(ix, minusOne),
                                    _mm_cmplt_epi32(ix, _mm_set1_epi32(s.width - 1))),
                      _mm_and_si128(_mm_cmpgt_epi32(iy, minusOne),
                                    _mm_cmplt_epi32(iy, _mm_set1_epi32(s.height - 1))));
    if (_mm_movemask_epi8(inside) != 0xffff) {
        return false;
    }
    alignas(16) int32_t offsets[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(offsets),
                    _mm_madd_epi16(_mm_or_si128(_mm_slli_epi32(ix, 16), iy),
                                   _mm_set1_epi32((1 << 16) | s.stride)));
    const size_t stride = static_cast<size_t>(s.stride);
    const uint32_t* p0 = s.pixels + offsets[0];
    const uint32_t* p1 = s.pixels + offsets[1];
    const uint32_t* p2 = s.pixels + offsets[2];
    const uint32_t* p3 = s.pixels + offsets[3];
    auto pair = [](const uint32_t* p) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    };
    // [tl tr] of samples 0 and 1, of 2 and 3, then the same one row down; split into tl and tr.
    auto split = [](__m128i ab, __m128i cd, __m128i& left, __m128i& right) {
        const __m128 x = _mm_castsi128_ps(ab);
        const __m128 y = _mm_castsi128_ps(cd);
        left = _mm_castps_si128(_mm_shuffle_ps(x, y, _MM_SHUFFLE(2, 0, 2, 0)));
        right = _mm_castps_si128(_mm_shuffle_ps(x, y, _MM_SHUFFLE(3, 1, 3, 1)));
    };
    __m128i tl, tr, bl, br;
    split(_mm_unpacklo_epi64(pair(p0), pair(p1)), _mm_unpacklo_epi64(pair(p2), pair(p3)), tl, tr);
    split(_mm_unpacklo_epi64(pair(p0 + stride), pair(p1 + stride)),
          _mm_unpacklo_epi64(pair(p2 + stride), pair(p3 + stride)), bl, br);
    const __m128i zero = _mm_setzero_si128();
    const __m128i any = _mm_or_si128(_mm_or_si128(tl, tr), _mm_or_si128(bl, br));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(any, zero)) == 0xffff) {
        result = zero;
        return true;
    }
    // bilinear's weights, four samples at a time, copied into both 16-bit halves.
    const __m128i fracMask = _mm_set1_epi32(int(kOne - 1));
    const __m128i fx =
        _mm_srli_epi32(_mm_add_epi32(_mm_and_si128(u, fracMask),
                                     _mm_set1_epi32(1 << (kFracBits - kAcrossBits - 1))),
                       kFracBits - kAcrossBits);
    const __m128i fy = _mm_srli_epi32(_mm_and_si128(v, fracMask), kFracBits - kDownBits);
    auto both = [](__m128i w) { return _mm_or_si128(w, _mm_slli_epi32(w, 16)); };
    const __m128i right = both(fx);
    const __m128i left = both(_mm_sub_epi32(_mm_set1_epi32(kAcrossOne), fx));
    const __m128i down = both(fy);
    auto across = [&](__m128i a, __m128i b) {
        return _mm_add_epi16(_mm_mullo_epi16(a, left), _mm_mullo_epi16(b, right));
    };
    // top + (bottom − top) × fy / 2^15, the difference doubled so the high half is the quotient.
    auto blend = [&](__m128i top, __m128i bottom) {
        const __m128i m = _mm_add_epi16(
            top, _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(bottom, top), 1), down));
        return _mm_srli_epi16(_mm_add_epi16(m, _mm_set1_epi16(kAcrossOne / 2)), kAcrossBits);
    };
    const __m128i low = _mm_set1_epi32(0x00ff00ff);
    const __m128i rb = blend(across(_mm_and_si128(tl, low), _mm_and_si128(tr, low)),
                             across(_mm_and_si128(bl, low), _mm_and_si128(br, low)));
    const __m128i ag = blend(across(_mm_srli_epi16(tl, 8), _mm_srli_epi16(tr, 8)),
                             across(_mm_srli_epi16(bl, 8), _mm_srli_epi16(br, 8)));
    result = _mm_or_si128(rb, _mm_slli_epi16(ag, 8));
    return true;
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

// One half of filterPairs: across each row pair, then down, rounded back to 0..255.
KV_INLINE_AVX2 __m256i blendRows(__m256i top, __m256i bottom, __m256i w, __m256i across,
                                 __m256i down) {
    const __m256i wa = _mm256_shuffle_epi8(w, across);
    const __m256i t = _mm256_maddubs_epi16(top, wa);
    const __m256i b = _mm256_maddubs_epi16(bottom, wa);
    const __m256i m =
        _mm256_add_epi16(t, _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(b, t), 1),
                                               _mm256_shuffle_epi8(w, down)));
    return _mm256_srli_epi16(_mm256_add_epi16(m, _mm256_set1_epi16(kAcrossOne / 2)), kAcrossBits);
}

// The bilinear blend, eight samples at a time. Each input holds, for samples 0, 1, 4, 5 (`...01`)
// or 2, 3, 6, 7 (`...23`), every channel of the left tap beside the same channel of the right
// one, as bytes: one unsigned-by-signed multiply-add filters a row pair of taps. Across, the
// weights are bilinear's (64 − f and f fit a signed byte); down, the high half of a 16-bit
// multiply blends the two filtered rows.
KV_INLINE_AVX2 Wide filterPairs(__m256i top01, __m256i top23, __m256i bottom01, __m256i bottom23,
                                __m256i u, __m256i v) {
    const __m256i fracMask = _mm256_set1_epi32(int(kOne - 1));
    const __m256i fx =
        _mm256_srli_epi32(_mm256_add_epi32(_mm256_and_si256(u, fracMask),
                                           _mm256_set1_epi32(1 << (kFracBits - kAcrossBits - 1))),
                          kFracBits - kAcrossBits);
    const __m256i fy = _mm256_srli_epi32(_mm256_and_si256(v, fracMask), kFracBits - kDownBits);
    // Per sample: bytes 0, 1 the weights across (left, right); bytes 2, 3 the weight down.
    const __m256i w =
        _mm256_or_si256(_mm256_or_si256(_mm256_sub_epi32(_mm256_set1_epi32(kAcrossOne), fx),
                                        _mm256_slli_epi32(fx, 8)),
                        _mm256_slli_epi32(fy, 16));
    const __m256i acrossLo = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 0, 1,
                                              0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5);
    const __m256i acrossHi = _mm256_add_epi8(acrossLo, _mm256_set1_epi8(8));
    const __m256i downLo = _mm256_add_epi8(acrossLo, _mm256_set1_epi8(2));
    const __m256i downHi = _mm256_add_epi8(acrossLo, _mm256_set1_epi8(10));
    return {blendRows(top01, bottom01, w, acrossLo, downLo),
            blendRows(top23, bottom23, w, acrossHi, downHi)};
}

// filterPairs of four separate taps per sample.
KV_INLINE_AVX2 Wide filterTaps(__m256i tl, __m256i tr, __m256i bl, __m256i br, __m256i u,
                               __m256i v) {
    return filterPairs(_mm256_unpacklo_epi8(tl, tr), _mm256_unpackhi_epi8(tl, tr),
                       _mm256_unpacklo_epi8(bl, br), _mm256_unpackhi_epi8(bl, br), u, v);
}

// [tl tr] of samples k, k + 1 (low half) and k + 4, k + 5 (high half), at row + at[i]. Broadcast
// loads and blends keep this off the shuffle unit, which the split and the painting need.
KV_INLINE_AVX2 __m256i loadPair(const uint32_t* p) {
    // Two neighbouring pixels, copied out as one 64-bit integer: pixels are only 4-byte
    // aligned, and reading them through a double pointer would break aliasing rules.
    long long pair;
    std::memcpy(&pair, p, sizeof pair);
    return _mm256_set1_epi64x(pair);
}

KV_INLINE_AVX2 __m256 tapPairs(const uint32_t* row, const int32_t* at, int k) {
    __m256i r = _mm256_blend_epi32(loadPair(row + at[k]), loadPair(row + at[k + 1]), 0x0c);
    r = _mm256_blend_epi32(r, loadPair(row + at[k + 4]), 0x30);
    return _mm256_castsi256_ps(_mm256_blend_epi32(r, loadPair(row + at[k + 5]), 0xc0));
}

// sampleFour, eight samples wide.
KV_INLINE_AVX2 bool sampleEight(const Source& s, __m256i u, __m256i v, Wide& result) {
    const __m256i ix = _mm256_srai_epi32(u, kFracBits);
    const __m256i iy = _mm256_srai_epi32(v, kFracBits);
    const __m256i minusOne = _mm256_set1_epi32(-1);
    const __m256i inside =
        _mm256_and_si256(_mm256_and_si256(_mm256_cmpgt_epi32(ix, minusOne),
                                          _mm256_cmpgt_epi32(_mm256_set1_epi32(s.width - 1), ix)),
                         _mm256_and_si256(_mm256_cmpgt_epi32(iy, minusOne),
                                          _mm256_cmpgt_epi32(_mm256_set1_epi32(s.height - 1), iy)));
    if (_mm256_movemask_epi8(inside) != -1) {
        return false;
    }
    const __m256i offsets = _mm256_madd_epi16(_mm256_or_si256(_mm256_slli_epi32(ix, 16), iy),
                                              _mm256_set1_epi32((1 << 16) | s.stride));
    // Gathers are slow on many of these machines: plain loads of [left right] pairs instead.
    alignas(32) int32_t at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), offsets);
    // Read the offsets back from memory: one store and eight plain loads are cheaper than the
    // two-step lane extracts the compiler would otherwise turn this into.
    __asm__("" : "+m"(at));
    const size_t stride = static_cast<size_t>(s.stride);
    const uint32_t* below = s.pixels + stride;
    const __m256 top01 = tapPairs(s.pixels, at, 0);
    const __m256 top23 = tapPairs(s.pixels, at, 2);
    const __m256 bottom01 = tapPairs(below, at, 0);
    const __m256 bottom23 = tapPairs(below, at, 2);
    // Each [left right] pair to [left.b right.b left.g right.g ...], as filterPairs takes it.
    const __m256i interleave =
        _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1, 5, 2, 6, 3,
                         7, 8, 12, 9, 13, 10, 14, 11, 15);
    const __m256i any = _mm256_castps_si256(
        _mm256_or_ps(_mm256_or_ps(top01, top23), _mm256_or_ps(bottom01, bottom23)));
    if (_mm256_testz_si256(any, any)) {
        result = {any, any};
        return true;
    }
    result = filterPairs(_mm256_shuffle_epi8(_mm256_castps_si256(top01), interleave),
                         _mm256_shuffle_epi8(_mm256_castps_si256(top23), interleave),
                         _mm256_shuffle_epi8(_mm256_castps_si256(bottom01), interleave),
                         _mm256_shuffle_epi8(_mm256_castps_si256(bottom23), interleave), u, v);
    return true;
}

KV_INLINE_AVX2 __m256i loadEight(const uint32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

KV_TARGET_AVX2 inline __m256i clampTo(__m256i x, __m256i last) {
    return _mm256_max_epi32(_mm256_setzero_si256(), _mm256_min_epi32(last, x));
}

// Eight samples of a level run from rows `top` and `below` of a source at least eight texels
// wide; lane 0's left tap is texel ix0 and no lane is more than seven further. Tap indices are
// clamped into the row, so at the source's edge they repeat its edge texels (the clamp edge)
// instead of leaving the row-wise loads: each tap column comes from one 8-texel window.
KV_INLINE_AVX2 Wide sampleLevelEight(const uint32_t* top, const uint32_t* below, int width,
                                     int32_t ix0, __m256i u, __m256i v) {
    const __m256i ix = _mm256_srai_epi32(u, kFracBits);
    const __m256i last = _mm256_set1_epi32(width - 1);
    const int32_t left = std::max(0, std::min(width - 8, ix0));
    const int32_t right = std::max(0, std::min(width - 8, ix0 + 1));
    const __m256i atLeft = _mm256_sub_epi32(clampTo(ix, last), _mm256_set1_epi32(left));
    const __m256i atRight = _mm256_sub_epi32(
        clampTo(_mm256_add_epi32(ix, _mm256_set1_epi32(1)), last), _mm256_set1_epi32(right));
    const __m256i tl = _mm256_permutevar8x32_epi32(loadEight(top + left), atLeft);
    const __m256i tr = _mm256_permutevar8x32_epi32(loadEight(top + right), atRight);
    const __m256i bl = _mm256_permutevar8x32_epi32(loadEight(below + left), atLeft);
    const __m256i br = _mm256_permutevar8x32_epi32(loadEight(below + right), atRight);
    const __m256i any = _mm256_or_si256(_mm256_or_si256(tl, tr), _mm256_or_si256(bl, br));
    if (_mm256_testz_si256(any, any)) {
        return {any, any};
    }
    return filterTaps(tl, tr, bl, br, u, v);
}

// All ones where 0 <= x <= last.
KV_TARGET_AVX2 inline __m256i within(__m256i x, __m256i last) {
    return _mm256_andnot_si256(_mm256_cmpgt_epi32(x, last),
                               _mm256_cmpgt_epi32(x, _mm256_set1_epi32(-1)));
}

// Eight samples anywhere: every tap is fetched on its own from coordinates clamped into the
// source, and with a Transparent edge the ones that fell outside are zeroed. Used where a run
// crosses the source's edge.
template <Edge E>
KV_TARGET_AVX2 inline Wide sampleEightAtEdge(const Source& s, __m256i u, __m256i v) {
    const __m256i ix = _mm256_srai_epi32(u, kFracBits);
    const __m256i iy = _mm256_srai_epi32(v, kFracBits);
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lastX = _mm256_set1_epi32(s.width - 1);
    const __m256i lastY = _mm256_set1_epi32(s.height - 1);
    const __m256i x0 = clampTo(ix, lastX);
    const __m256i x1 = clampTo(_mm256_add_epi32(ix, one), lastX);
    const __m256i y0 = _mm256_mullo_epi32(clampTo(iy, lastY), _mm256_set1_epi32(s.stride));
    const __m256i y1 =
        _mm256_mullo_epi32(clampTo(_mm256_add_epi32(iy, one), lastY), _mm256_set1_epi32(s.stride));
    alignas(32) int32_t at[4][8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at[0]), _mm256_add_epi32(y0, x0));
    _mm256_store_si256(reinterpret_cast<__m256i*>(at[1]), _mm256_add_epi32(y0, x1));
    _mm256_store_si256(reinterpret_cast<__m256i*>(at[2]), _mm256_add_epi32(y1, x0));
    _mm256_store_si256(reinterpret_cast<__m256i*>(at[3]), _mm256_add_epi32(y1, x1));
    __m256i taps[4];
    for (int t = 0; t < 4; ++t) {
        const uint32_t* p = s.pixels;
        const int32_t* o = at[t];
        taps[t] = _mm256_setr_epi32(int(p[o[0]]), int(p[o[1]]), int(p[o[2]]), int(p[o[3]]),
                                    int(p[o[4]]), int(p[o[5]]), int(p[o[6]]), int(p[o[7]]));
    }
    if (E == Edge::Transparent) {
        const __m256i inX0 = within(ix, lastX);
        const __m256i inX1 = within(_mm256_add_epi32(ix, one), lastX);
        const __m256i inY0 = within(iy, lastY);
        const __m256i inY1 = within(_mm256_add_epi32(iy, one), lastY);
        taps[0] = _mm256_and_si256(taps[0], _mm256_and_si256(inX0, inY0));
        taps[1] = _mm256_and_si256(taps[1], _mm256_and_si256(inX1, inY0));
        taps[2] = _mm256_and_si256(taps[2], _mm256_and_si256(inX0, inY1));
        taps[3] = _mm256_and_si256(taps[3], _mm256_and_si256(inX1, inY1));
    }
    const __m256i any =
        _mm256_or_si256(_mm256_or_si256(taps[0], taps[1]), _mm256_or_si256(taps[2], taps[3]));
    if (_mm256_testz_si256(any, any)) {
        return {zero, zero};
    }
    return filterTaps(taps[0], taps[1], taps[2], taps[3], u, v);
}

// Eight samples of a run at (u, v), lane 0's left tap in column ix0: the level loads where they
// apply (`level`, rows `top` and `below`), else the general ones.
template <Edge E>
KV_INLINE_AVX2 Wide sampleGroup(const Source& s, bool level, const uint32_t* top,
                                const uint32_t* below, int64_t ix0, __m256i u, __m256i v) {
    if (level && (E == Edge::Clamp || (ix0 >= 0 && ix0 + 9 <= s.width))) {
        return sampleLevelEight(top, below, s.width, static_cast<int32_t>(ix0), u, v);
    }
    Wide samples;
    if (!sampleEight(s, u, v, samples)) {
        samples = sampleEightAtEdge<E>(s, u, v);
    }
    return samples;
}

// True when every tap of eight samples from (u, v) on, (du, dv) apart (at most two texels each),
// falls where the picture is empty: the taps lie within 8 texels of the middle sample, so within
// the tiles around its tile, which the map marks empty only when they all are.
inline bool groupIsEmpty(const Source& s, int64_t u, int64_t v, int64_t du, int64_t dv) {
    const int64_t cx = ((u + du * 7 / 2) >> kFracBits) + s.emptyX;
    const int64_t cy = ((v + dv * 7 / 2) >> kFracBits) + s.emptyY;
    const int64_t tx = (cx >> 4) + 1;  // kEmptyTile = 16, and the map's border
    const int64_t ty = (cy >> 4) + 1;
    const int64_t across = s.emptyStride;
    const int64_t down = (s.emptyY + s.height + kEmptyTile - 1) / kEmptyTile + 2;
    if (tx < 0 || ty < 0 || tx >= across || ty >= down) {
        return true;  // tiles beyond the border: every tap is outside the picture
    }
    return s.empty[ty * across + tx] != 0;
}

// bilinearRow, eight at a time; the caller has checked that the run fits 32-bit lanes.
template <Edge E, bool Tint, Mode M>
KV_TARGET_AVX2 void bilinearRowAvx2(const Source& s, int64_t u, int64_t v, int64_t du, int64_t dv,
                                    int n, uint32_t* dst, const Paint& p) {
    const __m256i factors = _mm256_setr_epi16(p.b, p.g, p.r, p.a, p.b, p.g, p.r, p.a, p.b, p.g, p.r,
                                              p.a, p.b, p.g, p.r, p.a);
    const auto du32 = static_cast<int32_t>(du);
    const auto dv32 = static_cast<int32_t>(dv);
    const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i uu = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(u)),
                                  _mm256_mullo_epi32(steps, _mm256_set1_epi32(du32)));
    __m256i vv = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(v)),
                                  _mm256_mullo_epi32(steps, _mm256_set1_epi32(dv32)));
    const __m256i stepU = _mm256_set1_epi32(8 * du32);
    const __m256i stepV = _mm256_set1_epi32(8 * dv32);
    // Read once: the stores to `dst` could otherwise alias the paint's bytes.
    const bool keepsAlpha = p.a == 255;
    // A level run that does not shrink (the upright, magnified quads of most screens) stays on
    // one pair of texel rows and moves at most a texel a pixel: the taps of eight samples come
    // from eight neighbouring texels of each row. With a clamp edge the rows and the taps clamp
    // into the source, so the edges of an upright quad take the same loads as its middle.
    const int64_t iy = v >> kFracBits;
    bool level = dv == 0 && du >= 0 && du <= kOne && s.width >= 8;
    const uint32_t* top = nullptr;
    const uint32_t* below = nullptr;
    if (level) {
        const auto rowAt = [&](int64_t y) {
            return s.pixels +
                   static_cast<size_t>(std::max<int64_t>(0, std::min<int64_t>(s.height - 1, y))) *
                       s.stride;
        };
        if (E == Edge::Clamp) {
            top = rowAt(iy);
            below = rowAt(iy + 1);
        } else if (iy >= 0 && iy + 1 < s.height) {
            top = rowAt(iy);
            below = top + s.stride;
        } else {
            level = false;
        }
    }
    // Groups that read only empty tiles add nothing (source over and adding leave the pixels).
    const bool skipEmpty = E == Edge::Transparent && !level && s.empty && du <= 2 * kOne &&
                           du >= -2 * kOne && dv <= 2 * kOne && dv >= -2 * kOne;
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        if (!skipEmpty || !groupIsEmpty(s, u + du * i, v + dv * i, du, dv)) {
            paintEight<Tint, M>(
                dst + i, sampleGroup<E>(s, level, top, below, (u + du * i) >> kFracBits, uu, vv),
                factors, keepsAlpha);
        }
        uu = _mm256_add_epi32(uu, stepU);
        vv = _mm256_add_epi32(vv, stepV);
    }
    if (i < n) {
        // The row ends with one more group of eight, painted onto a copy of what is left: the
        // lanes past the row's end are computed and dropped. The caller's range checks hold
        // for them, as a run's coordinates fit 32-bit lanes with eight steps to spare.
        const int rest = n - i;
        alignas(32) uint32_t tail[8] = {};
        std::memcpy(tail, dst + i, static_cast<size_t>(rest) * 4);
        paintEight<Tint, M>(tail,
                            sampleGroup<E>(s, level, top, below, (u + du * i) >> kFracBits, uu, vv),
                            factors, keepsAlpha);
        std::memcpy(dst + i, tail, static_cast<size_t>(rest) * 4);
    }
    // Legacy SSE code runs next (pixman, the C library): leave the upper halves clean.
    _mm256_zeroupper();
}

bool hasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Pixels before p reaches a 32-byte boundary: eight-pixel stores that straddle cache lines cost
// more.
int pixelsToAlign(const uint32_t* p) {
    return static_cast<int>(((32 - (reinterpret_cast<uintptr_t>(p) & 31)) & 31) / 4);
}

// fillOver's rows, eight pixels at a time: the source's channels are constant, so each target
// channel takes one multiply by 255 − α and the rounding divide.
KV_TARGET_AVX2 int fillOverRowAvx2(uint32_t* dst, int n, uint32_t pixel) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i s = _mm256_unpacklo_epi8(_mm256_set1_epi32(int(pixel)), zero);
    const __m256i inv = _mm256_set1_epi16(static_cast<int16_t>(255 - (pixel >> 24)));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        auto* out = reinterpret_cast<__m256i*>(dst + i);
        const __m256i d = _mm256_loadu_si256(out);
        const __m256i lo = div255x16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), inv));
        const __m256i hi = div255x16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), inv));
        _mm256_storeu_si256(out,
                            _mm256_packus_epi16(_mm256_add_epi16(s, lo), _mm256_add_epi16(s, hi)));
    }
    _mm256_zeroupper();  // the caller finishes the row with SSE2
    return i;
}

// paintRowT's groups of eight, for blending modes; returns how many pixels it painted.
template <bool Tint, Mode M>
KV_TARGET_AVX2 int paintRowAvx2(uint32_t* dst, const uint32_t* src, int n, const Paint& p) {
    const __m256i factors = _mm256_setr_epi16(p.b, p.g, p.r, p.a, p.b, p.g, p.r, p.a, p.b, p.g, p.r,
                                              p.a, p.b, p.g, p.r, p.a);
    const bool keepsAlpha = p.a == 255;
    const __m256i zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = loadEight(src + i);
        paintEight<Tint, M>(dst + i,
                            Wide{_mm256_unpacklo_epi8(s, zero), _mm256_unpackhi_epi8(s, zero)},
                            factors, keepsAlpha);
    }
    _mm256_zeroupper();  // the caller finishes the row with SSE2
    return i;
}

#endif

// Paints n source pixels onto n target pixels.
template <bool Tint, Mode M>
void paintRowT(uint32_t* dst, const uint32_t* src, int n, const Paint& p) {
    int i = 0;
#if KV_RASTER_AVX2
    if (M != Mode::Replace && n >= 8 && hasAvx2()) {
        i = paintRowAvx2<Tint, M>(dst, src, n, p);
    }
#endif
#if KV_RASTER_SSE2
    const __m128i factors = factorLanes(p);
    for (; i + 4 <= n; i += 4) {
        paintFour<Tint, M>(dst + i, _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)),
                           factors, p.a == 255);
    }
#endif
    for (; i < n; ++i) {
        paintOne<Tint, M>(dst + i, src[i], p);
    }
}

void paintRow(uint32_t* dst, const uint32_t* src, int n, const Paint& p) {
    const bool tint = !p.identity();
    if (p.replace) {
        if (!tint) {
            std::memcpy(dst, src, static_cast<size_t>(n) * 4);
        } else {
            paintRowT<true, Mode::Replace>(dst, src, n, p);
        }
    } else if (p.additive) {
        tint ? paintRowT<true, Mode::Add>(dst, src, n, p)
             : paintRowT<false, Mode::Add>(dst, src, n, p);
    } else {
        tint ? paintRowT<true, Mode::Over>(dst, src, n, p)
             : paintRowT<false, Mode::Over>(dst, src, n, p);
    }
}

// Bilinear samples of n pixels along a scanline, painted straight onto `dst`; the first
// sample is at texel (u, v) and each next one (du, dv) further, all 16.16.
template <Edge E, bool Tint, Mode M>
void bilinearRow(const Source& s, int64_t u, int64_t v, int64_t du, int64_t dv, int n,
                 uint32_t* dst, const Paint& p) {
    // The filter's taps sit half a texel either side of the sample point.
    u -= kOne / 2;
    v -= kOne / 2;
    int i = 0;
#if KV_RASTER_SSE2
    // Four at a time in 32-bit lanes, when every coordinate of the run fits one.
    if (fitsFour(s) && fitsLanes(u) && fitsLanes(v) && fitsLanes(du * 8) && fitsLanes(dv * 8) &&
        fitsLanes(u + du * n) && fitsLanes(v + dv * n)) {
#if KV_RASTER_AVX2
        if (hasAvx2()) {
            bilinearRowAvx2<E, Tint, M>(s, u, v, du, dv, n, dst, p);
            return;
        }
#endif
        const __m128i factors = factorLanes(p);
        const auto du32 = static_cast<int32_t>(du);
        const auto dv32 = static_cast<int32_t>(dv);
        __m128i uu = _mm_add_epi32(_mm_set1_epi32(static_cast<int32_t>(u)),
                                   _mm_set_epi32(3 * du32, 2 * du32, du32, 0));
        __m128i vv = _mm_add_epi32(_mm_set1_epi32(static_cast<int32_t>(v)),
                                   _mm_set_epi32(3 * dv32, 2 * dv32, dv32, 0));
        const __m128i stepU = _mm_set1_epi32(4 * du32);
        const __m128i stepV = _mm_set1_epi32(4 * dv32);
        for (; i + 4 <= n; i += 4) {
            __m128i samples;
            if (sampleFour(s, uu, vv, samples)) {
                paintFour<Tint, M>(dst + i, samples, factors, p.a == 255);
            } else {
                for (int k = i; k < i + 4; ++k) {
                    paintOne<Tint, M>(dst + k, sampleOne<E>(s, u + du * k, v + dv * k), p);
                }
            }
            uu = _mm_add_epi32(uu, stepU);
            vv = _mm_add_epi32(vv, stepV);
        }
    }
#endif
    for (; i < n; ++i) {
        paintOne<Tint, M>(dst + i, sampleOne<E>(s, u + du * i, v + dv * i), p);
    }
}

template <Edge E>
void bilinearRowFor(const Source& s, int64_t u, int64_t v, int64_t du, int64_t dv, int n,
                    uint32_t* dst, const Paint& p) {
    const bool tint = !p.identity();
    if (p.additive) {
        tint ? bilinearRow<E, true, Mode::Add>(s, u, v, du, dv, n, dst, p)
             : bilinearRow<E, false, Mode::Add>(s, u, v, du, dv, n, dst, p);
    } else {
        tint ? bilinearRow<E, true, Mode::Over>(s, u, v, du, dv, n, dst, p)
             : bilinearRow<E, false, Mode::Over>(s, u, v, du, dv, n, dst, p);
    }
}

template <Edge E>
void sampleNearest(const Source& s, int64_t u, int64_t v, int64_t du, int64_t dv, int n,
                   uint32_t* out) {
    for (int i = 0; i < n; ++i, u += du, v += dv) {
        out[i] = tap<E>(s, u >> kFracBits, v >> kFracBits);
    }
}

// The pixel centres x + ½ of a row at height cy with lo < p·(x + ½) + c·cy + t < hi: where one
// texel coordinate stays within reach of the source. The bounds are linear in cy, so they are
// set up once per quad and stepped per row, without dividing.
class Span {
public:
    Span(double p, double c, double t, double lo, double hi) {
        _flat = std::fabs(p) < 1e-12;
        if (_flat) {
            _p = c;
            _q = t;
            _lo = lo;
            _hi = hi;
            return;
        }
        // t0(cy) = (lo − c·cy − t) / p and t1 likewise: two lines in cy.
        const double k = 1.0 / p;
        _lo = (lo - t) * k;
        _hi = (hi - t) * k;
        _p = -c * k;
    }

    // Narrows [first, last) within [x0, x1) to the row at height cy.
    void narrow(double cy, int x0, int x1, int& first, int& last) const {
        if (_flat) {
            const double q = _p * cy + _q;
            if (!(q > _lo && q < _hi)) {
                last = first;
            }
            return;
        }
        double t0 = _lo + _p * cy;
        double t1 = _hi + _p * cy;
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        // One pixel of slack either way: the edge pixels go through the checked taps, so a
        // rounding difference between this and the fixed-point walk can only cost a
        // transparent sample.
        const double from = std::floor(t0 - 0.5);
        const double to = std::ceil(t1 - 0.5) + 1;
        first = std::max(first, static_cast<int>(std::max(double(x0), std::min(double(x1), from))));
        last = std::min(last, static_cast<int>(std::max(double(x0), std::min(double(x1), to))));
    }

private:
    bool _flat = false;
    double _p = 0, _q = 0, _lo = 0, _hi = 0;
};

#if KV_RASTER_AVX2

// Eight pixels from i on of two rows' across blends (pixel order, the rounding's half already
// added), blended down at `down` as blendRows does: pixels 0..3 in `first`, 4..7 in `second`.
KV_INLINE_AVX2 void blendDownInOrder(const uint16_t* top, const uint16_t* below, int i,
                                     __m256i down, __m256i& first, __m256i& second) {
    const size_t at = static_cast<size_t>(i) * 4;
    __m256i out[2];
    for (int k = 0; k < 2; ++k) {
        const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + at + 16 * k));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(below + at + 16 * k));
        const __m256i m = _mm256_add_epi16(
            t, _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(b, t), 1), down));
        out[k] = _mm256_srli_epi16(m, kAcrossBits);
    }
    first = out[0];
    second = out[1];
}

// The same, in the samples' order of Wide (0, 1, 4, 5 and 2, 3, 6, 7).
KV_INLINE_AVX2 Wide blendDown(const uint16_t* top, const uint16_t* below, int i, __m256i down) {
    __m256i first, second;
    blendDownInOrder(top, below, i, down, first, second);
    return {_mm256_permute2x128_si256(first, second, 0x20),
            _mm256_permute2x128_si256(first, second, 0x31)};
}

// Eight opaque pixels of blendDownInOrder, stored as they are.
KV_INLINE_AVX2 void storeEight(uint32_t* dst, const uint16_t* top, const uint16_t* below, int i,
                               __m256i down) {
    __m256i first, second;
    blendDownInOrder(top, below, i, down, first, second);
    // The pack interleaves the halves (0, 1, 4, 5, 2, 3, 6, 7): one lane swap puts them back.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst),
                        _mm256_permute4x64_epi64(_mm256_packus_epi16(first, second), 0xd8));
}

// An upright quad drawn at least half as wide and two thirds as tall as its texels (the dialogs,
// the magnifier, art moved by a fraction of a pixel, the double-size art at most frame sizes)
// filters each texel row across once, not once per pixel row that reads it. Every pixel row
// reads two texel rows, and at such sizes its neighbours share one of them. The filter blends
// across first, in exact integers (no rounding), so a row's blend can be kept and reused; the
// blend down and the rounding are those of the eight-wide loop, so the pixels are the same.
class LevelRows {
public:
    // False when the mapping does not keep texel rows level and u the same on every row.
    KV_TARGET_AVX2 bool start(const Source& s, const Mapping& m, int x0, int x1, int hx0, int hx1) {
        if (m.b != 0 || m.c != 0 || !(std::fabs(m.d) <= 1.5) || s.width < 8 || x0 >= x1 ||
            hx0 >= hx1) {
            return false;
        }
        _du = toFixed(m.a);
        // Eight pixels read at most 8 texels of a row, or 16 when shrunk by up to a half.
        _wide = _du > kOne;
        const int window = _wide ? 16 : 8;
        if (_du < 0 || _du > 2 * kOne || s.width < window) {
            return false;
        }
        // u of pixel x, moved back half a texel as the filter's taps are.
        const int64_t u0 = toFixed(m.a * (x0 + 0.5) + m.tx) - kOne / 2;
        _from = hx0;
        _groups = (hx1 - hx0 + 7) / 8 + 1;  // a run's last group may reach 7 pixels past hx1
        const int64_t uStart = u0 + _du * (hx0 - x0);
        const int64_t uEnd = uStart + _du * int64_t(_groups) * 8;
        if (!fitsLanes(uStart) || !fitsLanes(uEnd) || !fitsLanes(_du * 8)) {
            return false;
        }
        _source = s;
        _columns.resize(static_cast<size_t>(_groups));
        const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        const __m256i last = _mm256_set1_epi32(s.width - 1);
        const __m256i fracMask = _mm256_set1_epi32(int(kOne - 1));
        const __m256i acrossLo = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 0,
                                                  1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5);
        const __m256i acrossHi = _mm256_add_epi8(acrossLo, _mm256_set1_epi8(8));
        for (int g = 0; g < _groups; ++g) {
            const int64_t u = uStart + _du * g * 8;
            const __m256i uu = _mm256_add_epi32(
                _mm256_set1_epi32(static_cast<int32_t>(u)),
                _mm256_mullo_epi32(steps, _mm256_set1_epi32(static_cast<int32_t>(_du))));
            const auto ix0 = static_cast<int32_t>(u >> kFracBits);
            Column& c = _columns[static_cast<size_t>(g)];
            c.left = std::max(0, std::min(s.width - window, ix0));
            c.right = std::max(0, std::min(s.width - window, ix0 + 1));
            const __m256i ix = _mm256_srai_epi32(uu, kFracBits);
            store(c.atLeft, _mm256_sub_epi32(clampTo(ix, last), _mm256_set1_epi32(c.left)));
            store(c.atRight,
                  _mm256_sub_epi32(clampTo(_mm256_add_epi32(ix, _mm256_set1_epi32(1)), last),
                                   _mm256_set1_epi32(c.right)));
            const __m256i fx = _mm256_srli_epi32(
                _mm256_add_epi32(_mm256_and_si256(uu, fracMask),
                                 _mm256_set1_epi32(1 << (kFracBits - kAcrossBits - 1))),
                kFracBits - kAcrossBits);
            const __m256i w = _mm256_or_si256(_mm256_sub_epi32(_mm256_set1_epi32(kAcrossOne), fx),
                                              _mm256_slli_epi32(fx, 8));
            store(c.weightsLo, _mm256_shuffle_epi8(w, acrossLo));
            store(c.weightsHi, _mm256_shuffle_epi8(w, acrossHi));
        }
        const size_t width = static_cast<size_t>(_groups) * 8 * 4;  // 16-bit channels
        for (Row& r : _rows) {
            r.texelRow = -1;
            r.blend.resize(width);
            r.filledFor.assign(static_cast<size_t>(_groups), 0);
            r.fillNumber = 0;
        }
        return true;
    }

    // The across blends of texel rows y and y + 1 (clamped into the source) for pixel row v.
    void rowsFor(int64_t v, const uint16_t*& top, const uint16_t*& below) {
        const int64_t iy = v >> kFracBits;
        const int last = _source.height - 1;
        const int rt = static_cast<int>(std::max<int64_t>(0, std::min<int64_t>(last, iy)));
        const int rb = static_cast<int>(std::max<int64_t>(0, std::min<int64_t>(last, iy + 1)));
        int t = find(rt);
        int b = find(rb);
        if (t < 0) {
            t = b == 0 ? 1 : 0;
            startRow(_rows[t], rt);
        }
        if (b < 0) {
            b = 1 - t;
            startRow(_rows[b], rb);
        }
        _top = &_rows[t];
        _below = &_rows[b];
        top = _rows[t].blend.data();
        below = _rows[b].blend.data();
    }

    // Blends the groups of the two rows rowsFor gave that pixels [from, to) read.
    KV_TARGET_AVX2 void need(int from, int to) {
        const int g0 = (from - _from) / 8;
        const int g1 = std::min(_groups, (to - _from + 7) / 8 + 1);
        for (Row* r : {_top, _below}) {
            if (g0 >= r->lo && g1 <= r->hi) {
                continue;
            }
            for (int g = g0; g < g1; ++g) {
                if (r->filledFor[static_cast<size_t>(g)] != r->fillNumber) {
                    g = fillGroups(*r, g, g1);
                }
            }
            if (r->lo == r->hi) {
                r->lo = g0;
                r->hi = g1;
            } else if (g0 <= r->hi && g1 >= r->lo) {  // touching: one stretch still
                r->lo = std::min(r->lo, g0);
                r->hi = std::max(r->hi, g1);
            }
        }
    }

    // Paints pixels [from, to) of one row (hx0 <= from) from the two blends at down weight fy.
    template <bool Tint, Mode M>
    KV_TARGET_AVX2 void paint(const uint16_t* top, const uint16_t* below, int64_t v, int from,
                              int to, uint32_t* row, const Paint& p) const {
        const __m256i factors = _mm256_setr_epi16(p.b, p.g, p.r, p.a, p.b, p.g, p.r, p.a, p.b, p.g,
                                                  p.r, p.a, p.b, p.g, p.r, p.a);
        const bool keepsAlpha = p.a == 255;
        const auto fy = static_cast<int16_t>((v & (kOne - 1)) >> (kFracBits - kDownBits));
        const __m256i down = _mm256_set1_epi16(fy);
        int x = from;
        // The row's start up to the store boundary, and its end, go through a copy.
        if (const int head = pixelsToAlign(row + x); to - x >= 16 && head > 0) {
            partial<Tint, M>(row + x, head, top, below, x - _from, down, factors, keepsAlpha);
            x += head;
        }
        for (; x + 8 <= to; x += 8) {
            eight<Tint, M>(row + x, top, below, x - _from, down, factors, keepsAlpha);
        }
        if (x < to) {
            partial<Tint, M>(row + x, to - x, top, below, x - _from, down, factors, keepsAlpha);
        }
        _mm256_zeroupper();
    }

private:
    // Replace: the picture is opaque and the paint leaves it so (the edge repeats, so no sample
    // blends with transparency): the pixels are stored, not blended.
    template <bool Tint, Mode M>
    KV_INLINE_AVX2 static void eight(uint32_t* dst, const uint16_t* top, const uint16_t* below,
                                     int at, __m256i down, __m256i factors, bool keepsAlpha) {
        if constexpr (M == Mode::Replace) {
            storeEight(dst, top, below, at, down);
        } else {
            paintEight<Tint, M>(dst, blendDown(top, below, at, down), factors, keepsAlpha);
        }
    }

    // A group of eight painted onto a copy of what is there; `rest` pixels written back.
    template <bool Tint, Mode M>
    KV_INLINE_AVX2 static void partial(uint32_t* dst, int rest, const uint16_t* top,
                                       const uint16_t* below, int at, __m256i down, __m256i factors,
                                       bool keepsAlpha) {
        alignas(32) uint32_t copy[8] = {};
        std::memcpy(copy, dst, static_cast<size_t>(rest) * 4);
        eight<Tint, M>(copy, top, below, at, down, factors, keepsAlpha);
        std::memcpy(dst, copy, static_cast<size_t>(rest) * 4);
    }

    // Plain arrays, not vector members: a std::vector need not keep 32-byte alignment.
    struct Column {
        int32_t left, right;  // the windows of the left and right taps
        int32_t atLeft[8], atRight[8];
        int16_t weightsLo[16], weightsHi[16];
    };

    KV_INLINE_AVX2 static void store(void* to, __m256i v) {
        _mm256_storeu_si256(static_cast<__m256i*>(to), v);
    }
    KV_INLINE_AVX2 static __m256i load(const void* from) {
        return _mm256_loadu_si256(static_cast<const __m256i*>(from));
    }
    struct Row {
        int texelRow = -1;
        std::vector<uint16_t> blend;  // 4 channels per pixel, pixel order
        // Groups are blended when a run first needs them: a clip that keeps a thin ring of a
        // large picture blends no more of its rows than that.
        std::vector<uint32_t> filledFor;  // per group: the fill it was blended for
        uint32_t fillNumber = 0;
        int lo = 0, hi = 0;  // groups known blended, all of them: most clips keep one run a row
    };

    // The texels at `at` (0..7, or 0..15 with wide windows) of the window that starts at p.
    KV_INLINE_AVX2 __m256i pick(const uint32_t* p, __m256i at) const {
        const __m256i low = _mm256_permutevar8x32_epi32(loadEight(p), at);
        if (!_wide) {
            return low;
        }
        const __m256i high = _mm256_permutevar8x32_epi32(loadEight(p + 8), at);
        return _mm256_blendv_epi8(low, high, _mm256_cmpgt_epi32(at, _mm256_set1_epi32(7)));
    }

    int find(int texelRow) const {
        return _rows[0].texelRow == texelRow ? 0 : _rows[1].texelRow == texelRow ? 1 : -1;
    }

    void startRow(Row& r, int texelRow) {
        r.texelRow = texelRow;
        r.lo = r.hi = 0;
        if (++r.fillNumber == 0) {  // wrapped: no group may look blended
            std::fill(r.filledFor.begin(), r.filledFor.end(), 0u);
            r.fillNumber = 1;
        }
    }

    // Blends group g and the ones after it before `end` that are not yet blended, up to the
    // next that is; returns the last one blended.
    KV_TARGET_AVX2 int fillGroups(Row& r, int g, int end) const {
        const uint32_t* texels = _source.pixels + static_cast<size_t>(r.texelRow) * _source.stride;
        uint16_t* out = r.blend.data() + static_cast<size_t>(g) * 32;
        for (; g < end && r.filledFor[static_cast<size_t>(g)] != r.fillNumber; ++g) {
            r.filledFor[static_cast<size_t>(g)] = r.fillNumber;
            const Column& c = _columns[static_cast<size_t>(g)];
            const __m256i tl = pick(texels + c.left, load(c.atLeft));
            const __m256i tr = pick(texels + c.right, load(c.atRight));
            // The rounding's half of the blend down is added here, once per texel row.
            const __m256i half = _mm256_set1_epi16(kAcrossOne / 2);
            const __m256i lo = _mm256_add_epi16(
                _mm256_maddubs_epi16(_mm256_unpacklo_epi8(tl, tr), load(c.weightsLo)), half);
            const __m256i hi = _mm256_add_epi16(
                _mm256_maddubs_epi16(_mm256_unpackhi_epi8(tl, tr), load(c.weightsHi)), half);
            // Samples 0, 1, 4, 5 and 2, 3, 6, 7 back into pixel order.
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                                _mm256_permute2x128_si256(lo, hi, 0x20));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 16),
                                _mm256_permute2x128_si256(lo, hi, 0x31));
            out += 32;
        }
        _mm256_zeroupper();
        return g - 1;
    }
    Row* _top = nullptr;
    Row* _below = nullptr;

    Source _source;
    int64_t _du = 0;
    bool _wide = false;
    int _from = 0;
    int _groups = 0;
    std::vector<Column> _columns;
    Row _rows[2];
};

// Whether every tap of an upright quad's pixels [from, to) on the row at 16.16 texel row v
// (moved back half a texel, as the filter's taps are) falls where the source is empty: a clip
// that keeps a few stretches over a picture's empty corners then costs nothing.
inline bool runIsEmpty(const Source& s, const Mapping& m, int64_t v, int from, int to) {
    if (!s.empty) {
        return false;
    }
    const auto clampTo = [](double t, int last) {
        return static_cast<int>(std::max(0.0, std::min(double(last), t)));
    };
    // Rows iy and iy + 1, and the columns of the taps, clamped into the source.
    const int row = clampTo(double(v >> kFracBits), s.height - 1);
    const double u0 = m.a * (from + 0.5) + m.tx - 0.5;
    const double u1 = m.a * (to - 0.5) + m.tx - 0.5;
    const int c0 = clampTo(std::floor(std::min(u0, u1)) - 1, s.width - 1);
    const int c1 = clampTo(std::floor(std::max(u0, u1)) + 2, s.width - 1);
    // The map marks a tile empty only when the tiles round it are too, so the next row's taps,
    // a texel down, are covered by the same tile row.
    const size_t ty = static_cast<size_t>((row + s.emptyY) / kEmptyTile + 1);
    for (int tx = (c0 + s.emptyX) / kEmptyTile; tx <= (c1 + s.emptyX) / kEmptyTile; ++tx) {
        if (!s.empty[ty * static_cast<size_t>(s.emptyStride) + static_cast<size_t>(tx) + 1]) {
            return false;
        }
    }
    return true;
}

// drawQuad's rows through LevelRows; false (nothing drawn) where it does not apply. `opaque`: the
// picture is opaque and the paint neither tints nor fades it.
bool drawLevelRows(const Target& target, const Source& source, const Mapping& m, int x0, int y0,
                   int x1, int y1, const Paint& p, bool opaque) {
    if (!hasAvx2() || y1 - y0 < 2) {
        return false;
    }
    // The pixels the clip can keep across all rows bound the blends worth making.
    int hx0 = x0, hx1 = x1;
    if (const Clip* clip = target.clip) {
        int lo = x1, hi = x0;
        for (int y = y0; y < y1; ++y) {
            forEachRun(clip, y, x0, x1, [&](int a, int b) {
                lo = std::min(lo, a);
                hi = std::max(hi, b);
            });
        }
        hx0 = lo;
        hx1 = hi;
        if (hx0 >= hx1) {
            return true;  // nothing kept
        }
    }
    thread_local LevelRows rows;
    if (!rows.start(source, m, x0, x1, hx0, hx1)) {
        return false;
    }
    const bool tint = !p.identity();
    for (int y = y0; y < y1; ++y) {
        const double cy = y + 0.5;
        const int64_t v = toFixed(m.b * (x0 + 0.5) + m.d * cy + m.ty) - kOne / 2;
        const uint16_t* top = nullptr;
        const uint16_t* below = nullptr;
        bool fetched = false;
        uint32_t* row = target.pixels + static_cast<size_t>(y) * target.stride;
        forEachRun(target.clip, y, x0, x1, [&](int from, int to) {
            if (!opaque && runIsEmpty(source, m, v, from, to)) {
                return;  // source over and adding leave the pixels as they are
            }
            if (!fetched) {
                rows.rowsFor(v, top, below);
                fetched = true;
            }
            rows.need(from, to);
            if (opaque) {
                rows.paint<false, Mode::Replace>(top, below, v, from, to, row, p);
            } else if (p.additive) {
                tint ? rows.paint<true, Mode::Add>(top, below, v, from, to, row, p)
                     : rows.paint<false, Mode::Add>(top, below, v, from, to, row, p);
            } else {
                tint ? rows.paint<true, Mode::Over>(top, below, v, from, to, row, p)
                     : rows.paint<false, Mode::Over>(top, below, v, from, to, row, p);
            }
        });
    }
    return true;
}

#endif

}  // namespace

void drawQuad(const Target& target, const Source& source, const Mapping& m, int x0, int y0, int x1,
              int y1, Edge edge, bool bilinear, const Paint& paint) {
    if (source.width <= 0 || source.height <= 0 || !source.pixels || !target.pixels) {
        return;
    }
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, target.width);
    y1 = std::min(y1, target.height);
    if (target.clip) {
        y0 = std::max(y0, target.clip->top);
        y1 = std::min(y1, target.clip->top + target.clip->height);
    }
    Paint p = paint;
    p.replace = false;  // samples blend at the edges even from an opaque source
#if KV_RASTER_AVX2
    if (bilinear && edge == Edge::Clamp &&
        drawLevelRows(target, source, m, x0, y0, x1, y1, p, paint.replace)) {
        return;
    }
#endif
    const int64_t du = toFixed(m.a);
    const int64_t dv = toFixed(m.b);
    uint32_t samples[kChunk];
    // Beyond half a texel outside the source every tap is transparent.
    const Span acrossU(m.a, m.c, m.tx, -0.5, source.width + 0.5);
    const Span acrossV(m.b, m.d, m.ty, -0.5, source.height + 0.5);
    for (int y = y0; y < y1; ++y) {
        if (const Clip* clip = target.clip;
            clip && clip->rowStart[y - clip->top] == clip->rowStart[y - clip->top + 1]) {
            continue;  // the clip keeps nothing of this row
        }
        const double cy = y + 0.5;
        int first = x0;
        int last = x1;
        if (edge == Edge::Transparent) {
            acrossU.narrow(cy, x0, x1, first, last);
            acrossV.narrow(cy, x0, x1, first, last);
        }
        if (first >= last) {
            continue;
        }
        const double cx = first + 0.5;
        const int64_t u0 = toFixed(m.a * cx + m.c * cy + m.tx);
        const int64_t v0 = toFixed(m.b * cx + m.d * cy + m.ty);
        uint32_t* row = target.pixels + static_cast<size_t>(y) * target.stride;
        // A clipped row takes the same steps from the same start, so its pixels are those of
        // the whole row.
        forEachRun(target.clip, y, first, last, [&](int from, int to) {
            int64_t u = u0 + du * (from - first);
            int64_t v = v0 + dv * (from - first);
            if (bilinear) {
                edge == Edge::Clamp
                    ? bilinearRowFor<Edge::Clamp>(source, u, v, du, dv, to - from, row + from, p)
                    : bilinearRowFor<Edge::Transparent>(source, u, v, du, dv, to - from, row + from,
                                                        p);
                return;
            }
            for (int x = from; x < to;) {
                const int n = std::min(kChunk, to - x);
                if (edge == Edge::Clamp) {
                    sampleNearest<Edge::Clamp>(source, u, v, du, dv, n, samples);
                } else {
                    sampleNearest<Edge::Transparent>(source, u, v, du, dv, n, samples);
                }
                paintRow(row + x, samples, n, p);
                u += du * n;
                v += dv * n;
                x += n;
            }
        });
    }
}

std::vector<uint8_t> findEmptyTiles(const uint32_t* pixels, int stride, int w, int h) {
    static_assert(kEmptyTile == 16, "groupIsEmpty divides by shifting");
    const int across = (w + kEmptyTile - 1) / kEmptyTile;
    const int down = (h + kEmptyTile - 1) / kEmptyTile;
    // Each tile on its own first, inside a border of empty ones.
    const int stride2 = across + 2;
    std::vector<uint8_t> own(static_cast<size_t>(stride2) * (down + 2), 1);
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = pixels + static_cast<size_t>(y) * stride;
        uint8_t* tiles = own.data() + static_cast<size_t>(y / kEmptyTile + 1) * stride2 + 1;
        for (int t = 0; t < across; ++t) {
            if (!tiles[t]) {
                continue;
            }
            const int end = std::min(w, (t + 1) * kEmptyTile);
            for (int x = t * kEmptyTile; x < end; ++x) {
                if (row[x] != 0) {
                    tiles[t] = 0;
                    break;
                }
            }
        }
    }
    // Then with their neighbours.
    std::vector<uint8_t> empty(own.size(), 1);
    for (int ty = 0; ty < down + 2; ++ty) {
        for (int tx = 0; tx < stride2; ++tx) {
            bool all = true;
            for (int j = std::max(0, ty - 1); j <= std::min(down + 1, ty + 1) && all; ++j) {
                for (int i = std::max(0, tx - 1); i <= std::min(stride2 - 1, tx + 1); ++i) {
                    all = all && own[static_cast<size_t>(j) * stride2 + i] != 0;
                }
            }
            empty[static_cast<size_t>(ty) * stride2 + tx] = all ? 1 : 0;
        }
    }
    return empty;
}

namespace {

#if KV_RASTER_AVX2
// flatValues, eight points at a time; returns how many it did.
KV_TARGET_AVX2 int flatValuesAvx2(const FlatTiles& flat, int64_t u, int64_t v, int64_t du,
                                  int64_t dv, int n, int reach, int* out) {
    static_assert(kFlatTile == 2, "tiles are found by shifting");
    const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i uu = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(u)),
                                  _mm256_mullo_epi32(steps, _mm256_set1_epi32(int32_t(du))));
    __m256i vv = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(v)),
                                  _mm256_mullo_epi32(steps, _mm256_set1_epi32(int32_t(dv))));
    const __m256i stepU = _mm256_set1_epi32(static_cast<int32_t>(du * 8));
    const __m256i stepV = _mm256_set1_epi32(static_cast<int32_t>(dv * 8));
    const __m256i border = _mm256_set1_epi32(kFlatBorder);
    const __m256i wide = _mm256_set1_epi32(flat.stride);
    const __m256i high = _mm256_set1_epi32(flat.rows);
    const __m256i minusOne = _mm256_set1_epi32(-1);
    const __m256i clearMask = _mm256_set1_epi32(FlatTiles::kMostClear);
    const __m256i enough = _mm256_set1_epi32(reach);
    // Outside the map: transparent, and at least as clear as the border.
    const __m256i outside = _mm256_set1_epi32(kFlatBorder + 1);
    const auto* base = reinterpret_cast<const int*>(flat.tiles.data());
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i tx = _mm256_add_epi32(_mm256_srai_epi32(uu, 17), border);
        const __m256i ty = _mm256_add_epi32(_mm256_srai_epi32(vv, 17), border);
        const __m256i inside = _mm256_and_si256(
            _mm256_and_si256(_mm256_cmpgt_epi32(tx, minusOne), _mm256_cmpgt_epi32(wide, tx)),
            _mm256_and_si256(_mm256_cmpgt_epi32(ty, minusOne), _mm256_cmpgt_epi32(high, ty)));
        const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(ty, wide), tx);
        // Two-byte entries read four bytes at a time: the low half is the one asked for (the
        // map keeps spare entries at its end for the last one's high half).
        const __m256i t = _mm256_and_si256(
            _mm256_mask_i32gather_epi32(outside, base, _mm256_and_si256(at, inside), inside, 2),
            _mm256_set1_epi32(0xffff));
        const __m256i value = _mm256_srli_epi32(t, FlatTiles::kClearBits);
        const __m256i clear = _mm256_cmpgt_epi32(_mm256_and_si256(t, clearMask), enough);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_blendv_epi8(minusOne, value, clear));
        uu = _mm256_add_epi32(uu, stepU);
        vv = _mm256_add_epi32(vv, stepV);
    }
    _mm256_zeroupper();
    return i;
}
#endif

}  // namespace

void flatValues(const FlatTiles& flat, int64_t u, int64_t v, int64_t du, int64_t dv, int n,
                int reach, int* out) {
    int i = 0;
#if KV_RASTER_AVX2
    // Lanes of 32 bits: every coordinate of the run must fit one.
    if (hasAvx2() && fitsLanes(u) && fitsLanes(v) && fitsLanes(u + du * (int64_t(n) + 8)) &&
        fitsLanes(v + dv * (int64_t(n) + 8)) && fitsLanes(du * 8) && fitsLanes(dv * 8)) {
        i = flatValuesAvx2(flat, u, v, du, dv, n, reach, out);
    }
#endif
    for (; i < n; ++i) {
        int clear = 0, value = 0;
        flat.clearAt(u + du * i, v + dv * i, clear, value);
        out[i] = clear > reach ? value : -1;
    }
}

void paintSpan(uint32_t* dst, int n, uint32_t value, const Paint& paint) {
    if (value == 0) {
        return;  // transparent: source over and adding leave the pixels
    }
    if ((value >> 24) == 255 && paint.identity() && !paint.additive) {
        std::fill(dst, dst + n, value);  // opaque over anything is itself
        return;
    }
    // A turned quad blends every sample, opaque or not: so does this.
    Paint blended = paint;
    blended.replace = false;
    uint32_t same[64];
    std::fill(same, same + std::min(64, n), value);
    for (int i = 0; i < n; i += 64) {
        paintRow(dst + i, same, std::min(64, n - i), blended);
    }
}

FlatTiles findFlatTiles(const uint32_t* pixels, int stride, int w, int h) {
    static_assert(kFlatTile == 2, "FlatTiles::clearAt divides by shifting");
    static_assert(kFlatBorder < FlatTiles::kMostClear, "the border's distances must fit");
    FlatTiles out;
    const int across = (w + kFlatTile - 1) / kFlatTile;
    const int down = (h + kFlatTile - 1) / kFlatTile;
    out.stride = across + 2 * kFlatBorder;
    out.rows = down + 2 * kFlatBorder;
    const size_t count = static_cast<size_t>(out.stride) * static_cast<size_t>(out.rows);
    // Each tile on its own first: its value's index, or kNotFlat. The border is transparent.
    constexpr int kNotFlat = -1;
    constexpr size_t kMostValues = size_t(1) << (16 - FlatTiles::kClearBits);
    std::vector<int> own(count, 0);
    out.values.assign(1, 0u);
    std::unordered_map<uint32_t, int> known{{0u, 0}};
    for (int ty = 0; ty < down; ++ty) {
        for (int tx = 0; tx < across; ++tx) {
            const uint32_t first =
                pixels[static_cast<size_t>(ty) * kFlatTile * stride + tx * kFlatTile];
            bool same = true;
            for (int y = ty * kFlatTile; y < std::min(h, (ty + 1) * kFlatTile) && same; ++y) {
                const uint32_t* row = pixels + static_cast<size_t>(y) * stride;
                for (int x = tx * kFlatTile; x < std::min(w, (tx + 1) * kFlatTile); ++x) {
                    same = same && row[x] == first;
                }
            }
            // Texels of a tile past the picture's edge are transparent.
            const bool partial = (tx + 1) * kFlatTile > w || (ty + 1) * kFlatTile > h;
            int value = kNotFlat;
            if (same && (!partial || first == 0)) {
                auto found = known.find(first);
                if (found != known.end()) {
                    value = found->second;
                } else if (out.values.size() < kMostValues) {
                    value = static_cast<int>(out.values.size());
                    known.emplace(first, value);
                    out.values.push_back(first);
                }  // past that many values a tile counts as not flat, which is never wrong
            }
            own[static_cast<size_t>(ty + kFlatBorder) * out.stride + tx + kFlatBorder] = value;
        }
    }
    // Tiles that are not flat, or that touch a flat one of another value, are where changes
    // can be; every other tile keeps its distance to the nearest of those (two passes of the
    // chessboard distance).
    std::vector<uint8_t> clear(count, FlatTiles::kMostClear);
    const auto index = [&](int x, int y) { return static_cast<size_t>(y) * out.stride + x; };
    for (int y = 0; y < out.rows; ++y) {
        for (int x = 0; x < out.stride; ++x) {
            const size_t i = index(x, y);
            bool edge = own[i] == kNotFlat;
            for (int j = std::max(0, y - 1); j <= std::min(out.rows - 1, y + 1) && !edge; ++j) {
                for (int k = std::max(0, x - 1); k <= std::min(out.stride - 1, x + 1); ++k) {
                    const int n = own[index(k, j)];
                    edge = edge || (n != kNotFlat && n != own[i]);
                }
            }
            if (edge) {
                clear[i] = 0;
            }
        }
    }
    const auto relax = [&](size_t i, int x, int y) {
        if (x >= 0 && y >= 0 && x < out.stride && y < out.rows) {
            clear[i] = static_cast<uint8_t>(std::min<int>(clear[i], clear[index(x, y)] + 1));
        }
    };
    for (int y = 0; y < out.rows; ++y) {
        for (int x = 0; x < out.stride; ++x) {
            const size_t i = index(x, y);
            relax(i, x - 1, y);
            relax(i, x - 1, y - 1);
            relax(i, x, y - 1);
            relax(i, x + 1, y - 1);
        }
    }
    for (int y = out.rows - 1; y >= 0; --y) {
        for (int x = out.stride - 1; x >= 0; --x) {
            const size_t i = index(x, y);
            relax(i, x + 1, y);
            relax(i, x + 1, y + 1);
            relax(i, x, y + 1);
            relax(i, x - 1, y + 1);
        }
    }
    out.tiles.resize(count + 2);  // spare entries for reads four bytes wide
    for (size_t i = 0; i < count; ++i) {
        const int value = own[i] == kNotFlat ? 0 : own[i];
        out.tiles[i] = static_cast<uint16_t>((value << FlatTiles::kClearBits) | clear[i]);
    }
    return out;
}

void blit(const Target& target, int x, int y, const Source& source, int sx, int sy, int w, int h,
          const Paint& paint) {
    if (w <= 0 || h <= 0 || !source.pixels || !target.pixels) {
        return;
    }
    for (int j = 0; j < h; ++j) {
        uint32_t* row = target.pixels + static_cast<size_t>(y + j) * target.stride;
        const uint32_t* from = source.pixels + static_cast<size_t>(sy + j) * source.stride + sx;
        forEachRun(target.clip, y + j, x, x + w,
                   [&](int a, int b) { paintRow(row + a, from + (a - x), b - a, paint); });
    }
}

namespace {

// fillOver of one row of n pixels.
void fillOverRow(uint32_t* row, int w, uint32_t pixel) {
    int i = 0;
#if KV_RASTER_AVX2
    if (hasAvx2()) {
        i = fillOverRowAvx2(row, w, pixel);
    }
#endif
#if KV_RASTER_SSE2
    const __m128i zero = _mm_setzero_si128();
    const __m128i s = _mm_unpacklo_epi8(_mm_set1_epi32(int(pixel)), zero);
    for (; i + 4 <= w; i += 4) {
        auto* out = reinterpret_cast<__m128i*>(row + i);
        const __m128i d = _mm_loadu_si128(out);
        _mm_storeu_si128(out, _mm_packus_epi16(overx2(s, _mm_unpacklo_epi8(d, zero)),
                                               overx2(s, _mm_unpackhi_epi8(d, zero))));
    }
#endif
    for (; i < w; ++i) {
        row[i] = overPixel(pixel, row[i]);
    }
}

}  // namespace

void fillOver(const Target& target, int x, int y, int w, int h, uint32_t pixel) {
    if (w <= 0 || h <= 0 || !target.pixels || pixel == 0) {
        return;
    }
    for (int j = 0; j < h; ++j) {
        uint32_t* line = target.pixels + static_cast<size_t>(y + j) * target.stride;
        forEachRun(target.clip, y + j, x, x + w,
                   [&](int a, int b) { fillOverRow(line + a, b - a, pixel); });
    }
}

namespace {

// round(t / 257), i.e. what is left of a pixel's opacity in 8 bits, for any 16-bit t.
inline uint32_t leftOf(uint32_t t) {
    const uint32_t s = std::min<uint32_t>(t + 128, 65535);
    return (s - (s >> 8)) >> 8;
}

inline void attenuateRow(uint16_t* t, const uint16_t* c, int n) {
    int i = 0;
#if KV_RASTER_SSE2
    for (; i + 8 <= n; i += 8) {
        auto* out = reinterpret_cast<__m128i*>(t + i);
        const __m128i v = _mm_loadu_si128(out);
        const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i));
        _mm_storeu_si128(out, _mm_sub_epi16(v, _mm_mulhi_epu16(v, k)));
    }
#endif
    for (; i < n; ++i) {
        t[i] = static_cast<uint16_t>(t[i] - ((uint32_t(t[i]) * c[i]) >> 16));
    }
}

#if KV_RASTER_AVX2

KV_TARGET_AVX2 void attenuateAvx2(uint16_t* t, int ts, const uint16_t* c, int cs, int w, int h) {
    for (int j = 0; j < h; ++j) {
        uint16_t* trow = t + static_cast<size_t>(j) * ts;
        const uint16_t* crow = c + static_cast<size_t>(j) * cs;
        int i = 0;
        for (; i + 16 <= w; i += 16) {
            auto* out = reinterpret_cast<__m256i*>(trow + i);
            const __m256i v = _mm256_loadu_si256(out);
            const __m256i k = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(crow + i));
            _mm256_storeu_si256(out, _mm256_sub_epi16(v, _mm256_mulhi_epu16(v, k)));
        }
        for (; i < w; ++i) {
            trow[i] = static_cast<uint16_t>(trow[i] - ((uint32_t(trow[i]) * crow[i]) >> 16));
        }
    }
    _mm256_zeroupper();
}

#endif

}  // namespace

void attenuate(uint16_t* transmittance, int transmittanceStride, const uint16_t* coverage,
               int coverageStride, int w, int h) {
    if (w <= 0 || h <= 0 || !transmittance || !coverage) {
        return;
    }
#if KV_RASTER_AVX2
    if (hasAvx2()) {
        attenuateAvx2(transmittance, transmittanceStride, coverage, coverageStride, w, h);
        return;
    }
#endif
    for (int j = 0; j < h; ++j) {
        attenuateRow(transmittance + static_cast<size_t>(j) * transmittanceStride,
                     coverage + static_cast<size_t>(j) * coverageStride, w);
    }
}

#if KV_RASTER_AVX2

namespace {

// coverOver's groups of sixteen; returns how many pixels it painted.
KV_TARGET_AVX2 int coverOverAvx2(uint32_t* dst, const uint16_t* transmittance, int n, uint8_t r,
                                 uint8_t g, uint8_t b) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i all = _mm256_set1_epi16(-1);
    const __m256i colour =
        _mm256_setr_epi16(b, g, r, 255, b, g, r, 255, b, g, r, 255, b, g, r, 255);
    const __m256i full = _mm256_set1_epi16(255);
    // What is left of pixels 0, 1 | 4, 5 and 2, 3 | 6, 7 of eight, each over its four channels:
    // the order the byte unpacks leave the target's pixels in.
    const __m256i spreadA = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 2, 3, 8, 9,
                                             8, 9, 8, 9, 8, 9, 10, 11, 10, 11, 10, 11, 10, 11);
    const __m256i spreadB = _mm256_add_epi8(spreadA, _mm256_set1_epi8(4));
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(transmittance + i));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi16(t, all)) == -1) {
            continue;  // untouched
        }
        const __m256i s = _mm256_adds_epu16(t, _mm256_set1_epi16(128));
        const __m256i q = _mm256_srli_epi16(_mm256_sub_epi16(s, _mm256_srli_epi16(s, 8)), 8);
        for (int k = 0; k < 2; ++k) {
            // The eight values of pixels 8k .. 8k + 7, in both halves.
            const __m256i q8 = k == 0 ? _mm256_permute2x128_si256(q, q, 0x00)
                                      : _mm256_permute2x128_si256(q, q, 0x11);
            const __m256i lefts[2] = {_mm256_shuffle_epi8(q8, spreadA),
                                      _mm256_shuffle_epi8(q8, spreadB)};
            auto* out = reinterpret_cast<__m256i*>(dst + i + 8 * k);
            const __m256i d = _mm256_loadu_si256(out);
            __m256i half[2];
            for (int h = 0; h < 2; ++h) {
                const __m256i left = lefts[h];
                const __m256i dc =
                    h == 0 ? _mm256_unpacklo_epi8(d, zero) : _mm256_unpackhi_epi8(d, zero);
                const __m256i src =
                    div255x16(_mm256_mullo_epi16(colour, _mm256_sub_epi16(full, left)));
                half[h] = _mm256_add_epi16(src, div255x16(_mm256_mullo_epi16(dc, left)));
            }
            _mm256_storeu_si256(out, _mm256_packus_epi16(half[0], half[1]));
        }
    }
    _mm256_zeroupper();  // the caller finishes the row with SSE2
    return i;
}

}  // namespace

#endif

void coverOver(uint32_t* dst, const uint16_t* transmittance, int n, uint8_t r, uint8_t g,
               uint8_t b) {
    if (n <= 0 || !dst || !transmittance) {
        return;
    }
    int i = 0;
#if KV_RASTER_AVX2
    if (hasAvx2()) {
        i = coverOverAvx2(dst, transmittance, n, r, g, b);
    }
#endif
#if KV_RASTER_SSE2
    // Eight pixels a turn: what is left of each (q = 255 − opacity) spread over its four
    // channels, two pixels to a register.
    const __m128i zero = _mm_setzero_si128();
    const __m128i all = _mm_set1_epi16(-1);
    const __m128i colour = _mm_set_epi16(255, r, g, b, 255, r, g, b);
    const __m128i full = _mm_set1_epi16(255);
    for (; i + 8 <= n; i += 8) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(transmittance + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(t, all)) == 0xffff) {
            continue;  // untouched
        }
        const __m128i s = _mm_adds_epu16(t, _mm_set1_epi16(128));
        const __m128i q = _mm_srli_epi16(_mm_sub_epi16(s, _mm_srli_epi16(s, 8)), 8);
        const __m128i q01 = _mm_unpacklo_epi16(q, q);  // q0 q0 q1 q1 q2 q2 q3 q3
        const __m128i q23 = _mm_unpackhi_epi16(q, q);
        const __m128i lanes[4] = {_mm_unpacklo_epi32(q01, q01), _mm_unpackhi_epi32(q01, q01),
                                  _mm_unpacklo_epi32(q23, q23), _mm_unpackhi_epi32(q23, q23)};
        for (int k = 0; k < 2; ++k) {
            auto* out = reinterpret_cast<__m128i*>(dst + i + 4 * k);
            const __m128i d = _mm_loadu_si128(out);
            __m128i half[2];
            for (int h = 0; h < 2; ++h) {
                const __m128i left = lanes[2 * k + h];
                const __m128i dc = h == 0 ? _mm_unpacklo_epi8(d, zero) : _mm_unpackhi_epi8(d, zero);
                const __m128i src = div255x8(_mm_mullo_epi16(colour, _mm_sub_epi16(full, left)));
                half[h] = _mm_add_epi16(src, div255x8(_mm_mullo_epi16(dc, left)));
            }
            _mm_storeu_si128(out, _mm_packus_epi16(half[0], half[1]));
        }
    }
#endif
    const uint32_t channel[4] = {b, g, r, 255};
    for (; i < n; ++i) {
        const uint32_t q = leftOf(transmittance[i]);
        if (q == 255) {
            continue;
        }
        const uint32_t d = dst[i];
        uint32_t out = 0;
        for (int k = 0; k < 4; ++k) {
            const uint32_t c = div255(channel[k] * (255 - q)) + div255(((d >> (8 * k)) & 0xff) * q);
            out |= std::min<uint32_t>(c, 255) << (8 * k);
        }
        dst[i] = out;
    }
}

}  // namespace raster
}  // namespace eng
