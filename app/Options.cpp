/*
 * Turns command-line words into an Options value, or into a help request or a one-line error, and
 * prints the usage text. One table drives both: each row names a flag and holds either the bool it
 * switches on or a small reader that checks its value and stores it. parseOptions walks the
 * arguments from left to right, looks each one up in the table and stops at the first help request
 * or mistake. The usage text is built from the same rows, so a new flag needs a field in Options,
 * a row here and, if it takes a value, a reader.
 */
#include "app/Options.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace kv {

namespace {

// Every number is read into 64 bits whatever `long` is, so a 32-bit build takes the same
// values (a seed of 4294967295 among them).

// The largest frame side we accept: bigger is a typo, not a screen.
constexpr std::int64_t kMaxFrameSide = 16384;

// Accepts plain decimal digits only, with lo and hi both allowed, and leaves *out alone on
// failure. The first character must be a digit because strtoll by itself would skip leading spaces
// and take a sign, so "+5", " 5" and "-1" are all refused here.
bool parseInt(const std::string& text, std::int64_t lo, std::int64_t hi, std::int64_t* out) {
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])))) {
        return false;
    }
    // strtoll reports overflow through errno but never clears it, so an old error would otherwise
    // make a good number fail.
    errno = 0;
    char* end = nullptr;
    static_assert(sizeof(long long) >= sizeof(std::int64_t), "strtoll reads 64 bits");
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // The end check refuses trailing text: "12x" stops at the x, not at the terminator.
    if (errno != 0 || *end != '\0' || v < lo || v > hi) {
        return false;
    }
    *out = static_cast<std::int64_t>(v);
    return true;
}

// Splits at the first x of either case: "800X600" gives 800 and 600. A second x stays in the
// height's text and fails there, as in "800x600x2", and a missing side fails as an empty number.
// Neither output is written unless both sides are good.
bool parseFrame(const std::string& text, int* w, int* h) {
    size_t x = text.find_first_of("xX");
    if (x == std::string::npos) {
        return false;
    }
    std::int64_t a = 0;
    std::int64_t b = 0;
    if (!parseInt(text.substr(0, x), 1, kMaxFrameSide, &a) ||
        !parseInt(text.substr(x + 1), 1, kMaxFrameSide, &b)) {
        return false;
    }
    *w = static_cast<int>(a);
    *h = static_cast<int>(b);
    return true;
}

// Empty text is valid and means no language. Otherwise exactly two letters are needed, stored in
// lower case: "DE" becomes "de", while "de_AT" is refused.
bool parseLanguage(const std::string& text, std::string* out) {
    if (text.empty()) {
        out->clear();
        return true;
    }
    if (text.size() != 2 || !std::isalpha(static_cast<unsigned char>(text[0])) ||
        !std::isalpha(static_cast<unsigned char>(text[1]))) {
        return false;
    }
    out->assign(1, static_cast<char>(std::tolower(static_cast<unsigned char>(text[0]))));
    out->push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(text[1]))));
    return true;
}

// Readers of the flags' values: false when the value is bad.
using Reader = bool (*)(Options&, const std::string&);

// The field is a template argument, so each text option gets its own plain function that fits the
// table's Reader pointer. An empty value is refused, since an empty field is how Session
// recognises an option that was not given.
template <std::string Options::*Field>
bool readText(Options& o, const std::string& v) {
    o.*Field = v;
    return !v.empty();
}

bool readFrame(Options& o, const std::string& v) {
    return parseFrame(v, &o.frameWidth, &o.frameHeight);
}

// languageSet is what tells "--lang=" (explicitly no language) from no --lang at all, where
// Session asks the locale instead.
bool readLanguage(Options& o, const std::string& v) {
    o.languageSet = true;
    return parseLanguage(v, &o.language);
}

// The upper bound is the largest uint32_t, so the cast loses nothing. seedSet is needed because 0
// is a valid seed as well as the field's default.
bool readSeed(Options& o, const std::string& v) {
    std::int64_t s = 0;
    if (!parseInt(v, 0, INT64_C(4294967295), &s)) {
        return false;
    }
    o.seed = static_cast<uint32_t>(s);
    o.seedSet = true;
    return true;
}

