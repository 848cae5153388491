// The renderer against pixman and cairo on four scenes, in the same binary and the same run.
//
// Each scene is drawn three ways from the same pictures: by the engine (nodes or renderer
// calls, as the game draws them), by pixman (one composite per picture, the fastest way it
// offers) and by cairo (its image backend). Every frame starts from a clean vector state
// (vzeroupper), so no way pays for a state another left behind. Counters per scene and size:
//   ours_ms, pixman_ms, cairo_ms  the mean frame time of each way;
//   peer_ratio                    ours_ms / min(pixman_ms, cairo_ms) (the aim is at most 0.5);
//   copy_ratio                    ours_ms / one cold copy of a frame;
//   max_diff, far_pct             the largest channel difference from pixman's frame, and the
//                                 share of pixels (%) more than 2 levels from it.
// KV_PEERS_DUMP=prefix writes the engine's and pixman's frames as prefix_ours.png and
// prefix_pixman.png, to look at the difference.
// Scenes:
//   Rotated    a full-frame background, then 20 sprites of 200 units, turned, bilinear;
//   GameScreen a background, 8 upright sprites, a 150/255 dimming layer, a dialog box and a
//              label (its text rasterised once, as a label keeps it);
//   Stamps     600 soft 40-unit brush stamps at random fractional positions, into a canvas
//              (pixman the fast way: the brush's quarter-pixel placements kept as a8 masks);
//   Magnifier  a full-frame picture at 1.5× clipped to a 300-unit circle (a mask with an alpha
//              threshold), into a canvas that keeps the screen beneath.

#include <benchmark/benchmark.h>

#include <cairo.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <string>
#include <random>
#include <vector>

#include "engine/core/Core.h"
#include "engine/render/CairoRenderer.h"
#include "engine/render/CairoRendererParts.h"
#include "engine/render/Render.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kPi = 3.14159265358979323846;

void cleanVectorState() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx) {
        __asm__ volatile("vzeroupper");
    }
#endif
}

// Premultiplied ARGB pixels, row by row, and the same pixels as a pixman and a cairo image.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    pixman_image_t* pix = nullptr;
    cairo_surface_t* surface = nullptr;
    eng::Texture2D* texture = nullptr;  // the engine's copy

    Picture(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h) {}
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    ~Picture() {
        if (pix) {
            pixman_image_unref(pix);
        }
        if (surface) {
            cairo_surface_destroy(surface);
        }
        if (texture) {
            texture->release();
        }
    }
    // Wraps the pixels for the peers and copies them into an engine texture.
    void finish() {
        pix = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, pixels.data(), width * 4);
        surface =
            cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                                CAIRO_FORMAT_ARGB32, width, height, width * 4);
        std::vector<uint8_t> rgba(pixels.size() * 4);
        for (size_t i = 0; i < pixels.size(); ++i) {
            const uint32_t p = pixels[i];
            const uint32_t a = p >> 24;
            auto straight = [a](uint32_t c) {
                return static_cast<uint8_t>(
                    a == 0 ? 0 : std::min<uint32_t>(255, (c * 255 + a / 2) / a));
            };
            rgba[i * 4 + 0] = straight((p >> 16) & 0xff);
            rgba[i * 4 + 1] = straight((p >> 8) & 0xff);
            rgba[i * 4 + 2] = straight(p & 0xff);
            rgba[i * 4 + 3] = static_cast<uint8_t>(a);
        }
        eng::Image image;
        image.initWithRawData(rgba.data(), width, height);
        texture = new eng::Texture2D();
        texture->initWithImage(image);
        // The engine's texture is what it draws: the peers take the very same pixels.
        pixman_image_t* mine = texture->getPixmanImage();
        const uint32_t* bits = pixman_image_get_data(mine);
        const int stride = pixman_image_get_stride(mine) / 4;
        for (int y = 0; y < height; ++y) {
            std::memcpy(&pixels[static_cast<size_t>(y) * width],
                        bits + static_cast<size_t>(y) * stride, static_cast<size_t>(width) * 4);
        }
    }
};

uint32_t premul(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (a << 24) | ((r * a + 127) / 255 << 16) | ((g * a + 127) / 255 << 8) |
           (b * a + 127) / 255;
}

