/*
 * Feeds hand-built SDL events to an SdlInput and checks the actions it gives back, without opening
 * a window. Small builders fill in single events, a scenario strings them together, and describe()
 * turns the resulting actions into one text that is compared with the expected one. The order of
 * events matters, because the translator carries state from one event to the next: the touch that
 * is down, its last position, and whether the app is in the background. A second test asks for
 * part of that state directly.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/sdl/SdlInput.h"

namespace {

using eng::SdlInput;
using eng::SdlInputAction;

// Coordinates are window points, before any scaling to the frame. `which` names the mouse: 0
// stands for an ordinary one here, while SDL_TOUCH_MOUSEID marks an event SDL made up from a
// finger.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}
SDL_Event mouseDown(int x, int y) {
    return mouseButton(SDL_MOUSEBUTTONDOWN, x, y);
}
SDL_Event mouseUp(int x, int y) {
    return mouseButton(SDL_MOUSEBUTTONUP, x, y);
}
// The button mask in the event stays zero even in the middle of a drag, so whether a move belongs
// to a touch must follow from the press sent before it.
SDL_Event mouseMove(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
    return e;
}
// Unlike the mouse, a finger's position is a fraction of the window from 0 to 1: on a 200 x 100
// frame (0.5, 0.25) becomes 100,25. The default device is just some id other than
// SDL_MOUSE_TOUCHID, which marks fingers made up from the mouse.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
SDL_Event key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}
// The two numbers depend on the event: the new width and height for a size change, the position
// for a move, and nothing for the others used here.
SDL_Event window(Uint8 event, int w = 0, int h = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    e.window.data1 = w;
    e.window.data2 = h;
    return e;
}
// A wheel turn of (x, y) notches with the pointer at window point (px, py).
SDL_Event wheel(int x, int y, int px, int py, Uint32 direction = SDL_MOUSEWHEEL_NORMAL,
                Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.x = x;
    e.wheel.y = y;
    // SDL_MOUSEWHEEL_FLIPPED says the amounts came with their sign reversed, so a flipped y of 2
    // is expected as -2.
    e.wheel.direction = direction;
    e.wheel.which = which;
#if SDL_VERSION_ATLEAST(2, 26, 0)
    // These fields exist only from SDL 2.26 on; without the version check, older headers would not
    // compile.
    e.wheel.mouseX = px;
    e.wheel.mouseY = py;
#else
    (void)px;
    (void)py;
#endif
    return e;
}
// For events whose type says everything, such as quitting and the mobile lifecycle ones.
SDL_Event plain(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

// "begin 10,20" style, one action per entry, so a failing case shows the whole story.
std::string describe(const std::vector<SdlInputAction>& actions) {
    std::ostringstream out;
    for (const auto& a : actions) {
        using Kind = SdlInputAction::Kind;
        // There is no default: an action of a kind not listed would still leave a bare "; " in the
        // text and so fail the comparison.
        switch (a.kind) {
            case Kind::TouchBegin:
                out << "begin " << a.x << "," << a.y;
                break;
            case Kind::TouchMove:
                out << "move " << a.x << "," << a.y;
                break;
            case Kind::TouchEnd:
                out << "end " << a.x << "," << a.y;
                break;
            case Kind::TouchCancel:
                out << "cancel " << a.x << "," << a.y;
                break;
            case Kind::Wheel:
                out << "wheel " << a.x << "," << a.y << " " << a.scrollX << "," << a.scrollY;
                break;
            case Kind::BackKey:
                out << (a.pressed ? "back-down" : "back-up");
                break;
            case Kind::ToggleFullscreen:
                out << "fullscreen";
                break;
            case Kind::Resized:
                out << "resized " << a.width << "x" << a.height;
                break;
            case Kind::FocusLost:
                out << "focus-lost";
                break;
            case Kind::EnterBackground:
                out << "background";
                break;
            case Kind::EnterForeground:
                out << "foreground";
                break;
            case Kind::Quit:
                out << "quit";
                break;
        }
        // The separator follows the last action too, so expected texts end in "; " and no actions
        // at all give an empty text.
        out << "; ";
    }
    return out.str();
}

// Each axis scales on its own: a 200 x 100 frame over the 100 x 100 window doubles x and leaves y
// alone.
struct Scenario {
    const char* name;
    int frameWidth;  // the window is 100 x 100
    int frameHeight;
    std::vector<SDL_Event> events;
    const char* expected;
};

// Some expectations rest on state. A second press without a lift ends the old touch at its last
// known place (6,8), not at the new press, and then begins at 10,12. Hiding a window alone reports
// nothing; minimising does, and later hiding or showing does not repeat it. After a cancel, the
// late mouse-up yields no action.
TEST(SdlInputTest, TranslatesEventSequences) {
    // Mostly the window is half the frame's size, so window points double.
    const Scenario scenarios[] = {
        {"mouse drag",
         200,
         200,
         {mouseDown(10, 20), mouseMove(15, 25), mouseUp(16, 26)},
         "begin 20,40; move 30,50; end 32,52; "},
        {"hover and other buttons are no touch",
         200,
         200,
         {mouseMove(5, 5), mouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT),
          mouseButton(SDL_MOUSEBUTTONUP, 1, 1, SDL_BUTTON_RIGHT)},
         ""},
        {"mouse made up from a finger is ignored",
         200,
         200,
         {mouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
          mouseMove(2, 2, SDL_TOUCH_MOUSEID)},
         ""},
        {"first finger is the touch, others are ignored",
         200,
         100,
         {finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f), finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f),
          finger(SDL_FINGERMOTION, 8, 0.2f, 0.2f), finger(SDL_FINGERMOTION, 7, 0.75f, 0.5f),
          finger(SDL_FINGERUP, 8, 0.2f, 0.2f), finger(SDL_FINGERUP, 7, 1.0f, 1.0f),
          finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f)},
         "begin 100,25; move 150,50; end 200,100; "},
        {"fingers made up from the mouse are ignored",
         200,
         200,
         {finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID)},
         ""},
        {"mouse while a finger is down is ignored",
         200,
         200,
         {finger(SDL_FINGERDOWN, 3, 0.0f, 0.0f), mouseDown(1, 1), mouseUp(1, 1),
          finger(SDL_FINGERUP, 3, 0.0f, 0.0f)},
         "begin 0,0; end 0,0; "},
        {"a lift never heard of ends the old touch first",
         200,
         200,
         {mouseDown(1, 2), mouseMove(3, 4), mouseDown(5, 6)},
         "begin 2,4; move 6,8; end 6,8; begin 10,12; "},
        {"wheel turns over the pointer, natural scrolling undone, touch-made and empty ones "
         "dropped",
         200,
         200,
         {mouseMove(10, 20), wheel(0, -1, 10, 20), wheel(0, 2, 30, 40, SDL_MOUSEWHEEL_FLIPPED),
          wheel(1, 0, 30, 40), wheel(0, 1, 5, 5, SDL_MOUSEWHEEL_NORMAL, SDL_TOUCH_MOUSEID),
          wheel(0, 0, 5, 5)},
         "wheel 20,40 0,-1; wheel 60,80 0,-2; wheel 60,80 1,0; "},
        {"back keys, key repeat ignored",
         200,
         200,
         {key(SDL_KEYDOWN, SDLK_ESCAPE), key(SDL_KEYDOWN, SDLK_ESCAPE, true),
          key(SDL_KEYUP, SDLK_ESCAPE), key(SDL_KEYDOWN, SDLK_BACKSPACE),
          key(SDL_KEYUP, SDLK_AC_BACK), key(SDL_KEYDOWN, SDLK_a)},
         "back-down; back-up; back-down; back-up; "},
        {"F11 toggles full screen once per press",
         200,
         200,
         {key(SDL_KEYDOWN, SDLK_F11), key(SDL_KEYDOWN, SDLK_F11, true), key(SDL_KEYUP, SDLK_F11)},
         "fullscreen; "},
        {"minimising mid-drag cancels the touch; lifecycle reported once",
         200,
         200,
         {mouseDown(4, 4), window(SDL_WINDOWEVENT_MINIMIZED), window(SDL_WINDOWEVENT_HIDDEN),
          mouseUp(4, 4), window(SDL_WINDOWEVENT_RESTORED), window(SDL_WINDOWEVENT_SHOWN)},
         "begin 8,8; cancel 8,8; background; foreground; "},
        {"a window hidden and shown while it opens stays in the foreground",
         200,
         200,
         {window(SDL_WINDOWEVENT_SHOWN), window(SDL_WINDOWEVENT_HIDDEN),
          window(SDL_WINDOWEVENT_SHOWN), window(SDL_WINDOWEVENT_EXPOSED)},
         ""},
        {"hidden while minimised, shown when restored: one trip",
         200,
         200,
         {window(SDL_WINDOWEVENT_HIDDEN), window(SDL_WINDOWEVENT_MINIMIZED),
          window(SDL_WINDOWEVENT_SHOWN), window(SDL_WINDOWEVENT_RESTORED),
          window(SDL_WINDOWEVENT_RESTORED)},
         "background; foreground; "},
        {"mobile lifecycle events",
         200,
         200,
         {plain(SDL_APP_WILLENTERBACKGROUND), plain(SDL_APP_DIDENTERBACKGROUND),
          plain(SDL_APP_DIDENTERFOREGROUND)},
         "background; foreground; "},
        {"window events",
         200,
         200,
         {window(SDL_WINDOWEVENT_SHOWN), window(SDL_WINDOWEVENT_FOCUS_LOST),
          window(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600), window(SDL_WINDOWEVENT_MOVED, 3, 3),
          plain(SDL_QUIT)},
         "focus-lost; resized 800x600; quit; "},
    };
    for (const auto& s : scenarios) {
        // A fresh translator for each scenario, so a touch or background state left over from one
        // cannot change the next.
        SdlInput input;
        input.setSizes(100, 100, s.frameWidth, s.frameHeight);
        std::vector<SdlInputAction> all;
        for (const auto& e : s.events) {
            const auto actions = input.translate(e);
            // One event may give no action or several: minimising mid-drag yields both a cancel
            // and a background entry. Joining them in order lets the text check the sequence as
            // well.
            all.insert(all.end(), actions.begin(), actions.end());
        }
        EXPECT_EQ(describe(all), s.expected) << s.name;
    }
}

// No sizes are set, since only the state is checked here and the returned actions are dropped.
TEST(SdlInputTest, KnowsWhetherATouchIsDownAndWhetherInBackground) {
    SdlInput input;
    input.translate(mouseDown(1, 1));
    EXPECT_TRUE(input.isTouching());
    // Minimising must do two things at once: let go of the touch, though no mouse-up was sent, and
    // enter the background.
    input.translate(window(SDL_WINDOWEVENT_MINIMIZED));
    EXPECT_FALSE(input.isTouching());
    EXPECT_TRUE(input.isInBackground());
    input.translate(window(SDL_WINDOWEVENT_RESTORED));
    EXPECT_FALSE(input.isInBackground());
}

}  // namespace
