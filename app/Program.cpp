#include "app/Program.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <system_error>

#include "app/Autoplay.h"
#include "app/GameTrace.h"
#include "app/SceneDump.h"
#include "app/Script.h"
#include "app/ScriptRunner.h"
#include "app/TraceWriter.h"
#include "Classes/base/GameText.h"
#include "Classes/bridge/PlatformBridge.h"
#include "Classes/layers/GalleryLayer.h"
#include "Classes/layers/ParentsCornerLayer.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/UserDefault.h"
#include "engine/core/View.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/render/CairoRenderer.h"
#include "engine/render/Image.h"

#ifdef KV_HAVE_SDL
#include <SDL.h>

#include "engine/audio/sdl/MixerAudio.h"
#include "engine/platform/sdl/SdlDesktop.h"
#include "engine/platform/sdl/SdlWindowBackend.h"
#endif

namespace fs = std::filesystem;

namespace kv {

namespace {

// Creates a folder with its parents and checks that files can be written into it.
bool prepareFolder(const std::string& dir, std::string* why) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        *why = ec.message();
        return false;
    }
    if (!fs::is_directory(dir, ec)) {
        *why = "not a folder";
        return false;
    }
    if (::access(dir.c_str(), W_OK | X_OK) != 0) {
        *why = "not writable";
        return false;
    }
    return true;
}

double chance(std::mt19937& rng) {
    return std::uniform_real_distribution<double>(0, 1)(rng);
}

// One random event for the chaos soak: a tap, a drag, a lone press, move or lift, the back
// key, or a trip to the background and back, anywhere on the screen and a little beyond it.
ScriptCommand randomCommand(std::mt19937& rng, const nlohmann::ordered_json& scene) {
    const double w = scene["size"][0].get<double>();
    const double h = scene["size"][1].get<double>();
    auto coordinate = [&](double side) {
        return std::uniform_real_distribution<double>(-0.1 * side, 1.1 * side)(rng);
    };
    ScriptCommand c;
    const double r = chance(rng);
    using Kind = ScriptCommand::Kind;
    if (r < 0.35) {
        c.kind = Kind::Tap;
        c.numbers = {coordinate(w), coordinate(h)};
    } else if (r < 0.55) {
        c.kind = Kind::Drag;
        c.numbers = {coordinate(w), coordinate(h), coordinate(w), coordinate(h),
                     static_cast<double>(1 + rng() % 20)};
    } else if (r < 0.8) {
        const Kind lone[] = {Kind::Down, Kind::Move, Kind::Up};
        c.kind = lone[rng() % 3];
        c.numbers = {coordinate(w), coordinate(h)};
    } else if (r < 0.9) {
        c.kind = Kind::Back;
    } else {
        c.kind = rng() % 2 == 0 ? Kind::Background : Kind::Foreground;
    }
    return c;
}

// A line of /proc/self/status in kB ("VmRSS:", "VmHWM:"), or 0 where there is none.
long memoryKb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(key);
    while (std::getline(status, line)) {
        if (line.compare(0, n, key) == 0) {
            return std::strtol(line.c_str() + n, nullptr, 10);
        }
    }
    return 0;
}

// Far beyond any script a person or a tool writes; /dev/zero or a stray pipe must not fill
// the memory.
constexpr size_t kMaxScriptBytes = 16 * 1024 * 1024;

class Session;
// The program that runs now, for requestExit.
Session* g_session = nullptr;

// Everything set up before the game starts and torn down after it, in one place so that
// every way out of the program undoes it.
class Session {
public:
    Session(const Options& options, const GameHooks& hooks, std::ostream& out, std::ostream& err,
            const std::string& program)
        : _options(options), _hooks(hooks), _out(out), _err(err), _program(program) {
        g_session = this;
    }

