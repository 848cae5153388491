// Rows, fills, blits, flat tiles and the transmittance blend of stamps.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/render/Raster.h"
#include "engine/render/RasterPixels.h"

namespace eng {
namespace raster {

using namespace detail;

namespace {

#if KV_RASTER_AVX2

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

// n pixels copied. In the browser a memcpy this long leaves WebAssembly for a JavaScript copy
// each time (its C library has no bulk-memory copy): the row goes in vector lanes instead.
inline void copyRow(uint32_t* dst, const uint32_t* src, int n) {
#if defined(__wasm_simd128__) && KV_RASTER_SSE2
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        for (int k = 0; k < 16; k += 4) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + k),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + k)));
        }
    }
    for (; i < n; ++i) {
        dst[i] = src[i];
    }
#else
    std::memcpy(dst, src, static_cast<size_t>(n) * 4);
#endif
}

}  // namespace

namespace detail {

void paintRow(uint32_t* dst, const uint32_t* src, int n, const Paint& p) {
    const bool tint = !p.identity();
    if (p.replace) {
        if (!tint) {
            copyRow(dst, src, n);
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

}  // namespace detail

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
    const __m256i solid =
        _mm256_set1_epi32(int(0xff000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | b));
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
        if (_mm256_testz_si256(q, q)) {
            // Fully covered (a brush's middle): the colour itself.
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), solid);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 8), solid);
            continue;
        }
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
    const __m128i solid =
        _mm_set1_epi32(int(0xff000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | b));
    for (; i + 8 <= n; i += 8) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(transmittance + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(t, all)) == 0xffff) {
            continue;  // untouched
        }
        const __m128i s = _mm_adds_epu16(t, _mm_set1_epi16(128));
        const __m128i q = _mm_srli_epi16(_mm_sub_epi16(s, _mm_srli_epi16(s, 8)), 8);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(q, zero)) == 0xffff) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), solid);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 4), solid);
            continue;
        }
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
