// The game in a window: SDL's window and mixer, F12 shots beside their scene, and --autoplay
// as an attract mode played at a child's pace.
#ifdef KV_HAVE_SDL

#include <SDL.h>

#include <fstream>
#include <vector>

#include "app/Autoplay.h"
#include "app/SceneDump.h"
#include "app/Session.h"
#include "Classes/layers/ParentsCornerLayer.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/audio/sdl/MixerAudio.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/View.h"
#include "engine/platform/sdl/SdlDesktop.h"
#include "engine/platform/sdl/SdlWindowBackend.h"
#include "engine/render/CairoRenderer.h"

namespace kv {

namespace {

eng::SdlWindowOptions windowOptions(const Options& o) {
    eng::SdlWindowOptions wo;
    wo.width = o.frameWidth;
    wo.height = o.frameHeight;
    wo.fullscreen = o.fullscreen;
    wo.present = o.present == "renderer"  ? eng::SdlPresent::Renderer
                 : o.present == "surface" ? eng::SdlPresent::Surface
                                          : eng::SdlPresent::Auto;
    wo.iconPath = eng::FileUtils::getInstance()->getResourceRoot() + "/res-normal/icon/kidsvet.png";
    return wo;
}

// The robot in the window, at a child's pace so that it can be watched (an attract mode):
// its commands become one touch event at a time, moves a frame or two apart, little pauses
// after each press and lift. When its visits are done the game is the child's again.
class Attract {
public:
    Attract(Session& session, const Autoplay::Settings& settings)
        : _session(session), _robot(settings) {}

    void tick(float dt);
    // The window took a new size and the game laid itself out for it: a tool held goes on
    // along a path planned again from the new layout.
    void resized();

private:
    struct Atom {
        enum class Kind { Down, Move, Up, Back, Wait } kind;
        double x = 0, y = 0, seconds = 0;
        bool hold = false;  // a press the robot holds across its looks (a tool picked up)
    };
    void expand(const ScriptCommand& c);
    void play(const Atom& atom);
    // The robot's presses and lifts, where it aimed them in the design frame.
    void traceTouch(const char* phase, const Atom& atom);