    ~Session() {
        g_session = nullptr;
        DeviceServices::getInstance()->setStampSink(nullptr);
        eng::Director* d = eng::Director::getInstance();
        d->setDrawHook(nullptr);
        d->setRenderer(nullptr);
        _gameTrace.reset();
        eng::AudioEngine::setInstance(nullptr);
        eng::Log::setSink(nullptr);
    }

    // The game asked to end.
    void exitRequested(int status) {
        if (_exitRequested) {
            return;
        }
        _exitRequested = true;
        _exitStatus = status;
        TraceWriter::Fields f = TraceWriter::Fields::object();
        f["status"] = status;
        _trace.write("exit", f);
#ifdef KV_HAVE_SDL
        if (_backend) {
            _backend->requestQuit();
        }
#endif
    }

    int fail(int status, const std::string& message) {
        _err << _program << ": " << message << "\n";
        return status;
    }

    int run(const ProgramContext& context) {
        eng::Log::setVerbose(_options.verbose);
        // The script is read first: a malformed one must not open a window or write a file.
        ParsedScript script;
        // "-" plays commands read from the input as they come.
        _live = _options.script == "-";
        _in = context.in != nullptr ? context.in : &std::cin;
        if (std::optional<int> status = readScript(&script)) {
            return *status;
        }
        if (std::optional<int> status = prepareFiles(context, script)) {
            return *status;
        }
        // Script and live mode keep standard output for their answers alone.
        if (!_options.script.empty()) {
            DeviceServices::getInstance()->setStampSink([this](const std::string& stamp) {
                _err << stamp << "\n";
                _err.flush();
            });
        }
        const int status = play(context, script);
        if (!_trace.close() && status == kExitOk) {
            return kExitFailure;  // the handler said why
        }
        return status;
    }

    int play(const ProgramContext& context, const ParsedScript& script) {
        if (_options.seedSet) {
            eng::Random::seed(_options.seed);
        }
        const std::string language = chooseLanguage(context);

        bool headless = _options.headless || !_options.script.empty() || !context.allowWindow;
#ifdef KV_HAVE_SDL
        if (!headless) {
            int status = 0;
            bool windowed = runWindow(language, &status);
            // Last, after the mixer and the window have closed: SDL's own helpers go too.
            SDL_Quit();
            if (windowed) {
                return status;
            }
            _out << _program << ": no display found, running headless"
                 << (_options.script.empty() ? " (give --script FILE to play a script)" : "")
                 << "\n";
        }
#else
        if (!headless) {
            _out << _program << ": built without a window, running headless\n";
        }
#endif
        return runHeadless(language, script);
    }

private:
    // Reads and parses the script, if one is given; the exit status when that fails.
    std::optional<int> readScript(ParsedScript* script) {
        const Options& o = _options;
        if (o.script.empty() || _live) {
            return std::nullopt;
        }
        std::string text;
        std::string why;
        if (!eng::readRegularFile(o.script, kMaxScriptBytes, &text, &why)) {
            return fail(kExitUsage, "cannot read the script " + o.script + ": " + why);
        }
        *script = parseScript(text, o.script);
        if (!script->ok) {
            _err << script->error << "\n";
            return kExitUsage;
        }
        return std::nullopt;
    }