// A patterned picture; `round` cuts it to a disc with transparent corners, like the game's art.
void pattern(Picture& p, uint8_t r, uint8_t g, uint8_t b, bool round) {
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const double dx = (x + 0.5) / p.width - 0.5, dy = (y + 0.5) / p.height - 0.5;
            const uint32_t a = !round || dx * dx + dy * dy < 0.25 ? 255 : 0;
            p.pixels[static_cast<size_t>(y) * p.width + x] =
                premul(a, r ^ (x & 31), g ^ (y & 31), b);
        }
    }
    p.finish();
}

// A white disc whose alpha falls off towards the rim: a soft brush tip, or a lens mask.
void softDisc(Picture& p) {
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const double dx = (x + 0.5) / p.width - 0.5, dy = (y + 0.5) / p.height - 0.5;
            const double d = std::sqrt(dx * dx + dy * dy) * 2;
            const uint32_t a =
                static_cast<uint32_t>(std::lround(255 * std::clamp((1 - d) * 3, 0.0, 1.0)));
            p.pixels[static_cast<size_t>(y) * p.width + x] = premul(a, 255, 255, 255);
        }
    }
    p.finish();
}

double coldCopyMs(size_t bytes) {
    // Buffers well beyond the last-level cache, so each copy comes from memory.
    const size_t span = std::max<size_t>(bytes * 8, size_t(256) << 20);
    std::vector<uint8_t> from(span, 1), to(span, 2);
    const int rounds = static_cast<int>(span / bytes);
    const auto start = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        std::memcpy(to.data() + i * bytes, from.data() + i * bytes, bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / rounds;
}

// A frame-sized ARGB image the peers draw into.
struct Frame {
    int width, height;
    std::vector<uint32_t> pixels;
    pixman_image_t* pix;
    cairo_surface_t* surface;
    cairo_t* cr;
    Frame(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0xff000000u) {
        pix = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, pixels.data(), w * 4);
        surface = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_ARGB32, w, h, w * 4);
        cr = cairo_create(surface);
    }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;
    ~Frame() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        pixman_image_unref(pix);
    }
};

// Maps destination pixels to source pixels (pixman's convention), written by the renderer's
// own helper.
void setTransform(pixman_image_t* image, double a, double b, double c, double d, double tx,
                  double ty) {
    eng::cairo_detail::setTransform(image, {a, b, c, d, tx, ty});
}

// Composites `src` turned by `turn` (radians, counter-clockwise on screen) and scaled by `k`
// about its centre, placed at device (cx, cy), over the frame, through an optional mask.
void pixmanPlaced(pixman_op_t op, pixman_image_t* src, int sw, int sh, pixman_image_t* mask,
                  pixman_image_t* dst, double cx, double cy, double k, double turn) {
    const double cs = std::cos(turn) / k, sn = std::sin(turn) / k;
    // Device → texel: undo the position, the turn (y down) and the scale.
    const double a = cs, c = -sn, b = sn, d = cs;
    setTransform(src, a, b, c, d, sw / 2.0 - a * cx - c * cy, sh / 2.0 - b * cx - d * cy);
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    // Upright pictures repeat their edge pixels, as the engine draws them (crisp edges).
    pixman_image_set_repeat(src, turn == 0 ? PIXMAN_REPEAT_PAD : PIXMAN_REPEAT_NONE);
    // The box of the turned corners, a pixel wider for the filter's reach.
    const double hw = 0.5 * k * (std::fabs(std::cos(turn)) * sw + std::fabs(std::sin(turn)) * sh);
    const double hh = 0.5 * k * (std::fabs(std::sin(turn)) * sw + std::fabs(std::cos(turn)) * sh);
    const double pad = turn == 0 ? 0 : 1 + k;
    const int x0 = static_cast<int>(std::lround(cx - hw - pad));
    const int y0 = static_cast<int>(std::lround(cy - hh - pad));
    const int x1 = static_cast<int>(std::lround(cx + hw + pad));
    const int y1 = static_cast<int>(std::lround(cy + hh + pad));
    pixman_image_composite32(op, src, mask, dst, x0, y0, 0, 0, x0, y0, x1 - x0, y1 - y0);
    pixman_image_set_transform(src, nullptr);
    pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_NONE);
}

