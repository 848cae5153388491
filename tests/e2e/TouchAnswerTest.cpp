// Every touch a child makes is answered at once: played from outside through live control,
// each touch on each screen (the home screen, the parents' gate and corner, the gallery, and
// whole visits through every treatment, dress-up and the design screen, touched as the robot
// player touches them) is followed within 0.1 s of game time by a sound in the trace or by a
// change on screen where the finger is (a press, a tool lifted, a nod, a new screen or pop-up,
// the ink of a pen).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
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

constexpr double kFrame = 1.0 / 60.0;
// How soon a touch must be answered.
constexpr double kAnswerWithin = 0.1;
// A screen or pop-up takes no tap this long after it appeared; touches then are not asked to
// be answered.
constexpr double kGuardSeconds = 0.6;

struct Box {
    double x = 0, y = 0, w = 0, h = 0;
    bool contains(double px, double py) const {
        return px >= x && px <= x + w && py >= y && py <= y + h;
    }
};
Box boxOf(const Json& node) {
    const Json& b = node["box"];
    return {b[0].get<double>(), b[1].get<double>(), b[2].get<double>(), b[3].get<double>()};
}

// The nodes under a point that are not the screen itself (layers, backgrounds, dimming).
std::vector<const Json*> nodesUnder(const Json& scene, double x, double y) {
    const double screen = scene["size"][0].get<double>() * scene["size"][1].get<double>();
    std::vector<const Json*> out;
    for (const Json& node : scene["nodes"]) {
        const Box b = boxOf(node);
        if (b.w * b.h < 0.6 * screen && node.value("opacity", 0) > 0 && b.contains(x, y)) {
            out.push_back(&node);
        }
    }
    return out;
}

bool sameNode(const Json& a, const Json& b) {
    if (a["class"] != b["class"] || a["name"] != b["name"] ||
        a.value("picture", "") != b.value("picture", "") ||
        a.value("text", "") != b.value("text", "") ||
        std::abs(a.value("opacity", 0) - b.value("opacity", 0)) > 2) {
        return false;
    }
    const Box p = boxOf(a), q = boxOf(b);
    return std::abs(p.x - q.x) < 0.5 && std::abs(p.y - q.y) < 0.5 && std::abs(p.w - q.w) < 0.5 &&
           std::abs(p.h - q.h) < 0.5;
}

bool holds(const Json& scene, const Json& node) {
    return std::any_of(scene["nodes"].begin(), scene["nodes"].end(),
                       [&](const Json& other) { return sameNode(node, other); });
}

std::string key(const Json& node) {
    return node.value("class", "") + "|" + node.value("name", "") + "|" +
           node.value("picture", "") + "|" + node.value("text", "");
}

// What lies under the finger before a touch, and which of it stands still by itself (a
// pulsing button, a breathing pet or a passing cloud does not: its changes answer nothing).
struct Under {
    std::vector<Json> steady;
    std::vector<std::string> keys;
};
Under under(const Json& earlier, const Json& before, double x, double y) {
    Under out;
    for (const Json* node : nodesUnder(before, x, y)) {
        if (holds(earlier, *node)) {
            out.steady.push_back(*node);
        }
        out.keys.push_back(key(*node));
    }
    return out;
}

// Whether `after` shows a change where the finger is: another screen or dialog, a still node
// under the finger moved, grown, swapped its picture or text, faded or gone, or a new one come.
bool changedUnder(const Json& before, const Under& was, const Json& after, double x, double y) {
    if (before["screen"] != after["screen"] || before["dialog"] != after["dialog"]) {
        return true;
    }
    for (const Json& node : was.steady) {
        if (!holds(after, node)) {
            return true;
        }
    }
    for (const Json* node : nodesUnder(after, x, y)) {
        if (std::find(was.keys.begin(), was.keys.end(), key(*node)) == was.keys.end()) {
            return true;
        }
    }
    return false;
}

