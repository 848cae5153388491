// Walks manifest.txt, the list of every resource the game asks for, and loads each one through
// the engine the way the game does: pictures as images and textures, layouts as widget trees
// with the widgets the screens look up, armatures with their bones and movements played to
// their end, property lists through the file utility, particles stepped until they finish, the
// font drawn as a label and the sounds through the mixer backend. Every failure names the
// resource and repeats what the engine logged about it.

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/Depends/util/KDUtil.h"
#include "engine/anim/Anim.h"
#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "engine/render/CairoRenderer.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"

#ifdef KV_HAVE_MIXER
#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/audio/sdl/MixerAudio.h"
#endif

namespace fs = std::filesystem;

namespace {

// The game's search path order with no language folder: res-normal, then audio, then fonts.
const std::vector<std::string> kSearchPaths = {"res-normal", "audio", "fonts"};

// Strips spaces, tabs and the carriage return that a file with Windows line ends leaves behind.
// For "  a b \r" b is 2 and e is 4, which gives "a b". Text of nothing but blanks has no first
// character to find, so it returns "" before the length is used.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    size_t e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// One line of the manifest, split at the bars. What the fields after the name mean depends on the
// check: for a widget they are its kind, its name and perhaps its holder; for an armature the
// armature's name; for a movement its name and how it should finish.
struct Entry {
    std::string check;
    std::vector<std::string> fields;  // fields[0] is always the resource name
    int line;
};

const std::vector<Entry>& manifest() {
    // Read once, on the first call, and shared by all the tests in the process. If the file cannot
    // be opened the list is empty, and the first test then reports every kind as having no lines.
    static const std::vector<Entry> entries = [] {
        std::vector<Entry> out;
        std::ifstream in(std::string(KV_MANIFEST_DIR) + "/manifest.txt");
        std::string line;
        int n = 0;
        while (std::getline(in, line)) {
            // Counted before blank lines and comments are skipped, so the number in a failure
            // message matches the one an editor shows.
            ++n;
            if (trim(line).empty() || trim(line)[0] == '#') {
                continue;
            }
            Entry e{"", {}, n};
            std::stringstream parts(line);
            std::string part;
            // The first part goes to check, which is empty until then, and each later part becomes
            // a new field. So "widget | a.json | Button | ok" gives the check "widget" and the
            // fields "a.json", "Button" and "ok". An empty part between two bars stays as an empty
            // field and keeps the later ones in place.
            while (std::getline(parts, part, '|')) {
                (e.check.empty() ? e.check : e.fields.emplace_back()) = trim(part);
            }
            out.push_back(e);
        }
        return out;
    }();
    return entries;
}

// Returns copies in the order of the manifest. For a check with no lines the result is empty and a
// loop over it tests nothing, which is why the first test insists that every kind occurs.
std::vector<Entry> entriesOf(const std::string& check) {
    std::vector<Entry> out;
    for (const auto& e : manifest()) {
        if (e.check == check) {
            out.push_back(e);
        }
    }
    return out;
}

std::string join(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) {
        // The break comes before each entry, so the list starts on its own line below the failure
        // message.
        out += "\n  " + l;
    }
    return out;
}

// A pen colour as the table must write it: four decimal numbers 0-255 separated by commas,
// optionally in braces. The game's parser is lenient (short text turns white, stray characters
// read as 0), so a typo would show as a wrong colour instead of failing: hence this strict one.
std::optional<std::array<int, 4>> parsePenColour(std::string text) {
    // The braces come off only as a pair: "{1,2,3,4" keeps its brace and then fails the digit
    // test. The size check keeps a lone character from making the length below wrap round.
    if (text.size() > 1 && text.front() == '{' && text.back() == '}') {
        text = text.substr(1, text.size() - 2);
    }
    std::array<int, 4> rgba{};
    std::stringstream parts(text);
    std::string part;
    size_t n = 0;
    while (std::getline(parts, part, ',')) {
        part = trim(part);
        // The count is tested first, so a fifth number is refused before it could be written past
        // the array. At most three digits reach stoi, which therefore cannot overflow; 256 to 999
        // fall to the last test. A sign or a blank inside a number fails the digit test, while
        // blanks around it were trimmed.
        if (n == 4 || part.empty() || part.size() > 3 ||
            !std::all_of(part.begin(), part.end(), ::isdigit) || std::stoi(part) > 255) {
            return std::nullopt;
        }
        rgba[n++] = std::stoi(part);
    }
    // Too few numbers are refused as well: "255,255,255" stops with n at 3, so a missing alpha is
    // not filled in.
    if (n != 4) {
        return std::nullopt;
    }
    return rgba;
}

// Search paths as the game sets them, and every warning the engine logs kept for the failure
// messages, so a bad file is reported with the engine's own words about it.
class ResourceManifest : public ::testing::Test {
protected:
    void SetUp() override {
        // The director, the file utility and the texture cache are shared by the whole process, so
        // each test puts them into a known state first. The old cached entries are purged once the
        // root and the paths are set, so that names are looked up afresh.
        eng::Director::getInstance()->reset();
        eng::FileUtils::getInstance()->setResourceRoot(KV_SOURCE_RESOURCE_DIR);
        eng::FileUtils::getInstance()->setSearchPaths(kSearchPaths);
        eng::FileUtils::getInstance()->purgeCachedEntries();
        // A fixed seed makes the engine's random numbers repeat from run to run, so that a failure
        // can be reproduced.
        eng::Random::seed(5);
        eng::Log::setSink([this](eng::LogLevel level, const std::string& line) {
            // Lines below a warning are dropped, so engineQuiet means that there were no warnings
            // or errors, not that nothing was logged.
            if (level >= eng::LogLevel::WARNING) {
                log_.push_back(line);
            }
        });
    }