// The default of -1 (a different pet each visit) cannot be typed, because parseInt refuses a sign.
bool readPet(Options& o, const std::string& v) {
    std::int64_t n = 0;
    if (!parseInt(v, 0, 3, &n)) {
        return false;
    }
    o.pet = static_cast<int>(n);
    return true;
}

bool readVisits(Options& o, const std::string& v) {
    std::int64_t n = 0;
    if (!parseInt(v, 1, 100000, &n)) {
        return false;
    }
    o.visits = static_cast<int>(n);
    return true;
}

bool readChance(Options& o, const std::string& v) {
    char* end = nullptr;
    const double p = std::strtod(v.c_str(), &end);
    // The range test is written as a negation so that NaN, which strtod accepts as text, fails
    // too: every comparison with it is false. The first test catches text with no number in it,
    // including empty text.
    if (end == v.c_str() || *end != '\0' || !(p >= 0 && p <= 1)) {
        return false;
    }
    o.chaos = p;
    return true;
}

bool readPresent(Options& o, const std::string& v) {
    o.present = v;
    return v == "auto" || v == "renderer" || v == "surface";
}

// One flag: its usage line, and either the switch it sets or the reader of its value.
struct Flag {
    const char* name;
    const char* placeholder;  // the value in the usage line; null for a switch
    const char* help;         // "\n" goes on to an indented second line
    bool Options::*on;        // a switch's field; null for a flag with a value (or --help)
    Reader read;              // a value's reader
    // Must be set wherever read is set: parseOptions appends it to its messages, and a null
    // pointer there is undefined behaviour.
    const char* expected;     // what a good value looks like, for the error
};

constexpr const char* kFileName = "a file name";
constexpr const char* kFolderName = "a folder name";

// Every flag, in the order the usage text lists them.
const Flag kFlags[] = {
    {"--frame", "WxH", "window / frame size in pixels (default 1136x640)", nullptr, readFrame,
     "WIDTHxHEIGHT in pixels, for example 1136x640"},
    {"--fullscreen", nullptr, "start full screen (F11 toggles)", &Options::fullscreen, nullptr,
     nullptr},
    {"--lang", "LL", "language code instead of the one from the locale", nullptr, readLanguage,
     "a two-letter language code, for example en"},
    {"--headless", nullptr, "no window, no sound", &Options::headless, nullptr, nullptr},
    {"--seed", "N", "seed the random source (reproducible hidden ailment)", nullptr, readSeed,
     "a whole number from 0 to 4294967295"},
    {"--script", "FILE", "play a script headless, then exit (- : live from stdin)", nullptr,
     readText<&Options::script>, kFileName},
    {"--autoplay", nullptr, "a robot plays whole visits (headless: as fast as it can)",
     &Options::autoplay, nullptr, nullptr},
    {"--pet", "N", "autoplay this pet (0-3) every visit", nullptr, readPet,
     "0 to 3 (Rover, Jackie, Ringo, Miss Pirss)"},
    {"--visits", "N", "autoplay this many visits (default 1)", nullptr, readVisits,
     "a whole number from 1 to 100000"},
    {"--chaos", "P",
     "autoplay: a random touch, key or trip to the background\n"
     "before each move with chance P (a soak across every screen)",
     nullptr, readChance, "a chance from 0 to 1"},
    {"--trace", "FILE", "write every observable event as one JSON line", nullptr,
     readText<&Options::trace>, kFileName},
    {"--screenshot-dir", "DIR", "where the script's shots go (default: current folder)", nullptr,
     readText<&Options::screenshotDir>, kFolderName},
    {"--pictures-dir", "DIR", "where saved pictures go", nullptr, readText<&Options::picturesDir>,
     kFolderName},
    {"--config-dir", "DIR", "where settings.json lives", nullptr, readText<&Options::configDir>,
     kFolderName},
    {"--cache-dir", "DIR", "where the gallery keeps its thumbnails", nullptr,
     readText<&Options::cacheDir>, kFolderName},
    {"--resources", "DIR", "the game's resource folder", nullptr, readText<&Options::resources>,
     kFolderName},
    {"--present", "HOW", "frames to the window by auto, renderer or surface", nullptr, readPresent,
     "auto, renderer or surface"},
    {"--verbose", nullptr, "print debug log lines", &Options::verbose, nullptr, nullptr},
    {"--help", nullptr, "this text", nullptr, nullptr, nullptr},
};