// Whether the finger is on a picture drawn at run time (the design screen's canvas), whose
// pixels the dump does not show: there the screen itself is looked at.
bool onCanvas(const Json& scene, double x, double y) {
    for (const Json* node : nodesUnder(scene, x, y)) {
        if (node->value("class", "") == "eng::RenderTexture") {
            return true;
        }
    }
    return false;
}

// Whether two shots of the whole 1136 x 640 frame differ around a point of the screen.
bool pixelsChangedAround(const fs::path& before, const fs::path& after, double x, double y) {
    eng::Image a, b;
    if (!a.initWithFile(before.string()) || !b.initWithFile(after.string()) ||
        a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight()) {
        ADD_FAILURE() << "cannot compare " << before << " and " << after;
        return false;
    }
    const int cx = static_cast<int>(x), cy = a.getHeight() - static_cast<int>(y);
    int changed = 0;
    for (int py = std::max(0, cy - 20); py < std::min(a.getHeight(), cy + 20); ++py) {
        for (int px = std::max(0, cx - 20); px < std::min(a.getWidth(), cx + 20); ++px) {
            const uint32_t p = a.getPixel(px, py), q = b.getPixel(px, py);
            for (int shift = 8; shift < 32; shift += 8) {
                if (std::abs(static_cast<int>((p >> shift) & 0xff) -
                             static_cast<int>((q >> shift) & 0xff)) > 40) {
                    ++changed;
                    break;
                }
            }
        }
    }
    return changed >= 10;
}

// One touch: where it began, what lay there, and whether the screen answered it.
struct Touch {
    std::string what;
    int line = 0;  // the live-control line of its `down`
    double x = 0, y = 0;
    Json before;
    Under was;
    std::string shotBefore;  // on a canvas: the frame before the touch
    bool unchecked = false;  // on a canvas, with the ink not looked at
    bool seen = false;       // a visible change within the time
};

// Drives the game one raw touch event at a time, keeping the game clock, and watches every
// touch for the first 0.1 s after it began.
class Player {
public:
    Player(const fs::path& dir, unsigned seed)
        : _trace(dir / "trace.jsonl"),
          _shots(dir / "shots"),
          _game({KIDSVET_BIN, "--script", "-", "--frame", "1136x640", "--seed",
                 std::to_string(seed), "--pictures-dir", (dir / "pictures").string(),
                 "--config-dir", (dir / "config").string(), "--cache-dir", (dir / "cache").string(),
                 "--trace", _trace.string(), "--lang", "en", "--screenshot-dir", _shots.string()}) {
    }

    Json dump() {
        const nlohmann::json answer = _game.send("dump");
        if (!answer.is_object() || !answer.value("ok", false)) {
            ADD_FAILURE() << "no dump: " << answer.dump();
            return Json::object(
                {{"screen", ""}, {"dialog", nullptr}, {"size", {1, 1}}, {"nodes", Json::array()}});
        }
        return Json::parse(answer["scene"].dump());
    }