    void TearDown() override {
        // The sink points into this fixture, which is destroyed after the test, so it must be
        // taken out. Doing it first also keeps anything logged during the clean-up away from the
        // list.
        eng::Log::setSink(nullptr);
        eng::ArmatureDataManager::destroyInstance();
        eng::TextureCache::getInstance()->removeAllTextures();
        eng::Director::getInstance()->reset();
        eng::AutoreleasePool::getInstance()->clear();
        eng::FileUtils::getInstance()->reset();
    }

    // What the engine logged since the last call, as " (engine: ...)" or "".
    std::string engineSaid() {
        std::string out;
        for (const auto& l : log_) {
            // The first line opens the bracket and later ones follow a semicolon: "a" and "b"
            // become " (engine: a; b)". The closing bracket is added below when there was
            // something to open it.
            out += (out.empty() ? " (engine: " : "; ") + l;
        }
        // Emptying the list here means that a warning is quoted once and is not blamed on the next
        // resource as well.
        log_.clear();
        return out.empty() ? out : out + ")";
    }

    // Drops what the engine logged so far.
    void forgetLog() { log_.clear(); }
    // Leaves the log as it is, so a test can ask this first and still have engineSaid quote the
    // lines in its message.
    bool engineQuiet() const { return log_.empty(); }

private:
    std::vector<std::string> log_;
};

// ---- names ---------------------------------------------------------------------------------

TEST_F(ResourceManifest, ListsEveryKindOfResource) {
    // Compared both ways: a check outside this set is a typing error that no test would pick up,
    // and a check without any line would leave its test with nothing to do. A new kind of check
    // has to be added here too.
    const std::set<std::string> known = {"picture", "sound",    "music", "layout",
                                         "widget",  "armature", "bone",  "movement",
                                         "pens",    "particle", "font"};
    std::set<std::string> checks;
    for (const auto& e : manifest()) {
        checks.insert(e.check);
        EXPECT_TRUE(known.count(e.check)) << "line " << e.line << ": unknown check " << e.check;
        // The tests below read the first field without asking whether it exists, so each line has
        // to carry a name.
        EXPECT_FALSE(e.fields.empty() || e.fields[0].empty()) << "line " << e.line;
    }
    for (const auto& c : known) {
        EXPECT_TRUE(checks.count(c)) << "manifest.txt has no '" << c << "' lines";
    }
}

TEST_F(ResourceManifest, EveryNameIsFoundThroughTheSearchPaths) {
    std::vector<std::string> missing;
    for (const auto& e : manifest()) {
        if (e.check == "widget" || e.check == "bone" || e.check == "movement") {
            continue;  // parts of a file checked below
        }
        // Sounds go through the audio resolver because the name asked for and the file played can
        // differ, as with music asked for as .m4a and found as .ogg. A plain file lookup would
        // call those missing.
        bool sound = e.check == "sound" || e.check == "music";
        bool found = sound ? !eng::AudioFiles::resolve(e.fields[0]).empty()
                           : eng::FileUtils::getInstance()->isFileExist(e.fields[0]);
        if (!found) {
            missing.push_back(e.check + " " + e.fields[0]);
        }
    }
    // The names are gathered and reported in one failure, so a single run shows everything that
    // has to be added.
    EXPECT_TRUE(missing.empty()) << missing.size() << " resources missing:" << join(missing);
}

// ---- pictures ------------------------------------------------------------------------------

TEST_F(ResourceManifest, PicturesLoadAsImagesAndTextures) {
    auto* cache = eng::TextureCache::getInstance();
    std::vector<std::string> bad;
    for (const auto& e : entriesOf("picture")) {
        const std::string& name = e.fields[0];
        if (!eng::FileUtils::getInstance()->isFileExist(name)) {
            continue;  // reported as missing above
        }
        eng::RefPtr<eng::Image> image(new eng::Image);
        image->release();  // the RefPtr holds the only reference
        std::string problem;
        if (!image->initWithFile(name) || !image->isValid()) {
            problem = "does not decode";
        } else {
            // A picture with nothing visible would show as a hole on screen.
            const uint8_t* px = image->getData();
            bool visible = false;
            // Walks the fourth byte of each pixel, at 3, 7, 11 and so on, taking the data as four
            // bytes a pixel with alpha last. It stops at the first alpha that is not 0, so an
            // ordinary picture costs few steps.
            for (size_t i = 3; i < image->getDataLen() && !visible; i += 4) {
                visible = px[i] != 0;
            }
            // The texture is loaded even for a transparent picture, so that anything the engine
            // has to say about it is logged in time for the message.
            eng::Texture2D* texture = cache->addImage(name);
            if (!visible) {
                problem = "is fully transparent";
            } else if (texture == nullptr) {
                problem = "decodes as an image but not as a texture";
            } else if (texture->getPixelsWide() != image->getWidth() ||
                       texture->getPixelsHigh() != image->getHeight()) {
                problem = "texture size differs from the picture's";
            }
            // Dropped again at once, so that the textures of the whole manifest do not pile up in
            // memory.
            cache->removeTextureForKey(name);
        }
        // A warning alone is enough to report the picture. Since engineSaid then empties the log,
        // the next picture starts with a clear one without a call to forgetLog.
        if (!problem.empty() || !engineQuiet()) {
            bad.push_back(name + ": " + (problem.empty() ? "loads with warnings" : problem) +
                          engineSaid());
        }
    }
    EXPECT_TRUE(bad.empty()) << join(bad);
}