void cairoPlaced(cairo_t* cr, cairo_surface_t* src, int sw, int sh, double cx, double cy, double k,
                 double turn) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, -turn);
    cairo_scale(cr, k, k);
    cairo_set_source_surface(cr, src, -sw / 2.0, -sh / 2.0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_paint(cr);
    cairo_restore(cr);
}

// The times and the comparison, reported as counters.
struct Ways {
    std::function<void()> ours, pixman, cairo;
    std::function<const uint32_t*()> oursPixels;  // after one frame of `ours`
    std::function<void()> reset;                  // the starting state, for the comparison
};

void race(benchmark::State& state, int width, int height, Ways& ways, const Frame& peerFrame) {
    const auto timeOne = [](const std::function<void()>& draw) {
        cleanVectorState();
        const auto start = Clock::now();
        draw();
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    for (int i = 0; i < 2; ++i) {  // warm-up: caches, scratch buffers, placements
        timeOne(ways.ours);
        timeOne(ways.pixman);
        timeOne(ways.cairo);
    }
    double ours = 0, pix = 0, cai = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        // Interleaved, so a slow moment of the machine falls on every way alike.
        ours += timeOne(ways.ours);
        pix += timeOne(ways.pixman);
        cai += timeOne(ways.cairo);
        ++frames;
    }
    frames = std::max<int64_t>(1, frames);
    ours /= frames;
    pix /= frames;
    cai /= frames;

    ways.reset();
    ways.ours();
    const size_t count = static_cast<size_t>(width) * height;
    const std::vector<uint32_t> mine(ways.oursPixels(), ways.oursPixels() + count);
    ways.reset();
    ways.pixman();
    int maxDiff = 0;
    int64_t far = 0;
    for (size_t i = 0; i < count; ++i) {
        int worst = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            worst = std::max(worst, std::abs(int((mine[i] >> shift) & 0xff) -
                                             int((peerFrame.pixels[i] >> shift) & 0xff)));
        }
        maxDiff = std::max(maxDiff, worst);
        far += worst > 2;
    }
    if (const char* dump = std::getenv("KV_PEERS_DUMP")) {
        std::vector<uint32_t> copy = mine;
        cairo_surface_t* a =
            cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(copy.data()),
                                                CAIRO_FORMAT_ARGB32, width, height, width * 4);
        cairo_surface_write_to_png(a, (std::string(dump) + "_ours.png").c_str());
        cairo_surface_destroy(a);
        cairo_surface_write_to_png(peerFrame.surface, (std::string(dump) + "_pixman.png").c_str());
    }
    state.counters["ours_ms"] = ours;
    state.counters["pixman_ms"] = pix;
    state.counters["cairo_ms"] = cai;
    state.counters["peer_ratio"] = ours / std::min(pix, cai);
    state.counters["copy_ratio"] = ours / coldCopyMs(count * 4);
    state.counters["max_diff"] = maxDiff;
    state.counters["far_pct"] = 100.0 * double(far) / double(count);
}

struct Setup {
    int width, height;
    double scale;  // pixels per design unit (design height 640)
    eng::CairoRenderer renderer;
    Frame peer;
    explicit Setup(benchmark::State& state)
        : width(static_cast<int>(state.range(0))),
          height(static_cast<int>(state.range(1))),
          scale(height / 640.0),
          peer(width, height) {
        // Design height 640, as the game's view sets it: layers take the visible size.
        eng::Director* director = eng::Director::getInstance();
        director->reset();
        eng::View* view = director->getView();
        view->setFrameSize(float(width), float(height));
        view->setDesignResolutionSize(static_cast<float>(width / scale), 640.f,
                                      eng::ResolutionPolicy::NO_BORDER);
        renderer.setFrameFromView();
        // Every frame drawn whole: the race is about drawing, not about skipping it.
        renderer.setPartialRedraw(false);
    }
    const uint32_t* framePixels() const {
        return pixman_image_get_data(renderer.getFrameTexture()->getPixmanImage());
    }
    // Design point → device pixel (y down).
    double devX(double x) const { return x * scale; }
    double devY(double y) const { return height - y * scale; }
};

