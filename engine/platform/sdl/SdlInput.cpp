/*
 * Turns each SDL event into zero or more input actions, with pointer positions in frame pixels.
 * Mouse and finger are folded into one touch: _source records which of them holds it, and the
 * other is ignored meanwhile. _lastX and _lastY remember where the touch was, for when it must end
 * without a new position. translate() is the entry and picks a handler by event type; setSizes()
 * must have supplied current sizes for positions to come out right.
 */
#include "engine/platform/sdl/SdlInput.h"

namespace eng {

using Kind = SdlInputAction::Kind;

// Mouse scaling divides by the window size, so zero or negative sizes become 1.
void SdlInput::setSizes(int windowWidth, int windowHeight, int frameWidth, int frameHeight) {
    _windowWidth = windowWidth > 0 ? windowWidth : 1;
    _windowHeight = windowHeight > 0 ? windowHeight : 1;
    _frameWidth = frameWidth > 0 ? frameWidth : 1;
    _frameHeight = frameHeight > 0 ? frameHeight : 1;
}

// Mouse events count in window units, which can differ from pixels on high-density screens: with a
// window width of 800 and a frame width of 1600, x 100 becomes 200.
float SdlInput::mouseX(int x) const {
    return static_cast<float>(x) * static_cast<float>(_frameWidth) /
           static_cast<float>(_windowWidth);
}

float SdlInput::mouseY(int y) const {
    return static_cast<float>(y) * static_cast<float>(_frameHeight) /
           static_cast<float>(_windowHeight);
}

// Also updates the remembered position, so actions with no place of their own either pass _lastX
// and _lastY back in or are built without push().
void SdlInput::push(std::vector<SdlInputAction>& out, Kind kind, float x, float y) {
    SdlInputAction action;
    action.kind = kind;
    action.x = x;
    action.y = y;
    out.push_back(action);
    _lastX = x;
    _lastY = y;
}

// Both callers let a press in only while the touch is free or held by the same source, so an old
// touch ended here came from the same mouse or finger.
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
        // Cancelling before the announcement closes the touch ahead of the switch, and clearing
        // _source means a late lift is ignored.
        push(out, Kind::TouchCancel, _lastX, _lastY);
        _source = Source::None;
    }
    _background = true;
    push(out, Kind::EnterBackground, _lastX, _lastY);
}

void SdlInput::goForeground(std::vector<SdlInputAction>& out) {
    // RESTORED also arrives when a maximised window shrinks back, with no trip to the background
    // before it.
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
            // The stored sizes are not changed here; setSizes() has to be called before later
            // positions follow the new window.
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

void SdlInput::mouseEvent(const SDL_Event& event, std::vector<SdlInputAction>& out) {
    // Mouse events SDL makes up from touches would count the finger twice.
    const bool fromTouch = event.type == SDL_MOUSEMOTION ? event.motion.which == SDL_TOUCH_MOUSEID
                                                         : event.button.which == SDL_TOUCH_MOUSEID;
    if (fromTouch) {
        return;
    }
    if (event.type == SDL_MOUSEMOTION) {
        // The wheel scrolls what is under the pointer.
        _pointerX = mouseX(event.motion.x);
        _pointerY = mouseY(event.motion.y);
        // Motion without the left button held is hovering, not a touch.
        if (_source == Source::Mouse) {
            push(out, Kind::TouchMove, mouseX(event.motion.x), mouseY(event.motion.y));
        }
        return;
    }
    if (event.button.button != SDL_BUTTON_LEFT) {
        return;
    }
    const float x = mouseX(event.button.x);
    const float y = mouseY(event.button.y);
    // A click during a finger touch is dropped, and its release is dropped too because _source
    // never became Mouse.
    if (event.type == SDL_MOUSEBUTTONDOWN && _source != Source::Finger) {
        begin(out, Source::Mouse, x, y);
    } else if (event.type == SDL_MOUSEBUTTONUP && _source == Source::Mouse) {
        _source = Source::None;
        push(out, Kind::TouchEnd, x, y);
    }
}

void SdlInput::fingerEvent(const SDL_TouchFingerEvent& event, Uint32 type,
                           std::vector<SdlInputAction>& out) {
    // The reverse case: touches SDL makes up from the mouse, which mouseEvent() already covers.
    if (event.touchId == SDL_MOUSE_TOUCHID) {
        return;
    }
    // SDL gives finger positions as fractions of the window, so 0.25 on a 1600-pixel frame is 400.
    const float x = event.x * static_cast<float>(_frameWidth);
    const float y = event.y * static_cast<float>(_frameHeight);
    if (type == SDL_FINGERDOWN) {
        // Further fingers are ignored until the first one lifts. A repeated down from that same
        // finger goes through begin(), which closes the old touch first.
        if (_source == Source::None || (_source == Source::Finger && event.fingerId == _finger)) {
            _finger = event.fingerId;
            begin(out, Source::Finger, x, y);
        }
        return;
    }
    if (_source != Source::Finger || event.fingerId != _finger) {
        return;
    }
    const bool up = type == SDL_FINGERUP;
    if (up) {
        _source = Source::None;
    }
    push(out, up ? Kind::TouchEnd : Kind::TouchMove, x, y);
}

void SdlInput::keyEvent(const SDL_KeyboardEvent& event, std::vector<SdlInputAction>& out) {
    const SDL_Keycode key = event.keysym.sym;
    const bool down = event.type == SDL_KEYDOWN;
    SdlInputAction action;
    if (key == SDLK_ESCAPE || key == SDLK_BACKSPACE || key == SDLK_AC_BACK) {
        // Auto-repeat is dropped, so holding the key gives one press and one release.
        if (down && event.repeat) {
            return;
        }
        action.kind = Kind::BackKey;
        action.pressed = down;
    } else if (key == SDLK_F11 && down && !event.repeat) {
        action.kind = Kind::ToggleFullscreen;
    } else {
        return;
    }
    out.push_back(action);
}

// Apply the returned actions in order, since one event can yield two, such as TouchCancel followed
// by EnterBackground. Events of no interest give an empty list.
std::vector<SdlInputAction> SdlInput::translate(const SDL_Event& event) {
    std::vector<SdlInputAction> out;
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONUP:
            mouseEvent(event, out);
            break;
        case SDL_MOUSEWHEEL:
            if (event.wheel.which != SDL_TOUCH_MOUSEID &&
                (event.wheel.x != 0 || event.wheel.y != 0)) {
#if SDL_VERSION_ATLEAST(2, 26, 0)
                // From SDL 2.26 the wheel event carries the pointer position; before that the last
                // mouse motion supplies it.
                _pointerX = mouseX(event.wheel.mouseX);
                _pointerY = mouseY(event.wheel.mouseY);
#endif
                // FLIPPED marks natural scrolling, where SDL's values are reversed: a y of 1
                // becomes -1, so callers get one convention.
                const int sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
                SdlInputAction action;
                action.kind = Kind::Wheel;
                action.x = _pointerX;
                action.y = _pointerY;
                action.scrollX = static_cast<float>(sign * event.wheel.x);
                action.scrollY = static_cast<float>(sign * event.wheel.y);
                out.push_back(action);
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            fingerEvent(event.tfinger, event.type, out);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            keyEvent(event.key, out);
            break;
        case SDL_WINDOWEVENT:
            windowEvent(event.window, out);
            break;
        // SDL sends a WILL and a DID event for one switch; the _background flag lets the first act
        // and makes the second do nothing.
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