// ---- layouts -------------------------------------------------------------------------------

// The widget kinds the screens look widgets up as.
const std::map<std::string, std::function<bool(eng::ui::Widget*)>> kWidgetKinds = {
    {"any", [](eng::ui::Widget*) { return true; }},
    {"Button", [](eng::ui::Widget* w) { return dynamic_cast<eng::ui::Button*>(w) != nullptr; }},
    {"CheckBox", [](eng::ui::Widget* w) { return dynamic_cast<eng::ui::CheckBox*>(w) != nullptr; }},
    {"PageView", [](eng::ui::Widget* w) { return dynamic_cast<eng::ui::PageView*>(w) != nullptr; }},
    {"Text", [](eng::ui::Widget* w) { return dynamic_cast<eng::ui::Text*>(w) != nullptr; }},
    // A plain panel: page and scroll views are panels too, but the game adds children to
    // this one and would get scrolling it did not ask for.
    {"Panel",
     [](eng::ui::Widget* w) {
         return dynamic_cast<eng::ui::Layout*>(w) != nullptr &&
                dynamic_cast<eng::ui::PageView*>(w) == nullptr &&
                dynamic_cast<eng::ui::ScrollView*>(w) == nullptr;
     }},
};

// Counts the widget itself and everything below it. The engine's search by name hands back a
// single widget and cannot show that there are two, so the test needs this count beside it.
int countNamed(eng::ui::Widget* w, const std::string& name) {
    int n = w->getName() == name ? 1 : 0;
    for (eng::ui::Widget* child : w->getWidgetChildren()) {
        n += countNamed(child, name);
    }
    return n;
}

TEST_F(ResourceManifest, LayoutsBuildWithTheWidgetsTheScreensLookUp) {
    // Each layout is built once and held here, so that all its widget lines can be checked on the
    // same tree in the second loop.
    std::map<std::string, eng::RefPtr<eng::ui::Widget>> roots;
    std::vector<std::string> bad;
    for (const auto& e : entriesOf("layout")) {
        forgetLog();
        eng::ui::Widget* root = eng::GUIReader::getInstance()->widgetFromJsonFile(e.fields[0]);
        if (root == nullptr) {
            bad.push_back(e.fields[0] + ": does not build" + engineSaid());
            continue;
        }
        if (!engineQuiet()) {
            // A missing picture or a misspelt key: the screen would build but look wrong.
            bad.push_back(e.fields[0] + ": builds with warnings" + engineSaid());
        }
        // A layout that built with warnings is kept as well, so that its widgets are still
        // checked. One that did not build is absent, and its widget lines are skipped instead of
        // failing again.
        roots[e.fields[0]] = root;
    }
    for (const auto& e : entriesOf("widget")) {
        // The fields are layout, kind, name and, where given, the widget that must hold it. A
        // short line is a mistake in the manifest and not in a resource, so it stops the test.
        ASSERT_GE(e.fields.size(), 3u) << "manifest line " << e.line;
        auto root = roots.find(e.fields[0]);
        if (root == roots.end()) {
            continue;  // the layout itself failed above
        }
        const std::string& kind = e.fields[1];
        const std::string& name = e.fields[2];
        auto isKind = kWidgetKinds.find(kind);
        ASSERT_NE(isKind, kWidgetKinds.end()) << "manifest line " << e.line << ": kind " << kind;
        std::string where = e.fields[0] + ": widget " + name;
        eng::ui::Widget* scope = root->second.get();
        // With a fourth field the search starts at that widget, so one of the right name elsewhere
        // in the layout does not count as found.
        if (e.fields.size() > 3) {
            scope = eng::ui::Helper::seekWidgetByName(scope, e.fields[3]);
            if (scope == nullptr) {
                bad.push_back(where + ": no widget " + e.fields[3] + " to hold it");
                continue;
            }
        }
        eng::ui::Widget* w = eng::ui::Helper::seekWidgetByName(scope, name);
        // Counted over the whole layout even when a holder is given, because a name has to be
        // unique in the tree and not just below its holder.
        int count = countNamed(root->second.get(), name);
        if (w == nullptr) {
            bad.push_back(where + (scope == root->second.get() ? ": not found"
                                                               : ": not inside " + e.fields[3]));
        } else if (!isKind->second(w)) {
            bad.push_back(where + ": not a " + kind);
        } else if (count != 1) {
            // The screen would find the first and never the other.
            bad.push_back(where + ": " + std::to_string(count) + " widgets have this name");
        }
    }
    EXPECT_TRUE(bad.empty()) << join(bad);
}

// ---- armatures -----------------------------------------------------------------------------

struct MovementRun {
    // The two counts are kept apart because they tell a movement that ends from one that repeats:
    // the first should give a single COMPLETE, the second LOOP_COMPLETE once or more.
    int completes = 0;
    int loopCompletes = 0;
    float firstEventAt = -1.f;  // stepped seconds until the first completion of either kind
};

