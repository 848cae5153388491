// A window resized or a tablet turned at any moment of a visit: played from outside through
// live control, the frame changes shape at every stage and while each tool is held, and the
// visit still ends in a saved picture; and after a resize every touch area of the screen is
// the one a fresh start at that size has.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "LiveClient.h"
#include "TraceFile.h"
#include "app/Autoplay.h"
#include "app/Script.h"
#include "engine/render/Image.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

struct Frame {
    int width, height;
};
// The command line takes a frame as 800x1280, while the live resize command takes two separate
// numbers, as in "resize 800 1280".
std::string frameArg(const Frame& f) {
    return std::to_string(f.width) + "x" + std::to_string(f.height);
}
std::string resizeLine(const Frame& f) {
    return "resize " + std::to_string(f.width) + " " + std::to_string(f.height);
}

class ResizeTest : public testing::Test {
protected:
    void SetUp() override {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& ch : name) {
            // Names of parameterised tests hold a slash, as in EveryTreatment/ResizedVisit, which
            // would otherwise add a folder level to the path.
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        }
        dir = fs::path(testing::TempDir()) /
              ("kidsvet_resize_" + std::to_string(::getpid()) + "_" + name);
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // After a failure the folder stays, with its trace and pictures, for a look at what
        // happened.
        if (!HasFailure()) {
            fs::remove_all(dir);
        }
    }

    // `run` names a subfolder of its own, so two games played by one test do not share settings,
    // pictures or trace.
    std::vector<std::string> args(const Frame& frame, unsigned seed, const std::string& run) {
        return {KIDSVET_BIN,
                "--script",
                "-",
                "--frame",
                frameArg(frame),
                "--seed",
                std::to_string(seed),
                "--pictures-dir",
                (dir / run / "pictures").string(),
                "--config-dir",
                (dir / run / "config").string(),
                "--trace",
                (dir / run / "trace.jsonl").string(),
                "--lang",
                "en"};
    }

    // Returns null after recording a failure that does not stop the test, so callers check
    // is_object() before they read the scene.
    static Json dump(e2e::LiveClient& game) {
        const nlohmann::json answer = game.send("dump");
        if (!answer.is_object() || !answer.value("ok", false)) {
            ADD_FAILURE() << "no dump: " << answer.dump();
            return Json();
        }
        // Going through text turns the answer into the ordered JSON type that the helpers here
        // work with.
        return Json::parse(answer["scene"].dump());
    }

    static void send(e2e::LiveClient& game, const std::string& line) {
        const nlohmann::json reply = game.send(line);
        // A failed ASSERT in a helper leaves the helper alone; a caller that must stop as well has
        // to ask HasFatalFailure().
        ASSERT_TRUE(reply.is_object() && reply.value("ok", false)) << line << " " << reply;
    }

    fs::path dir;
};

// ------------------------------------------------------------- whole visits, shape-shifting

struct VisitCase {
    const char* treatment;
    int pet;
    unsigned seed;  // draws this treatment for this pet
    // Compared with the kind in the trace's first ailment_drawn event, so a seed that draws
    // something else is noticed.
    int ailment;
};

const VisitCase kVisits[] = {
    {"rash", 0, 1, 2},  {"fracture", 0, 3, 3}, {"lice", 0, 10, 4},
    {"fever", 0, 2, 5}, {"breath", 0, 17, 6},
};

// The frame goes from 1136 x 640 to portrait, to very wide, and back, over and over.
const Frame kCycle[] = {{800, 1280}, {2400, 1100}, {1136, 640}};

// Compares two number arrays value by value. With the default tolerance, 100 and 100.6 match while
// 100 and 101.5 do not; arrays of different length, or a value that is no array, never match.
bool near(const Json& a, const Json& b, double tolerance = 1.0) {
    if (!a.is_array() || !b.is_array() || a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::fabs(a[i].get<double>() - b[i].get<double>()) > tolerance) {
            return false;
        }
    }
    return true;
}