    // The resources, the settings, pictures and screenshot folders and the trace; the exit
    // status when one of them cannot be used.
    std::optional<int> prepareFiles(const ProgramContext& context, const ParsedScript& script) {
        const Options& o = _options;
        std::string resources =
            o.resources.empty() ? defaultResourceDir(context.executablePath) : o.resources;
        std::error_code ec;
        if (!fs::is_directory(resources, ec) || !fs::is_directory(resources + "/res-normal", ec)) {
            return fail(kExitFailure, "no game resources in '" + resources +
                                          "' (give the Resources folder with --resources)");
        }
        eng::FileUtils::getInstance()->setResourceRoot(resources);

        std::string why;
        if (!o.configDir.empty()) {
            if (!prepareFolder(o.configDir, &why)) {
                // Settings are a comfort, not the game: play on, with what can be read.
                _err << "kidsvet: cannot write settings into " << o.configDir << " (" << why
                     << "): changes will not be kept\n";
            }
            eng::UserDefault::getInstance()->setFilePath(o.configDir + "/settings.json");
        }
        if (!o.picturesDir.empty()) {
            if (!prepareFolder(o.picturesDir, &why)) {
                return fail(kExitFailure,
                            "cannot use the pictures folder " + o.picturesDir + ": " + why);
            }
            DeviceServices::getInstance()->setStoragePath(o.picturesDir);
        }
        // Made when the gallery first needs it; one that cannot be written is logged there.
        GalleryLayer::setCacheFolder(o.cacheDir);
        bool hasShots = false;
        for (const ScriptCommand& c : script.commands) {
            hasShots = hasShots || c.kind == ScriptCommand::Kind::Shot;
        }
        // Shots come from the script, or from F12 in the window when a folder is given.
        std::string shotDir = o.screenshotDir.empty() ? "." : o.screenshotDir;
        if ((hasShots || _live || !o.screenshotDir.empty()) && !prepareFolder(shotDir, &why)) {
            return fail(kExitFailure, "cannot write screenshots into " + shotDir + ": " + why);
        }
        if (!o.trace.empty() && !_trace.open(o.trace, &why)) {
            return fail(kExitFailure, "cannot write the trace " + o.trace + ": " + why);
        }
        // A trace cut short (a full disk) is worth nothing to the tool reading it: stop.
        _trace.setFailureHandler([this](const std::string& reason) {
            _err << _program << ": cannot write the trace " << _options.trace << ": " << reason
                 << "\n";
            _err.flush();
            exitRequested(kExitFailure);
        });
        _trace.setClock([](unsigned* frame, double* seconds) {
            *frame = eng::Director::getInstance()->getTotalFrames();
            *seconds = eng::Director::getInstance()->getTotalTime();
        });
        return std::nullopt;
    }

    std::string chooseLanguage(const ProgramContext& context) const {
        if (_options.languageSet) {
            return _options.language;
        }
        return context.env ? languageFromEnvironment(context.env) : languageFromEnvironment();
    }

    std::unique_ptr<eng::Application> makeApp(const std::string& language) {
        std::unique_ptr<eng::Application> app = _hooks.makeApplication();
        if (app) {
            app->setCurrentLanguageCode(language);
        }
        // An explicit --lang holds over the language stored in the parents' corner.
        GameText::s_bLanguageFromCommandLine = _options.languageSet;
        return app;
    }

    void startTrace() {
        _gameTrace = std::make_unique<GameTrace>(_trace);
        if (_trace.isOpen()) {
            _gameTrace->attach();
        }
    }

