// The game in a browser page. The page's script (kidsvet.js) has put the resources under
// /res, the stored settings under /config and given the flags from the page's address; this
// starts the game on the page's canvas and answers window.kidsvet.command(line) with the
// same JSON lines as `kidsvet --script -`.
#include <emscripten.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Autoplay.h"
#include "app/Locale.h"
#include "app/Options.h"
#include "app/SceneDump.h"
#include "app/Script.h"
#include "app/ScriptRunner.h"
#include "Classes/AppDelegate.h"
#include "Classes/base/GameText.h"
#include "Classes/bridge/PlatformBridge.h"
#include "Classes/layers/HomeLayerBase.h"
#include "Classes/layers/ParentsCornerLayer.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/UserDefault.h"
#include "engine/core/View.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/platform/web/FrameTiming.h"
#include "engine/platform/web/WebAudio.h"
#include "engine/platform/web/WebBackend.h"
#include "engine/render/CairoRenderer.h"

namespace {

// Where the page's script keeps things in the program's file system.
const char* const kResources = "/res";
const char* const kConfig = "/config/settings.json";
const char* const kPictures = "/pictures";

// Everything the page keeps between its frames and its commands.
struct Page {
    kv::Options options;
    std::unique_ptr<eng::HeadlessDriver> driver;
    std::unique_ptr<AppDelegate> game;
    std::unique_ptr<eng::WebBackend> backend;
    std::unique_ptr<kv::ScriptRunner> runner;
    std::unique_ptr<kv::Autoplay> robot;
    nlohmann::ordered_json scene;
    bool dumped = false;
    int line = 0;
    std::string answer;
    bool still = false;  // ?still=1: the game's time moves only through commands
};

Page* g_page = nullptr;

void resize(int width, int height) {
    eng::Director::getInstance()->getView()->setFrameSize(static_cast<float>(width),
                                                          static_cast<float>(height));
    if (g_page && g_page->game) {
        g_page->game->onFrameResized();
    }
    if (g_page) {
        g_page->driver->getRenderer()->setFrameFromView();
    }
}

// One animation frame: the robot's next moves when it plays (they step the game as fast as
// `--autoplay` headless does), else the frame's time.
void step(float dt) {
    Page& p = *g_page;
    if (p.robot && !p.robot->done()) {
        for (const kv::ScriptCommand& c :
             p.robot->next(kv::dumpScene(eng::Director::getInstance()->getRunningScene()))) {
            std::string why;
            if (!p.runner->runOne(c, &why)) {
                eng::logWarning("autoplay: %s", why.c_str());
            }
        }
        if (p.robot->done()) {
            EM_ASM({ Module.kidsvetAutoplayDone($0); }, p.robot->visitsFinished());
        }
        return;
    }
    if (!p.still) {
        eng::Director::getInstance()->step(dt);
    }
}

}  // namespace

