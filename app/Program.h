// The kidsvet program minus the game: flags, resource and settings folders, the trace, the
// window or the headless driver with a script. The game's application object comes from
// the caller so tests can run a stand-in.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "app/Locale.h"
#include "app/Options.h"

namespace eng {
class Application;
}

namespace kv {

// Exit statuses.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;  // the program could not do its work (folders, files)
constexpr int kExitUsage = 2;    // bad flags or a malformed script

struct GameHooks {
    // Builds the game's application object (after the flags were read).
    std::function<std::unique_ptr<eng::Application>()> makeApplication;
    // After a window resize, with the new frame size: the game redoes its design resolution.
    // Empty: the engine applies the same design size again.
    std::function<void(int width, int height)> onResize;
};

struct ProgramContext {
    std::string programName = "kidsvet";
    std::string executablePath;  // for the installed resource folder; "" to skip
    EnvLookup env;               // environment lookup; empty = the process environment
    bool allowWindow = true;     // false: never try to open a window (tests)
    std::istream* in = nullptr;  // live commands for `--script -`; null = standard input
};

// The whole program: parses `args` (without the program name), then runs the game.
int runProgram(const std::vector<std::string>& args, const GameHooks& hooks,
               const ProgramContext& context, std::ostream& out, std::ostream& err);

// Asks the running program to end after the current frame with `status`: the game's own
// exit. Without a running program it exits the process at once.
void requestExit(int status);

// The resource folder used without --resources: where the install puts the data, relative to
// the program (../share/kidsvet by default; a build tree links its own there to the sources'
// Resources); "Resources" of the current folder when the program's path is not known.
std::string defaultResourceDir(const std::string& executablePath);

}  // namespace kv
