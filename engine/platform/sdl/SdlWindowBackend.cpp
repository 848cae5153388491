/*
 * Runs the game's desktop window on SDL: open() creates it, chooses how frames reach it and gives
 * the Director a CairoRenderer to draw with. Each runFrame() drains the SDL events through
 * SdlInput, applies the resulting actions to the view, the application or the window itself, steps
 * the Director and presents the frame. A frame goes either to the window surface, where only
 * changed rectangles are copied, or to a streaming texture that is uploaded whole. _showAll links
 * the event side to the surface path: an exposed or resized window gets a full copy at the next
 * present.
 */
#include "engine/platform/sdl/SdlWindowBackend.h"

#include <SDL.h>
#ifdef __linux__
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <pixman.h>

#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/View.h"
#include "engine/render/CairoRenderer.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"

namespace eng {

namespace {

const char* const kLoseFocusNotification = "NotifyGLViewWillLoseFocus";
// Past this many changed rectangles a frame is shown in bands of kShownBand rows.
constexpr size_t kMostShownRects = 32;
constexpr int kShownBand = 32;

View* view() {
    return Director::getInstance()->getView();
}

// Whether an SDL renderer draws on the CPU after all: SDL's own software renderer, or OpenGL
// served by a software rasteriser (which adds a pool of threads to show a finished frame).
bool drawsInSoftware(SDL_Renderer* renderer, std::string& name) {
    // A renderer that cannot describe itself counts as software, which sends Auto to the window
    // surface.
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0) {
        return true;
    }
    name = info.name ? info.name : "?";
    if (info.flags & SDL_RENDERER_SOFTWARE) {
        return true;
    }
    // rfind from position 0 tests the prefix only, so "opengles2" goes on to the check below as
    // well.
    if (name.rfind("opengl", 0) != 0) {
        return false;  // Direct3D, Metal, Vulkan: a real device
    }
    using GetString = const unsigned char* (*)(unsigned int);
    // Looked up at run time, so nothing here links against OpenGL. The query needs a current
    // context, which SDL's OpenGL renderer has once it is created.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* who = getString ? getString(0x1F01) : nullptr;  // GL_RENDERER
    if (!who) {
        return false;
    }
    std::string gpu(reinterpret_cast<const char*>(who));
    // Added before the text is lower-cased, so the log shows the driver's own spelling while the
    // search below ignores case.
    name += " (" + gpu + ")";
    for (char& c : gpu) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "software", "lavapipe"}) {
        if (gpu.find(soft) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Whether the machine has no GPU for OpenGL to use: then an SDL renderer would be a software
// one, and even trying it starts a software rasteriser's threads that stay for good.
bool noGpu() {
    // Unset, empty and "0" all mean that software drawing is not forced.
    const char* soft = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    if (soft && *soft && std::strcmp(soft, "0") != 0) {
        return true;
    }
#ifdef __linux__
    // A GPU shows up as a render node.
    for (int node = 128; node < 136; ++node) {
        // Linux numbers render nodes from 128; the first eight are tried. F_OK asks only whether
        // the node exists, not whether this user may open it.
        const std::string path = "/dev/dri/renderD" + std::to_string(node);
        if (access(path.c_str(), F_OK) == 0) {
            return false;
        }
    }
    return true;
#else
    // Other systems have no such quick test, so a renderer is tried and drawsInSoftware judges it
    // afterwards.
    return false;
#endif
}

}  // namespace

SdlWindowBackend::SdlWindowBackend(SdlWindowOptions options) : _options(std::move(options)) {
    // For measuring what partial frames save: KV_FULL_REDRAW=1 draws every frame whole.
    const char* full = std::getenv("KV_FULL_REDRAW");
    // The variable can only switch full redraw on: "0" or an empty value leaves the caller's
    // option as it was.
    if (full && *full && std::strcmp(full, "0") != 0) {
        _options.fullRedraw = true;
    }
}

SdlWindowBackend::~SdlWindowBackend() {
    // _renderer is set only near the end of a successful open(), so a window that failed to open
    // leaves the Director and the view alone. The Director was given a bare pointer, which has to
    // be cleared before the object goes.
    if (_renderer) {
        Director::getInstance()->setRenderer(nullptr);
        view()->setHasWindow(false);
    }
    _renderer.reset();
    // Each object depends on the next: the texture belongs to the SDL renderer, the renderer to
    // the window and the window to the video subsystem. Destroying the renderer first would free
    // the texture too and leave _texture dangling.
    if (_texture) {
        SDL_DestroyTexture(_texture);
    }
    if (_sdlRenderer) {
        SDL_DestroyRenderer(_sdlRenderer);
    }
    if (_window) {
        SDL_DestroyWindow(_window);
    }
    if (_videoInitialised) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

float SdlWindowBackend::clampFrameTime(double seconds) {
    // Written as a negated comparison so that NaN gives 0 as well as zero and negative times.
    if (!(seconds > 0.0)) {
        return 0.0f;
    }
    // A stall of 0.5 s is passed on as 1/15 s, while 0.016 s goes through unchanged.
    return seconds > kMaxFrameTime ? kMaxFrameTime : static_cast<float>(seconds);
}

bool SdlWindowBackend::isInvisibleVideoDriver(const std::string& name) {
    return SDL_strcasecmp(name.c_str(), "offscreen") == 0 ||
           SDL_strcasecmp(name.c_str(), "dummy") == 0;
}

bool SdlWindowBackend::open() {
    if (_window) {
        return true;
    }
    // One touch from one source: no mouse events made up from fingers and the reverse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    // SDL reads this hint when a texture is created, so it has to be set before ensureTexture
    // runs. It smooths a frame that is stretched to a different output size.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        logWarning("window: no display (%s)", SDL_GetError());
        return false;
    }
    // SDL counts subsystem starts, so this flag records that one matching quit is owed, either on
    // a failure path below or in the destructor.
    _videoInitialised = true;
    // Without a display SDL falls back to drivers that draw nowhere; a window there is only
    // wanted when asked for by name (tests do).
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver != nullptr && isInvisibleVideoDriver(driver) &&
        (asked == nullptr || SDL_strcasecmp(asked, driver) != 0)) {
        logWarning("window: no display (only SDL's %s video driver)", driver);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        _videoInitialised = false;
        return false;
    }
    const int width = _options.width > 0 ? _options.width : 1136;
    const int height = _options.height > 0 ? _options.height : 640;
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (_options.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    _window = SDL_CreateWindow(_options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, width, height, flags);
    std::string path;
    if (_window) {
        // Surface takes the window surface at once. Auto takes it when there is no GPU, when the
        // renderer turns out to be software or when none can be made. Renderer does not take it
        // and falls back to SDL's software renderer instead.
        bool surface = _options.present == SdlPresent::Surface ||
                       (_options.present == SdlPresent::Auto && noGpu());
        if (!surface) {
            _sdlRenderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_ACCELERATED);
            std::string name;
            if (_sdlRenderer && _options.present == SdlPresent::Auto &&
                drawsInSoftware(_sdlRenderer, name)) {
                // Our frame is finished already: another software pass only costs.
                log("window: the renderer %s draws in software", name.c_str());
                // The renderer has to go before the surface is fetched: SDL does not allow both on
                // one window.
                SDL_DestroyRenderer(_sdlRenderer);
                _sdlRenderer = nullptr;
                surface = true;
            } else if (!_sdlRenderer && _options.present == SdlPresent::Auto) {
                surface = true;
            } else if (!_sdlRenderer) {
                _sdlRenderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE);
            }
            if (_sdlRenderer) {
                // Called only to fill in the name for the log; the answer no longer matters. With
                // SdlPresent::Renderer the test above was skipped, so the name is still empty
                // here.
                drawsInSoftware(_sdlRenderer, name);
                path = "the renderer " + name;
            }
        }
        // The hint has to come before the first SDL_GetWindowSurface call, because that is when
        // SDL decides how to back the surface.
        if (surface) {
            // SDL would otherwise back the surface with a renderer of its own, the very
            // software pass this path avoids.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        }
        if (surface && SDL_GetWindowSurface(_window)) {
            _surface = true;
            path = "the window surface";
        }
    }
    // A failure here undoes everything done so far, so isOpen() stays false and open() can be
    // called again. The error text is logged first, before the clean-up calls can replace it.
    if (!_window || (!_sdlRenderer && !_surface)) {
        logWarning("window: cannot open a %dx%d window (%s)", width, height, SDL_GetError());
        if (_window) {
            SDL_DestroyWindow(_window);
            _window = nullptr;
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        _videoInitialised = false;
        return false;
    }
    // A bad icon does not stop the window from opening: setIcon logs the problem and its result is
    // ignored.
    if (!_options.iconPath.empty()) {
        setIcon(_options.iconPath);
    }
    log("window: frames shown through %s%s", path.c_str(),
        _options.fullRedraw ? ", every one drawn whole" : "");
    _fullscreen = _options.fullscreen;
    _renderer = std::make_unique<CairoRenderer>();
    _renderer->setPartialRedraw(!_options.fullRedraw);
    // The Director gets a bare pointer; ownership stays with _renderer.
    Director::getInstance()->setRenderer(_renderer.get());
    view()->setHasWindow(true);
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(_window, &windowWidth, &windowHeight);
    int frameWidth = 0;
    int frameHeight = 0;
    // The frame is measured in pixels, which on a high-density screen can outnumber the window's
    // own units. The window size is the fallback when no pixel size can be had.
    if (_surface) {
        SDL_Surface* surface = SDL_GetWindowSurface(_window);
        frameWidth = surface ? surface->w : 0;
        frameHeight = surface ? surface->h : 0;
    } else if (SDL_GetRendererOutputSize(_sdlRenderer, &frameWidth, &frameHeight) != 0) {
        frameWidth = 0;
    }
    if (frameWidth <= 0 || frameHeight <= 0) {
        frameWidth = windowWidth;
        frameHeight = windowHeight;
    }
    // The order matters: the view learns the frame size first, because syncFrameWithView makes the
    // renderer read its frame from the view.
    view()->setFrameSize(static_cast<float>(frameWidth), static_cast<float>(frameHeight));
    _input.setSizes(windowWidth, windowHeight, frameWidth, frameHeight);
    syncFrameWithView();
    return true;
}

void SdlWindowBackend::syncFrameWithView() {
    if (_renderer) {
        _renderer->setFrameFromView();
    }
}

void SdlWindowBackend::resized(int windowWidth, int windowHeight) {
    // An empty size is ignored, so the view and the input mapping keep their last usable values.
    if (windowWidth <= 0 || windowHeight <= 0) {
        return;
    }
    // Frame pixels per window unit stay what they were (1 unless the screen is high-density).
    int currentWidth = 0;
    int currentHeight = 0;
    int outputWidth = 0;
    int outputHeight = 0;
    // Stays 1 on the surface path, which has no SDL renderer to ask.
    double density = 1.0;
    if (_window && _sdlRenderer) {
        SDL_GetWindowSize(_window, &currentWidth, &currentHeight);
        if (SDL_GetRendererOutputSize(_sdlRenderer, &outputWidth, &outputHeight) == 0 &&
            currentWidth > 0 && outputWidth > 0) {
            // An output 1600 pixels wide for a window of 800 units gives 2.0, so a new size of
            // 1000x500 makes a frame of 2000x1000.
            density = static_cast<double>(outputWidth) / currentWidth;
        }
    }
    _showAll = true;  // a resized window shows nothing of the last frame
    // Adding 0.5 rounds to the nearest pixel: 801 units at density 1.5 are 1201.5 and become 1202.
    const int frameWidth = static_cast<int>(windowWidth * density + 0.5);
    const int frameHeight = static_cast<int>(windowHeight * density + 0.5);
    View* v = view();
    v->setFrameSize(static_cast<float>(frameWidth), static_cast<float>(frameHeight));
    _input.setSizes(windowWidth, windowHeight, frameWidth, frameHeight);
    // The callback replaces the default of applying the old design size and policy again. Either
    // way the view already has its new frame size, and the renderer is synced afterwards so that
    // it picks up whatever was set here.
    if (_onResize) {
        _onResize(frameWidth, frameHeight);
    } else {
        const Size design = v->getDesignResolutionSize();
        v->setDesignResolutionSize(design.width, design.height, v->getResolutionPolicy());
    }
    syncFrameWithView();
}

void SdlWindowBackend::apply(const SdlInputAction& action) {
    using Kind = SdlInputAction::Kind;
    View* v = view();
    Application* app = Application::getInstance();
    switch (action.kind) {
        case Kind::TouchBegin:
            v->handleTouchBegin(SdlInput::kTouchId, action.x, action.y);
            break;
        case Kind::TouchMove:
            v->handleTouchMove(SdlInput::kTouchId, action.x, action.y);
            break;
        case Kind::TouchEnd:
            v->handleTouchEnd(SdlInput::kTouchId, action.x, action.y);
            break;
        case Kind::TouchCancel:
            v->handleTouchCancel(SdlInput::kTouchId, action.x, action.y);
            break;
        case Kind::Wheel:
            v->handleMouseScroll(action.x, action.y, action.scrollX, action.scrollY);
            break;
        case Kind::BackKey:
            v->handleKey(EventKeyboard::KeyCode::KEY_BACK, action.pressed);
            break;
        case Kind::ToggleFullscreen:
            setFullscreen(!_fullscreen);
            break;
        case Kind::Resized:
            resized(action.width, action.height);
            break;
        case Kind::FocusLost:
            NotificationCenter::getInstance()->postNotification(kLoseFocusNotification);
            break;
        case Kind::EnterBackground:
            // There may be no Application object, so both lifecycle calls check for one.
            if (app) {
                app->applicationDidEnterBackground();
            }
            break;
        case Kind::EnterForeground:
            if (app) {
                app->applicationWillEnterForeground();
            }
            break;
        case Kind::Quit:
            // Only raises the flag: processEvents still works through the rest of the queue before
            // it returns false.
            _quit = true;
            break;
    }
}

bool SdlWindowBackend::processEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // The window may have lost its contents although the game changed nothing. Without the
        // flag, presentToSurface could find no changed rectangles and leave the window as it is.
        if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                              event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
            _showAll = true;
        }
        // Auto-repeats go past the callback and straight to _input.
        if ((event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) && !event.key.repeat && _onKey) {
            // A copy: the callback may replace itself.
            KeyCallback onKey = _onKey;
            // A consumed key skips translate() altogether, so it cannot act as the back key or
            // toggle full screen either.
            if (onKey(event.key.keysym.sym, event.type == SDL_KEYDOWN)) {
                continue;
            }
        }
        for (const auto& action : _input.translate(event)) {
            apply(action);
        }
    }
    return !_quit;
}