    int runHeadless(const std::string& language, const ParsedScript& script) {
        eng::HeadlessDriver driver(static_cast<float>(_options.frameWidth),
                                   static_cast<float>(_options.frameHeight));
        // The trace hears every call as it happens; nothing here reads the history back.
        eng::RecordingAudio::install()->setHistoryLimit(0);
        startTrace();
        // No desktop to show a folder on: the trace's pictures_folder_opened is the whole act.
        ParentsCornerLayer::s_fOpenFolder = [](const std::string& folder) {
            eng::log("ParentsCornerLayer: would open %s", folder.c_str());
            return true;
        };

        // The driver's renderer is the Director's (the game may ask it for pending drawing)
        // but draws frames only for shots: playing needs no pictures, so the run stays fast.
        eng::CairoRenderer& renderer = *driver.getRenderer();
        driver.setScreenshotFunction([this, &renderer](const std::string& path) {
            renderer.setFrameFromView();
            renderer.renderScene(eng::Director::getInstance()->getRunningScene());
            bool ok = renderer.saveFrame(path);
            TraceWriter::Fields f = TraceWriter::Fields::object();
            f["path"] = path;
            f["success"] = ok;
            _trace.write("shot", f);
            return ok;
        });

        std::unique_ptr<eng::Application> app = makeApp(language);
        if (!app) {
            return fail(kExitFailure, "the game could not be created");
        }
        if (!driver.launch(*app)) {
            return fail(kExitFailure, "the game did not start");
        }
        ScriptRunner runner(driver, _options.screenshotDir);
        runner.setResizeFunction([this](int width, int height) {
            // What the window does: the new frame, then the game lays itself out for it.
            eng::Director::getInstance()->getView()->setFrameSize(static_cast<float>(width),
                                                                  static_cast<float>(height));
            if (_hooks.onResize) {
                _hooks.onResize(width, height);
            }
        });
        runner.setStopCondition([this] { return _exitRequested; });
        runner.setCommandObserver([this](const ScriptCommand& c) {
            TraceWriter::Fields f = TraceWriter::Fields::object();
            f["line"] = c.line;
            f["command"] = commandName(c.kind);
            if (!c.numbers.empty()) {
                f["args"] = c.numbers;
            }
            if (!c.name.empty()) {
                f["name"] = c.name;
            }
            _trace.write("command", f);
        });
        runner.setDumpObserver([this](const ScriptCommand&, const nlohmann::ordered_json& scene) {
            if (!_live) {
                _out << scene.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                     << "\n";
                _out.flush();
            }
        });
        if (_live) {
            return runLive(runner);
        }
        if (_options.autoplay) {
            return runAutoplay(runner);
        }
        std::string error;
        bool ok = runner.run(script.commands, _options.script, &error);
        if (!ok) {
            _trace.write("script_failed");
            _err << error << "\n";
            return kExitFailure;
        }
        if (_exitRequested) {
            return _exitStatus;
        }
        _trace.write("script_done");
        return kExitOk;
    }

    // The robot player, as fast as the frames step: it reads the scene the way `dump` shows
    // it and answers with script commands. With a screenshot folder, each new screen is shot.
    int runAutoplay(ScriptRunner& runner) {
        Autoplay::Settings settings;
        settings.pet = _options.pet;
        settings.visits = _options.visits;
        settings.seed = _options.seedSet ? _options.seed : 1u;
        Autoplay robot(settings);
        std::mt19937 chaos(settings.seed ^ 0x5eedu);
        long chaosEvents = 0;
        const bool shots = !_options.screenshotDir.empty();
        std::string lastScreen;
        double nextShot = 0;
        int shotNumber = 0;
        // A visit takes a few minutes of game time; far more means the robot is stuck.
        const double budget = 600.0 * _options.visits;
        eng::Director* director = eng::Director::getInstance();
        while (!_exitRequested && !robot.done()) {
            const nlohmann::ordered_json scene = dumpScene(director->getRunningScene());
            const std::string screen = scene.value("screen", "");
            // A picture of every screen as it comes, and every few seconds of play.
            if (shots && (screen != lastScreen || director->getTotalTime() >= nextShot)) {
                lastScreen = screen;
                nextShot = director->getTotalTime() + 6.0;
                char number[16];
                std::snprintf(number, sizeof number, "%02d", ++shotNumber);
                const std::string name = "autoplay-" + std::string(number) + "-" + screen;
                ScriptCommand shot;
                shot.kind = ScriptCommand::Kind::Shot;
                shot.name = name;
                std::string why;
                if (!runner.runOne(shot, &why)) {
                    _err << _program << ": " << why << "\n";
                    return kExitFailure;
                }
            }
            const int finishedBefore = robot.visitsFinished();
            std::vector<ScriptCommand> commands = robot.next(scene);
            if (_options.chaos > 0 && chance(chaos) < _options.chaos) {
                // Noise before the robot's own move, on whatever screen it has reached.
                commands.insert(commands.begin(), randomCommand(chaos, scene));
                ++chaosEvents;
            }
            for (const ScriptCommand& c : commands) {
                std::string why;
                if (!runner.runOne(c, &why)) {
                    _err << _program << ": " << why << "\n";
                    return kExitFailure;
                }
                if (_exitRequested) {
                    break;
                }
            }
            if (robot.visitsFinished() != finishedBefore) {
                traceVisit(robot.visitsFinished());
            }
            if (director->getTotalTime() > budget && _options.chaos > 0) {
                break;  // the noise may keep the robot from finishing: that is the point
            }
            if (director->getTotalTime() > budget) {
                _err << _program << ": autoplay stuck after " << robot.visitsFinished()
                     << " visit(s): " << robot.status() << "\n";
                TraceWriter::Fields f = TraceWriter::Fields::object();
                f["status"] = robot.status();
                f["scene"] = TraceWriter::Fields::parse(scene.dump());
                _trace.write("autoplay_stuck", f);
                _trace.write("script_failed");
                return kExitFailure;
            }
        }
        if (_exitRequested) {
            return _exitStatus;
        }
        TraceWriter::Fields f = TraceWriter::Fields::object();
        f["visits"] = robot.visitsFinished();
        if (_options.chaos > 0) {
            f["random_events"] = chaosEvents;
            _err << _program << ": autoplay: " << robot.visitsFinished() << " visit(s), "
                 << chaosEvents << " random events\n";
        }
        _trace.write("autoplay_done", f);
        return kExitOk;
    }