// Plays one movement as the game does and steps it for `seconds` at 60 frames a second.
MovementRun runMovement(eng::Armature* armature, const std::string& movement, float seconds) {
    MovementRun run;
    float t = 0.f;
    auto* animation = armature->getAnimation();
    // The callback writes to run and t, which are locals of this function, so it must be removed
    // again before the return.
    animation->setMovementEventCallFunc(
        [&](eng::Armature*, eng::MovementEventType type, const std::string& id) {
            // One armature serves all the movement lines of its file, so an event that belongs to
            // another movement must not be counted for this one.
            if (id != movement) {
                return;
            }
            if (type == eng::MovementEventType::COMPLETE) {
                ++run.completes;
            } else if (type == eng::MovementEventType::LOOP_COMPLETE) {
                ++run.loopCompletes;
            } else {
                // Other events, such as a start, are no completion and must not set the time
                // below.
                return;
            }
            // The negative starting value marks that nothing has completed yet, so later
            // completions leave the first time alone.
            if (run.firstEventAt < 0) {
                run.firstEventAt = t;
            }
        });
    animation->play(movement);
    const float dt = 1.f / 60.f;
    // Steps with a fixed frame time and not the clock, so 10 seconds are 600 updates that run as
    // fast as the machine allows. The time is advanced before each update, so an event carries the
    // time at the end of its frame.
    for (int frame = 0; frame < static_cast<int>(seconds * 60.f); ++frame) {
        t += dt;
        animation->update(dt);
    }
    animation->setMovementEventCallFunc(nullptr);
    return run;
}

// What is wrong with one movement run, or "". `how` is "ends", "loops" or "any" (either, but
// consistently: one completion, or repeated loop completions).
std::string movementProblem(const MovementRun& run, const std::string& how) {
    // Two COMPLETE events, or one of each kind, satisfy neither flag. A movement that gave no
    // event at all also fails both and is reported with zero counts.
    const bool ended = run.completes == 1 && run.loopCompletes == 0;
    const bool looped = run.completes == 0 && run.loopCompletes >= 1;
    const std::string seen = " (COMPLETE " + std::to_string(run.completes) + " times, " +
                             "LOOP_COMPLETE " + std::to_string(run.loopCompletes) + " times)";
    if (how == "ends" && !ended) {
        return "should end with exactly one COMPLETE" + seen;
    }
    if (how == "loops" && !looped) {
        return "should loop with LOOP_COMPLETE only" + seen;
    }
    if (how == "any" && !ended && !looped) {
        return "neither ends once nor loops" + seen;
    }
    // A child has to be able to follow what the tool does.
    if (how == "ends" && run.firstEventAt < 0.5f) {
        // Reached only by a run that has passed the ending check, so the time has been set. A
        // movement completing after 0.4 s is reported here, while one taking 0.6 s passes.
        return "ends after " + std::to_string(run.firstEventAt) + " s, too fast to follow";
    }
    return "";
}

TEST_F(ResourceManifest, ArmaturesHaveTheirBonesAndPlayTheirMovements) {
    auto* manager = eng::ArmatureDataManager::getInstance();
    // Bone and movement lines name the file and not the armature, so the map is keyed by file and
    // holds one armature for each. A second armature line for the same file would replace the
    // first.
    std::map<std::string, eng::RefPtr<eng::Armature>> armatures;
    std::vector<std::string> bad;
    for (const auto& e : entriesOf("armature")) {
        ASSERT_GE(e.fields.size(), 2u) << "manifest line " << e.line;
        forgetLog();
        // The file must be read into the shared data manager first, since the armature is then
        // created from there by the name in the second field.
        if (!manager->addArmatureFileInfo(e.fields[0])) {
            bad.push_back(e.fields[0] + ": does not load" + engineSaid());
            continue;
        }
        eng::Armature* armature = eng::Armature::create(e.fields[1]);
        if (armature == nullptr) {
            bad.push_back(e.fields[0] + ": defines no armature " + e.fields[1] + engineSaid());
            continue;
        }
        if (!engineQuiet()) {
            bad.push_back(e.fields[0] + ": loads with warnings" + engineSaid());
        }
        armatures[e.fields[0]] = armature;
    }
    for (const auto& e : entriesOf("bone")) {
        auto it = armatures.find(e.fields.at(0));
        // Bones of an armature that failed above are passed over, as its own message already
        // covers them.
        if (it != armatures.end() && it->second->getBone(e.fields.at(1)) == nullptr) {
            forgetLog();
            bad.push_back(e.fields[0] + ": no bone '" + e.fields[1] + "'");
        }
    }
    for (const auto& e : entriesOf("movement")) {
        ASSERT_GE(e.fields.size(), 3u) << "manifest line " << e.line;
        auto it = armatures.find(e.fields[0]);
        if (it == armatures.end()) {
            continue;
        }
        std::string where = e.fields[0] + ": movement '" + e.fields[1] + "'";
        // Checked before playing, so a missing movement is reported as missing and not as one that
        // failed to complete.
        if (!it->second->getAnimation()->hasMovement(e.fields[1])) {
            bad.push_back(where + " missing");
            continue;
        }
        // Clears what came before, so that the warnings quoted below belong to this movement.
        forgetLog();
        std::string problem =
            movementProblem(runMovement(it->second.get(), e.fields[1], 10.f), e.fields[2]);
        if (!problem.empty() || !engineQuiet()) {
            bad.push_back(where + ": " + (problem.empty() ? "plays with warnings" : problem) +
                          engineSaid());
        }
    }
    EXPECT_TRUE(bad.empty()) << join(bad);
}