void SdlWindowBackend::setFullscreen(bool on) {
    if (!_window || on == _fullscreen) {
        return;
    }
    // _fullscreen changes only when SDL agrees, so after a failure the next toggle tries the same
    // direction again.
    if (SDL_SetWindowFullscreen(_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        logWarning("window: cannot switch full screen %s (%s)", on ? "on" : "off", SDL_GetError());
        return;
    }
    // The new size arrives as a size-changed event.
    _fullscreen = on;
}

bool SdlWindowBackend::ensureTexture(int width, int height) {
    // The texture is kept from frame to frame and made anew only when the frame's size changes.
    if (_texture && width == _textureWidth && height == _textureHeight) {
        return true;
    }
    if (_texture) {
        SDL_DestroyTexture(_texture);
    }
    // The frame's pixels are native-endian 32-bit ARGB, which is what this format means.
    _texture = SDL_CreateTexture(_sdlRenderer, SDL_PIXELFORMAT_ARGB8888,
                                 SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!_texture) {
        logWarning("window: cannot make a %dx%d texture (%s)", width, height, SDL_GetError());
        // _texture is null now, so the next present tries again, even at the same size.
        _textureWidth = _textureHeight = 0;
        return false;
    }
    _textureWidth = width;
    _textureHeight = height;
    return true;
}

void SdlWindowBackend::presentToSurface() {
    // Fetched for every frame, because a resize makes SDL's earlier surface pointer invalid.
    SDL_Surface* surface = SDL_GetWindowSurface(_window);
    Texture2D* frame = _renderer ? _renderer->getFrameTexture() : nullptr;
    if (!surface || !frame || !frame->getPixmanImage()) {
        return;
    }
    pixman_image_t* image = frame->getPixmanImage();
    const auto* bits = reinterpret_cast<const uint8_t*>(pixman_image_get_data(image));
    const int stride = pixman_image_get_stride(image);
    // Around a resize the surface and the frame can differ in size. Taking the smaller of each
    // side keeps the copies inside both: a 900 pixel surface and a 1136 pixel frame give 900.
    const int width = std::min(surface->w, frame->getPixelsWide());
    const int height = std::min(surface->h, frame->getPixelsHigh());
    std::vector<SDL_Rect> rects;
    if (_showAll || _renderer->wasFullRedraw()) {
        rects.push_back({0, 0, width, height});
    } else {
        // Many small rectangles (the edges of a turning picture) are shown a band of rows at a
        // time: every rectangle is one request to the display, and a few more pixels copied
        // cost less than hundreds of requests.
        const std::vector<CairoRenderer::PixelRect>& changed = _renderer->getChangedRects();
        // 32 rectangles are still shown one by one; the 33rd switches to bands.
        const bool banded = changed.size() > kMostShownRects;
        std::vector<SDL_Rect> bands;
        if (banded) {
            // One band more than the whole ones, for a shorter last band: height 650 needs bands 0
            // to 20, the last with 10 rows. At 640 the extra one stays unused. Width 0 marks an
            // unused band.
            bands.assign(static_cast<size_t>(height / kShownBand + 1), SDL_Rect{0, 0, 0, 0});
        }
        for (const CairoRenderer::PixelRect& r : changed) {
            const int x1 = std::min(r.x1, width), y1 = std::min(r.y1, height);
            // Drops what lies wholly outside the shared area. What remains has a positive width,
            // so it cannot be mistaken for an unused band.
            if (r.x0 >= x1 || r.y0 >= y1) {
                continue;
            }
            if (!banded) {
                rects.push_back({r.x0, r.y0, x1 - r.x0, y1 - r.y0});
                continue;
            }
            // Splits the rectangle at band borders: rows 20 to 70 (end excluded) become 20-32 in
            // band 0, 32-64 in band 1 and 64-70 in band 2.
            for (int band = r.y0 / kShownBand; band * kShownBand < y1; ++band) {
                const int top = std::max(r.y0, band * kShownBand);
                const int bottom = std::min(y1, (band + 1) * kShownBand);
                SDL_Rect& b = bands[static_cast<size_t>(band)];
                if (b.w == 0) {
                    b = {r.x0, top, x1 - r.x0, bottom - top};
                    continue;
                }
                // The band keeps one box around everything in it: columns 10-20 and 100-110 become
                // 10-110, with the unchanged pixels between them copied too.
                const int left = std::min(b.x, r.x0);
                const int right = std::max(b.x + b.w, x1);
                const int up = std::min(b.y, top);
                const int down = std::max(b.y + b.h, bottom);
                b = {left, up, right - left, down - up};
            }
        }
        // Without banding this list is empty and the rectangles were added directly above.
        for (const SDL_Rect& b : bands) {
            if (b.w > 0) {
                rects.push_back(b);
            }
        }
    }
    if (rects.empty()) {
        return;  // the window shows this frame already
    }
    // Same pixel size and the same places for red, green and blue. The alpha mask is not compared,
    // so a format whose top byte is unused also takes the fast path.
    const bool direct = surface->format->BytesPerPixel == 4 &&
                        surface->format->Rmask == 0x00ff0000u &&
                        surface->format->Gmask == 0x0000ff00u && surface->format->Bmask == 0xffu;
    if (SDL_MUSTLOCK(surface)) {
        SDL_LockSurface(surface);
    }
    for (const SDL_Rect& r : rects) {
        // Stride and pitch count bytes, hence the byte pointers. With a stride of 4544, the
        // rectangle at x 10, y 2 starts at 2 * 4544 + 10 * 4 = 9128.
        const uint8_t* from =
            bits + static_cast<size_t>(r.y) * stride + static_cast<size_t>(r.x) * 4;
        auto* to = static_cast<uint8_t*>(surface->pixels) +
                   static_cast<size_t>(r.y) * surface->pitch +
                   static_cast<size_t>(r.x) * surface->format->BytesPerPixel;
        if (direct) {
            // The frame's pixels are the surface's: rows straight across.
            for (int y = 0; y < r.h; ++y) {
                // Copied row by row, because a rectangle can be narrower than the frame and the
                // two row lengths can differ.
                std::memcpy(to + static_cast<size_t>(y) * surface->pitch,
                            from + static_cast<size_t>(y) * stride, static_cast<size_t>(r.w) * 4);
            }
        } else {
            // Any other layout, such as 16-bit colour, is converted by SDL one rectangle at a
            // time.
            SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_ARGB8888, from, stride,
                              surface->format->format, to, surface->pitch);
        }
    }
    if (SDL_MUSTLOCK(surface)) {
        SDL_UnlockSurface(surface);
    }
    SDL_UpdateWindowSurfaceRects(_window, rects.data(), static_cast<int>(rects.size()));
    // Cleared only once a copy was made. If the surface or the frame was missing above, the flag
    // stays set and the full copy is still owed.
    _showAll = false;
}