    void down(double x, double y, const std::string& what) {
        endTouch();
        Touch t;
        t.what = what;
        t.x = x;
        t.y = y;
        // Two looks a frame apart tell what moves by itself.
        const Json earlier = dump();
        frameWait(1);
        t.before = dump();
        t.was = under(earlier, t.before, x, y);
        if (onCanvas(t.before, x, y)) {
            t.unchecked = !lookAtInk;
            if (lookAtInk) {
                t.shotBefore = "touch" + std::to_string(_touches.size());
                send("shot " + t.shotBefore);
            }
        }
        t.line = send("down " + num(x) + " " + num(y));
        _touchStart = _clock;
        _clock += kFrame;
        _open = true;
        _touches.push_back(std::move(t));
        look();
    }
    void move(double x, double y) { step("move " + num(x) + " " + num(y)); }
    void up(double x, double y) { step("up " + num(x) + " " + num(y)); }
    void tap(double x, double y, const std::string& what) {
        down(x, y, what);
        up(x, y);
    }
    // Taps the middle of the topmost node called `name`; fails when there is none.
    void tap(const std::string& name) {
        const Json scene = dump();
        const Json* found = nullptr;
        for (const Json& node : scene["nodes"]) {
            if (node["name"] == name) {
                found = &node;
            }
        }
        ASSERT_NE(found, nullptr) << "no " << name << " on " << scene["screen"];
        const Box b = boxOf(*found);
        tap(b.x + b.w / 2, b.y + b.h / 2, scene["screen"].get<std::string>() + " " + name);
    }
    void wait(double seconds) {
        // The rest of a watched touch's time first, so its last look falls inside it.
        if (_open && seconds > 0) {
            const double rest = std::min(seconds, _touchStart + kAnswerWithin - _clock);
            const long frames = static_cast<long>(std::floor(rest / kFrame + 1e-6));
            if (frames > 0) {
                frameWait(frames);
                seconds -= static_cast<double>(frames) * kFrame;
            }
            look(true);
            endTouch();
        }
        frameWait(std::lround(seconds / kFrame));
    }
    // One of the robot's commands, its taps and drags as single touch events.
    void run(const kv::ScriptCommand& c, const std::string& what) {
        using Kind = kv::ScriptCommand::Kind;
        const std::vector<double>& n = c.numbers;
        switch (c.kind) {
            case Kind::Tap:
                tap(n[0], n[1], what);
                break;
            case Kind::Drag: {
                down(n[0], n[1], what);
                const int steps = std::max(1, static_cast<int>(n[4]));
                for (int i = 1; i <= steps; ++i) {
                    const double f = static_cast<double>(i) / steps;
                    move(n[0] + (n[2] - n[0]) * f, n[1] + (n[3] - n[1]) * f);
                }
                up(n[2], n[3]);
                break;
            }
            case Kind::Down:
                down(n[0], n[1], what);
                break;
            case Kind::Move:
                move(n[0], n[1]);
                break;
            case Kind::Up:
                up(n[0], n[1]);
                break;
            case Kind::Wait:
                wait(n[0]);
                break;
            default:
                endTouch();
                send(kv::formatCommand(c));
                _clock += kFrame;
                break;
        }
    }

    // Ends the game and reports every touch made after a screen's first moment that neither
    // sounded nor showed a change within the time.
    std::vector<std::string> unanswered() {
        endTouch();
        EXPECT_EQ(_game.finish(), 0);
        std::map<int, double> lineTime;
        std::vector<double> sounds, openings;
        for (const nlohmann::json& e : e2e::readTrace(_trace.string())) {
            const std::string event = e.value("event", "");
            const double t = e.value("t", 0.0);
            if (event == "command") {
                lineTime[e.value("line", 0)] = t;
            } else if (event == "effect_played" || event == "voice_started") {
                sounds.push_back(t);
            } else if (event.rfind("scene_", 0) == 0 || event == "dialog_shown" ||
                       event == "gate_shown" || event == "tip_shown") {
                openings.push_back(t);
            }
        }
        std::vector<std::string> out;
        for (const Touch& t : _touches) {
            if (t.unchecked) {
                continue;
            }
            const double at = lineTime.count(t.line) != 0 ? lineTime[t.line] : -1.0;
            EXPECT_GE(at, 0.0) << "no time for line " << t.line;
            const bool guarded = std::any_of(openings.begin(), openings.end(), [&](double o) {
                return o <= at && at - o < kGuardSeconds;
            });
            const bool heard = std::any_of(sounds.begin(), sounds.end(), [&](double s) {
                return s >= at - 1e-6 && s <= at + kAnswerWithin + 1e-6;
            });
            ++(guarded ? _guarded : _asked);
            if (!guarded && !heard && !t.seen) {
                std::string under;
                for (const Json* node : nodesUnder(t.before, t.x, t.y)) {
                    under += " " + node->value("class", "") + ":" + node->value("name", "") + ":" +
                             node->value("picture", "");
                }
                out.push_back(t.what + " at (" + num(t.x) + ", " + num(t.y) + "), t " + num(at) +
                              "; under the finger:" + under);
            }
        }
        return out;
    }
    // Whether touches on the drawing canvas are checked: the screen is shot for them, which is
    // slow, so a walk that has seen the pens' ink once may leave them out.
    bool lookAtInk = true;
    // Touches checked, and touches left out as made in a screen's first moment.
    int asked() const { return _asked; }
    int guarded() const { return _guarded; }

private:
    static std::string num(double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", v);
        return text;
    }
    // Game time passes, whole frames of it.
    void frameWait(long frames) {
        if (frames > 0) {
            char line[48];
            std::snprintf(line, sizeof line, "wait %.6f", static_cast<double>(frames) * kFrame);
            send(line);
            _clock += static_cast<double>(frames) * kFrame;
        }
    }
    int send(const std::string& line) {
        const nlohmann::json reply = _game.send(line);
        EXPECT_TRUE(reply.is_object() && reply.value("ok", false)) << line << " " << reply;
        return reply.is_object() ? reply.value("line", 0) : 0;
    }
    // One raw event and its frame; a touch still watched looks at the screen after it.
    void step(const std::string& line) {
        send(line);
        _clock += kFrame;
        look();
    }
    // `final`: no later look falls inside the time.
    void look(bool final = false) {
        if (!_open) {
            return;
        }
        if (_clock - _touchStart > kAnswerWithin + 1e-6) {
            endTouch();
            return;
        }
        Touch& t = _touches.back();
        if (!t.seen) {
            t.seen = changedUnder(t.before, t.was, dump(), t.x, t.y);
        }
        // The frame is shot once, at the last look of the time (shots are slow).
        const bool last = _clock - _touchStart >= kAnswerWithin - kFrame - 1e-6 || final;
        if (!t.seen && !t.shotBefore.empty() && last) {
            send("shot " + t.shotBefore + "_after");
            t.seen = pixelsChangedAround(_shots / (t.shotBefore + ".png"),
                                         _shots / (t.shotBefore + "_after.png"), t.x, t.y);
        }
    }
    void endTouch() { _open = false; }

