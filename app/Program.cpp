#include "app/Program.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <ostream>
#include <system_error>

#include "app/Session.h"
#include "Classes/base/GameText.h"
#include "Classes/bridge/PlatformBridge.h"
#include "Classes/layers/GalleryLayer.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/UserDefault.h"

#ifdef KV_HAVE_SDL
#include <SDL.h>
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

// The program that runs now, for requestExit.
Session* g_session = nullptr;

}  // namespace

Session::Session(const Options& options, const GameHooks& hooks, std::ostream& out,
                 std::ostream& err, const std::string& program)
    : _options(options), _hooks(hooks), _out(out), _err(err), _program(program) {
    g_session = this;
}

Session::~Session() {
    g_session = nullptr;
    DeviceServices::getInstance()->setStampSink(nullptr);
    eng::Director* d = eng::Director::getInstance();
    d->setDrawHook(nullptr);
    d->setRenderer(nullptr);
    _gameTrace.reset();
    eng::AudioEngine::setInstance(nullptr);
    eng::Log::setSink(nullptr);
}

void Session::exitRequested(int status) {
    if (_exitRequested) {
        return;
    }
    _exitRequested = true;
    _exitStatus = status;
    TraceWriter::Fields f = TraceWriter::Fields::object();
    f["status"] = status;
    _trace.write("exit", f);
    if (_quit) {
        _quit();
    }
}

int Session::fail(int status, const std::string& message) {
    _err << _program << ": " << message << "\n";
    return status;
}

int Session::run(const ProgramContext& context) {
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
    // A save's time stamp goes on standard output in the window; script and live mode keep it
    // for their answers alone.
    std::ostream* stamps = _options.script.empty() ? &_out : &_err;
    DeviceServices::getInstance()->setStampSink([stamps](const std::string& stamp) {
        *stamps << stamp << "\n";
        stamps->flush();
    });
    const int status = play(context, script);
    if (!_trace.close() && status == kExitOk) {
        return kExitFailure;  // the handler said why
    }
    return status;
}

int Session::play(const ProgramContext& context, const ParsedScript& script) {
    if (_options.seedSet) {
        eng::Random::seed(_options.seed);
    }
    const std::string language = chooseLanguage(context);

    bool headless = _options.headless || !_options.script.empty() || !context.allowWindow;
#ifdef KV_HAVE_SDL
    if (!headless) {
        int status = 0;
        bool windowed = runWindow(*this, language, &status);
        // Last, after the mixer and the window have closed: SDL's own helpers go too.
        SDL_Quit();
        if (windowed) {
            return status;
        }
        _out << _program << ": no display found, running headless"
             << (_options.script.empty() ? " (give --script FILE to play a script)" : "") << "\n";
    }
#else
    if (!headless) {
        _out << _program << ": built without a window, running headless\n";
    }
#endif
    return runHeadless(*this, language, script);
}

std::optional<int> Session::readScript(ParsedScript* script) {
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

std::optional<int> Session::prepareFiles(const ProgramContext& context,
                                         const ParsedScript& script) {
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
        _err << _program << ": cannot write the trace " << _options.trace << ": " << reason << "\n";
        _err.flush();
        exitRequested(kExitFailure);
    });
    _trace.setClock([](unsigned* frame, double* seconds) {
        *frame = eng::Director::getInstance()->getTotalFrames();
        *seconds = eng::Director::getInstance()->getTotalTime();
    });
    return std::nullopt;
}

std::string Session::chooseLanguage(const ProgramContext& context) const {
    if (_options.languageSet) {
        return _options.language;
    }
    return context.env ? languageFromEnvironment(context.env) : languageFromEnvironment();
}

std::unique_ptr<eng::Application> Session::makeApp(const std::string& language) {
    std::unique_ptr<eng::Application> app = _hooks.makeApplication();
    if (app) {
        app->setCurrentLanguageCode(language);
    }
    // An explicit --lang holds over the language stored in the parents' corner.
    GameText::s_bLanguageFromCommandLine = _options.languageSet;
    return app;
}

void Session::startTrace() {
    _gameTrace = std::make_unique<GameTrace>(_trace);
    if (_trace.isOpen()) {
        _gameTrace->attach();
    }
}

void Session::frameResized(int width, int height) {
    if (_hooks.onResize) {
        _hooks.onResize(width, height);
    }
    TraceWriter::Fields f = TraceWriter::Fields::object();
    f["width"] = width;
    f["height"] = height;
    _trace.write("frame_resized", f);
}

void Session::traceShot(const std::string& path, bool ok) {
    TraceWriter::Fields f = TraceWriter::Fields::object();
    f["path"] = path;
    f["success"] = ok;
    _trace.write("shot", f);
}

void Session::traceVisit(int visits) {
    TraceWriter::Fields f = TraceWriter::Fields::object();
    f["visits"] = visits;
    f["resident_kb"] = memoryKb("VmRSS:");
    f["peak_kb"] = memoryKb("VmHWM:");
    _trace.write("autoplay_visit", f);
}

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
