// Plays a parsed script on the headless driver, command by command.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Script.h"
#include "engine/core/Vec2.h"

namespace eng {
class HeadlessDriver;
}

namespace kv {

class ScriptRunner {
public:
    // Shots go to `screenshotDir`/NAME.png.
    ScriptRunner(eng::HeadlessDriver& driver, std::string screenshotDir);

    // Told before each command runs (the trace records it).
    void setCommandObserver(std::function<void(const ScriptCommand&)> fn) {
        _onCommand = std::move(fn);
    }

    // Asked before each command and each frame of a wait; true ends the run early (the game
    // asked to exit).
    void setStopCondition(std::function<bool()> fn) { _stop = std::move(fn); }

    // Told the scene for each dump command (the program prints it, or answers with it).
    void setDumpObserver(
        std::function<void(const ScriptCommand&, const nlohmann::ordered_json&)> fn) {
        _onDump = std::move(fn);
    }

    // Does what a window's new size does (the program sets the frame and lays the game out
    // again); without it resize fails.
    void setResizeFunction(std::function<void(int width, int height)> fn) {
        _resize = std::move(fn);
    }

    // Runs every command in order. False with "<file>:<line>: <message>" in `error` when a
    // shot could not be written; the commands after it do not run.
    bool run(const std::vector<ScriptCommand>& commands, const std::string& fileName,
             std::string* error);

    // Runs one command; false with the reason in `error` (without file and line) when a shot
    // could not be written.
    bool runOne(const ScriptCommand& command, std::string* error);

    // True once the stop condition holds (the game asked to exit).
    bool stopped() const { return _stop && _stop(); }

    // The file a shot command writes.
    std::string shotPath(const std::string& name) const;

private:
    // The middle of the topmost node called `name` on the screen, in script coordinates.
    bool findNamed(const std::string& name, eng::Vec2* centre) const;

    eng::HeadlessDriver& _driver;
    std::string _dir;
    std::function<void(const ScriptCommand&)> _onCommand;
    std::function<void(int, int)> _resize;
    std::function<bool()> _stop;
    std::function<void(const ScriptCommand&, const nlohmann::ordered_json&)> _onDump;
};

}  // namespace kv
