/*
 * Turns script text into commands and commands back into text. parseScript splits the text into
 * lines, parseScriptLine strips the comment and splits words, and parseLine checks them against
 * kSyntax, the table that also gives commandName its words. Counts and ranges are settled here,
 * because ScriptRunner indexes a command's numbers without checking them again.
 */
#include "app/Script.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace kv {

namespace {

struct Syntax {
    const char* word;
    ScriptCommand::Kind kind;
    int numbers;        // how many numbers follow (shot: 0, it takes a name)
    // Messages put word and usage between single quotes. The tap entry carries quotes of its own,
    // so its message reads: expected 'tap X Y' or 'tap NAME'.
    const char* usage;  // the arguments as shown in messages
};

// A kind without a row here cannot be parsed, and commandName gives "?" for it.
const Syntax kSyntax[] = {
    {"tap", ScriptCommand::Kind::Tap, 2, "X Y' or 'tap NAME"},
    {"drag", ScriptCommand::Kind::Drag, 5, "X1 Y1 X2 Y2 STEPS"},
    {"down", ScriptCommand::Kind::Down, 2, "X Y"},
    {"move", ScriptCommand::Kind::Move, 2, "X Y"},
    {"up", ScriptCommand::Kind::Up, 2, "X Y"},
    {"wait", ScriptCommand::Kind::Wait, 1, "SECONDS"},
    {"back", ScriptCommand::Kind::Back, 0, ""},
    {"background", ScriptCommand::Kind::Background, 0, ""},
    {"foreground", ScriptCommand::Kind::Foreground, 0, ""},
    {"shot", ScriptCommand::Kind::Shot, 0, "NAME"},
    {"dump", ScriptCommand::Kind::Dump, 0, ""},
    {"resize", ScriptCommand::Kind::Resize, 2, "W H"},
};

// Longest wait and most drag steps one line may ask for: more is a typo that would hang.
constexpr double kMaxWait = 3600.0;
// The messages in parseLine spell out this limit and the one for wait as digits, so they must
// change together.
constexpr double kMaxSteps = 10000.0;
// Coordinates beyond this are not on any screen.
constexpr double kMaxCoordinate = 100000.0;

// The whole token must be one finite number: "12px" fails at the leftover text, "1e999" by
// overflow, "inf" and "nan" by the last test. On failure `out` is left alone.
bool parseNumber(const std::string& token, double* out) {
    // strtod sets errno on a range error but does not clear it, so an old value would reject good
    // numbers.
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(token.c_str(), &end);
    if (errno != 0 || end == token.c_str() || *end != '\0' || !std::isfinite(v)) {
        return false;
    }
    *out = v;
    return true;
}

// What a node may be called for "tap NAME": a word that does not read as a number.
bool isNodeName(const std::string& name) {
    // Refusing number-like starts means "tap 100", with Y forgotten, gets the usage message
    // instead of a search for a node called 100.
    if (name.empty() || name.size() > 200 || (name[0] >= '0' && name[0] <= '9') || name[0] == '-' ||
        name[0] == '+' || name[0] == '.') {
        return false;
    }
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-' || c == '.';
        if (!ok) {
            return false;
        }
    }
    return true;
}

// The name becomes part of a file path. Without '/' and a leading '.', it cannot lead out of the
// screenshot folder. Unlike a node name it may start with a digit, as in "01-home".
bool isShotName(const std::string& name) {
    if (name.empty() || name[0] == '.' || name.size() > 200) {
        return false;
    }
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-' || c == '.';
        if (!ok) {
            return false;
        }
    }
    return true;
}

