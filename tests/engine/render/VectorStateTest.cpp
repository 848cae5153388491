// Every vector loop of the rasteriser must hand the CPU back with the upper halves of the YMM
// registers clean: legacy SSE code running after a dirty state (pixman, the C library, SDL) pays
// a transition on every instruction on many machines. XGETBV with ECX = 1 reports which state
// components are in use; bit 2 is the upper halves. No timing involved.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/render/Raster.h"

namespace {

namespace raster = eng::raster;

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

bool canReadInUseState() {
    unsigned eax, ebx, ecx, edx;
    __asm__ volatile("cpuid" : "=a"(eax), "=b"(ebx), "=c"(ecx), "=d"(edx) : "a"(1), "c"(0));
    const bool osxsave = (ecx >> 27) & 1;
    if (!osxsave) {
        return false;
    }
    __asm__ volatile("cpuid" : "=a"(eax), "=b"(ebx), "=c"(ecx), "=d"(edx) : "a"(0xd), "c"(1));
    return (eax >> 2) & 1;  // XGETBV with ECX = 1
}

bool upperHalvesDirty() {
    unsigned lo, hi;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(1));
    return (lo >> 2) & 1;
}

// Clean before the call under test, so a dirty state afterwards is the call's.
void clean() {
    if (__builtin_cpu_supports("avx")) {
        __asm__ volatile("vzeroupper");
    }
}

struct Pictures {
    std::vector<uint32_t> art = std::vector<uint32_t>(48 * 48);
    std::vector<uint32_t> frame = std::vector<uint32_t>(64 * 64, 0xff204060u);
    std::vector<uint16_t> transmittance = std::vector<uint16_t>(64 * 4, 65535);
    std::vector<uint16_t> coverage = std::vector<uint16_t>(64 * 4, 30000);
    Pictures() {
        for (size_t i = 0; i < art.size(); ++i) {
            art[i] = (i % 5 == 0) ? 0 : 0x80000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
        }
    }
    raster::Target target() { return {frame.data(), 64, 64, 64}; }
    raster::Source source() const { return {art.data(), 48, 48, 48}; }
};

TEST(VectorState, EveryRowLengthLeavesTheUpperHalvesClean) {
    if (!canReadInUseState()) {
        GTEST_SKIP() << "this CPU cannot report the vector state in use";
    }
    Pictures p;
    struct Way {
        const char* name;
        double scale, turn;  // texels per pixel, radians
        raster::Edge edge;
        bool bilinear;
        raster::Paint paint;
    };
    raster::Paint tinted;
    tinted.r = 200;
    tinted.a = 220;
    raster::Paint added;
    added.additive = true;
    const Way ways[] = {
        {"level, magnified", 0.75, 0, raster::Edge::Clamp, true, {}},
        {"level, shrunk", 1.5, 0, raster::Edge::Clamp, true, tinted},
        {"turned", 0.9, 0.4, raster::Edge::Transparent, true, {}},
        {"turned, additive", 1.1, 2.0, raster::Edge::Transparent, true, added},
        {"nearest", 0.6, 0.2, raster::Edge::Transparent, false, tinted},
    };
    for (const Way& w : ways) {
        for (int n = 1; n <= 40; ++n) {
            raster::Mapping m;
            m.a = w.scale * std::cos(w.turn);
            m.c = w.scale * std::sin(w.turn);
            m.b = -m.c;
            m.d = m.a;
            m.tx = 3.3;
            m.ty = 2.7;
            clean();
            raster::drawQuad(p.target(), p.source(), m, 5, 9, 5 + n, 11, w.edge, w.bilinear,
                             w.paint);
            EXPECT_FALSE(upperHalvesDirty()) << w.name << ", rows of " << n;
        }
    }
    for (int n = 1; n <= 40; ++n) {
        clean();
        raster::fillOver(p.target(), 3, 3, n, 2, 0x80402010u);
        EXPECT_FALSE(upperHalvesDirty()) << "fillOver of " << n;
        clean();
        raster::blit(p.target(), 1, 1, p.source(), 2, 2, n, 2, tinted);
        EXPECT_FALSE(upperHalvesDirty()) << "blit of " << n;
        clean();
        raster::attenuate(p.transmittance.data(), 64, p.coverage.data(), 64, n, 3);
        EXPECT_FALSE(upperHalvesDirty()) << "attenuate of " << n;
        clean();
        raster::coverOver(p.frame.data(), p.transmittance.data(), n, 10, 20, 30);
        EXPECT_FALSE(upperHalvesDirty()) << "coverOver of " << n;
    }
}

#endif

}  // namespace