    Session& _session;
    Autoplay _robot;
    std::vector<Atom> _atoms;  // its next touch events, one at a time
    double _wait = 0;
    bool _holding = false;  // a held press has been played and not yet lifted
    double _fingerX = 0, _fingerY = 0;
};

void Attract::expand(const ScriptCommand& c) {
    using K = ScriptCommand::Kind;
    using A = Atom::Kind;
    const std::vector<double>& n = c.numbers;
    switch (c.kind) {
        case K::Tap:
            _atoms.push_back({A::Down, n[0], n[1]});
            _atoms.push_back({A::Wait, 0, 0, 0.12});
            _atoms.push_back({A::Up, n[0], n[1]});
            _atoms.push_back({A::Wait, 0, 0, 0.4});
            break;
        case K::Drag: {
            _atoms.push_back({A::Down, n[0], n[1]});
            const int steps = static_cast<int>(n[4]);
            for (int i = 1; i <= steps; ++i) {
                const double t = static_cast<double>(i) / steps;
                _atoms.push_back({A::Move, n[0] + (n[2] - n[0]) * t, n[1] + (n[3] - n[1]) * t});
            }
            _atoms.push_back({A::Up, n[2], n[3]});
            _atoms.push_back({A::Wait, 0, 0, 0.3});
            break;
        }
        case K::Down:
            _atoms.push_back({A::Down, n[0], n[1], 0, true});
            break;
        case K::Move:
            _atoms.push_back({A::Move, n[0], n[1]});
            break;
        case K::Up:
            _atoms.push_back({A::Up, n[0], n[1]});
            _atoms.push_back({A::Wait, 0, 0, 0.3});
            break;
        case K::Wait:
            _atoms.push_back({A::Wait, 0, 0, n[0]});
            break;
        case K::Back:
            _atoms.push_back({A::Back});
            _atoms.push_back({A::Wait, 0, 0, 0.4});
            break;
        default:
            break;  // shots, dumps and trips to the background are for headless runs
    }
}

void Attract::tick(float dt) {
    _wait -= dt;
    if (_wait > 0) {
        return;
    }
    eng::Director* director = eng::Director::getInstance();
    if (_atoms.empty()) {
        if (_robot.done()) {
            TraceWriter::Fields f = TraceWriter::Fields::object();
            f["visits"] = _robot.visitsFinished();
            _session.trace().write("autoplay_done", f);
            director->getScheduler()->unschedule("autoplay", this);
            return;
        }
        const int finishedBefore = _robot.visitsFinished();
        for (const ScriptCommand& c : _robot.next(dumpScene(director->getRunningScene()))) {
            expand(c);
        }
        if (_robot.visitsFinished() != finishedBefore) {
            _session.traceVisit(_robot.visitsFinished());
        }
        if (_atoms.empty()) {
            return;
        }
    }
    const Atom atom = _atoms.front();
    _atoms.erase(_atoms.begin());
    play(atom);
}

void Attract::resized() {
    if (!_holding) {
        return;  // taps and drags are over in a moment; the robot looks again after them
    }
    const bool dropped = !_atoms.empty();
    _atoms.clear();
    _robot.resized(_fingerX, _fingerY, dropped);
}

void Attract::traceTouch(const char* phase, const Atom& atom) {
    TraceWriter::Fields f = TraceWriter::Fields::object();
    f["phase"] = phase;
    f["x"] = atom.x;
    f["y"] = atom.y;
    _session.trace().write("autoplay_touch", f);
}

void Attract::play(const Atom& atom) {
    eng::View* view = eng::Director::getInstance()->getView();
    const eng::Vec2 f =
        view->designToFrame(eng::Vec2(static_cast<float>(atom.x), static_cast<float>(atom.y)));
    switch (atom.kind) {
        case Atom::Kind::Down:
            traceTouch("began", atom);
            view->handleTouchBegin(0, f.x, f.y);
            _holding = atom.hold;
            _fingerX = atom.x;
            _fingerY = atom.y;
            break;
        case Atom::Kind::Move:
            view->handleTouchMove(0, f.x, f.y);
            _fingerX = atom.x;
            _fingerY = atom.y;
            _wait = 1.0 / 30.0;  // a child's finger, not a robot's
            break;
        case Atom::Kind::Up:
            view->handleTouchEnd(0, f.x, f.y);
            _holding = false;
            traceTouch("ended", atom);
            break;
        case Atom::Kind::Back:
            view->handleKey(eng::EventKeyboard::KeyCode::KEY_BACK, true);
            view->handleKey(eng::EventKeyboard::KeyCode::KEY_BACK, false);
            break;
        case Atom::Kind::Wait:
            _wait = atom.seconds;
            break;
    }
}

// One run of the window, from its opening to its closing.
class WindowRun {
public:
    explicit WindowRun(Session& session) : _session(session) {}
    bool run(const std::string& language, int* status);

private:
    // The frames drawn into the window, and the F12 shot of the next one.
    void watchFrames(eng::SdlWindowBackend& backend);
    void startAttract();
    void shot(eng::CairoRenderer& renderer);
    // The draw hook and the mixer go before the window and SDL do.
    void shutdown(eng::SdlWindowBackend& backend);