// A sprite placed by design position, turn (degrees, clockwise like the nodes) and scale.
eng::Sprite* sprite(eng::Texture2D* t, double x, double y, double turn, double k) {
    eng::Sprite* s = eng::Sprite::createWithTexture(t);
    s->setPosition(static_cast<float>(x), static_cast<float>(y));
    s->setRotation(static_cast<float>(turn));
    s->setScale(static_cast<float>(k));
    return s;
}

void BM_Rotated(benchmark::State& state) {
    Setup set(state);
    Picture background(set.width, set.height), art(200, 200);
    pattern(background, 60, 120, 200, false);
    pattern(art, 250, 180, 40, true);
    const double visibleWidth = set.width / set.scale;
    struct Placed {
        double x, y, turn;
    };
    std::vector<Placed> placed;
    for (int i = 0; i < 20; ++i) {
        placed.push_back(
            {100.0 + (i % 5) * (visibleWidth - 200.0) / 4.0, 100.0 + (i / 5) * 140.0, 17.0 * i});
    }
    eng::Scene* scene = eng::Scene::create();
    scene->retain();
    scene->addChild(sprite(background.texture, visibleWidth / 2, 320, 0, 1 / set.scale));
    for (const Placed& p : placed) {
        scene->addChild(sprite(art.texture, p.x, p.y, p.turn, 1));
    }
    Ways ways;
    ways.ours = [&] { set.renderer.renderScene(scene); };
    ways.oursPixels = [&] { return set.framePixels(); };
    ways.reset = [] {};
    ways.pixman = [&] {
        pixman_image_composite32(PIXMAN_OP_SRC, background.pix, nullptr, set.peer.pix, 0, 0, 0, 0,
                                 0, 0, set.width, set.height);
        for (const Placed& p : placed) {
            pixmanPlaced(PIXMAN_OP_OVER, art.pix, 200, 200, nullptr, set.peer.pix, set.devX(p.x),
                         set.devY(p.y), set.scale, -p.turn * kPi / 180);
        }
    };
    ways.cairo = [&] {
        cairo_t* cr = set.peer.cr;
        cairo_set_source_surface(cr, background.surface, 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        for (const Placed& p : placed) {
            cairoPlaced(cr, art.surface, 200, 200, set.devX(p.x), set.devY(p.y), set.scale,
                        -p.turn * kPi / 180);
        }
        cairo_surface_flush(set.peer.surface);
    };
    race(state, set.width, set.height, ways, set.peer);
    scene->release();
    eng::AutoreleasePool::getInstance()->clear();
}

void BM_GameScreen(benchmark::State& state) {
    Setup set(state);
    const double visibleWidth = set.width / set.scale;
    Picture background(set.width, set.height), art(160, 160), dialog(600, 400);
    pattern(background, 90, 160, 210, false);
    pattern(art, 240, 200, 120, true);
    pattern(dialog, 250, 240, 220, false);
    // The label's text, rasterised once at the frame's scale.
    const int labelW = static_cast<int>(std::lround(520 * set.scale));
    const int labelH = static_cast<int>(std::lround(60 * set.scale));
    Picture label(labelW, labelH);
    {
        cairo_surface_t* s = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(label.pixels.data()), CAIRO_FORMAT_ARGB32, labelW,
            labelH, labelW * 4);
        cairo_t* cr = cairo_create(s);
        cairo_set_source_rgb(cr, 60 / 255.0, 40 / 255.0, 30 / 255.0);
        cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, 30 * set.scale);
        cairo_move_to(cr, 10 * set.scale, 44 * set.scale);
        cairo_show_text(cr, "Well done! Rover feels much better.");
        cairo_destroy(cr);
        cairo_surface_destroy(s);
        label.finish();
    }
    struct Placed {
        double x, y;
    };
    std::vector<Placed> placed;
    for (int i = 0; i < 8; ++i) {
        placed.push_back({90.0 + (i % 4) * (visibleWidth - 180.0) / 3.0, 120.0 + (i / 4) * 380.0});
    }
    eng::Scene* scene = eng::Scene::create();
    scene->retain();
    scene->addChild(sprite(background.texture, visibleWidth / 2, 320, 0, 1 / set.scale));
    for (const Placed& p : placed) {
        scene->addChild(sprite(art.texture, p.x, p.y, 0, 1));
    }
    scene->addChild(eng::LayerColor::create(eng::Color4B(0, 0, 0, 150)));
    scene->addChild(sprite(dialog.texture, visibleWidth / 2, 320, 0, 1));
    // Placed on whole pixels, as a label lands.
    const double labelX = std::round(visibleWidth / 2 * set.scale - labelW / 2.0);
    const double labelY = std::round(420 * set.scale - labelH / 2.0);
    eng::Sprite* text = sprite(label.texture, 0, 0, 0, 1 / set.scale);
    text->setAnchorPoint(eng::Vec2(0, 0));
    text->setPosition(static_cast<float>(labelX / set.scale),
                      static_cast<float>(labelY / set.scale));
    scene->addChild(text);
    const int labelTop = static_cast<int>(set.height - labelY - labelH);

    Ways ways;
    ways.ours = [&] { set.renderer.renderScene(scene); };
    ways.oursPixels = [&] { return set.framePixels(); };
    ways.reset = [] {};
    const pixman_color_t dim{0, 0, 0, 150 * 257};
    pixman_image_t* dimFill = pixman_image_create_solid_fill(&dim);
    ways.pixman = [&] {
        pixman_image_t* dst = set.peer.pix;
        pixman_image_composite32(PIXMAN_OP_SRC, background.pix, nullptr, dst, 0, 0, 0, 0, 0, 0,
                                 set.width, set.height);
        for (const Placed& p : placed) {
            pixmanPlaced(PIXMAN_OP_OVER, art.pix, 160, 160, nullptr, dst, set.devX(p.x),
                         set.devY(p.y), set.scale, 0);
        }
        pixman_image_composite32(PIXMAN_OP_OVER, dimFill, nullptr, dst, 0, 0, 0, 0, 0, 0, set.width,
                                 set.height);
        pixmanPlaced(PIXMAN_OP_SRC, dialog.pix, 600, 400, nullptr, dst, set.devX(visibleWidth / 2),
                     set.devY(320), set.scale, 0);
        pixman_image_composite32(PIXMAN_OP_OVER, label.pix, nullptr, dst, 0, 0, 0, 0,
                                 static_cast<int>(labelX), labelTop, labelW, labelH);
    };
    ways.cairo = [&] {
        cairo_t* cr = set.peer.cr;
        cairo_set_source_surface(cr, background.surface, 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        for (const Placed& p : placed) {
            cairoPlaced(cr, art.surface, 160, 160, set.devX(p.x), set.devY(p.y), set.scale, 0);
        }
        cairo_set_source_rgba(cr, 0, 0, 0, 150 / 255.0);
        cairo_paint(cr);
        cairoPlaced(cr, dialog.surface, 600, 400, set.devX(visibleWidth / 2), set.devY(320),
                    set.scale, 0);
        cairo_set_source_surface(cr, label.surface, labelX, labelTop);
        cairo_paint(cr);
        cairo_surface_flush(set.peer.surface);
    };
    race(state, set.width, set.height, ways, set.peer);
    pixman_image_unref(dimFill);
    scene->release();
    eng::AutoreleasePool::getInstance()->clear();
}