extern "C" {

// A script or live-control command; the answer is the JSON line `--script -` prints, valid
// until the next call.
EMSCRIPTEN_KEEPALIVE const char* kv_web_command(const char* text) {
    if (!g_page || !g_page->runner) {
        return "{\"ok\":false,\"error\":\"the game has not started\"}";
    }
    Page& p = *g_page;
    nlohmann::ordered_json answer = nlohmann::ordered_json::object();
    answer["line"] = ++p.line;
    kv::ScriptCommand command;
    std::string problem;
    if (!kv::parseScriptLine(text ? text : "", p.line, &command, &problem)) {
        if (problem.empty()) {
            answer["ok"] = true;  // blank or a comment: nothing to do
        } else {
            answer["ok"] = false;
            answer["error"] = problem;
        }
    } else {
        p.dumped = false;
        std::string why;
        const bool ok = p.runner->runOne(command, &why);
        answer["ok"] = ok;
        if (!ok) {
            answer["error"] = why;
        }
        if (p.dumped) {
            answer["scene"] = std::move(p.scene);
        }
        // What the command did is on the canvas at once, not a frame later.
        p.backend->drawNow();
    }
    p.answer = answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return p.answer.c_str();
}

// The game's clock in seconds: its animations and its tap guard go by it, and on a slow
// machine it falls behind the page's (a frame counts for at most a tenth of a second).
EMSCRIPTEN_KEEPALIVE double kv_web_time() {
    return eng::Director::getInstance()->getTotalTime();
}

// The benchmark's measure: the median milliseconds of whole frames of the screen shown.
EMSCRIPTEN_KEEPALIVE double kv_web_frame_ms(int frames) {
    if (!g_page || !g_page->driver) {
        return 0.0;
    }
    return eng::medianFrameMilliseconds(*g_page->driver->getRenderer(),
                                        eng::Director::getInstance()->getRunningScene(), frames);
}
}

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    kv::ParsedOptions parsed = kv::parseOptions(args);
    if (parsed.status != kv::ParsedOptions::Status::Run) {
        std::cerr << "kidsvet: " << parsed.error << "\n";
        return 2;
    }
    g_page = new Page();
    Page& p = *g_page;
    p.options = parsed.options;
    p.still = EM_ASM_INT({ return Module.kidsvetStill ? 1 : 0; }) != 0;
    eng::Log::setVerbose(p.options.verbose);
    eng::FileUtils::getInstance()->setResourceRoot(kResources);
    eng::UserDefault::getInstance()->setFilePath(kConfig);
    DeviceServices::getInstance()->setStoragePath(kPictures);
    if (p.options.seedSet) {
        eng::Random::seed(p.options.seed);
    }
    const std::string language =
        p.options.languageSet ? p.options.language : kv::languageFromEnvironment();

    // The headless driver's renderer is the Director's and the canvas shows it; the driver
    // also steps the frames of script commands, as `--script -` does.
    p.driver = std::make_unique<eng::HeadlessDriver>(static_cast<float>(p.options.frameWidth),
                                                     static_cast<float>(p.options.frameHeight));
    eng::Director::getInstance()->getView()->setHasWindow(true);
    auto audio = std::make_unique<eng::RecordingAudio>(std::make_unique<eng::WebAudio>());
    audio->setHistoryLimit(0);
    eng::AudioEngine::setInstance(std::move(audio));
    ParentsCornerLayer::s_fOpenFolder = [](const std::string&) {
        EM_ASM({ Module.kidsvetShowPictures(); });
        return true;  // the page has said where the pictures went
    };
    // A page cannot close itself: the game's "exit?" answered yes goes back home instead.
    HomeLayerBase::s_fExitProcess = [](int) { EM_ASM({ Module.kidsvetExit(); }); };

    p.game = std::make_unique<AppDelegate>();
    p.game->setCurrentLanguageCode(language);
    GameText::s_bLanguageFromCommandLine = p.options.languageSet;
    if (!p.driver->launch(*p.game)) {
        std::cerr << "kidsvet: the game did not start\n";
        return 1;
    }
    p.runner = std::make_unique<kv::ScriptRunner>(*p.driver, "/shots");
    p.runner->setResizeFunction(resize);
    p.runner->setDumpObserver([](const kv::ScriptCommand&, const nlohmann::ordered_json& s) {
        g_page->scene = s;
        g_page->dumped = true;
    });
    if (p.options.autoplay) {
        kv::Autoplay::Settings settings;
        settings.pet = p.options.pet;
        settings.visits = p.options.visits;
        settings.seed = p.options.seedSet ? p.options.seed : 1u;
        p.robot = std::make_unique<kv::Autoplay>(settings);
    }
    p.backend = std::make_unique<eng::WebBackend>(*p.driver->getRenderer());
    p.backend->setResizeCallback([](int, int) {
        if (g_page->game) {
            g_page->game->onFrameResized();
        }
    });
    p.backend->setStepFunction(step);
    p.backend->start();
    EM_ASM({ Module.kidsvetStarted(); });
    return 0;
}
