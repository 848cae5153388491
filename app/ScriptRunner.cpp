/*
 * Carries out parsed commands on the headless driver. run goes through the list and adds file and
 * line to a failure, while runOne does the work and can also be called for single commands. Both
 * expect commands as Script.cpp checks them, with the right count of numbers for their kind. Named
 * taps and dumps both read the screen through dumpScene, so a script can tap by name what a dump
 * shows.
 */
#include "app/ScriptRunner.h"

#include <cmath>

#include "app/SceneDump.h"
#include "engine/core/Director.h"
#include "engine/core/Vec2.h"
#include "engine/platform/HeadlessDriver.h"

namespace kv {

// Only a reference to the driver is kept, so the driver must outlive the runner.
ScriptRunner::ScriptRunner(eng::HeadlessDriver& driver, std::string screenshotDir)
    : _driver(driver), _dir(std::move(screenshotDir)) {}

std::string ScriptRunner::shotPath(const std::string& name) const {
    // The fallback to the current folder also keeps back() from being called on an empty string.
    // "shots" and "home" give "shots/home.png".
    std::string dir = _dir.empty() ? "." : _dir;
    if (dir.back() != '/') {
        dir.push_back('/');
    }
    return dir + name + ".png";
}

bool ScriptRunner::run(const std::vector<ScriptCommand>& commands, const std::string& fileName,
                       std::string* error) {
    for (const ScriptCommand& c : commands) {
        // An early stop is not an error: the result is true although commands are left over. A
        // caller that must tell the difference asks stopped().
        if (stopped()) {
            return true;
        }
        std::string why;
        if (!runOne(c, &why)) {
            if (error) {
                *error = fileName + ":" + std::to_string(c.line) + ": " + why;
            }
            return false;
        }
    }
    return true;
}

bool ScriptRunner::findNamed(const std::string& name, eng::Vec2* centre) const {
    // What the scene dump shows, topmost first: the node a finger would meet.
    const nlohmann::ordered_json scene = dumpScene(eng::Director::getInstance()->getRunningScene());
    // Indexing a const JSON object needs the key to exist; dumpScene writes "nodes" even without a
    // scene.
    const nlohmann::ordered_json& nodes = scene["nodes"];
    // Reads from the end because the list is in drawing order, so of several nodes with the same
    // name the topmost wins. A box [100, 50, 40, 20] gives the middle (120, 60).
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        if ((*it).value("name", std::string()) == name) {
            const auto& box = (*it)["box"];
            *centre = eng::Vec2(box[0].get<float>() + box[2].get<float>() * 0.5f,
                                box[1].get<float>() + box[3].get<float>() * 0.5f);
            return true;
        }
    }
    return false;
}

bool ScriptRunner::runOne(const ScriptCommand& c, std::string* error) {
    using Kind = ScriptCommand::Kind;
    // Called before the work, so a command that then fails has been reported too.
    if (_onCommand) {
        _onCommand(c);
    }
    const std::vector<double>& n = c.numbers;
    switch (c.kind) {
        case Kind::Tap:
            // A tap by name carries no numbers, so n may be indexed only in the other branch.
            if (!c.name.empty()) {
                eng::Vec2 at;
                if (!findNamed(c.name, &at)) {
                    if (error) {
                        *error = "nothing named '" + c.name + "' on the screen";
                    }
                    return false;
                }
                _driver.tap(at);
            } else {
                _driver.tap(n[0], n[1]);
            }
            break;
        case Kind::Drag:
            _driver.drag(eng::Vec2(n[0], n[1]), eng::Vec2(n[2], n[3]),
                         static_cast<int>(std::lround(n[4])));
            break;
        case Kind::Down:
            _driver.touchDown(eng::Vec2(n[0], n[1]));
            // Gives the game one frame to act on the touch before the next command.
            _driver.stepFrame();
            break;
        case Kind::Move:
            _driver.touchMove(eng::Vec2(n[0], n[1]));
            _driver.stepFrame();
            break;
        case Kind::Up:
            _driver.touchUp(eng::Vec2(n[0], n[1]));
            _driver.stepFrame();
            break;
        case Kind::Wait: {
            // Frame by frame, so that an exit in the middle ends the wait.
            long frames = std::lround(n[0] / eng::HeadlessDriver::FRAME_DT);
            // The count is rounded to whole frames: at 1/60 s a wait of 0.5 runs 30 frames, and
            // one of 0.005 runs none.
            for (long i = 0; i < frames && !stopped(); ++i) {
                _driver.stepFrame();
            }
            break;
        }
        case Kind::Back:
            _driver.pressBack();
            break;
        case Kind::Background:
            _driver.enterBackground();
            break;
        case Kind::Foreground:
            _driver.enterForeground();
            break;
        case Kind::Shot:
            if (!_driver.screenshot(shotPath(c.name))) {
                if (error) {
                    *error = "cannot write " + shotPath(c.name);
                }
                return false;
            }
            break;
        case Kind::Resize:
            if (!_resize) {
                if (error) {
                    *error = "this run cannot change its frame size";
                }
                return false;
            }
            // The casts lose nothing, since the parser accepts only whole sizes.
            _resize(static_cast<int>(n[0]), static_cast<int>(n[1]));
            _driver.stepFrame();
            break;
        case Kind::Dump:
            // Without an observer the scene is not built and the command still succeeds. No frame
            // is stepped here.
            if (_onDump) {
                _onDump(c, dumpScene(eng::Director::getInstance()->getRunningScene()));
            }
            break;
    }
    return true;
}

}  // namespace kv