// ---- property lists ------------------------------------------------------------------------

TEST_F(ResourceManifest, PenTableHas24ParseableDistinctColoursPerKind) {
    for (const auto& e : entriesOf("pens")) {
        eng::ValueMap root = eng::FileUtils::getInstance()->getValueMapFromFile(e.fields[0]);
        // An empty table counts as unreadable, and going on would only repeat the fault as four
        // missing kinds.
        ASSERT_FALSE(root.empty()) << e.fields[0] << " does not read" << engineSaid();
        std::vector<std::string> bad;
        for (const char* kind : {"chalk", "bicolor", "watercolour", "highlighters"}) {
            auto it = root.find(kind);
            if (it == root.end() || it->second.getType() != eng::Value::Type::VECTOR) {
                bad.push_back(std::string(kind) + ": no array of pens");
                continue;
            }
            const eng::ValueVector& pens = it->second.asValueVector();
            // A wrong count is noted but the pens are still examined, so their faults show up in
            // the same run.
            if (pens.size() != 24) {
                bad.push_back(std::string(kind) + ": " + std::to_string(pens.size()) +
                              " pens, one per picker icon makes 24");
            }
            std::set<std::array<int, 4>> distinct;
            // The pen's number, counted from 1, is stored with its colour because pens that failed
            // to parse are left out. The place in this list may therefore differ from the place in
            // the table.
            std::vector<std::pair<size_t, std::array<int, 4>>> brushes;
            for (size_t i = 0; i < pens.size(); ++i) {
                std::string where = std::string(kind) + " pen " + std::to_string(i + 1);
                if (pens[i].getType() != eng::Value::Type::MAP) {
                    bad.push_back(where + ": not a dictionary");
                    continue;
                }
                const eng::ValueMap& pen = pens[i].asValueMap();
                for (const char* key : {"pen", "stroke"}) {
                    auto c = pen.find(key);
                    if (c == pen.end() || c->second.getType() != eng::Value::Type::STRING) {
                        bad.push_back(where + ": no " + key + " string");
                        continue;
                    }
                    const std::string& text = c->second.asString();
                    auto rgba = parsePenColour(text);
                    // The text is read twice, by the strict parser and by the game's own. The
                    // first catches a typing error, the second shows that the game arrives at the
                    // same four numbers.
                    eng::Color4B game = kids::KDUtil::changeStringToColor4B(text);
                    if (!rgba) {
                        bad.push_back(where + ": " + key + " '" + text + "' is not r,g,b,a");
                    } else if (std::array<int, 4>{game.r, game.g, game.b, game.a} != *rgba) {
                        bad.push_back(where + ": the game reads " + key + " '" + text +
                                      "' as another colour");
                    } else if (std::string(key) == "pen") {
                        // Asked of the pen colour and not of the stroke, so a fully transparent
                        // stroke is accepted.
                        if ((*rgba)[3] == 0) {
                            bad.push_back(where + " is invisible");
                        }
                        distinct.insert(*rgba);
                        brushes.emplace_back(i + 1, *rgba);
                    }
                }
            }
            // Pens whose colour could not be read are missing from the set as well, so this
            // message can appear beside theirs without there being two equal colours.
            if (distinct.size() != pens.size()) {
                bad.push_back(std::string(kind) + ": only " + std::to_string(distinct.size()) +
                              " different pen colours");
            }
            // A child picks by colour alone, so any two brush colours of a kind must be told
            // apart at a glance, not just differ by a few units.
            const double kMinDistance = 40.0;
            for (size_t a = 0; a < brushes.size(); ++a) {
                // Starting after a compares each pair once and no pen with itself; 24 pens make
                // 276 pairs.
                for (size_t b = a + 1; b < brushes.size(); ++b) {
                    const auto& p = brushes[a].second;
                    const auto& q = brushes[b].second;
                    // The straight-line distance in red, green and blue, with alpha left out.
                    // (200, 100, 50) and (220, 120, 60) differ by 20, 20 and 10, which gives the
                    // root of 900, or 30, and is reported. A difference of 40 in red alone is just
                    // enough.
                    double d = std::sqrt(double((p[0] - q[0]) * (p[0] - q[0]) +
                                                (p[1] - q[1]) * (p[1] - q[1]) +
                                                (p[2] - q[2]) * (p[2] - q[2])));
                    if (d < kMinDistance) {
                        bad.push_back(std::string(kind) + ": pens " +
                                      std::to_string(brushes[a].first) + " and " +
                                      std::to_string(brushes[b].first) + " are only " +
                                      std::to_string(int(d)) + " apart in RGB");
                    }
                }
            }
        }
        EXPECT_TRUE(bad.empty()) << e.fields[0] << ":" << join(bad);
    }
}

// ---- particles -----------------------------------------------------------------------------