// Where the splinter and the wound are drawn, the outer-injury tools react: each drawn
// injury is one of their targets.
void expectInjuriesAreTargets(const Json& scene, const std::string& when) {
    // Targets are gathered from all the tools first and compared afterwards, so the order of tools
    // and injuries in the scene does not matter.
    std::vector<Json> targets;
    bool outerTools = false;
    for (const Json& node : scene["nodes"]) {
        const std::string picture = node.value("picture", "");
        if (picture == "content/game/bandaid_d.png" || picture == "content/game/tweezers_d.png" ||
            picture == "content/game/tweezers_2_d.png") {
            // The bandaid alone marks the outer tools as present; the tweezers just add their
            // targets.
            outerTools = outerTools || picture == "content/game/bandaid_d.png";
            for (const Json& t : node["targets"]) {
                targets.push_back(t);
            }
        }
    }
    // Without the bandaid on screen there is nothing to compare, so this passes at other stages
    // and can be called after any resize.
    if (!outerTools) {
        return;
    }
    for (const Json& node : scene["nodes"]) {
        if (node.value("class", "") != "InjureSprite") {
            continue;
        }
        bool found = false;
        for (const Json& t : targets) {
            // One matching target from any of the tools is enough for an injury.
            found = found || near(t, node["box"]);
        }
        EXPECT_TRUE(found) << when << ": the injury drawn at " << node["box"]
                           << " is no tool's target";
    }
}

class ResizedVisit : public ResizeTest, public testing::WithParamInterface<VisitCase> {};

