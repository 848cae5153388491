/*
 * Connects the browser page to the engine: page events come in through the extern "C" functions at
 * the end and reach the one live backend through g_backend. The browser's animation loop calls
 * frame(), which works out the time step, runs the game's step and then draws. drawNow() renders
 * the running scene, and present() copies the changed pixels into an RGBA buffer and hands the
 * rectangles to the page. _showAll forces a whole copy after events that leave the canvas out of
 * date, and _hidden stops both stepping and drawing.
 */
#include "engine/platform/web/WebBackend.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstring>

#include <pixman.h>

#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/View.h"
#include "engine/render/CairoRenderer.h"
#include "engine/render/Texture2D.h"

namespace {

// Set by the constructor and cleared by the destructor. Events that arrive while it is null are
// dropped.
eng::WebBackend* g_backend = nullptr;
constexpr int kTouchId = 0;

eng::View* view() {
    return eng::Director::getInstance()->getView();
}

EM_BOOL animationFrame(double time, void*) {
    if (g_backend) {
        g_backend->frame(time);
    }
    // Looked at again after the frame; EM_FALSE ends the browser's loop once the backend is gone.
    return g_backend ? EM_TRUE : EM_FALSE;
}

}  // namespace

// The page's image data is RGBA bytes: the rectangle's pixels copied from the frame's
// native-endian ARGB words, opaque.
EM_JS(void, kv_web_put, (const uint8_t* rgba, int width, int height, int x, int y, int w, int h),
      { Module.kidsvetPut(rgba, width, height, x, y, w, h); });