    // After each of the robot's visits, with the memory then, for the long-run check
    // (tools/memory.py).
    void traceVisit(int visits) {
        TraceWriter::Fields f = TraceWriter::Fields::object();
        f["visits"] = visits;
        f["resident_kb"] = memoryKb("VmRSS:");
        f["peak_kb"] = memoryKb("VmHWM:");
        _trace.write("autoplay_visit", f);
    }

    // Commands from the input as they arrive, each answered with one JSON line when done; a
    // malformed line is answered with its error and the session goes on. The end of the
    // input ends the program (status 0), as does the game's own exit (its status).
    int runLive(ScriptRunner& runner) {
        nlohmann::ordered_json scene;
        bool dumped = false;
        runner.setDumpObserver([&](const ScriptCommand&, const nlohmann::ordered_json& s) {
            scene = s;
            dumped = true;
        });
        std::string line;
        int number = 0;
        while (!_exitRequested && std::getline(*_in, line)) {
            ++number;
            ScriptCommand command;
            std::string problem;
            nlohmann::ordered_json answer = nlohmann::ordered_json::object();
            answer["line"] = number;
            if (!parseScriptLine(line, number, &command, &problem)) {
                if (problem.empty()) {
                    continue;  // blank or a comment: nothing to do, nothing to answer
                }
                answer["ok"] = false;
                answer["error"] = problem;
            } else {
                dumped = false;
                std::string why;
                const bool ok = runner.runOne(command, &why);
                answer["ok"] = ok;
                if (!ok) {
                    answer["error"] = why;
                }
                if (dumped) {
                    answer["scene"] = std::move(scene);
                }
                if (_exitRequested) {
                    answer["exit"] = _exitStatus;
                }
            }
            _out << answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
            _out.flush();
        }
        if (_exitRequested) {
            return _exitStatus;
        }
        _trace.write("script_done");
        return kExitOk;
    }

#ifdef KV_HAVE_SDL
    // True when a window opened (then *status is the program's exit status).
    bool runWindow(const std::string& language, int* status) {
        eng::SdlWindowOptions wo;
        wo.width = _options.frameWidth;
        wo.height = _options.frameHeight;
        wo.fullscreen = _options.fullscreen;
        wo.present = _options.present == "renderer"  ? eng::SdlPresent::Renderer
                     : _options.present == "surface" ? eng::SdlPresent::Surface
                                                     : eng::SdlPresent::Auto;
        wo.iconPath =
            eng::FileUtils::getInstance()->getResourceRoot() + "/res-normal/icon/kidsvet.png";
        eng::Director::getInstance()->reset();
        eng::SdlWindowBackend backend(wo);
        if (!backend.open()) {
            return false;
        }
        _backend = &backend;
        ParentsCornerLayer::s_fOpenFolder = [](const std::string& folder) {
            std::string why;
            if (!eng::openFolder(folder, &why)) {
                eng::logWarning("ParentsCornerLayer: cannot open %s: %s", folder.c_str(),
                                why.c_str());
                return false;
            }
            return true;
        };
        auto recorder = std::make_unique<eng::RecordingAudio>(std::make_unique<eng::MixerAudio>());
        recorder->setHistoryLimit(0);  // the trace listens; a long session must stay flat
        eng::AudioEngine::setInstance(std::move(recorder));
        startTrace();
        eng::CairoRenderer* renderer = backend.getRenderer();
        eng::Director::getInstance()->setDrawHook(
            [this, renderer](eng::Renderer&, eng::Scene& scene) {
                renderer->renderScene(&scene);
                if (_windowShotRequested) {
                    _windowShotRequested = false;
                    windowShot(*renderer);
                }
            });
        if (!_options.screenshotDir.empty()) {
            // F12: a shot of the next frame into the screenshot folder. Only watched: the key
            // still goes on to the game.
            backend.setKeyCallback([this](SDL_Keycode key, bool pressed) {
                if (key == SDLK_F12 && pressed) {
                    _windowShotRequested = true;
                }
                return false;
            });
        }
        std::unique_ptr<eng::Application> app = makeApp(language);
        if (!app || !app->applicationDidFinishLaunching()) {
            *status = fail(kExitFailure, "the game did not start");
            backendShutdown();
            return true;
        }
        backend.syncFrameWithView();
        if (_hooks.onResize) {
            backend.setResizeCallback(_hooks.onResize);
        }
        if (_options.autoplay) {
            startAttract();
        }
        *status = backend.run();
        eng::Director::getInstance()->getScheduler()->unschedule("autoplay", this);
        if (_exitRequested) {
            *status = _exitStatus;
        }
        backendShutdown();
        return true;
    }