TEST_P(ResizedVisit, EveryStageAndEveryHeldToolSurvivesAResizeAndTheVisitEndsInAPicture) {
    // Each round dumps the scene, resizes if the moment calls for it, dumps again and only then
    // asks the robot. The robot therefore works from positions that hold for the present frame,
    // not from those before the resize.
    const VisitCase c = GetParam();
    e2e::LiveClient game(args({1136, 640}, c.seed, "visit"));
    kv::Autoplay::Settings settings;
    settings.pet = c.pet;
    settings.seed = c.seed;
    kv::Autoplay robot(settings);
    // Starts empty, while a stage key holds at least the "|" between its two parts, so the first
    // round already counts as a new stage.
    std::string stage;
    // Index of the next shape in kCycle. It has moved past the current one, so kCycle[next]
    // differs from the frame in use.
    size_t next = 0;
    Frame current{1136, 640};
    int resizes = 0, heldResizes = 0, commands = 0;
    bool pressed = false;  // the last batch put a finger on a tool
    bool holding = false;  // a finger is down
    while (!robot.done() && commands < 200000) {
        Json scene = dump(game);
        ASSERT_TRUE(scene.is_object());
        // A change of either the screen or the robot's status makes a new stage, so one screen can
        // bring several resizes.
        const std::string now = scene.value("screen", "") + "|" + robot.status();
        if (pressed) {
            // A tool in hand: the frame takes another shape and comes back before the finger
            // goes on; the tool must still be where the finger left it, and still work.
            pressed = false;
            ++heldResizes;
            // Borrows the next shape without using it up: at 800 x 1280, with next at 1, the frame
            // goes to 2400 x 1100 and then back to 800 x 1280.
            send(game, resizeLine(kCycle[next % std::size(kCycle)]));
            expectInjuriesAreTargets(dump(game), "holding " + robot.status());
            send(game, resizeLine(current));
            // The dump from the top of the round is older than the two resizes, so the robot gets
            // a new one.
            scene = dump(game);
        } else if (now != stage && !holding) {
            // A new stage: the frame changes shape before the robot looks.
            stage = now;
            // The lasting change: successive stages get 800 x 1280, 2400 x 1100 and 1136 x 640,
            // then the first again. While a finger is down this branch is skipped and the stage
            // key is left alone, so a stage that began during a drag gets its resize after the
            // finger is up.
            current = kCycle[next++ % std::size(kCycle)];
            send(game, resizeLine(current));
            ++resizes;
            scene = dump(game);
            expectInjuriesAreTargets(
                scene, "after resize " + std::to_string(resizes) + " (" + robot.status() + ")");
        }
        for (const kv::ScriptCommand& command : robot.next(scene)) {
            // Remembered until the next round, where it triggers the resize in the hand; holding
            // instead lasts from the press to the release, over as many batches as the drag takes.
            pressed = pressed || command.kind == kv::ScriptCommand::Kind::Down;
            if (command.kind == kv::ScriptCommand::Kind::Down) {
                holding = true;
            } else if (command.kind == kv::ScriptCommand::Kind::Up) {
                holding = false;
            }
            send(game, kv::formatCommand(command));
            ++commands;
        }
        // The ASSERT inside send returned only from send, so the test has to leave here by itself
        // or it would go on talking to a game that refused a command.
        if (HasFatalFailure()) {
            return;
        }
    }
    EXPECT_TRUE(robot.done()) << robot.status();
    EXPECT_EQ(robot.visitsFinished(), 1);
    // Waits for the game's exit, so the trace and the album are read when nothing writes to them
    // any more.
    EXPECT_EQ(game.finish(), 0);
    // Both shapes at every stage, and each gesture began with a resize in the hand.
    EXPECT_GT(resizes, 20);
    // Both counts guard the test itself: a visit that passed with hardly any resizes would prove
    // little.
    EXPECT_GT(heldResizes, 5);

    int drawn = -1, cured = 0;
    for (const nlohmann::json& e : e2e::readTrace((dir / "visit" / "trace.jsonl").string())) {
        if (e.value("event", "") == "ailment_drawn" && drawn < 0) {
            drawn = e.value("kind", -1);
        } else if (e.value("event", "") == "treatment_cured") {
            ++cured;
        }
    }
    EXPECT_EQ(drawn, c.ailment);
    EXPECT_EQ(cured, 1);
    std::vector<fs::path> pictures;
    const fs::path album = dir / "visit" / "pictures" / "Mellowby";
    if (fs::is_directory(album)) {
        for (const auto& entry : fs::directory_iterator(album)) {
            pictures.push_back(entry.path());
        }
    }
    ASSERT_EQ(pictures.size(), 1u);
    eng::Image image;
    ASSERT_TRUE(image.initWithFile(pictures[0].string()));
    // The frame kept changing, so no exact size is expected here, just a file that decodes to a
    // real picture.
    EXPECT_GT(image.getWidth(), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryTreatment, ResizedVisit, testing::ValuesIn(kVisits),
                         [](const testing::TestParamInfo<VisitCase>& info) {
                             return std::string(info.param.treatment);
                         });

// ------------------------------------------------------- a resize against a fresh start

struct StageCase {
    const char* name;
    unsigned seed;
    // Serves twice: the shape that one run is resized to, and the shape that the other run starts
    // with.
    Frame frame;
    // True once the visit has reached the stage (the scene as `dump` shows it).
    std::function<bool(const Json&)> reached;
};

bool hasPicture(const Json& scene, const std::string& picture) {
    for (const Json& node : scene["nodes"]) {
        if (node.value("picture", "") == picture) {
            return true;
        }
    }
    return false;
}

bool hasClassEnding(const Json& scene, const std::string& suffix) {
    for (const Json& node : scene["nodes"]) {
        const std::string cls = node.value("class", "");
        // The length is compared first because the unsigned subtraction would wrap round for a
        // class name shorter than the suffix. Matching the end lets "TreatLayer" find each class
        // whose name ends that way, whatever stands before it.
        if (cls.size() >= suffix.size() &&
            cls.compare(cls.size() - suffix.size(), suffix.size(), suffix) == 0) {
            return true;
        }
    }
    return false;
}

// While the doctor's tip is up the stage does not count as reached, although the tools may already
// be in the scene.
bool outerTools(const Json& s) {
    return hasPicture(s, "content/game/bandaid_d.png") && !hasClassEnding(s, "DoctorTipLayer");
}
bool instruments(const Json& s) {
    return hasPicture(s, "content/game/magnifying_glass.png") &&
           !hasClassEnding(s, "DoctorTipLayer");
}
bool sticker(const Json& s) {
    for (const Json& node : s["nodes"]) {
        // rfind with position 0 tests for a prefix. The range field is needed too, so a decoration
        // picture that cannot be dragged does not count as a sticker.
        if (node.contains("range") && node.value("picture", "").rfind("decoration/", 0) == 0) {
            return true;
        }
    }
    return false;
}
bool treatment(const Json& s) {
    return hasClassEnding(s, "TreatLayer") && !hasClassEnding(s, "DoctorTipLayer");
}

// What a touch is checked against: every tool's box, targets, drag range and home, the
// drawn injuries and the pet's body areas.
std::map<std::string, Json> touchAreas(const Json& scene) {
    // Flattens the scene into one labelled entry per area, so two scenes can be compared key by
    // key and a failure names the exact area.
    std::map<std::string, Json> out;
    std::map<std::string, int> seen;
    for (const Json& node : scene["nodes"]) {
        // A drag range marks a node as a tool. Injuries have none and are let in by their class
        // instead.
        const bool tool = node.contains("range");
        if (!tool && node.value("class", "") != "InjureSprite") {
            continue;
        }
        std::string picture = node.value("picture", "");
        if (picture.rfind("decoration/", 0) == 0) {
            picture = "a sticker";  // which one the robot chose depends on what it saw
        }
        const std::string key = node.value("class", "") + " " + picture;
        // Nodes with the same class and picture are numbered in the order of the dump, from #0 up.
        // The two scenes must list such twins in the same order for their entries to pair up.
        const std::string id = key + " #" + std::to_string(seen[key]++);
        out[id + " box"] = node["box"];
        for (const char* field : {"range", "home", "collision"}) {
            if (node.contains(field)) {
                out[id + " " + field] = node[field];
            }
        }
        if (node.contains("targets")) {
            for (size_t i = 0; i < node["targets"].size(); ++i) {
                // Targets are paired by position, so the same targets in another order show up as
                // a difference.
                out[id + " target " + std::to_string(i)] = node["targets"][i];
            }
        }
    }
    for (auto it = scene["areas"].begin(); it != scene["areas"].end(); ++it) {
        out["area " + it.key()] = it.value();
    }
    return out;
}

class ResizedStage : public ResizeTest, public testing::WithParamInterface<StageCase> {
protected:
    // Plays from the start to the stage with the robot, settles, resizes to `then` when given,
    // settles again and dumps.
    Json playTo(const Frame& start, const Frame* then, const std::string& run) {
        const StageCase& c = GetParam();
        // The client lives as long as this call: each return destroys it, which ends the game, so
        // the two runs of a test follow one another.
        e2e::LiveClient game(args(start, c.seed, run));
        kv::Autoplay::Settings settings;
        settings.pet = 0;
        settings.seed = c.seed;
        kv::Autoplay robot(settings);
        for (int rounds = 0; rounds < 5000; ++rounds) {
            const Json scene = dump(game);
            if (!scene.is_object()) {
                return Json();
            }
            // Checked before the robot is asked, so it sends nothing for the scene that reached
            // the stage and both runs stop at the same point of the visit.
            if (c.reached(scene)) {
                send(game, "wait 1.5");
                // Null for the fresh run, which already started with the wanted frame.
                if (then != nullptr) {
                    send(game, resizeLine(*then));
                    send(game, "wait 0.5");
                }
                return dump(game);
            }
            for (const kv::ScriptCommand& command : robot.next(scene)) {
                send(game, kv::formatCommand(command));
            }
        }
        ADD_FAILURE() << c.name << " never reached: " << robot.status();
        return Json();
    }
};

TEST_P(ResizedStage, TouchAreasAfterAResizeAreThoseOfAFreshStart) {
    const StageCase& c = GetParam();
    const Frame start{1136, 640};
    // One game is resized at the stage, the other has the final shape from its first frame. The
    // fresh one is the reference.
    const Json resized = playTo(start, &c.frame, "resized");
    const Json fresh = playTo(c.frame, nullptr, "fresh");
    ASSERT_TRUE(resized.is_object() && fresh.is_object());
    EXPECT_EQ(resized["size"], fresh["size"]);
    const std::map<std::string, Json> a = touchAreas(resized), b = touchAreas(fresh);
    // With no areas in the reference the first loop would compare nothing.
    ASSERT_FALSE(b.empty());
    for (const auto& [key, value] : b) {
        auto it = a.find(key);
        if (it == a.end()) {
            ADD_FAILURE() << key << " " << value << " is missing after the resize";
        } else {
            EXPECT_TRUE(near(it->second, value))
                << key << ": resized " << it->second << ", fresh " << value;
        }
    }
    // The other direction finds areas that exist only after a resize, such as something left over
    // from the old layout.
    for (const auto& [key, value] : a) {
        EXPECT_TRUE(b.count(key) != 0) << key << " " << value << " is not in a fresh start";
    }
}

// The treatment rows use the seeds that kVisits lists for pet 0, the pet playTo always plays: 1
// for rash, 3 for fracture, 10 for lice, 2 for fever and 17 for breath.
const StageCase kStages[] = {
    {"outer_portrait", 2, {800, 1280}, outerTools},
    {"outer_wide", 2, {2400, 1100}, outerTools},
    {"instruments_portrait", 2, {800, 1280}, instruments},
    {"instruments_wide", 2, {2400, 1100}, instruments},
    {"instruments_4to3", 2, {2048, 1536}, instruments},
    {"rash_portrait", 1, {800, 1280}, treatment},
    {"fracture_wide", 3, {2400, 1100}, treatment},
    {"lice_portrait", 10, {800, 1280}, treatment},
    {"fever_portrait", 2, {800, 1280}, treatment},
    {"fever_wide", 2, {2400, 1100}, treatment},
    {"breath_4to3", 17, {2048, 1536}, treatment},
    {"sticker_portrait", 2, {800, 1280}, sticker},
    {"sticker_wide", 2, {2400, 1100}, sticker},
};

INSTANTIATE_TEST_SUITE_P(Stages, ResizedStage, testing::ValuesIn(kStages),
                         [](const testing::TestParamInfo<StageCase>& info) {
                             return std::string(info.param.name);
                         });

// ------------------------------------------------ what covers what, at every shape

const Json* named(const Json& scene, const std::string& name) {
    const Json* found = nullptr;
    for (const Json& node : scene["nodes"]) {
        if (node.value("name", "") == name) {
            // The loop goes on after a match, so the last node of that name wins. The pointer
            // leads into scene and is valid only as long as scene is.
            found = &node;
        }
    }
    return found;
}

// A dumped box is x, y, width and height; here it becomes two corners, so [550, 140, 50, 40] spans
// 550 to 600 across and 140 to 180 upwards.
struct Box {
    double x0, y0, x1, y1;
    explicit Box(const Json& b)
        : x0(b[0].get<double>()),
          y0(b[1].get<double>()),
          x1(b[0].get<double>() + b[2].get<double>()),
          y1(b[1].get<double>() + b[3].get<double>()) {}
    // The comparisons are strict: boxes that merely share an edge do not overlap.
    bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// The swipe hand stays below the pets' faces (the upper part of each card).
void expectHandBelowFaces(const Json& scene) {
    const Json* hand = named(scene, "hand");
    // Leaves the helper before the pointer is used; without a hand in the scene there is nothing
    // to measure.
    ASSERT_NE(hand, nullptr);
    for (const char* card : {"select_1", "select_2"}) {
        const Json* c = named(scene, card);
        ASSERT_NE(c, nullptr) << card;
        Box face((*c)["box"]);
        // y grows upwards, so raising y0 cuts off the lower 45 percent: a card from 100 to 500
        // leaves a face from 280 to 500.
        face.y0 = face.y0 + (face.y1 - face.y0) * 0.45;
        EXPECT_FALSE(Box((*hand)["box"]).overlaps(face))
            << card << " " << (*c)["box"] << " hand " << (*hand)["box"];
    }
}

// An open picker's icons sit in its panel, and the pet stands whole beside it.
void expectPickerBesidePet(const Json& scene) {
    const Json* panel = named(scene, "dressup_box_sub");
    ASSERT_NE(panel, nullptr);
    const Box p((*panel)["box"]);
    int icons = 0;
    for (const Json& node : scene["nodes"]) {
        const std::string picture = node.value("picture", "");
        if (picture.find("/icon/") != std::string::npos) {
            const Box icon(node["box"]);
            // Only the left and right edges are compared, so an icon above or below the panel does
            // not fail.
            EXPECT_TRUE(icon.x0 >= p.x0 && icon.x1 <= p.x1)
                << picture << " " << node["box"] << " panel " << (*panel)["box"];
            ++icons;
        }
        // Armatures without a name are passed over, so just the named ones are held to the space
        // beside the panel.
        if (node.value("class", "") == "eng::Armature" && node.value("name", "") != "") {
            const Box pet(node["box"]);
            // The pet may reach 8 units into the panel: with the panel's left edge at 500, up to
            // 508 passes.
            EXPECT_LE(pet.x1, p.x0 + 8)
                << "the pet " << node["box"] << " under the panel " << (*panel)["box"];
            EXPECT_GE(pet.x0, -1.0) << "the pet " << node["box"] << " off the left edge";
        }
    }
    // A picker without icons would otherwise pass, since the loop would have checked none.
    EXPECT_GT(icons, 0);
}

// The doctor's tip dims the whole screen.
void expectTipDimsTheScreen(const Json& scene) {
    const double w = scene["size"][0].get<double>(), h = scene["size"][1].get<double>();
    bool dimmed = false;
    for (const Json& node : scene["nodes"]) {
        if (node.value("class", "") == "eng::LayerColor") {
            const Box b(node["box"]);
            // A single layer has to cover the screen by itself; two that cover half each do not
            // count.
            dimmed = dimmed || (b.x0 <= 0 && b.y0 <= 0 && b.x1 >= w && b.y1 >= h);
        }
    }
    EXPECT_TRUE(dimmed) << "no dimming over the whole " << w << " x " << h;
}

struct ShapeCase {
    const char* name;
    Frame start;
    Frame frame;  // resized to this once the screen is there (the same: no resize)
    // Tells from a dump that the wanted screen is up; check then looks at the scene dumped after
    // the resize, not at this one.
    std::function<bool(const Json&)> reached;
    std::function<void(const Json&)> check;
};

bool selection(const Json& s) {
    return s.value("screen", "") == "SelectLayer";
}
bool picker(const Json& s) {
    return hasClassEnding(s, "DressSelectLayer");
}
bool tip(const Json& s) {
    return hasClassEnding(s, "DoctorTipLayer");
}

class ScreenShapes : public ResizeTest, public testing::WithParamInterface<ShapeCase> {};

TEST_P(ScreenShapes, NothingCoversWhatTheChildMustSee) {
    const ShapeCase& c = GetParam();
    // All shapes play pet 0 with seed 2, so the rows differ in frames and in the screen they stop
    // at, not in the visit.
    e2e::LiveClient game(args(c.start, 2, "shape"));
    kv::Autoplay::Settings settings;
    settings.pet = 0;
    settings.seed = 2;
    kv::Autoplay robot(settings);
    for (int rounds = 0; rounds < 5000; ++rounds) {
        const Json scene = dump(game);
        ASSERT_TRUE(scene.is_object());
        if (c.reached(scene)) {
            send(game, "wait 1");
            // A row whose two frames are equal tests the layout of a fresh start, and no resize is
            // sent.
            if (c.frame.width != c.start.width || c.frame.height != c.start.height) {
                send(game, resizeLine(c.frame));
                send(game, "wait 0.5");
            }
            c.check(dump(game));
            // The visit is not played to its end; leaving the test destroys the client, which
            // closes the game.
            return;
        }
        for (const kv::ScriptCommand& command : robot.next(scene)) {
            send(game, kv::formatCommand(command));
        }
    }
    // Reached when 5000 rounds went by without the screen; the robot's status tells where it got
    // stuck.
    FAIL() << c.name << " never reached: " << robot.status();
}

// The fresh rows and tip_very_tall start in the frame they check; the others arrive there by a
// resize from 1136 x 640, so both ways of laying out a screen meet the same check.
const ShapeCase kShapes[] = {
    {"hand_4to3", {1136, 640}, {2048, 1536}, selection, expectHandBelowFaces},
    {"hand_portrait", {1136, 640}, {800, 1280}, selection, expectHandBelowFaces},
    {"hand_fresh_4to3", {2048, 1536}, {2048, 1536}, selection, expectHandBelowFaces},
    {"picker_4to3", {1136, 640}, {2048, 1536}, picker, expectPickerBesidePet},
    {"picker_wide", {1136, 640}, {2400, 1100}, picker, expectPickerBesidePet},
    {"picker_portrait", {1136, 640}, {800, 1280}, picker, expectPickerBesidePet},
    {"picker_fresh_4to3", {2048, 1536}, {2048, 1536}, picker, expectPickerBesidePet},
    {"tip_very_tall", {800, 1760}, {800, 1760}, tip, expectTipDimsTheScreen},
    {"tip_resized_tall", {1136, 640}, {800, 1760}, tip, expectTipDimsTheScreen},
};

INSTANTIATE_TEST_SUITE_P(Shapes, ScreenShapes, testing::ValuesIn(kShapes),
                         [](const testing::TestParamInfo<ShapeCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