    fs::path _trace;
    fs::path _shots;
    e2e::LiveClient _game;
    std::vector<Touch> _touches;
    double _clock = 0, _touchStart = 0;
    bool _open = false;
    int _asked = 0, _guarded = 0;
};

class TouchAnswerTest : public testing::Test {
protected:
    void SetUp() override {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& ch : name) {
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        }
        dir = fs::path(testing::TempDir()) /
              ("kidsvet_touch_" + std::to_string(::getpid()) + "_" + name);
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (!HasFailure()) {
            fs::remove_all(dir);
        }
    }
    static void expectAllAnswered(Player& player, int atLeast) {
        const std::vector<std::string> missed = player.unanswered();
        std::string list;
        for (const std::string& m : missed) {
            list += "\n  " + m;
        }
        EXPECT_TRUE(missed.empty())
            << missed.size() << " of " << player.asked() << " touches went unanswered:" << list;
        EXPECT_GE(player.asked(), atLeast) << "the walk touched less than it should";
    }

    fs::path dir;
};

// Taps the right answer of the parents' gate on the screen.
void passGate(Player& p) {
    const Json gate = p.dump();
    std::vector<std::string> captions;
    std::string question;
    for (const Json& node : gate["nodes"]) {
        if (node["name"] == "gate_question") {
            question = node.value("text", "");
        } else if (node["name"] == "caption") {
            captions.push_back(node.value("text", ""));
        }
    }
    std::smatch m;
    ASSERT_TRUE(std::regex_search(question, m, std::regex("(\\d+)\\D+(\\d+)"))) << question;
    const std::string right = std::to_string(std::stoi(m[1]) * std::stoi(m[2]));
    const auto at = std::find(captions.begin(), captions.end(), right);
    ASSERT_NE(at, captions.end()) << question;
    p.tap("gate_answer_" + std::to_string(at - captions.begin()));
}

