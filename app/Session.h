// The program's run: everything set up before the game starts and torn down after it, in one
// place so that every way out of the program undoes it. Each way of playing (the window, or
// headless with a script, live commands or the robot) is a part of its own, told the session.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "app/GameTrace.h"
#include "app/Program.h"
#include "app/Script.h"
#include "app/TraceWriter.h"

namespace kv {

class ScriptRunner;

class Session {
public:
    Session(const Options& options, const GameHooks& hooks, std::ostream& out, std::ostream& err,
            const std::string& program);
    ~Session();

    // The whole run: the script, the files, then the game in a window or headless.
    int run(const ProgramContext& context);

    // The game asked to end.
    void exitRequested(int status);
    bool exitWasRequested() const { return _exitRequested; }
    int exitStatus() const { return _exitStatus; }
    // What ends the window's frame loop at the game's exit; empty when there is none.
    void setQuitHook(std::function<void()> quit) { _quit = std::move(quit); }

    // The program's name and `message` on the error stream; returns `status`.
    int fail(int status, const std::string& message);

    const Options& options() const { return _options; }
    const GameHooks& hooks() const { return _hooks; }
    std::ostream& out() { return _out; }
    std::ostream& err() { return _err; }
    const std::string& program() const { return _program; }
    TraceWriter& trace() { return _trace; }
    // --script -: commands come from in() as they arrive.
    bool live() const { return _live; }
    std::istream& in() { return *_in; }

    // The game's application object, speaking `language`.
    std::unique_ptr<eng::Application> makeApp(const std::string& language);
    // The game's events into the trace (when one is written), until stopTrace.
    void startTrace();
    void stopTrace() { _gameTrace.reset(); }
    // The frame became width x height pixels (the view has it): the game lays itself out for
    // it, then the trace's frame_resized, so that what follows is told apart from what was
    // under way at the old size.
    void frameResized(int width, int height);
    // A screenshot taken, or not.
    void traceShot(const std::string& path, bool ok);
    // After each of the robot's visits, with the memory then, for the long-run check
    // (tools/memory.py).
    void traceVisit(int visits);

private:
    int play(const ProgramContext& context, const ParsedScript& script);
    // Reads and parses the script, if one is given; the exit status when that fails.
    std::optional<int> readScript(ParsedScript* script);
    // The resources, the settings, pictures and screenshot folders and the trace; the exit
    // status when one of them cannot be used.
    std::optional<int> prepareFiles(const ProgramContext& context, const ParsedScript& script);
    std::string chooseLanguage(const ProgramContext& context) const;

    const Options& _options;
    const GameHooks& _hooks;
    std::ostream& _out;
    std::ostream& _err;
    std::string _program;
    TraceWriter _trace;
    std::unique_ptr<GameTrace> _gameTrace;
    std::function<void()> _quit;
    bool _exitRequested = false;
    int _exitStatus = 0;
    bool _live = false;  // --script -: commands from _in
    std::istream* _in = nullptr;
};

// The ways of playing, one file each.

// Headless: the driver steps frames as fast as they come; then the script, the live commands
// or the robot plays.
int runHeadless(Session& session, const std::string& language, const ParsedScript& script);
// The script's commands in turn.
int runScript(Session& session, ScriptRunner& runner, const ParsedScript& script);
// Commands from the input as they arrive, each answered with one JSON line when done.
int runLive(Session& session, ScriptRunner& runner);
// The robot player, as fast as the frames step.
int runAutoplay(Session& session, ScriptRunner& runner);
#ifdef KV_HAVE_SDL
// The game in a window; true when a window opened (then *status is the exit status).
bool runWindow(Session& session, const std::string& language, int* status);
#endif

}  // namespace kv