TEST_F(ResourceManifest, ParticleEffectsEmitAndEnd) {
    // Missing keys fall back to defaults without a word, so a misspelt one would silently
    // change the effect: ours spell out every setting.
    const std::vector<std::string> keys = {"format",
                                           "texture",
                                           "blend",
                                           "totalParticles",
                                           "emissionRate",
                                           "duration",
                                           "life",
                                           "lifeVariance",
                                           "speed",
                                           "speedVariance",
                                           "angle",
                                           "angleVariance",
                                           "gravityX",
                                           "gravityY",
                                           "sourcePositionX",
                                           "sourcePositionY",
                                           "positionVarianceX",
                                           "positionVarianceY",
                                           "startSize",
                                           "startSizeVariance",
                                           "endSize",
                                           "endSizeVariance",
                                           "startSpin",
                                           "startSpinVariance",
                                           "endSpin",
                                           "endSpinVariance",
                                           "startColor",
                                           "startColorVariance",
                                           "endColor",
                                           "endColorVariance"};
    std::vector<std::string> bad;
    for (const auto& e : entriesOf("particle")) {
        const std::string& name = e.fields[0];
        eng::ValueMap map = eng::FileUtils::getInstance()->getValueMapFromFile(name);
        // The file is read here as a plain table, because once the effect has been built a default
        // can no longer be told from a value that was written out.
        for (const auto& key : keys) {
            if (map.find(key) == map.end()) {
                bad.push_back(name + ": does not set " + key);
            }
        }
        forgetLog();
        eng::RefPtr<eng::Node> parent = eng::Node::create();
        eng::ParticleSystemQuad* system = eng::ParticleSystemQuad::create(name);
        if (system == nullptr) {
            bad.push_back(name + ": does not load" + engineSaid());
            continue;
        }
        if (system->getTexture() == nullptr) {
            bad.push_back(name + ": its picture " + system->getConfig().texture + " is missing" +
                          engineSaid());
        }
        // The game lets each effect remove itself once finished.
        system->setAutoRemoveOnFinish(true);
        // The effect needs a parent to be removed from: losing it is how the loop below learns
        // that the effect has finished.
        parent->addChild(system);
        int most = 0;
        const float dt = 1.f / 60.f;
        // At most 1800 updates, which is 30 seconds of effect time. The bound is needed because an
        // effect that emits for ever would keep its parent.
        for (int frame = 0; frame < 60 * 30 && system->getParent() != nullptr; ++frame) {
            system->update(dt);
            // The highest count is kept because an effect that has finished is back at zero and
            // would look like one that never emitted.
            most = std::max(most, system->getParticleCount());
        }
        if (most == 0) {
            bad.push_back(name + ": emits nothing");
        } else if (parent->getChildrenCount() != 0) {
            // Tells the two ways of not ending apart: the emitter still running, or the emitter
            // stopped with particles left that outlive it.
            bad.push_back(name + ": still " +
                          (system->isActive()
                               ? std::string("emitting")
                               : std::to_string(system->getParticleCount()) + " particles alive") +
                          " after 30 s");
        }
        if (!engineQuiet()) {
            bad.push_back(name + ": runs with warnings" + engineSaid());
        }
    }
    EXPECT_TRUE(bad.empty()) << join(bad);
}

// ---- font ----------------------------------------------------------------------------------

TEST_F(ResourceManifest, FontDrawsTheGameTextsAndShipsItsLicence) {
    // Every character of the doctor's and the dialogs' English texts.
    const std::string text =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 !?,.'-";
    // FreeType is used directly, beside the engine's label, to ask the font file itself about each
    // character.
    FT_Library ft;
    ASSERT_EQ(FT_Init_FreeType(&ft), 0);
    for (const auto& e : entriesOf("font")) {
        const std::string& name = e.fields[0];
        std::string path = eng::FileUtils::getInstance()->fullPathForFilename(name);
        ASSERT_NE(path, "") << name << engineSaid();

        eng::Label* label = eng::Label::createWithTTF("Let's help the puppy!", name, 40);
        ASSERT_NE(label, nullptr) << name << engineSaid();
        // The label can come out in another font when the named one fails, so getting a label
        // proves little until its font file is compared.
        EXPECT_EQ(label->getFontFile(), path)
            << name << " fell back to another font" << engineSaid();
        eng::Size size = label->getContentSize();
        // The product is zero when either side is zero, and the frame for the drawing below is
        // made from these sizes.
        ASSERT_GT(size.width * size.height, 0.f) << name << ": the label has no size";
        label->setTextColor(eng::Color4B::WHITE);
        label->setPosition(size.width / 2, size.height / 2);
        eng::CairoRenderer renderer;
        // Rounded up so that a part of a pixel at the right or top edge still fits into the frame;
        // a width of 200.3 gives 201.
        renderer.setFrame(static_cast<int>(std::ceil(size.width)),
                          static_cast<int>(std::ceil(size.height)), 1.f);
        renderer.renderScene(label);
        eng::RefPtr<eng::Image> frame(renderer.readFrame());
        frame->release();  // the RefPtr holds the only reference
        int lit = 0;
        for (int y = 0; y < frame->getHeight(); ++y) {
            for (int x = 0; x < frame->getWidth(); ++x) {
                // The mask leaves out the lowest byte, so a pixel counts when one of the other
                // three is not zero: 0x000000FF does not count, 0x010000FF does.
                lit += (frame->getPixel(x, y) & 0xFFFFFF00u) != 0;
            }
        }
        EXPECT_GT(lit, 0) << name << ": the label draws nothing";

        FT_Face face;
        ASSERT_EQ(FT_New_Face(ft, path.c_str(), 0, &face), 0) << name << " does not load";
        std::string missing;
        for (char c : text) {
            // FreeType answers 0 for a character the font does not map to a glyph. These are
            // gathered so that the message lists them all.
            if (FT_Get_Char_Index(face, static_cast<FT_ULong>(c)) == 0) {
                missing += c;
            }
        }
        EXPECT_EQ(missing, "") << name << " has no glyphs for these";
        FT_Done_Face(face);

        // The licence sits beside the font under the same stem: fonts/abc.ttf needs
        // fonts/abc-LICENSE.txt. If it is absent the text read below stays empty and the same
        // check fails.
        fs::path licence =
            fs::path(path).parent_path() / (fs::path(path).stem().string() + "-LICENSE.txt");
        std::ifstream in(licence);
        std::stringstream body;
        body << in.rdbuf();
        EXPECT_NE(body.str().find("Open Font License"), std::string::npos)
            << "no font licence beside " << name;
    }
    FT_Done_FreeType(ft);
}

