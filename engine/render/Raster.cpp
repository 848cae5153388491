// Quads: bilinear and nearest sampling of a source onto a target through a mapping.
#include "engine/render/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include "engine/render/RasterPixels.h"

namespace eng {
namespace raster {

using namespace detail;

namespace {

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

#endif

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

}  // namespace raster
}  // namespace eng
