#include "engine/platform/sdl/SdlWindowBackend.h"

#include <SDL.h>

#include <pixman.h>

#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/View.h"
#include "engine/render/CairoRenderer.h"
#include "engine/render/Texture2D.h"

namespace eng {

namespace {

const char* const kLoseFocusNotification = "NotifyGLViewWillLoseFocus";

View* view() {
    return Director::getInstance()->getOpenGLView();
}

}  // namespace

SdlWindowBackend::SdlWindowBackend(SdlWindowOptions options) : m_options(std::move(options)) {}

SdlWindowBackend::~SdlWindowBackend() {
    if (m_renderer) {
        Director::getInstance()->setRenderer(nullptr);
        view()->setHasWindow(false);
    }
    m_renderer.reset();
    if (m_texture) {
        SDL_DestroyTexture(m_texture);
    }
    if (m_sdlRenderer) {
        SDL_DestroyRenderer(m_sdlRenderer);
    }
    if (m_window) {
        SDL_DestroyWindow(m_window);
    }
    if (m_videoInitialised) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

float SdlWindowBackend::clampFrameTime(double seconds) {
    if (!(seconds > 0.0)) {
        return 0.0f;
    }
    return seconds > kMaxFrameTime ? kMaxFrameTime : static_cast<float>(seconds);
}

bool SdlWindowBackend::open() {
    if (m_window) {
        return true;
    }
    // One touch from one source: no mouse events made up from fingers and the reverse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        logWarning("window: no display (%s)", SDL_GetError());
        return false;
    }
    m_videoInitialised = true;
    const int width = m_options.width > 0 ? m_options.width : 1136;
    const int height = m_options.height > 0 ? m_options.height : 640;
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (m_options.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    m_window = SDL_CreateWindow(m_options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (m_window) {
        m_sdlRenderer = SDL_CreateRenderer(m_window, -1, 0);
        if (!m_sdlRenderer) {
            m_sdlRenderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
        }
    }
    if (!m_window || !m_sdlRenderer) {
        logWarning("window: cannot open a %dx%d window (%s)", width, height, SDL_GetError());
        if (m_window) {
            SDL_DestroyWindow(m_window);
            m_window = nullptr;
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        m_videoInitialised = false;
        return false;
    }
    m_fullscreen = m_options.fullscreen;
    m_renderer = std::make_unique<CairoRenderer>();
    Director::getInstance()->setRenderer(m_renderer.get());
    view()->setHasWindow(true);
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(m_window, &windowWidth, &windowHeight);
    int frameWidth = 0;
    int frameHeight = 0;
    if (SDL_GetRendererOutputSize(m_sdlRenderer, &frameWidth, &frameHeight) != 0 ||
        frameWidth <= 0 || frameHeight <= 0) {
        frameWidth = windowWidth;
        frameHeight = windowHeight;
    }
    view()->setFrameSize(static_cast<float>(frameWidth), static_cast<float>(frameHeight));
    m_input.setSizes(windowWidth, windowHeight, frameWidth, frameHeight);
    syncFrameWithView();
    return true;
}

void SdlWindowBackend::syncFrameWithView() {
    if (m_renderer) {
        m_renderer->setFrameFromView();
    }
}

void SdlWindowBackend::resized(int windowWidth, int windowHeight) {
    if (windowWidth <= 0 || windowHeight <= 0) {
        return;
    }
    // Frame pixels per window unit stay what they were (1 unless the screen is high-density).
    int currentWidth = 0;
    int currentHeight = 0;
    int outputWidth = 0;
    int outputHeight = 0;
    double density = 1.0;
    if (m_window && m_sdlRenderer) {
        SDL_GetWindowSize(m_window, &currentWidth, &currentHeight);
        if (SDL_GetRendererOutputSize(m_sdlRenderer, &outputWidth, &outputHeight) == 0 &&
            currentWidth > 0 && outputWidth > 0) {
            density = static_cast<double>(outputWidth) / currentWidth;
        }
    }
    const int frameWidth = static_cast<int>(windowWidth * density + 0.5);
    const int frameHeight = static_cast<int>(windowHeight * density + 0.5);
    View* v = view();
    v->setFrameSize(static_cast<float>(frameWidth), static_cast<float>(frameHeight));
    m_input.setSizes(windowWidth, windowHeight, frameWidth, frameHeight);
    if (m_onResize) {
        m_onResize(frameWidth, frameHeight);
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
            setFullscreen(!m_fullscreen);
            break;
        case Kind::Resized:
            resized(action.width, action.height);
            break;
        case Kind::FocusLost:
            NotificationCenter::getInstance()->postNotification(kLoseFocusNotification);
            break;
        case Kind::EnterBackground:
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
            m_quit = true;
            break;
    }
}

bool SdlWindowBackend::processEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if ((event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) && !event.key.repeat &&
            m_onKey) {
            // A copy: the callback may replace itself.
            KeyCallback onKey = m_onKey;
            if (onKey(event.key.keysym.sym, event.type == SDL_KEYDOWN)) {
                continue;
            }
        }
        for (const auto& action : m_input.translate(event)) {
            apply(action);
        }
    }
    return !m_quit;
}

void SdlWindowBackend::setFullscreen(bool on) {
    if (!m_window || on == m_fullscreen) {
        return;
    }
    if (SDL_SetWindowFullscreen(m_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        logWarning("window: cannot switch full screen %s (%s)", on ? "on" : "off", SDL_GetError());
        return;
    }
    // The new size arrives as a size-changed event.
    m_fullscreen = on;
}

bool SdlWindowBackend::ensureTexture(int width, int height) {
    if (m_texture && width == m_textureWidth && height == m_textureHeight) {
        return true;
    }
    if (m_texture) {
        SDL_DestroyTexture(m_texture);
    }
    // The frame's pixels are native-endian 32-bit ARGB, which is what this format means.
    m_texture = SDL_CreateTexture(m_sdlRenderer, SDL_PIXELFORMAT_ARGB8888,
                                  SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!m_texture) {
        logWarning("window: cannot make a %dx%d texture (%s)", width, height, SDL_GetError());
        m_textureWidth = m_textureHeight = 0;
        return false;
    }
    m_textureWidth = width;
    m_textureHeight = height;
    return true;
}

void SdlWindowBackend::present() {
    if (!m_sdlRenderer) {
        return;
    }
    SDL_SetRenderDrawColor(m_sdlRenderer, 0, 0, 0, 255);
    SDL_RenderClear(m_sdlRenderer);
    Texture2D* frame = m_renderer ? m_renderer->getFrameTexture() : nullptr;
    if (frame && frame->getPixmanImage() &&
        ensureTexture(frame->getPixelsWide(), frame->getPixelsHigh())) {
        pixman_image_t* pixels = frame->getPixmanImage();
        SDL_UpdateTexture(m_texture, nullptr, pixman_image_get_data(pixels),
                          pixman_image_get_stride(pixels));
        SDL_RenderCopy(m_sdlRenderer, m_texture, nullptr, nullptr);
    }
    SDL_RenderPresent(m_sdlRenderer);
}

bool SdlWindowBackend::runFrame(float dt) {
    if (!processEvents()) {
        return false;
    }
    Director::getInstance()->step(clampFrameTime(dt));
    present();
    return !m_quit;
}

int SdlWindowBackend::run() {
    syncFrameWithView();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    while (!m_quit) {
        const Uint64 start = SDL_GetPerformanceCounter();
        const double dt = static_cast<double>(start - last) / frequency;
        last = start;
        if (!runFrame(static_cast<float>(dt))) {
            break;
        }
        Director* director = Director::getInstance();
        if (!director->isAnimating() || m_input.isInBackground()) {
            // Nothing moves: sleep until something happens.
            SDL_WaitEventTimeout(nullptr, 100);
            continue;
        }
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - start) / frequency;
        const double wait = director->getAnimationInterval() - spent;
        if (wait > 0.001) {
            SDL_Delay(static_cast<Uint32>(wait * 1000.0));
        }
    }
    return 0;
}

}  // namespace eng