// ---- sounds --------------------------------------------------------------------------------

TEST_F(ResourceManifest, MusicIsAskedForAsM4aAndPlaysItsOgg) {
    std::vector<std::string> bad;
    for (const auto& e : entriesOf("music")) {
        fs::path asked(e.fields[0]);
        std::string path = eng::AudioFiles::resolve(e.fields[0]);
        // Only the file names are compared, as the resolved one carries its folder: theme.m4a must
        // lead to a file called theme.ogg. A name that resolves to nothing has an empty file name
        // and is reported too.
        if (asked.extension() == ".m4a" &&
            fs::path(path).filename() != fs::path(asked).replace_extension(".ogg").filename()) {
            bad.push_back(e.fields[0] + ": resolves to '" + path + "'" + engineSaid());
        }
    }
    EXPECT_TRUE(bad.empty()) << join(bad);
}

#ifdef KV_HAVE_MIXER

// The 16-bit samples the mixer decodes a file into, interleaved, at its open output format.
struct Decoded {
    std::vector<int16_t> samples;
    int rate = 0;
    int channels = 0;
    // A frame is one sample for each channel. 88200 samples in two channels are 44100 frames,
    // which at a rate of 44100 last 1 second. Zero channels or a zero rate give 0 instead of a
    // division by zero.
    size_t frames() const { return channels == 0 ? 0 : samples.size() / channels; }
    double seconds() const { return rate == 0 ? 0.0 : double(frames()) / rate; }
    // Samples of one frame lie side by side, so in stereo frame 3, channel 1 is sample 7. The
    // index is not checked; callers must stay below frames() and channels.
    int at(size_t frame, int channel) const { return samples[frame * channels + channel]; }
    int peak() const {
        int p = 0;
        for (int16_t s : samples) {
            // Measured as an int, because the lowest 16-bit value, -32768, has no positive partner
            // in 16 bits. The peak can thus be 32768.
            p = std::max(p, std::abs(int(s)));
        }
        return p;
    }
};

std::optional<Decoded> decode(const std::string& path) {
    Decoded d;
    Uint16 format = 0;
    // The mixer must be open already, as this call returns 0 otherwise. Other sample formats are
    // refused because the bytes are read below as 16-bit numbers in the machine's own order.
    if (Mix_QuerySpec(&d.rate, &format, &d.channels) == 0 || format != AUDIO_S16SYS) {
        return std::nullopt;
    }
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (chunk == nullptr) {
        return std::nullopt;
    }
    // The chunk's length is in bytes, hence the division. The samples are copied out before the
    // chunk is freed, so the result does not depend on the mixer staying open.
    d.samples.resize(chunk->alen / sizeof(int16_t));
    std::copy_n(reinterpret_cast<const int16_t*>(chunk->abuf), d.samples.size(), d.samples.data());
    Mix_FreeChunk(chunk);
    return d;
}

// The samples of a Vorbis file exactly as encoded. Converting to another rate smears the ends
// of the whole-file buffer, while playing music streams the loop's end straight into its start
// at the file's own rate; so the seam is judged at that rate, with the mixer opened to match.
std::optional<Decoded> decodeAsEncoded(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Sixty-four bytes are enough for the identification header, which opens a Vorbis stream. In
    // an Ogg file it usually starts at byte 28, after the page header, and the last byte needed
    // here is then byte 43.
    std::string head(64, '\0');
    in.read(&head[0], static_cast<std::streamsize>(head.size()));
    size_t id = head.find("\x01vorbis");
    // The rate ends 15 bytes after the start of the marker, so all 16 bytes must lie inside what
    // was read.
    if (id == std::string::npos || id + 16 > head.size()) {
        return std::nullopt;
    }
    // The marker takes 7 bytes and the version 4, which puts the channel count at 11 and the rate
    // at 12 to 15. The cast keeps bytes above 127 from turning negative.
    const int channels = static_cast<unsigned char>(head[id + 11]);
    int rate = 0;
    // The rate is stored lowest byte first, so it is put together from the last byte back: 44 AC
    // 00 00 in hex becomes 0xAC44, which is 44100.
    for (int i = 3; i >= 0; --i) {
        rate = (rate << 8) | static_cast<unsigned char>(head[id + 12 + i]);
    }
    // Opens the mixer with the file's own rate and channels so that decoding converts neither. Any
    // mixer the caller had open must be gone by now, or its format would still apply.
    if (Mix_OpenAudio(rate, AUDIO_S16SYS, channels, 1024) != 0) {
        return std::nullopt;
    }
    auto d = decode(path);
    Mix_CloseAudio();
    // The output may have opened with other values than those asked for. The samples would then
    // have been converted, and the seam could not be judged from them.
    if (d && (d->rate != rate || d->channels != channels)) {
        return std::nullopt;
    }
    return d;
}

