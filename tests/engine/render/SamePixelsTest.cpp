// The rasteriser's shortcuts must not change a pixel. A magnified upright quad keeps each texel
// row's blend across and reuses it for every pixel row that reads it: drawn in one call it has to
// equal the same quad drawn one pixel row per call, which filters every row afresh. Copies and a
// stroke's colour go eight or sixteen pixels at a time where they can: a long row has to equal
// the same row done in pieces too short for that. A turned picture skips the pixels that read
// only its empty tiles, and a clipped upright one the runs that do: each has to draw as it does
// without knowing them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Raster.h"

namespace {

namespace raster = eng::raster;

constexpr int kW = 96;
constexpr int kH = 80;

// Premultiplied texels of every kind: opaque, translucent and fully transparent.
std::vector<uint32_t> art(int w, int h, bool opaque = false) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    uint32_t seed = 12345;
    for (uint32_t& p : px) {
        seed = seed * 1664525u + 1013904223u;
        const uint32_t a = opaque                  ? 255
                           : (seed >> 24) % 4 == 0 ? 0
                           : (seed >> 24) % 4 == 1 ? 255
                                                   : seed >> 24;
        const auto c = [&](int shift) { return ((seed >> shift) & 0xff) * a / 255; };
        p = (a << 24) | (c(16) << 16) | (c(8) << 8) | c(0);
    }
    return px;
}

// The paints the cases draw with: tinted orange, faded to `level`, added (at opacity `a`).
raster::Paint tintedPaint() {
    raster::Paint p;
    p.r = 230;
    p.g = 120;
    p.b = 40;
    return p;
}
raster::Paint fadedPaint(uint8_t level) {
    raster::Paint p;
    p.r = p.g = p.b = p.a = level;
    return p;
}
raster::Paint addedPaint(raster::Paint p = {}) {
    p.additive = true;
    return p;
}

// A disc of runs, like a magnifier's lens.
struct Lens {
    std::vector<int> rowStart, runs;
    raster::Clip clip;
    Lens(int cx, int cy, int r) {
        rowStart.push_back(0);
        for (int y = cy - r; y < cy + r; ++y) {
            const double dy = y + 0.5 - cy;
            const int half = static_cast<int>(std::sqrt(std::max(0.0, double(r) * r - dy * dy)));
            if (half > 0) {
                // Two runs with a gap, so a row holds more than one.
                runs.insert(runs.end(), {cx - half, cx - 2, cx + 1, cx + half});
            }
            rowStart.push_back(static_cast<int>(runs.size()));
        }
        clip = {cy - r, 2 * r, rowStart.data(), runs.data()};
    }
};