// Matches the whole name, dashes included, so shortened flags are not found. The pointer leads
// into the constant table and stays valid.
const Flag* findFlag(const std::string& name) {
    for (const Flag& flag : kFlags) {
        if (name == flag.name) {
            return &flag;
        }
    }
    return nullptr;
}

bool isHelp(const std::string& arg) {
    return arg == "--help" || arg == "-h";
}

}  // namespace

// Later flags overwrite earlier ones: "--pet 1 --pet 2" leaves 2. The first problem or help
// request ends the parse, so an unknown option before --help gives the error, not the help.
ParsedOptions parseOptions(const std::vector<std::string>& args) {
    ParsedOptions result;
    auto fail = [&result](const std::string& message) {
        result.status = ParsedOptions::Status::Error;
        result.error = message;
        return result;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (isHelp(arg)) {
            result.status = ParsedOptions::Status::Help;
            return result;
        }
        // "--flag=value" as well as "--flag value".
        std::string name = arg;
        std::string value;
        const size_t eq = arg.find('=');
        // Only the first '=' splits, so "--trace=a=b" gives the value "a=b". Words without the two
        // dashes are never split.
        const bool inlineValue = arg.rfind("--", 0) == 0 && eq != std::string::npos;
        if (inlineValue) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        const Flag* flag = findFlag(name);
        // The second test is for the --help row, which has neither a switch nor a reader. Plain
        // --help has returned by now, but "--help=x" gets this far and is reported as unknown
        // instead of calling a null reader.
        if (flag == nullptr || (flag->on == nullptr && flag->read == nullptr)) {
            if (arg.rfind("-", 0) == 0) {
                return fail("unknown option " + name);
            }
            return fail("unexpected argument " + arg);
        }
        if (flag->on != nullptr) {
            if (inlineValue) {
                return fail(name + " takes no value");
            }
            result.options.*flag->on = true;
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= args.size()) {
                return fail(name + " needs a value: " + flag->expected);
            }
            // The next word is taken whatever it looks like, which is what lets "--script -" work.
            // It also means that a --help in this place is read as the value. Advancing i keeps
            // the word from being parsed again as a flag.
            value = args[++i];
        }
        if (!flag->read(result.options, value)) {
            return fail("bad value '" + value + "' for " + name + ": expected " + flag->expected);
        }
    }
    return result;
}

std::string usageText(const std::string& program) {
    // The flags' column, then their help from the same column on.
    constexpr size_t kHelpColumn = 24;
    const std::string indent(kHelpColumn, ' ');
    std::string text = "Usage: " + program +
                       " [options]\n"
                       "Kids Vet: a vet game for children. Opens a window when there is a "
                       "display.\n\n";
    for (const Flag& flag : kFlags) {
        std::string left = std::string("  ") + flag.name;
        if (flag.placeholder != nullptr) {
            left += std::string(" ") + flag.placeholder;
        }
        // Pads to the help column but keeps at least two spaces after a long flag. "  --frame WxH"
        // is 13 characters and grows to 24; one of 30 would grow to 32 and push its help to the
        // right.
        left.resize(std::max(kHelpColumn, left.size() + 2), ' ');
        std::string help = flag.help;
        // Indents each continuation line to the help column. The search resumes just past the
        // newline found, and the inserted spaces hold none, so the loop ends.
        for (size_t at = help.find('\n'); at != std::string::npos; at = help.find('\n', at + 1)) {
            help.insert(at + 1, indent);
        }
        text += left + help + "\n";
    }
    return text;
}

}  // namespace kv