// The home screen and what opens from it: the sound switch, the parents' gate (its cross and
// its right answer), every switch and language of the parents' corner, and the gallery with a
// picture (shown, kept at the gate's cross, deleted past it) and empty.
TEST_F(TouchAnswerTest, TheHomeScreenTheParentsGateAndCornerAndTheGallery) {
    eng::Image picture;
    ASSERT_TRUE(picture.initWithColor(320, 240, 250, 200, 80, 255));
    fs::create_directories(dir / "pictures" / "Mellowby");
    ASSERT_TRUE(picture.saveToFile((dir / "pictures" / "Mellowby" / "drawn.jpg").string()));

    Player p(dir, 3);
    p.wait(0.7);
    p.tap("public_btn_music");  // off: silent, the switch shows it
    p.wait(0.4);
    p.tap("public_btn_music");
    p.wait(0.4);
    p.tap("public_btn_set");
    p.wait(0.7);
    p.tap("gate_close");
    p.wait(0.5);
    p.tap("public_btn_set");
    p.wait(0.7);
    passGate(p);
    p.wait(0.7);
    // Each switch twice, so the corner ends as it began; a language and back.
    for (const char* name :
         {"corner_music", "corner_effects", "corner_voice", "corner_easy_touch"}) {
        for (int i = 0; i < 2; ++i) {
            p.tap(name);
            p.wait(0.3);
        }
    }
    for (const char* name :
         {"corner_lang_fr", "corner_lang_en", "corner_open_folder", "corner_close"}) {
        p.tap(name);
        p.wait(0.5);
    }
    p.tap("home_btn_gallery");
    p.wait(0.7);
    p.tap("gallery_thumb_0");
    p.wait(0.7);
    p.tap("gallery_viewer_back");
    p.wait(0.5);
    p.tap("gallery_thumb_0");
    p.wait(0.7);
    p.tap("gallery_viewer_delete");
    p.wait(0.7);
    p.tap("gate_close");
    p.wait(0.5);
    p.tap("gallery_viewer_delete");
    p.wait(0.7);
    passGate(p);
    p.wait(0.7);
    p.tap("gallery_play");  // the album is empty now: the play button starts a visit
    p.wait(0.7);
    p.tap("public_btn_home");
    p.wait(0.7);
    p.tap("home_btn_gallery");
    p.wait(0.7);
    p.tap("gallery_back");
    p.wait(0.5);
    expectAllAnswered(p, 28);
}

struct VisitCase {
    const char* treatment;
    int pet;
    unsigned seed;  // draws this treatment for this pet
    bool ink;       // look at the pens' ink too (the design screen plays the same each visit)
};

class TouchAnswerVisit : public TouchAnswerTest, public testing::WithParamInterface<VisitCase> {};

// A whole visit as the robot plays it: the pet selection, the tip, the tray's tools, the
// instruments, the treatment, dress-up with both pickers, stickers and the dish, the photo,
// every pen, the frames and the save.
TEST_P(TouchAnswerVisit, EveryTouchOfAWholeVisitIsAnswered) {
    const VisitCase c = GetParam();
    Player p(dir, c.seed);
    p.lookAtInk = c.ink;
    kv::Autoplay::Settings settings;
    settings.pet = c.pet;
    settings.seed = c.seed;
    kv::Autoplay robot(settings);
    for (int batch = 0; !robot.done() && batch < 20000; ++batch) {
        const Json scene = p.dump();
        const std::vector<kv::ScriptCommand> commands = robot.next(scene);
        for (const kv::ScriptCommand& command : commands) {
            p.run(command, scene.value("screen", "") + " (" + robot.status() + ")");
        }
        if (HasFatalFailure()) {
            return;
        }
    }
    ASSERT_TRUE(robot.done()) << robot.status();
    expectAllAnswered(p, 30);
}

const VisitCase kVisits[] = {
    {"rash", 0, 1, true},   {"fracture", 1, 1, false}, {"lice", 2, 10, false},
    {"fever", 3, 5, false}, {"breath", 2, 17, false},
};

INSTANTIATE_TEST_SUITE_P(EveryTreatment, TouchAnswerVisit, testing::ValuesIn(kVisits),
                         [](const testing::TestParamInfo<VisitCase>& info) {
                             return std::string(info.param.treatment);
                         });

}  // namespace
