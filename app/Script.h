// The script language of headless play: one command a line, "#" starts a comment.
//
//   tap X Y                  down, one frame, up, one frame
//   tap NAME                 the same in the middle of the node named NAME on the screen
//   drag X1 Y1 X2 Y2 STEPS   down, STEPS moves (one frame each), up
//   down X Y / move X Y / up X Y   raw touch, each followed by one frame
//   wait SECONDS             game time in 1/60 s frames
//   back                     the back key
//   background / foreground  the program leaves / comes back
//   shot NAME                NAME.png into the screenshot folder
//   resize W H               the frame becomes W x H pixels, as a window resized
//
// Coordinates are design units of the visible screen, (0, 0) at the bottom left.
#pragma once

#include <string>
#include <vector>

namespace kv {

struct ScriptCommand {
    enum class Kind {
        Tap,
        Drag,
        Down,
        Move,
        Up,
        Wait,
        Back,
        Background,
        Foreground,
        Shot,
        Dump,
        Resize
    };
    Kind kind = Kind::Wait;
    std::vector<double> numbers;  // the command's numbers in order (drag: x1 y1 x2 y2 steps)
    std::string name;             // shot; tap by name
    int line = 0;                 // 1-based line in the script file
};

struct ParsedScript {
    bool ok = true;
    std::vector<ScriptCommand> commands;
    std::string error;  // "<file>:<line>: <message>" when not ok
};

// Parses a whole script; stops at the first malformed line.
ParsedScript parseScript(const std::string& text, const std::string& fileName);

// Parses one line (numbered `number`): true with the command in `out`; false with nothing to
// do (blank or comment) and `problem` empty, or with what is wrong in `problem`.
bool parseScriptLine(const std::string& line, int number, ScriptCommand* out, std::string* problem);

// The script line that runs `command` ("tap 100 200", "shot home", ...).
std::string formatCommand(const ScriptCommand& command);

// The command word of a kind ("tap", "drag", ...).
const char* commandName(ScriptCommand::Kind kind);

}  // namespace kv