namespace eng {

WebBackend::WebBackend(CairoRenderer& renderer) : _renderer(renderer) {
    g_backend = this;
}

WebBackend::~WebBackend() {
    // A backend made later may have taken the place, and its pointer must stay.
    if (g_backend == this) {
        g_backend = nullptr;
    }
}

WebBackend* WebBackend::instance() {
    return g_backend;
}

void WebBackend::start() {
    _renderer.setFrameFromView();
    _showAll = true;
    emscripten_request_animation_frame_loop(animationFrame, nullptr);
}

void WebBackend::pointer(int kind, float x, float y) {
    View* v = view();
    switch (kind) {
        case 0:
            // A second press without a release: the old touch is cancelled first, so the view does
            // not get two begins in a row for the same id.
            if (_down) {
                v->handleTouchCancel(kTouchId, x, y);
            }
            _down = true;
            v->handleTouchBegin(kTouchId, x, y);
            break;
        case 1:
            // A mouse also moves with no button held; that is not a touch.
            if (_down) {
                v->handleTouchMove(kTouchId, x, y);
            }
            break;
        case 2:
            if (_down) {
                _down = false;
                v->handleTouchEnd(kTouchId, x, y);
            }
            break;
        // Any kind other than 0, 1 and 2 ends the touch as a cancel.
        default:
            if (_down) {
                _down = false;
                v->handleTouchCancel(kTouchId, x, y);
            }
            break;
    }
}

void WebBackend::backKey(bool pressed) {
    view()->handleKey(EventKeyboard::KeyCode::KEY_BACK, pressed);
}

void WebBackend::wheel(float x, float y, float dy) {
    view()->handleMouseScroll(x, y, 0.f, dy);
}

void WebBackend::visibility(bool hidden) {
    // A repeated report of the same state is dropped, so the application gets its background and
    // foreground calls in turn.
    if (hidden == _hidden) {
        return;
    }
    _hidden = hidden;
    Application* app = Application::getInstance();
    if (!app) {
        return;
    }
    if (hidden) {
        app->applicationDidEnterBackground();
    } else {
        app->applicationWillEnterForeground();
        _last = -1;  // the time away is not a frame
        // The first frame after the return is copied whole, not just its changed parts.
        _showAll = true;
    }
}

void WebBackend::resized(int width, int height) {
    if (width <= 0 || height <= 0) {
        return;
    }
    View* v = view();
    const Size now = v->getFrameSize();
    // The same size again would only redo the layout and a full copy for nothing.
    if (static_cast<int>(now.width) == width && static_cast<int>(now.height) == height) {
        return;
    }
    v->setFrameSize(static_cast<float>(width), static_cast<float>(height));
    if (_onResize) {
        _onResize(width, height);
    } else {
        // With no callback the same design size and policy are set again, now against the new
        // frame size.
        const Size design = v->getDesignResolutionSize();
        v->setDesignResolutionSize(design.width, design.height, v->getResolutionPolicy());
    }
    // Comes after the design resolution is settled, because the renderer takes its frame from the
    // view.
    _renderer.setFrameFromView();
    _showAll = true;
}

// The clock is in milliseconds, the step in seconds: from 1000 to 1016 gives 0.016, while from
// 1000 to 1500 gives 0.5, cut to 0.1. The first frame, and the first after a return to the page,
// has no earlier time and steps by 0.
void WebBackend::frame(double milliseconds) {
    float dt = 0.f;
    if (_last >= 0 && milliseconds > _last) {
        dt = std::min(kMaxFrameTime, static_cast<float>((milliseconds - _last) / 1000.0));
    }
    _last = milliseconds;
    if (_hidden) {
        return;
    }
    // The step function replaces Director::step; it is not called in addition to it.
    if (_step) {
        _step(dt);
    } else {
        Director::getInstance()->step(dt);
    }
    drawNow();
}

void WebBackend::drawNow() {
    Scene* scene = Director::getInstance()->getRunningScene();
    // Returning here leaves _showAll set, so the first scene that does run is still shown whole.
    if (!scene) {
        return;
    }
    _renderer.renderScene(scene);
    present(_showAll || _renderer.wasFullRedraw());
    _showAll = false;
}

void WebBackend::present(bool all) {
    Texture2D* frame = _renderer.getFrameTexture();
    if (!frame || !frame->getPixmanImage()) {
        return;
    }
    pixman_image_t* image = frame->getPixmanImage();
    const auto* bits = reinterpret_cast<const uint8_t*>(pixman_image_get_data(image));
    const int stride = pixman_image_get_stride(image);
    const int width = frame->getPixelsWide();
    const int height = frame->getPixelsHigh();
    if (width <= 0 || height <= 0) {
        return;
    }
    // The buffer starts again as zeros at a new size, so the changed rectangles alone would leave
    // the rest blank.
    if (width != _width || height != _height) {
        _width = width;
        _height = height;
        _rgba.assign(static_cast<size_t>(width) * height * 4, 0);
        all = true;
    }
    std::vector<CairoRenderer::PixelRect> rects;
    if (all) {
        rects.push_back({0, 0, width, height});
    } else {
        rects = _renderer.getChangedRects();
    }
    for (CairoRenderer::PixelRect r : rects) {
        // Cut to the frame, since the loops below index both buffers without checks; what ends up
        // empty is skipped.
        r.x0 = std::max(0, r.x0);
        r.y0 = std::max(0, r.y0);
        r.x1 = std::min(width, r.x1);
        r.y1 = std::min(height, r.y1);
        if (r.x0 >= r.x1 || r.y0 >= r.y1) {
            continue;
        }
        for (int y = r.y0; y < r.y1; ++y) {
            // The source stride is in bytes and may exceed width * 4, while the copy's rows are
            // packed tight.
            const uint8_t* from = bits + static_cast<size_t>(y) * stride + r.x0 * 4;
            uint8_t* to = _rgba.data() + (static_cast<size_t>(y) * width + r.x0) * 4;
            for (int x = r.x0; x < r.x1; ++x, from += 4, to += 4) {
                uint32_t argb;
                // Read as a whole native word, so the shifts work in either byte order: 0xFF112233
                // becomes the bytes 0x11, 0x22, 0x33, 255.
                std::memcpy(&argb, from, 4);
                to[0] = static_cast<uint8_t>(argb >> 16);
                to[1] = static_cast<uint8_t>(argb >> 8);
                to[2] = static_cast<uint8_t>(argb);
                to[3] = 255;
            }
        }
        // The page gets the whole buffer and its size, plus the rectangle's corner and extent
        // within it.
        kv_web_put(_rgba.data(), width, height, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
    }
}

}  // namespace eng

// The page's events, called from its script.
extern "C" {

EMSCRIPTEN_KEEPALIVE void kv_web_pointer(int kind, float x, float y) {
    if (g_backend) {
        g_backend->pointer(kind, x, y);
    }
}

EMSCRIPTEN_KEEPALIVE void kv_web_back(int pressed) {
    if (g_backend) {
        g_backend->backKey(pressed != 0);
    }
}

EMSCRIPTEN_KEEPALIVE void kv_web_visibility(int hidden) {
    if (g_backend) {
        g_backend->visibility(hidden != 0);
    }
}

EMSCRIPTEN_KEEPALIVE void kv_web_resize(int width, int height) {
    if (g_backend) {
        g_backend->resized(width, height);
    }
}

EMSCRIPTEN_KEEPALIVE void kv_web_wheel(float x, float y, float dy) {
    if (g_backend) {
        g_backend->wheel(x, y, dy);
    }
}
}