// What is wrong with an effect as the mixer plays it, or "".
std::string effectProblem(const Decoded& d) {
    if (d.seconds() <= 0.02) {
        return "decodes to silence";
    }
    if (d.seconds() > 4.0) {
        return "lasts " + std::to_string(d.seconds()) + " s; an effect should be short";
    }
    // Full scale for 16 bits. A wave that was cut off sits at this value, so even a single sample
    // reaching it counts.
    if (d.peak() >= 32767) {
        return "is clipped (reaches full scale)";
    }
    return "";
}

// What is wrong with a piece of music, or "". The game loops it, so the step from the last
// sample to the first must look like the music's other steps: a jump both larger than a tenth
// of the peak and larger than every step within 10 ms either side of the seam is a click.
std::string musicProblem(const Decoded& d) {
    if (d.seconds() < 15.0 || d.seconds() > 90.0) {
        return "a loop of " + std::to_string(d.seconds()) + " s";
    }
    const int peak = d.peak();
    // Silence has no step at the seam and would otherwise pass.
    if (peak == 0) {
        return "is silent";
    }
    const size_t n = d.frames();
    // Ten milliseconds are a hundredth of the rate, 441 frames at 44100. Half the length is the
    // upper limit, so the stretches at the two ends cannot run past each other.
    const size_t near = std::min(n / 2, static_cast<size_t>(d.rate / 100));
    for (int c = 0; c < d.channels; ++c) {
        int neighbours = 0;
        // Finds the largest step between neighbouring samples near both ends, one from the start
        // and one from the finish in each round. The step across the seam is not part of it, as
        // that is what gets compared.
        for (size_t i = 1; i < near; ++i) {
            neighbours = std::max({neighbours, std::abs(d.at(i, c) - d.at(i - 1, c)),
                                   std::abs(d.at(n - i, c) - d.at(n - i - 1, c))});
        }
        const int seam = std::abs(d.at(0, c) - d.at(n - 1, c));
        // With a peak of 20000 a seam of 2500 is above the tenth, 2000. It still passes if a step
        // nearby reaches 3000, since the music itself is that lively there, but counts as a click
        // if the largest nearby is 900. Each channel is judged alone, so a jump on one side is not
        // hidden by the other.
        if (seam > peak / 10 && seam > neighbours) {
            return "jumps by " + std::to_string(seam) + " where the loop restarts (peak " +
                   std::to_string(peak) + ", steps nearby up to " + std::to_string(neighbours) +
                   "): it clicks";
        }
    }
    return "";
}

TEST_F(ResourceManifest, SoundsPlayThroughTheMixerAndMusicLoopsWithoutAClick) {
    // No sound card needed: the dummy driver decodes and mixes all the same.
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<std::string> bad;
    std::vector<std::pair<std::string, std::string>> music;  // name, resolved file
    {
        // The mixer lives in this block so that it is gone before the second loop, which opens the
        // device again at each piece's own rate.
        eng::MixerAudio mixer;
        ASSERT_TRUE(mixer.isOpen()) << "the mixer did not open on the dummy driver" << engineSaid();
        for (const auto& e : manifest()) {
            if (e.check != "sound" && e.check != "music") {
                continue;
            }
            const std::string& name = e.fields[0];
            std::string path = eng::AudioFiles::resolve(name);
            // Cleared after resolving, so the warnings quoted for a sound come from playing and
            // decoding it.
            forgetLog();
            if (path.empty()) {
                continue;  // reported as missing above
            }
            std::string problem;
            if (e.check == "music") {
                mixer.playBackgroundMusic(name, true);
                if (!mixer.isBackgroundMusicPlaying()) {
                    problem = "does not play as music";
                }
                mixer.stopBackgroundMusic();
                // Put aside for the seam check, which cannot be made from samples converted to
                // this mixer's format.
                music.emplace_back(name, path);
            } else {
                unsigned id = mixer.playEffect(name);
                // An id of 0 means that nothing started. The effect is stopped straight away,
                // since its content is judged from the decoded samples and not by listening to the
                // end.
                if (id == 0) {
                    problem = "does not play as an effect";
                }
                mixer.stopEffect(id);
                if (problem.empty()) {
                    auto decoded = decode(path);
                    problem = decoded
                                  ? effectProblem(*decoded)
                                  : std::string("the mixer cannot decode it: ") + Mix_GetError();
                }
            }
            if (!problem.empty() || !engineQuiet()) {
                bad.push_back(name + ": " + (problem.empty() ? "plays with warnings" : problem) +
                              engineSaid());
            }
        }
    }
    // Holds the audio subsystem up over the loop, in which the mixer may be opened and closed once
    // for each piece. The matching quit follows the loop.
    SDL_InitSubSystem(SDL_INIT_AUDIO);
    for (const auto& [name, path] : music) {
        auto decoded = decodeAsEncoded(path);
        // A piece that cannot be read at its own rate is a failure too, because its loop has then
        // not been checked.
        std::string problem = decoded
                                  ? musicProblem(*decoded)
                                  : "cannot be decoded as encoded: " + std::string(Mix_GetError());
        if (!problem.empty()) {
            bad.push_back(name + ": " + problem);
        }
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_Quit();
    EXPECT_TRUE(bad.empty()) << join(bad);
}

#endif  // KV_HAVE_MIXER

}  // namespace