TEST(SamePixels, OneCallEqualsOneRowAtATime) {
    struct Case {
        const char* name;
        int texW, texH;
        double a, d, tx, ty;  // pixels to texels: u = a·x + tx, v = d·y + ty
        raster::Paint paint;
        bool lens;
    };
    const raster::Paint tinted = tintedPaint();
    const raster::Paint faded = fadedPaint(128);
    raster::Paint added = addedPaint();
    added.a = 200;
    raster::Paint stored;  // an opaque picture, neither tinted nor faded
    stored.replace = true;
    const Case cases[] = {
        {"1.5 ×", 40, 30, 1 / 1.5, 1 / 1.5, 0.2, 0.1, {}, false},
        {"1.6875 ×, tinted", 40, 30, 1 / 1.6875, 1 / 1.6875, -3.1, 2.3, tinted, false},
        {"taller than wide, faded", 9, 40, 0.95, 1 / 3.0, 0.4, -2.2, faded, false},
        {"additive, past every edge", 8, 8, 1 / 7.0, 1 / 6.0, -1.3, -0.8, added, false},
        {"flipped upside down", 40, 30, 0.5, -0.4, 1.0, 31.0, {}, false},
        {"through a lens of runs", 40, 30, 1 / 1.5, 1 / 1.5, 5.5, 4.25, {}, true},
        {"through a lens, tinted", 64, 64, 1 / 2.5, 1 / 2.5, 0.0, 0.0, tinted, true},
        {"moved by a fraction of a pixel", 40, 30, 1.0, 1.0, 0.3, -0.45, tinted, false},
        {"shrunk down a little", 40, 90, 0.9, 1.4, 0.1, 0.6, faded, true},
        {"shrunk across, magnified down", 120, 20, 1.0, 0.25, 0.7, 0.3, {}, false},
        {"double-size art at a large frame", 150, 100, 1 / 0.84, 1 / 0.84, 0.35, 0.2, tinted,
         false},
        {"shrunk to half across, through a lens", 200, 60, 2.0, 0.7, -0.6, 0.1, faded, true},
        {"shrunk to half, a picture just 16 wide", 16, 30, 1.9, 1.2, 0.2, 0.4, added, false},
        {"opaque, magnified", 40, 30, 1 / 1.6875, 1 / 1.6875, 0.3, -1.2, stored, false},
        {"opaque, shrunk, through a lens", 150, 100, 1 / 0.84, 1 / 0.84, 0.1, 0.45, stored, true},
    };
    const Lens lens(kW / 2, kH / 2, 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint32_t> texels = art(c.texW, c.texH, c.paint.replace);
        const raster::Source source{texels.data(), c.texW, c.texW, c.texH};
        raster::Mapping m;
        m.a = c.a;
        m.d = c.d;
        m.tx = c.tx;
        m.ty = c.ty;
        std::vector<uint32_t> whole(kW * kH, 0xff305070u), rows = whole;
        raster::Target one{whole.data(), kW, kW, kH, c.lens ? &lens.clip : nullptr};
        raster::Target each{rows.data(), kW, kW, kH, c.lens ? &lens.clip : nullptr};
        raster::drawQuad(one, source, m, 3, 2, kW - 5, kH - 1, raster::Edge::Clamp, true, c.paint);
        for (int y = 2; y < kH - 1; ++y) {
            raster::drawQuad(each, source, m, 3, y, kW - 5, y + 1, raster::Edge::Clamp, true,
                             c.paint);
        }
        int wrong = 0;
        std::string first;
        for (int i = 0; i < kW * kH; ++i) {
            if (whole[i] != rows[i] && wrong++ == 0) {
                first = "(" + std::to_string(i % kW) + "," + std::to_string(i / kW) + ")";
            }
        }
        EXPECT_EQ(wrong, 0) << "first at " << first;
        // And the quad drew something: an untouched frame would pass too.
        EXPECT_NE(whole, std::vector<uint32_t>(kW * kH, 0xff305070u));
    }
}

TEST(SamePixels, LongCopiesEqualShortOnes) {
    const raster::Paint tinted = tintedPaint();
    const raster::Paint faded = fadedPaint(100);
    const raster::Paint added = addedPaint();
    const raster::Paint addedTinted = addedPaint(tinted);
    const struct {
        const char* name;
        raster::Paint paint;
    } cases[] = {{"over", {}},
                 {"tinted", tinted},
                 {"faded", faded},
                 {"additive", added},
                 {"additive, tinted", addedTinted}};
    const std::vector<uint32_t> texels = art(kW, 6);
    const raster::Source source{texels.data(), kW, kW, 6};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> whole(kW * 6, 0xc0305070u), pieces = whole;
        raster::blit({whole.data(), kW, kW, 6}, 0, 0, source, 0, 0, kW - 1, 6, c.paint);
        // Four pixels and then three: the four-wide loop and the one-pixel loop.
        for (int x = 0; x < kW - 1; x += 7) {
            const int n = std::min(4, kW - 1 - x);
            raster::blit({pieces.data(), kW, kW, 6}, x, 0, source, x, 0, n, 6, c.paint);
            if (x + n < kW - 1) {
                raster::blit({pieces.data(), kW, kW, 6}, x + n, 0, source, x + n, 0,
                             std::min(3, kW - 1 - x - n), 6, c.paint);
            }
        }
        EXPECT_EQ(whole, pieces);
    }
    // A stroke's colour through what its stamps left: sixteen at a time, eight, and one.
    std::vector<uint16_t> left(kW * 6);
    uint32_t seed = 99;
    for (uint16_t& t : left) {
        seed = seed * 1664525u + 1013904223u;
        t = (seed >> 28) < 4 ? 65535 : (seed >> 28) < 6 ? 0 : static_cast<uint16_t>(seed >> 8);
    }
    std::vector<uint32_t> whole(texels.begin(), texels.end()), pieces = whole;
    raster::coverOver(whole.data(), left.data(), kW * 6, 200, 40, 60);
    for (int x = 0; x < kW * 6; x += 15) {
        const int n = std::min(8, kW * 6 - x);
        raster::coverOver(pieces.data() + x, left.data() + x, n, 200, 40, 60);
        if (x + n < kW * 6) {
            raster::coverOver(pieces.data() + x + n, left.data() + x + n,
                              std::min(7, kW * 6 - x - n), 200, 40, 60);
        }
    }
    EXPECT_EQ(whole, pieces) << "coverOver";
}