    // The robot in the window, at a child's pace so that it can be watched (an attract mode):
    // its commands become one touch event at a time, moves a frame or two apart, little pauses
    // after each press and lift. When its visits are done the game is the child's again.
    struct Atom {
        enum class Kind { Down, Move, Up, Back, Wait } kind;
        double x = 0, y = 0, seconds = 0;
    };

    void startAttract() {
        Autoplay::Settings settings;
        settings.pet = _options.pet;
        settings.visits = _options.visits;
        settings.seed = _options.seedSet ? _options.seed : 1u;
        _attract = std::make_unique<Autoplay>(settings);
        eng::Director::getInstance()->getScheduler()->schedule(
            [this](float dt) { attractTick(dt); }, this, 0.0f, false, "autoplay");
    }

    void expand(const ScriptCommand& c) {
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
                _atoms.push_back({A::Down, n[0], n[1]});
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

    void attractTick(float dt) {
        _attractWait -= dt;
        if (_attractWait > 0) {
            return;
        }
        eng::Director* director = eng::Director::getInstance();
        if (_atoms.empty()) {
            if (_attract->done()) {
                TraceWriter::Fields f = TraceWriter::Fields::object();
                f["visits"] = _attract->visitsFinished();
                _trace.write("autoplay_done", f);
                director->getScheduler()->unschedule("autoplay", this);
                return;
            }
            const int finishedBefore = _attract->visitsFinished();
            for (const ScriptCommand& c : _attract->next(dumpScene(director->getRunningScene()))) {
                expand(c);
            }
            if (_attract->visitsFinished() != finishedBefore) {
                traceVisit(_attract->visitsFinished());
            }
            if (_atoms.empty()) {
                return;
            }
        }
        const Atom atom = _atoms.front();
        _atoms.erase(_atoms.begin());
        eng::View* view = director->getView();
        const eng::Vec2 f =
            view->designToFrame(eng::Vec2(static_cast<float>(atom.x), static_cast<float>(atom.y)));
        switch (atom.kind) {
            case Atom::Kind::Down:
                view->handleTouchBegin(0, f.x, f.y);
                break;
            case Atom::Kind::Move:
                view->handleTouchMove(0, f.x, f.y);
                _attractWait = 1.0 / 30.0;  // a child's finger, not a robot's
                break;
            case Atom::Kind::Up:
                view->handleTouchEnd(0, f.x, f.y);
                break;
            case Atom::Kind::Back:
                view->handleKey(eng::EventKeyboard::KeyCode::KEY_BACK, true);
                view->handleKey(eng::EventKeyboard::KeyCode::KEY_BACK, false);
                break;
            case Atom::Kind::Wait:
                _attractWait = atom.seconds;
                break;
        }
    }

    void windowShot(eng::CairoRenderer& renderer) {
        const std::string stem = _options.screenshotDir + "/shot-" +
                                 std::to_string(eng::Director::getInstance()->getTotalFrames());
        std::string path = stem + ".png";
        // Beside the picture, the scene it shows: what a tester needs to click on it.
        {
            nlohmann::ordered_json scene =
                dumpScene(eng::Director::getInstance()->getRunningScene());
            const eng::Size frame = eng::Director::getInstance()->getWinSizeInPixels();
            scene["frame"] = {frame.width, frame.height};
            std::ofstream dump(stem + ".json");
            dump << scene.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
        }
        bool ok = renderer.saveFrame(path);
        TraceWriter::Fields f = TraceWriter::Fields::object();
        f["path"] = path;
        f["success"] = ok;
        _trace.write("shot", f);
    }

    // The draw hook and the mixer go before the window and SDL do.
    void backendShutdown() {
        if (_backend) {
            _backend->setKeyCallback(nullptr);
        }
        _backend = nullptr;
        eng::Director::getInstance()->setDrawHook(nullptr);
        _gameTrace.reset();
        eng::AudioEngine::setInstance(nullptr);
    }
#endif

    const Options& _options;
    const GameHooks& _hooks;
    std::ostream& _out;
    std::ostream& _err;
    std::string _program;
    TraceWriter _trace;
    std::unique_ptr<GameTrace> _gameTrace;
    bool _exitRequested = false;
#ifdef KV_HAVE_SDL
    std::unique_ptr<Autoplay> _attract;  // the robot in the window (--autoplay with a display)
    std::vector<Atom> _atoms;            // its next touch events, one at a time
    double _attractWait = 0;
#endif
    bool _live = false;  // --script -: commands from _in
    std::istream* _in = nullptr;
    int _exitStatus = 0;
#ifdef KV_HAVE_SDL
    eng::SdlWindowBackend* _backend = nullptr;
    bool _windowShotRequested = false;
#endif
};

}  // namespace

void requestExit(int status) {
    if (g_session) {
        g_session->exitRequested(status);
    } else {
        std::exit(status);
    }
}

std::string defaultResourceDir(const std::string& executablePath) {
    if (executablePath.empty()) {
        return "Resources";
    }
    std::error_code ec;
    fs::path exe = fs::weakly_canonical(executablePath, ec);
    if (ec) {
        exe = executablePath;
    }
    return (exe.parent_path() / KV_DATA_FROM_BIN).lexically_normal().string();
}

int runProgram(const std::vector<std::string>& args, const GameHooks& hooks,
               const ProgramContext& context, std::ostream& out, std::ostream& err) {
    ParsedOptions parsed = parseOptions(args);
    if (parsed.status == ParsedOptions::Status::Help) {
        out << usageText(context.programName);
        return kExitOk;
    }
    if (parsed.status == ParsedOptions::Status::Error) {
        err << context.programName << ": " << parsed.error << "\n"
            << usageText(context.programName);
        return kExitUsage;
    }
    Session session(parsed.options, hooks, out, err, context.programName);
    return session.run(context);
}

}  // namespace kv