void SdlWindowBackend::present() {
    if (_surface) {
        presentToSurface();
        return;
    }
    if (!_sdlRenderer) {
        return;
    }
    // The back buffer's contents are undefined after a present, so each frame starts from black.
    // That black is what shows when there is no frame or no texture.
    SDL_SetRenderDrawColor(_sdlRenderer, 0, 0, 0, 255);
    SDL_RenderClear(_sdlRenderer);
    Texture2D* frame = _renderer ? _renderer->getFrameTexture() : nullptr;
    if (frame && frame->getPixmanImage() &&
        ensureTexture(frame->getPixelsWide(), frame->getPixelsHigh())) {
        pixman_image_t* pixels = frame->getPixmanImage();
        // The null area uploads the whole frame, even if only part of it was redrawn; the null
        // areas in the copy below stretch it over the whole output.
        SDL_UpdateTexture(_texture, nullptr, pixman_image_get_data(pixels),
                          pixman_image_get_stride(pixels));
        SDL_RenderCopy(_sdlRenderer, _texture, nullptr, nullptr);
    }
    SDL_RenderPresent(_sdlRenderer);
}

bool SdlWindowBackend::runFrame(float dt) {
    if (!processEvents()) {
        // Once quitting, the game is neither stepped nor shown again.
        return false;
    }
    Director::getInstance()->step(clampFrameTime(dt));
    present();
    // Asked again because the step itself may have called requestQuit().
    return !_quit;
}

