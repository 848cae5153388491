#include "app/Options.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>

namespace kv {

namespace {

// Every number is read into 64 bits whatever `long` is, so a 32-bit build takes the same
// values (a seed of 4294967295 among them).

// The largest frame side we accept: bigger is a typo, not a screen.
constexpr std::int64_t kMaxFrameSide = 16384;

bool parseInt(const std::string& text, std::int64_t lo, std::int64_t hi, std::int64_t* out) {
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])))) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    static_assert(sizeof(long long) >= sizeof(std::int64_t), "strtoll reads 64 bits");
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) {
        return false;
    }
    *out = static_cast<std::int64_t>(v);
    return true;
}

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

}  // namespace

ParsedOptions parseOptions(const std::vector<std::string>& args) {
    ParsedOptions result;
    Options& o = result.options;
    auto fail = [&result](const std::string& message) {
        result.status = ParsedOptions::Status::Error;
        result.error = message;
        return result;
    };

    // Flags without a value.
    const std::map<std::string, bool*> switches = {
        {"--fullscreen", &o.fullscreen},
        {"--headless", &o.headless},
        {"--verbose", &o.verbose},
        {"--autoplay", &o.autoplay},
    };
    // Flags with a value: what to do with it; false means the value is bad.
    using Setter = std::function<bool(const std::string&)>;
    auto text = [](std::string* field) {
        return Setter([field](const std::string& v) {
            *field = v;
            return !v.empty();
        });
    };
    const std::map<std::string, std::pair<Setter, const char*>> valued = {
        {"--frame",
         {[&o](const std::string& v) { return parseFrame(v, &o.frameWidth, &o.frameHeight); },
          "WIDTHxHEIGHT in pixels, for example 1136x640"}},
        {"--lang",
         {[&o](const std::string& v) {
              o.languageSet = true;
              return parseLanguage(v, &o.language);
          },
          "a two-letter language code, for example en"}},
        {"--seed",
         {[&o](const std::string& v) {
              std::int64_t s = 0;
              if (!parseInt(v, 0, INT64_C(4294967295), &s)) {
                  return false;
              }
              o.seed = static_cast<uint32_t>(s);
              o.seedSet = true;
              return true;
          },
          "a whole number from 0 to 4294967295"}},
        {"--pet",
         {[&o](const std::string& v) {
              std::int64_t n = 0;
              if (!parseInt(v, 0, 3, &n)) {
                  return false;
              }
              o.pet = static_cast<int>(n);
              return true;
          },
          "0 to 3 (Rover, Jackie, Ringo, Miss Pirss)"}},
        {"--chaos",
         {[&o](const std::string& v) {
              char* end = nullptr;
              const double p = std::strtod(v.c_str(), &end);
              if (end == v.c_str() || *end != '\0' || !(p >= 0 && p <= 1)) {
                  return false;
              }
              o.chaos = p;
              return true;
          },
          "a chance from 0 to 1"}},
        {"--visits",
         {[&o](const std::string& v) {
              std::int64_t n = 0;
              if (!parseInt(v, 1, 100000, &n)) {
                  return false;
              }
              o.visits = static_cast<int>(n);
              return true;
          },
          "a whole number from 1 to 100000"}},
        {"--script", {text(&o.script), "a file name"}},
        {"--trace", {text(&o.trace), "a file name"}},
        {"--screenshot-dir", {text(&o.screenshotDir), "a folder name"}},
        {"--pictures-dir", {text(&o.picturesDir), "a folder name"}},
        {"--config-dir", {text(&o.configDir), "a folder name"}},
        {"--cache-dir", {text(&o.cacheDir), "a folder name"}},
        {"--resources", {text(&o.resources), "a folder name"}},
        {"--present",
         {[&o](const std::string& v) {
              o.present = v;
              return v == "auto" || v == "renderer" || v == "surface";
          },
          "auto, renderer or surface"}},
    };

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            result.status = ParsedOptions::Status::Help;
            return result;
        }
        std::string name = arg;
        std::string value;
        bool inlineValue = false;
        size_t eq = arg.find('=');
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            inlineValue = true;
        }
        auto sw = switches.find(name);
        if (sw != switches.end()) {
            if (inlineValue) {
                return fail(name + " takes no value");
            }
            *sw->second = true;
            continue;
        }
        auto va = valued.find(name);
        if (va == valued.end()) {
            if (arg.rfind("-", 0) == 0) {
                return fail("unknown option " + name);
            }
            return fail("unexpected argument " + arg);
        }
        if (!inlineValue) {
            if (i + 1 >= args.size()) {
                return fail(name + " needs a value: " + va->second.second);
            }
            value = args[++i];
        }
        if (!va->second.first(value)) {
            return fail("bad value '" + value + "' for " + name + ": expected " +
                        va->second.second);
        }
    }
    return result;
}

std::string usageText(const std::string& program) {
    return "Usage: " + program +
           " [options]\n"
           "Kids Vet: a vet game for children. Opens a window when there is a display.\n"
           "\n"
           "  --frame WxH           window / frame size in pixels (default 1136x640)\n"
           "  --fullscreen          start full screen (F11 toggles)\n"
           "  --lang LL             language code instead of the one from the locale\n"
           "  --headless            no window, no sound\n"
           "  --seed N              seed the random source (reproducible hidden ailment)\n"
           "  --script FILE         play a script headless, then exit (- : live from stdin)\n"
           "  --autoplay            a robot plays whole visits (headless: as fast as it can)\n"
           "  --pet N               autoplay this pet (0-3) every visit\n"
           "  --visits N            autoplay this many visits (default 1)\n"
           "  --chaos P             autoplay: a random touch, key or trip to the background\n"
           "                        before each move with chance P (a soak across every screen)\n"
           "  --trace FILE          write every observable event as one JSON line\n"
           "  --screenshot-dir DIR  where the script's shots go (default: current folder)\n"
           "  --pictures-dir DIR    where saved pictures go\n"
           "  --config-dir DIR      where settings.json lives\n"
           "  --cache-dir DIR       where the gallery keeps its thumbnails\n"
           "  --resources DIR       the game's resource folder\n"
           "  --present HOW         frames to the window by auto, renderer or surface\n"
           "  --verbose             print debug log lines\n"
           "  --help                this text\n";
}

}  // namespace kv
