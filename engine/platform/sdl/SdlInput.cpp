#include "engine/platform/sdl/SdlInput.h"

namespace eng {

using Kind = SdlInputAction::Kind;

void SdlInput::setSizes(int windowWidth, int windowHeight, int frameWidth, int frameHeight) {
    _windowWidth = windowWidth > 0 ? windowWidth : 1;
    _windowHeight = windowHeight > 0 ? windowHeight : 1;
    _frameWidth = frameWidth > 0 ? frameWidth : 1;
    _frameHeight = frameHeight > 0 ? frameHeight : 1;
}

float SdlInput::mouseX(int x) const {
    return static_cast<float>(x) * static_cast<float>(_frameWidth) /
           static_cast<float>(_windowWidth);
}

float SdlInput::mouseY(int y) const {
    return static_cast<float>(y) * static_cast<float>(_frameHeight) /
           static_cast<float>(_windowHeight);
}

void SdlInput::push(std::vector<SdlInputAction>& out, Kind kind, float x, float y) {
    SdlInputAction action;
    action.kind = kind;
    action.x = x;
    action.y = y;
    out.push_back(action);
    _lastX = x;
    _lastY = y;
}

void SdlInput::begin(std::vector<SdlInputAction>& out, Source source, float x, float y) {
    // A lift we never heard of (released outside the window while it had no focus): end the
    // old touch where it was last seen so the game never sees two touches at once.
    if (_source != Source::None) {
        push(out, Kind::TouchEnd, _lastX, _lastY);
    }
    _source = source;
    push(out, Kind::TouchBegin, x, y);
}

void SdlInput::goBackground(std::vector<SdlInputAction>& out) {
    if (_background) {
        return;
    }
    // The finger or button cannot lift in a hidden window.
    if (_source != Source::None) {
        push(out, Kind::TouchCancel, _lastX, _lastY);
        _source = Source::None;
    }
    _background = true;
    push(out, Kind::EnterBackground, _lastX, _lastY);
}

void SdlInput::goForeground(std::vector<SdlInputAction>& out) {
    if (!_background) {
        return;
    }
    _background = false;
    push(out, Kind::EnterForeground, _lastX, _lastY);
}

void SdlInput::windowEvent(const SDL_WindowEvent& event, std::vector<SdlInputAction>& out) {
    switch (event.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            SdlInputAction action;
            action.kind = Kind::Resized;
            action.width = event.data1;
            action.height = event.data2;
            out.push_back(action);
            break;
        }
        case SDL_WINDOWEVENT_FOCUS_LOST: {
            SdlInputAction action;
            action.kind = Kind::FocusLost;
            out.push_back(action);
            break;
        }
        // Only minimising and restoring: a window is hidden and shown again while it opens
        // (the renderer may remake it), which is no trip to the background.
        case SDL_WINDOWEVENT_MINIMIZED:
            goBackground(out);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            goForeground(out);
            break;
        default:
            break;
    }
}

std::vector<SdlInputAction> SdlInput::translate(const SDL_Event& event) {
    std::vector<SdlInputAction> out;
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            // Mouse events SDL makes up from touches would count the finger twice.
            if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT &&
                _source != Source::Finger) {
                begin(out, Source::Mouse, mouseX(event.button.x), mouseY(event.button.y));
            }
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which != SDL_TOUCH_MOUSEID && _source == Source::Mouse) {
                push(out, Kind::TouchMove, mouseX(event.motion.x), mouseY(event.motion.y));
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT &&
                _source == Source::Mouse) {
                _source = Source::None;
                push(out, Kind::TouchEnd, mouseX(event.button.x), mouseY(event.button.y));
            }
            break;
        case SDL_FINGERDOWN:
            if (event.tfinger.touchId != SDL_MOUSE_TOUCHID &&
                (_source == Source::None ||
                 (_source == Source::Finger && event.tfinger.fingerId == _finger))) {
                _finger = event.tfinger.fingerId;
                begin(out, Source::Finger, event.tfinger.x * static_cast<float>(_frameWidth),
                      event.tfinger.y * static_cast<float>(_frameHeight));
            }
            break;
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            if (_source == Source::Finger && event.tfinger.fingerId == _finger &&
                event.tfinger.touchId != SDL_MOUSE_TOUCHID) {
                const bool up = event.type == SDL_FINGERUP;
                if (up) {
                    _source = Source::None;
                }
                push(out, up ? Kind::TouchEnd : Kind::TouchMove,
                     event.tfinger.x * static_cast<float>(_frameWidth),
                     event.tfinger.y * static_cast<float>(_frameHeight));
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const SDL_Keycode key = event.key.keysym.sym;
            const bool down = event.type == SDL_KEYDOWN;
            if (key == SDLK_ESCAPE || key == SDLK_BACKSPACE || key == SDLK_AC_BACK) {
                if (!(down && event.key.repeat)) {
                    SdlInputAction action;
                    action.kind = Kind::BackKey;
                    action.pressed = down;
                    out.push_back(action);
                }
            } else if (key == SDLK_F11 && down && !event.key.repeat) {
                SdlInputAction action;
                action.kind = Kind::ToggleFullscreen;
                out.push_back(action);
            }
            break;
        }
        case SDL_WINDOWEVENT:
            windowEvent(event.window, out);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            goBackground(out);
            break;
        case SDL_APP_WILLENTERFOREGROUND:
        case SDL_APP_DIDENTERFOREGROUND:
            goForeground(out);
            break;
        case SDL_QUIT: {
            SdlInputAction action;
            action.kind = Kind::Quit;
            out.push_back(action);
            break;
        }
        default:
            break;
    }
    return out;
}

}  // namespace eng