int SdlWindowBackend::run() {
    // The game may have set its design resolution after open(), so the renderer reads the view
    // once more before the first frame.
    syncFrameWithView();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    while (!_quit) {
        const Uint64 start = SDL_GetPerformanceCounter();
        // Measured from start to start, so it includes the sleep at the end of the previous round.
        // After a long idle wait, clampFrameTime cuts it down.
        const double dt = static_cast<double>(start - last) / frequency;
        last = start;
        if (!runFrame(static_cast<float>(dt))) {
            break;
        }
        Director* director = Director::getInstance();
        if (!director->isAnimating() || _input.isInBackground()) {
            // Nothing moves: sleep until something happens.
            SDL_WaitEventTimeout(nullptr, 100);
            continue;
        }
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - start) / frequency;
        // With an interval of 16.7 ms and 5 ms spent, 11.7 ms remain and the delay is cut to 11.
        // Remainders of 1 ms or less are not slept.
        const double wait = director->getAnimationInterval() - spent;
        if (wait > 0.001) {
            SDL_Delay(static_cast<Uint32>(wait * 1000.0));
        }
    }
    return 0;
}

bool SdlWindowBackend::setIcon(const std::string& path) {
    if (!_window) {
        return false;
    }
    // The SDL surface made below borrows these pixels without copying them, so the image has to
    // outlive it. Freeing the surface leaves the pixels to the image.
    Image image;
    if (!image.initWithFile(path)) {
        logWarning("window: no icon, %s cannot be read", path.c_str());
        return false;
    }
    // The image's bytes are R, G, B, A in memory order, which is what SDL's RGBA32 names.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(image.getData(), image.getWidth(), image.getHeight(), 32,
                                           image.getWidth() * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        logWarning("window: no icon from %s (%s)", path.c_str(), SDL_GetError());
        return false;
    }
    SDL_SetWindowIcon(_window, surface);  // SDL keeps its own copy
    SDL_FreeSurface(surface);
    return true;
}

}  // namespace eng