    Session& _session;
    std::unique_ptr<Attract> _attract;  // the robot in the window (--autoplay with a display)
    bool _shotRequested = false;
};

bool WindowRun::run(const std::string& language, int* status) {
    const Options& options = _session.options();
    eng::Director::getInstance()->reset();
    eng::SdlWindowBackend backend(windowOptions(options));
    if (!backend.open()) {
        return false;
    }
    _session.setQuitHook([&backend] { backend.requestQuit(); });
    ParentsCornerLayer::s_fOpenFolder = [](const std::string& folder) {
        std::string why;
        if (!eng::openFolder(folder, &why)) {
            eng::logWarning("ParentsCornerLayer: cannot open %s: %s", folder.c_str(), why.c_str());
            return false;
        }
        return true;
    };
    auto recorder = std::make_unique<eng::RecordingAudio>(std::make_unique<eng::MixerAudio>());
    recorder->setHistoryLimit(0);  // the trace listens; a long session must stay flat
    eng::AudioEngine::setInstance(std::move(recorder));
    _session.startTrace();
    watchFrames(backend);
    std::unique_ptr<eng::Application> app = _session.makeApp(language);
    if (!app || !app->applicationDidFinishLaunching()) {
        *status = _session.fail(kExitFailure, "the game did not start");
        shutdown(backend);
        return true;
    }
    backend.syncFrameWithView();
    // Without the game's own layout for a new size the backend keeps the design size.
    if (_session.hooks().onResize) {
        backend.setResizeCallback([this](int width, int height) {
            _session.frameResized(width, height);
            if (_attract) {
                _attract->resized();
            }
        });
    }
    if (options.autoplay) {
        startAttract();
    }
    *status = backend.run();
    if (_attract) {
        eng::Director::getInstance()->getScheduler()->unschedule("autoplay", _attract.get());
    }
    if (_session.exitWasRequested()) {
        *status = _session.exitStatus();
    }
    shutdown(backend);
    return true;
}

void WindowRun::watchFrames(eng::SdlWindowBackend& backend) {
    eng::CairoRenderer* renderer = backend.getRenderer();
    eng::Director::getInstance()->setDrawHook([this, renderer](eng::Renderer&, eng::Scene& scene) {
        renderer->renderScene(&scene);
        if (_shotRequested) {
            _shotRequested = false;
            shot(*renderer);
        }
    });
    if (!_session.options().screenshotDir.empty()) {
        // F12: a shot of the next frame into the screenshot folder. Only watched: the key
        // still goes on to the game.
        backend.setKeyCallback([this](SDL_Keycode key, bool pressed) {
            if (key == SDLK_F12 && pressed) {
                _shotRequested = true;
            }
            return false;
        });
    }
}

void WindowRun::startAttract() {
    const Options& options = _session.options();
    Autoplay::Settings settings;
    settings.pet = options.pet;
    settings.visits = options.visits;
    settings.seed = options.seedSet ? options.seed : 1u;
    _attract = std::make_unique<Attract>(_session, settings);
    Attract* attract = _attract.get();
    eng::Director::getInstance()->getScheduler()->schedule(
        [attract](float dt) { attract->tick(dt); }, attract, 0.0f, false, "autoplay");
}

void WindowRun::shot(eng::CairoRenderer& renderer) {
    const std::string stem = _session.options().screenshotDir + "/shot-" +
                             std::to_string(eng::Director::getInstance()->getTotalFrames());
    std::string path = stem + ".png";
    // Beside the picture, the scene it shows: what a tester needs to click on it.
    {
        nlohmann::ordered_json scene = dumpScene(eng::Director::getInstance()->getRunningScene());
        const eng::Size frame = eng::Director::getInstance()->getWinSizeInPixels();
        scene["frame"] = {frame.width, frame.height};
        std::ofstream dump(stem + ".json");
        dump << scene.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    }
    _session.traceShot(path, renderer.saveFrame(path));
}

void WindowRun::shutdown(eng::SdlWindowBackend& backend) {
    backend.setKeyCallback(nullptr);
    _session.setQuitHook(nullptr);
    eng::Director::getInstance()->setDrawHook(nullptr);
    _session.stopTrace();
    eng::AudioEngine::setInstance(nullptr);
}

}  // namespace

bool runWindow(Session& session, const std::string& language, int* status) {
    WindowRun window(session);
    return window.run(language, status);
}

}  // namespace kv

#endif  // KV_HAVE_SDL