// Checks one line's tokens; returns "" or what is wrong.
std::string parseLine(const std::vector<std::string>& tokens, ScriptCommand* out) {
    // Reads tokens[0] unchecked, so the caller must pass at least one word; parseScriptLine
    // returns early on blank lines.
    const Syntax* syntax = nullptr;
    for (const Syntax& s : kSyntax) {
        if (tokens[0] == s.word) {
            syntax = &s;
        }
    }
    if (!syntax) {
        return "unknown command '" + tokens[0] + "'";
    }
    std::string usage = std::string(syntax->word) + (syntax->usage[0] ? " " : "") + syntax->usage;
    out->kind = syntax->kind;
    // Must come before the count check, which expects two arguments for tap and would refuse a
    // single name.
    if (syntax->kind == ScriptCommand::Kind::Tap && tokens.size() == 2 && isNodeName(tokens[1])) {
        // tap NAME: the middle of the node of that name on the screen, where it is then
        double v = 0.0;
        if (!parseNumber(tokens[1], &v)) {
            out->name = tokens[1];
            return "";
        }
    }
    size_t wanted = syntax->kind == ScriptCommand::Kind::Shot ? 1 : syntax->numbers;
    if (tokens.size() - 1 != wanted) {
        return "expected '" + usage + "'";
    }
    if (syntax->kind == ScriptCommand::Kind::Shot) {
        if (!isShotName(tokens[1])) {
            return "bad shot name '" + tokens[1] + "': use letters, digits, '_', '-' and '.'";
        }
        out->name = tokens[1];
        return "";
    }
    for (size_t i = 1; i < tokens.size(); ++i) {
        double v = 0.0;
        if (!parseNumber(tokens[i], &v)) {
            return "'" + tokens[i] + "' is not a number in '" + usage + "'";
        }
        out->numbers.push_back(v);
    }
    // The count check above guarantees that the indexes used here exist.
    switch (syntax->kind) {
        case ScriptCommand::Kind::Wait:
            if (out->numbers[0] < 0.0 || out->numbers[0] > kMaxWait) {
                return "wait takes 0 to 3600 seconds";
            }
            break;
        case ScriptCommand::Kind::Drag: {
            double steps = out->numbers[4];
            // The runner turns STEPS into an integer, so 2.5 is refused here rather than rounded.
            if (steps < 1.0 || steps > kMaxSteps || steps != std::floor(steps)) {
                return "drag STEPS must be a whole number from 1 to 10000";
            }
            break;
        }
        case ScriptCommand::Kind::Resize:
            for (double v : out->numbers) {
                if (v < 1.0 || v > 16384.0 || v != std::floor(v)) {
                    return "resize takes whole pixels from 1 to 16384";
                }
            }
            break;
        default:
            break;
    }
    // The fifth number of drag is a step count with its own limit, so only the first four are
    // coordinates. Wait holds seconds and is left out. Negative coordinates pass, since the size
    // alone is compared.
    size_t coordinates = syntax->kind == ScriptCommand::Kind::Drag ? 4 : out->numbers.size();
    if (syntax->kind != ScriptCommand::Kind::Wait) {
        for (size_t i = 0; i < coordinates; ++i) {
            if (std::fabs(out->numbers[i]) > kMaxCoordinate) {
                return "coordinate out of range in '" + usage + "'";
            }
        }
    }
    return "";
}

}  // namespace

const char* commandName(ScriptCommand::Kind kind) {
    for (const Syntax& s : kSyntax) {
        if (s.kind == kind) {
            return s.word;
        }
    }
    return "?";
}

// `out` keeps its old value on a blank line, but is reset before parsing, because parseLine
// appends numbers. After a malformed line it may be partly filled.
bool parseScriptLine(const std::string& text, int number, ScriptCommand* out,
                     std::string* problem) {
    problem->clear();
    std::string line = text;
    // A '#' starts a comment even inside a word: "shot a#b" is read as "shot a".
    size_t hash = line.find('#');
    if (hash != std::string::npos) {
        line.erase(hash);
    }
    // Splitting at white space also drops the carriage return that Windows line ends leave behind.
    std::istringstream words(line);
    std::vector<std::string> tokens;
    std::string token;
    while (words >> token) {
        tokens.push_back(token);
    }
    if (tokens.empty()) {
        return false;
    }
    *out = ScriptCommand();
    out->line = number;
    *problem = parseLine(tokens, out);
    return problem->empty();
}

std::string formatCommand(const ScriptCommand& command) {
    std::ostringstream line;
    // The default of six digits would turn 12345.67 into 12345.7.
    line.precision(10);
    line << commandName(command.kind);
    for (double n : command.numbers) {
        line << ' ' << n;
    }
    if (!command.name.empty()) {
        line << ' ' << command.name;
    }
    return line.str();
}

ParsedScript parseScript(const std::string& text, const std::string& fileName) {
    ParsedScript result;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines count too, so the number matches the file.
        ++number;
        ScriptCommand command;
        std::string problem;
        if (parseScriptLine(line, number, &command, &problem)) {
            result.commands.push_back(std::move(command));
        } else if (!problem.empty()) {
            result.ok = false;
            // Drops the good commands before the bad line, so a malformed script never runs
            // halfway.
            result.commands.clear();
            result.error = fileName + ":" + std::to_string(number) + ": " + problem;
            return result;
        }
    }
    return result;
}

}  // namespace kv