TEST(SamePixels, PicturesSkipOnlyWhatIsEmpty) {
    // Mostly empty: a few blobs, and lone pixels on tile corners, where a tap reaching one tile
    // too few would miss them.
    constexpr int tw = 100, th = 90;
    std::vector<uint32_t> texels(tw * th, 0);
    const std::vector<uint32_t> blob = art(tw, th);
    for (int y = 0; y < th; ++y) {
        for (int x = 0; x < tw; ++x) {
            const bool inBlob = (x - 30) * (x - 30) + (y - 40) * (y - 40) < 200 ||
                                (x > 70 && x < 90 && y > 10 && y < 25);
            if (inBlob) {
                texels[y * tw + x] = blob[y * tw + x];
            }
        }
    }
    for (const int at : {15 * tw + 15, 16 * tw + 48, 63 * tw + 64, 79 * tw + 95, 89 * tw + 0}) {
        texels[at] = 0xff80c040u;
    }
    texels[47 * tw + 80] = 0x00400000u;  // colour without alpha: added, it still shows
    const raster::Paint added = addedPaint();
    const struct {
        const char* name;
        double scale, turn;  // texels per pixel, radians
        int subX, subY;      // a sub-rectangle's corner in the picture
        raster::Paint paint;
        bool lens;  // upright pictures skip only stretches a clip leaves them
    } cases[] = {
        {"turned, magnified", 0.4, 0.5, 0, 0, {}, false},
        {"turned, shrunk", 1.7, 2.2, 0, 0, {}, false},
        {"turned sub-rectangle", 0.7, 1.1, 13, 7, {}, false},
        {"turned, additive", 0.9, -0.8, 0, 0, added, false},
        {"upright, magnified, through a lens", 0.45, 0, 0, 0, {}, true},
        {"upright, shrunk, through a lens", 1.6, 0, 0, 0, {}, true},
        {"upright sub-rectangle, additive, through a lens", 0.8, 0, 13, 7, added, true},
    };
    const Lens lens(kW / 2, kH / 2, 30);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> empty = raster::findEmptyTiles(texels.data(), tw, tw, th);
        raster::Source plain{texels.data() + c.subY * tw + c.subX, tw, tw - c.subX, th - c.subY};
        raster::Source tiled = plain;
        tiled.empty = empty.data();
        tiled.emptyStride = raster::emptyTilesStride(tw);
        tiled.emptyX = c.subX;
        tiled.emptyY = c.subY;
        raster::Mapping m;
        m.a = c.scale * std::cos(c.turn);
        m.c = c.scale * std::sin(c.turn);
        m.b = -m.c;
        m.d = m.a;
        m.tx = plain.width / 2.0 - m.a * kW / 2.0 - m.c * kH / 2.0;
        m.ty = plain.height / 2.0 - m.b * kW / 2.0 - m.d * kH / 2.0;
        std::vector<uint32_t> without(kW * kH, 0xff305070u), with = without;
        const raster::Clip* clip = c.lens ? &lens.clip : nullptr;
        const raster::Edge edge = c.lens ? raster::Edge::Clamp : raster::Edge::Transparent;
        raster::drawQuad({without.data(), kW, kW, kH, clip}, plain, m, 0, 0, kW, kH, edge, true,
                         c.paint);
        raster::drawQuad({with.data(), kW, kW, kH, clip}, tiled, m, 0, 0, kW, kH, edge, true,
                         c.paint);
        EXPECT_EQ(with, without);
        EXPECT_NE(without, std::vector<uint32_t>(kW * kH, 0xff305070u));
    }
}

}  // namespace
