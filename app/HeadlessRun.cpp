// Headless play: the driver steps the frames, the script runner turns commands into touches,
// and shots are drawn only when asked for, so a run stays fast.
#include <ostream>

#include "app/Session.h"
#include "app/ScriptRunner.h"
#include "Classes/layers/ParentsCornerLayer.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/View.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/render/CairoRenderer.h"

namespace kv {

namespace {

// Every command into the trace as it starts.
void traceCommands(Session& session, ScriptRunner& runner) {
    runner.setCommandObserver([&session](const ScriptCommand& c) {
        TraceWriter::Fields f = TraceWriter::Fields::object();
        f["line"] = c.line;
        f["command"] = commandName(c.kind);
        if (!c.numbers.empty()) {
            f["args"] = c.numbers;
        }
        if (!c.name.empty()) {
            f["name"] = c.name;
        }
        session.trace().write("command", f);
    });
}

}  // namespace

int runHeadless(Session& session, const std::string& language, const ParsedScript& script) {
    const Options& options = session.options();
    eng::HeadlessDriver driver(static_cast<float>(options.frameWidth),
                               static_cast<float>(options.frameHeight));
    // The trace hears every call as it happens; nothing here reads the history back.
    eng::RecordingAudio::install()->setHistoryLimit(0);
    session.startTrace();
    // No desktop to show a folder on: the trace's pictures_folder_opened is the whole act.
    ParentsCornerLayer::s_fOpenFolder = [](const std::string& folder) {
        eng::log("ParentsCornerLayer: would open %s", folder.c_str());
        return true;
    };

    // The driver's renderer is the Director's (the game may ask it for pending drawing)
    // but draws frames only for shots: playing needs no pictures, so the run stays fast.
    eng::CairoRenderer& renderer = *driver.getRenderer();
    driver.setScreenshotFunction([&session, &renderer](const std::string& path) {
        renderer.setFrameFromView();
        renderer.renderScene(eng::Director::getInstance()->getRunningScene());
        bool ok = renderer.saveFrame(path);
        session.traceShot(path, ok);
        return ok;
    });

    std::unique_ptr<eng::Application> app = session.makeApp(language);
    if (!app) {
        return session.fail(kExitFailure, "the game could not be created");
    }
    if (!driver.launch(*app)) {
        return session.fail(kExitFailure, "the game did not start");
    }
    ScriptRunner runner(driver, options.screenshotDir);
    runner.setResizeFunction([&session](int width, int height) {
        // What the window does: the new frame, then the game lays itself out for it.
        eng::Director::getInstance()->getView()->setFrameSize(static_cast<float>(width),
                                                              static_cast<float>(height));
        session.frameResized(width, height);
    });
    runner.setStopCondition([&session] { return session.exitWasRequested(); });
    traceCommands(session, runner);
    runner.setDumpObserver([&session](const ScriptCommand&, const nlohmann::ordered_json& scene) {
        if (!session.live()) {
            session.out() << scene.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                          << "\n";
            session.out().flush();
        }
    });
    if (session.live()) {
        return runLive(session, runner);
    }
    if (options.autoplay) {
        return runAutoplay(session, runner);
    }
    return runScript(session, runner, script);
}

int runScript(Session& session, ScriptRunner& runner, const ParsedScript& script) {
    std::string error;
    bool ok = runner.run(script.commands, session.options().script, &error);
    if (!ok) {
        session.trace().write("script_failed");
        session.err() << error << "\n";
        return kExitFailure;
    }
    if (session.exitWasRequested()) {
        return session.exitStatus();
    }
    session.trace().write("script_done");
    return kExitOk;
}

}  // namespace kv