// A canvas the engine draws into as a render target, so nothing clears the frame around it.
struct Canvas {
    eng::Texture2D* texture = new eng::Texture2D();
    Canvas(int w, int h) { texture->initWithSize(w, h); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    ~Canvas() { texture->release(); }
    uint32_t* pixels() const { return pixman_image_get_data(texture->getPixmanImage()); }
    // Every pixel from `from` (both frame-sized, tightly packed).
    void fill(const std::vector<uint32_t>& from) const {
        std::memcpy(pixels(), from.data(), from.size() * 4);
        texture->markChanged();
    }
};

void BM_Stamps(benchmark::State& state) {
    Setup set(state);
    Picture brush(64, 64);
    softDisc(brush);
    Canvas canvas(set.width, set.height);
    const std::vector<uint32_t> paper(static_cast<size_t>(set.width) * set.height, 0xfff8f4eeu);
    canvas.fill(paper);
    set.peer.pixels = paper;
    // A fast stroke: 600 stamps, each anywhere on the canvas, at fractional device positions.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> across(40, set.width - 40), down(40, set.height - 40);
    std::vector<eng::Vec2> offsets;  // target pixels, y up
    for (int i = 0; i < 600; ++i) {
        offsets.emplace_back(static_cast<float>(across(random)), static_cast<float>(down(random)));
    }
    const double side = 40 * set.scale;  // pixels
    const eng::Color4B colour(200, 40, 60, 255);
    const eng::Rect source(0, 0, 64, 64);
    const eng::Rect dest(static_cast<float>(-side / 2), static_cast<float>(-side / 2),
                         static_cast<float>(side), static_cast<float>(side));
    Ways ways;
    ways.ours = [&] {
        set.renderer.pushTarget(*canvas.texture);
        set.renderer.drawTextureStamps(*brush.texture, source, dest, eng::AffineTransform::IDENTITY,
                                       colour, eng::QuadOptions(), offsets.data(),
                                       static_cast<int>(offsets.size()));
        set.renderer.popTarget();
    };
    ways.oursPixels = [&] { return canvas.pixels(); };
    ways.reset = [&] {
        canvas.fill(paper);
        set.peer.pixels = paper;
    };
    const pixman_color_t c{200 * 257, 40 * 257, 60 * 257, 0xffff};
    pixman_image_t* solid = pixman_image_create_solid_fill(&c);
    ways.cairo = [&] {
        cairo_t* cr = set.peer.cr;
        cairo_set_source_rgb(cr, 200 / 255.0, 40 / 255.0, 60 / 255.0);
        const double k = side / 64;
        for (const eng::Vec2& o : offsets) {
            cairo_save(cr);
            cairo_translate(cr, o.x, set.height - o.y);
            cairo_scale(cr, k, k);
            cairo_pattern_t* mask = cairo_pattern_create_for_surface(brush.surface);
            cairo_pattern_set_filter(mask, CAIRO_FILTER_BILINEAR);
            cairo_matrix_t m;
            cairo_matrix_init_translate(&m, 32, 32);
            cairo_pattern_set_matrix(mask, &m);
            cairo_mask(cr, mask);
            cairo_pattern_destroy(mask);
            cairo_restore(cr);
        }
        cairo_surface_flush(set.peer.surface);
    };
    // pixman's fast way: the brush's 16 quarter-pixel placements kept as a8 masks (made here,
    // untimed), each stamp the colour through the mask of its placement, at a whole pixel.
    const double k = side / 64;
    const int n = static_cast<int>(std::ceil(side)) + 3;
    std::vector<pixman_image_t*> placements;
    for (int qy = 0; qy < 4; ++qy) {
        for (int qx = 0; qx < 4; ++qx) {
            pixman_image_t* mask = pixman_image_create_bits(PIXMAN_a8, n, n, nullptr, 0);
            setTransform(brush.pix, 1 / k, 0, 0, 1 / k, 32 - (side / 2 + 1 + qx / 4.0) / k,
                         32 - (side / 2 + 1 + qy / 4.0) / k);
            pixman_image_set_filter(brush.pix, PIXMAN_FILTER_BILINEAR, nullptr, 0);
            pixman_image_composite32(PIXMAN_OP_SRC, brush.pix, nullptr, mask, 0, 0, 0, 0, 0, 0, n,
                                     n);
            placements.push_back(mask);
        }
    }
    pixman_image_set_transform(brush.pix, nullptr);
    pixman_image_set_filter(brush.pix, PIXMAN_FILTER_NEAREST, nullptr, 0);
    const auto place = [](double v, int& whole) {
        const double base = std::floor(v);
        int quarter = static_cast<int>(std::lround((v - base) * 4));
        whole = static_cast<int>(base);
        if (quarter == 4) {
            quarter = 0;
            ++whole;
        }
        return quarter;
    };
    ways.pixman = [&] {
        for (const eng::Vec2& o : offsets) {
            int x0 = 0, y0 = 0;
            const int qx = place(o.x - side / 2, x0);
            const int qy = place(set.height - o.y - side / 2, y0);
            pixman_image_composite32(PIXMAN_OP_OVER, solid, placements[qy * 4 + qx], set.peer.pix,
                                     0, 0, 0, 0, x0 - 1, y0 - 1, n, n);
        }
    };
    race(state, set.width, set.height, ways, set.peer);
    for (pixman_image_t* mask : placements) {
        pixman_image_unref(mask);
    }
    pixman_image_unref(solid);
}

void BM_Magnifier(benchmark::State& state) {
    Setup set(state);
    Picture picture(set.width, set.height);
    pattern(picture, 200, 40, 90, false);
    const int lens = static_cast<int>(std::lround(300 * set.scale));
    Picture mask(lens, lens);
    softDisc(mask);
    Canvas canvas(set.width, set.height);
    const std::vector<uint32_t> screen(static_cast<size_t>(set.width) * set.height, 0xff305070u);
    canvas.fill(screen);
    set.peer.pixels = screen;
    const double cx = set.width * 0.5, cy = set.height * 0.5;  // device pixels
    const float threshold = 0.5f;

    // The engine's way, in the canvas's pixels (y up): the lens mask as the stencil, the
    // picture at 1.5× as the content.
    eng::Sprite* stencil = sprite(mask.texture, cx, set.height - cy, 0, 1);
    eng::ClippingNode* clip = eng::ClippingNode::create(stencil);
    clip->retain();
    clip->setAlphaThreshold(threshold);
    clip->addChild(sprite(picture.texture, cx, set.height - cy, 0, 1.5));
    clip->onEnter();

    // The peers' mask: the same threshold applied once to the lens picture.
    const int cutStride = (lens + 3) / 4 * 4;
    std::vector<uint32_t> cut(static_cast<size_t>(cutStride / 4) * lens);
    auto* cutBytes = reinterpret_cast<uint8_t*>(cut.data());
    for (int y = 0; y < lens; ++y) {
        for (int x = 0; x < lens; ++x) {
            const uint32_t a = mask.pixels[static_cast<size_t>(y) * lens + x] >> 24;
            cutBytes[static_cast<size_t>(y) * cutStride + x] = a / 255.f > threshold ? 255 : 0;
        }
    }
    pixman_image_t* cutImage =
        pixman_image_create_bits(PIXMAN_a8, lens, lens, cut.data(), cutStride);
    const int lx = static_cast<int>(std::lround(cx - lens / 2.0));
    const int ly = static_cast<int>(std::lround(cy - lens / 2.0));
    Ways ways;
    ways.ours = [&] {
        set.renderer.pushTarget(*canvas.texture);
        clip->visit(set.renderer, eng::AffineTransform::IDENTITY, eng::RenderState());
        set.renderer.popTarget();
    };
    ways.oursPixels = [&] { return canvas.pixels(); };
    ways.reset = [&] {
        canvas.fill(screen);
        set.peer.pixels = screen;
    };
    ways.pixman = [&] {
        setTransform(picture.pix, 1 / 1.5, 0, 0, 1 / 1.5, set.width / 2.0 - cx / 1.5,
                     set.height / 2.0 - cy / 1.5);
        pixman_image_set_filter(picture.pix, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        pixman_image_composite32(PIXMAN_OP_OVER, picture.pix, cutImage, set.peer.pix, lx, ly, 0, 0,
                                 lx, ly, lens, lens);
        pixman_image_set_transform(picture.pix, nullptr);
        pixman_image_set_filter(picture.pix, PIXMAN_FILTER_NEAREST, nullptr, 0);
    };
    ways.cairo = [&] {
        cairo_t* cr = set.peer.cr;
        cairo_save(cr);
        cairo_arc(cr, cx, cy, lens * 0.5 * 0.83, 0, 2 * kPi);
        cairo_clip(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, 1.5, 1.5);
        cairo_set_source_surface(cr, picture.surface, -set.width / 2.0, -set.height / 2.0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_flush(set.peer.surface);
    };
    race(state, set.width, set.height, ways, set.peer);
    pixman_image_unref(cutImage);
    clip->onExit();
    clip->release();
    eng::AutoreleasePool::getInstance()->clear();
}

#define KV_SIZES ->Args({1136, 640})->Args({1920, 1080})->Unit(benchmark::kMillisecond)
BENCHMARK(BM_Rotated) KV_SIZES;
BENCHMARK(BM_GameScreen) KV_SIZES;
BENCHMARK(BM_Stamps) KV_SIZES;
BENCHMARK(BM_Magnifier) KV_SIZES;

}  // namespace

BENCHMARK_MAIN();
