// The whole program (flags, folders, script, trace) run headless on a small stand-in game
// whose screens react like the real ones: a tap replaces the home screen, a second tap
// pushes a screen, the back key pops it and saves a setting and a picture.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/Program.h"
#include "Classes/bridge/PlatformBridge.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Core.h"
#include "engine/render/Image.h"
#include "engine/render/LayerColor.h"
#include "engine/core/Renderer.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace standin {

eng::Scene* sceneWith(eng::Node* screen) {
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(eng::LayerColor::create(eng::Color4B(30, 120, 200, 255)), -1);
    scene->addChild(screen);
    return scene;
}

// The last screen of the scripted visit, left by the back key alone. That one key press causes the
// settings write, the saved picture, the effect and the pop that ScriptedVisitIsTracedAndShot
// later looks for in the trace.
class ExamScreen : public eng::Layer {
public:
    KV_CREATE_FUNC(ExamScreen)
    bool init() override {
        eng::Layer::init();
        setKeyboardEnabled(true);
        return true;
    }
    void onKeyReleased(eng::EventKeyboard::KeyCode code, eng::Event*) override {
        if (code != eng::EventKeyboard::KeyCode::KEY_BACK) {
            return;
        }
        // The trace test expects music_state to be false in the settings_written event, and flush
        // writes it now instead of leaving it to a later moment.
        eng::UserDefault::getInstance()->setBoolForKey("music_state", false);
        EXPECT_TRUE(eng::UserDefault::getInstance()->flush());
        eng::Image picture;
        picture.initWithColor(8, 8, 200, 40, 40, 255);
        // A fixed stamp makes the file name predictable: the picture lands in Mellowby/1.jpg under
        // the pictures folder. The same "1" is the line the tests expect on the error stream.
        DeviceServices::getInstance()->m_fTimeStamp = [] { return std::string("1"); };
        DeviceServices::getInstance()->saveToAlbum(picture, nullptr, "Mellowby");
        // The services object is shared by the whole process, so the fixed stamp is taken out
        // again before another test can meet it.
        DeviceServices::getInstance()->m_fTimeStamp = nullptr;
        eng::AudioEngine::getInstance()->playEffect("model/animal_cat_meow1.mp3");
        // Popping comes last, after the work that belongs to this screen, so the effect precedes
        // the pop.
        eng::Director::getInstance()->popScene();
    }
};

// The middle screen, where a tap anywhere opens the exam.
class SelectScreen : public eng::Layer {
public:
    KV_CREATE_FUNC(SelectScreen)
    bool init() override {
        eng::Layer::init();
        setTouchEnabled(true);
        return true;
    }
    // Returning true claims the touch, which is what lets onTouchEnded follow.
    bool onTouchBegan(eng::Touch*, eng::Event*) override { return true; }
    void onTouchEnded(eng::Touch*, eng::Event*) override {
        // Pushing keeps this screen underneath, so the later pop returns to it with a depth of 1.
        eng::Director::getInstance()->pushScene(sceneWith(ExamScreen::create()));
    }
};

// The first screen. A tap on its right half replaces it with the selection, and the back key ends
// the program, which gives the exit tests a way out that comes from the game itself.
class HomeScreen : public eng::Layer {
public:
    KV_CREATE_FUNC(HomeScreen)
    bool init() override {
        eng::Layer::init();
        setTouchEnabled(true);
        setKeyboardEnabled(true);
        return true;
    }
    // Back on the home screen leaves the game, the way the real one does after its dialog.
    void onKeyReleased(eng::EventKeyboard::KeyCode code, eng::Event*) override {
        if (code == eng::EventKeyboard::KeyCode::KEY_BACK) {
            // Status 3 differs from the 0, 1 and 2 that the tests expect from the program itself,
            // so a 3 can be traced to this call.
            kv::requestExit(3);
        }
    }
    void onEnter() override {
        eng::Layer::onEnter();
        // The name ends in .m4a on purpose: the trace must show this name as the file and an .ogg
        // sibling as the path found.
        eng::AudioEngine::getInstance()->playBackgroundMusic("bg/step-by-step.m4a");
    }
    // Only the right half of the screen is the play button: the coordinates must arrive as
    // world design units.
    bool onTouchBegan(eng::Touch* touch, eng::Event*) override {
        // With the default frame the visible width is 1136 and the limit 568, so a tap at x 100 is
        // refused and one at 900 is taken.
        return touch->getLocation().x > eng::Director::getInstance()->getVisibleSize().width / 2;
    }
    void onTouchEnded(eng::Touch*, eng::Event*) override {
        eng::AudioEngine::getInstance()->playEffect("tweezers_pick.mp3");
        eng::Director::getInstance()->replaceScene(sceneWith(SelectScreen::create()));
    }
};

// The smallest application that runProgram can launch. It notes the language and the first random
// number in static fields, because the tests never hold the object that the hook creates.
class Game : public eng::Application {
public:
    bool applicationDidFinishLaunching() override {
        launchedLanguage = getCurrentLanguageCode();
        // Drawn before any screen is built, so the number depends on the seed and not on what the
        // scenes do.
        firstRandom = eng::Random::next();
        // Relative to the resource root the program was given.
        eng::FileUtils::getInstance()->setSearchPaths({"audio"});
        // Like the real game: the design resolution keeps the frame's aspect ratio.
        eng::View* view = eng::Director::getInstance()->getView();
        eng::Size frame = view->getFrameSize();
        // The smaller ratio keeps at least 960 by 640 design units in view. A 1136x640 frame gives
        // a scale of 1 and a design of 1136x640; 640x480 gives 2/3 and a design of 960x720.
        float scale = std::min(frame.width / 960.f, frame.height / 640.f);
        view->setDesignResolutionSize(frame.width / scale, frame.height / scale,
                                      eng::ResolutionPolicy::NO_BORDER);
        eng::Director::getInstance()->runWithScene(sceneWith(HomeScreen::create()));
        return true;
    }
    void applicationDidEnterBackground() override {
        // The script's background and foreground commands are expected to reach this pair of
        // handlers, and the trace test sees them as music_paused and music_resumed.
        eng::Director::getInstance()->stopAnimation();
        eng::AudioEngine::getInstance()->pauseBackgroundMusic();
    }
    void applicationWillEnterForeground() override {
        eng::Director::getInstance()->startAnimation();
        eng::AudioEngine::getInstance()->resumeBackgroundMusic();
    }
    // Overwritten by every launch, so a test must read these right after its own run.
    static inline std::string launchedLanguage;
    static inline uint32_t firstRandom = 0;
};

}  // namespace standin

namespace {

// What one run leaves behind. The status starts at -1, a value no test expects, until runProgram
// returns.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the whole program inside the test process, with its input, output, environment and folders
// replaced. Each test works in a folder of its own; the usual order is writeScript, flags, run and
// then trace or a look at the files.
class ProgramTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id too: two checkouts testing at once must not share a folder.
        dir = fs::path(testing::TempDir()) /
              ("kidsvet_program_" +
               std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
               std::to_string(::getpid()));
        // Leftovers of an earlier run under the same name would spoil the checks that a file does
        // or does not exist.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }

    void TearDown() override {
        // The error code form does not throw on a file system error, so a failed clean-up does not
        // fail the test.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    std::string path(const std::string& name) const { return (dir / name).string(); }

    std::string writeScript(const std::string& text) {
        // The name is fixed, so a second call in one test replaces the first script. The temporary
        // stream closes at the end of its statement, and the text is on file before the path is
        // returned.
        std::string p = path("play.script");
        std::ofstream(p) << text;
        return p;
    }

    // The input is read only by live sessions, where the script is given as "-".
    Outcome run(std::vector<std::string> args, const std::string& input = "") {
        std::istringstream in(input);
        kv::GameHooks hooks;
        hooks.makeApplication = [] { return std::make_unique<standin::Game>(); };
        kv::ProgramContext context;
        context.allowWindow = false;
        context.in = &in;
        // Looks only in the env map, so the language of the machine running the tests cannot leak
        // in. The returned pointer stays valid while that map entry is unchanged, which holds for
        // the length of a run.
        context.env = [this](const char* name) -> const char* {
            auto it = env.find(name);
            return it == env.end() ? nullptr : it->second.c_str();
        };
        std::ostringstream out;
        std::ostringstream err;
        Outcome r;
        r.status = kv::runProgram(args, hooks, context, out, err);
        r.out = out.str();
        r.err = err.str();
        return r;
    }

    // The standard flags of a headless run with everything written under the test folder.
    std::vector<std::string> flags(const std::string& script) {
        // Tests append their own flags to this list and rely on the later one winning, so a second
        // --config-dir or --script overrides the one here.
        return {"--headless",          "--script",         script,           "--trace",
                path("trace.jsonl"),   "--screenshot-dir", path("shots"),    "--config-dir",
                path("config"),        "--pictures-dir",   path("pictures"), "--resources",
                KV_SOURCE_RESOURCE_DIR};
    }

    std::vector<json> trace() {
        std::vector<json> events;
        std::ifstream in(path("trace.jsonl"));
        std::string line;
        while (std::getline(in, line)) {
            // With exceptions turned off, a broken line yields a discarded value, which is
            // reported together with its text.
            json j = json::parse(line, nullptr, false);
            EXPECT_FALSE(j.is_discarded()) << line;
            EXPECT_TRUE(j.contains("frame") && j.contains("t")) << line;
            events.push_back(j);
        }
        return events;
    }

    // The events of the given kinds, in order, as "event screen|file" strings.
    static std::vector<std::string> summary(const std::vector<json>& events,
                                            const std::vector<std::string>& kinds) {
        std::vector<std::string> out;
        for (const json& e : events) {
            std::string kind = e["event"];
            if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) {
                continue;
            }
            // The screen is preferred over the file, and an event with neither gives just its
            // kind. A music_started event with the file "a.m4a" becomes "music_started a.m4a".
            std::string what = e.contains("screen") ? e["screen"].get<std::string>()
                               : e.contains("file") ? e["file"].get<std::string>()
                                                    : "";
            out.push_back(kind + (what.empty() ? "" : " " + what));
        }
        return out;
    }

    fs::path dir;
    // Empty by default, so a test sees no LANG unless it sets one.
    std::map<std::string, std::string> env;
};

TEST_F(ProgramTest, ScriptedVisitIsTracedAndShot) {
    // One pass through the three screens, followed by a trip to the background. The trailing
    // remark on the first tap also checks that comments after a command are accepted.
    std::string script = writeScript(
        "# home, then the selection, then a pushed screen and back\n"
        "tap 100 320   # the left half is not the button\n"
        "shot home\n"
        "tap 900 320\n"
        "wait 0.5\n"
        "tap 480 320\n"
        "shot exam\n"
        "back\n"
        "background\n"
        "wait 1\n"
        "foreground\n"
        "wait 0.1\n");
    Outcome r = run(flags(script));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "1\n") << "the save's time stamp, and nothing else";

    for (const char* shot : {"home", "exam"}) {
        eng::Image image;
        ASSERT_TRUE(image.initWithFile(path("shots") + "/" + shot + ".png")) << shot;
        EXPECT_EQ(image.getWidth(), 1136);
        EXPECT_EQ(image.getHeight(), 640);
    }

    std::vector<json> events = trace();
    // The lists are compared whole, so an extra event fails as surely as a missing one. The tap at
    // x 100 must leave no trace here.
    EXPECT_EQ(summary(events, {"scene_run", "scene_replaced", "scene_pushed", "scene_popped"}),
              (std::vector<std::string>{
                  "scene_run standin::HomeScreen", "scene_replaced standin::SelectScreen",
                  "scene_pushed standin::ExamScreen", "scene_popped standin::SelectScreen"}));
    EXPECT_EQ(summary(events, {"music_started", "music_paused", "music_resumed", "effect_played"}),
              (std::vector<std::string>{
                  "music_started bg/step-by-step.m4a", "effect_played tweezers_pick.mp3",
                  "effect_played model/animal_cat_meow1.mp3", "music_paused bg/step-by-step.m4a",
                  "music_resumed bg/step-by-step.m4a"}));

    // The pop says which screen went; the album save and the settings write are there.
    bool popped = false, album = false, settings = false, log = false, music = false;
    // Log lines can be many, so that flag stays true once set. The other flags take the result of
    // the last event of their kind.
    for (const json& e : events) {
        if (e["event"] == "scene_popped") {
            // After the pop only the selection is left, hence a depth of 1.
            popped = e["popped"] == "standin::ExamScreen" && e["depth"] == 1;
        }
        if (e["event"] == "music_started") {
            // The music is found under the resource root, as its .ogg sibling.
            std::string p = e["path"];
            const std::string tail = "/bg/step-by-step.ogg";
            // The size is compared first, since the subtraction is unsigned and would wrap for a
            // path shorter than the tail.
            music = p.size() > tail.size() && p.substr(p.size() - tail.size()) == tail;
        }
        if (e["event"] == "album_saved") {
            album = e["path"] == path("pictures") + "/Mellowby/1.jpg" && e["success"] == true;
        }
        if (e["event"] == "settings_written") {
            settings = e["path"] == path("config") + "/settings.json" &&
                       e["values"]["music_state"] == false;
        }
        if (e["event"] == "log") {
            log =
                log || e["message"] == "saveToAlbum " + path("pictures") + "/Mellowby/1.jpg saved";
        }
    }
    EXPECT_TRUE(music);
    EXPECT_TRUE(popped);
    EXPECT_TRUE(album);
    EXPECT_TRUE(settings);
    EXPECT_TRUE(log);
    EXPECT_TRUE(fs::exists(path("config") + "/settings.json"));
    EXPECT_TRUE(fs::is_directory(path("pictures")));

    // Frames and game time only grow; the background second does not count as game time.
    unsigned lastFrame = 0;
    double lastT = 0;
    for (const json& e : events) {
        EXPECT_GE(e["frame"].get<unsigned>(), lastFrame);
        EXPECT_GE(e["t"].get<double>(), lastT);
        lastFrame = e["frame"];
        lastT = e["t"];
    }
    // The counted waits are 0.5 and 0.1, which leaves 0.9 for the frames spent on taps and shots.
    // Counting the background second would bring the waits alone to 1.6.
    EXPECT_LT(lastT, 1.5);
    EXPECT_EQ(events.back()["event"], "script_done");
}

TEST_F(ProgramTest, MalformedScriptStopsWithItsLineBeforeAnythingRuns) {
    std::string script = writeScript("tap 1 2\nwait 1\ntap 3\n");
    Outcome r = run(flags(script));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, script + ":3: expected 'tap X Y' or 'tap NAME'\n");
    // The two good lines before the bad one must have no effect: with the script parsed whole
    // beforehand, not even the trace file is created.
    EXPECT_FALSE(fs::exists(path("trace.jsonl")));
}

TEST_F(ProgramTest, FlagsHelpAndBadInput) {
    Outcome help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: kidsvet"), std::string::npos);

    Outcome bad = run({"--frame", "wide"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err.rfind("kidsvet: bad value 'wide' for --frame", 0), 0u) << bad.err;
    EXPECT_NE(bad.err.find("Usage: kidsvet"), std::string::npos);

    // A file where a folder should be: no one can write there, not even root.
    std::ofstream(path("blocker")) << "x";
    std::string script = writeScript("shot a\n");
    // Scripts that would never end or fill the memory: a pipe nobody writes, a device, a
    // file far larger than any script (sparse, so it costs no disk).
    ASSERT_EQ(::mkfifo(path("pipe.script").c_str(), 0600), 0);
    std::ofstream(path("huge.script")) << "wait 0\n";
    // The file begins with a valid command, so its size of 64 MiB is the reason for the refusal.
    fs::resize_file(path("huge.script"), 64u << 20);
    struct Case {
        std::string flag;
        std::string value;
        int status;
        std::string mentions;
    };
    // An unreadable script gives status 2, like a bad flag, while a folder, resource or trace that
    // cannot be used gives 1.
    const std::vector<Case> cases = {
        {"--script", path("missing.script"), 2, "cannot read the script"},
        {"--script", path("pipe.script"), 2, "is not a regular file"},
        {"--script", "/dev/zero", 2, "is not a regular file"},
        {"--script", path("huge.script"), 2, "is larger than"},
        {"--resources", path("nothing-here"), 1, "no game resources"},
        {"--screenshot-dir", path("blocker") + "/shots", 1, "cannot write screenshots"},
        {"--pictures-dir", path("blocker") + "/pics", 1, "cannot use the pictures folder"},
        {"--trace", path("blocker") + "/t.jsonl", 1, "cannot write the trace"},
        // Opened well, but no line gets through: a full disk, a file that takes no writes.
        {"--trace", "/dev/full", 1, "cannot write the trace /dev/full: No space left"},
        {"--trace", "/proc/version", 1, "cannot write the trace /proc/version"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = flags(script);
        args.push_back(c.flag);  // a later flag wins
        args.push_back(c.value);
        Outcome r = run(args);
        EXPECT_EQ(r.status, c.status) << c.flag << " " << r.err;
        EXPECT_EQ(r.err.rfind("kidsvet: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
        // Exactly one line: these errors come without the usage text that follows a bad flag.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }

    // Settings that cannot be written cost the settings, not the game.
    std::vector<std::string> args = flags(writeScript("wait 0\n"));
    // The folder would lie below a regular file, so it cannot be created, yet the run must still
    // end with 0 and only mention the settings.
    args.insert(args.end(), {"--config-dir", path("blocker") + "/cfg"});
    Outcome unwritable = run(args);
    EXPECT_EQ(unwritable.status, 0) << unwritable.err;
    EXPECT_NE(unwritable.err.find("cannot write settings"), std::string::npos) << unwritable.err;
}

TEST_F(ProgramTest, LanguageFromLocaleUnlessGiven) {
    std::string script = writeScript("wait 0\n");
    env = {{"LANG", "de_DE.UTF-8"}};
    ASSERT_EQ(run(flags(script)).status, 0);
    EXPECT_EQ(standin::Game::launchedLanguage, "de");

    std::vector<std::string> args = flags(script);
    // LANG still says German here, so the result shows that the flag outranks the locale.
    args.insert(args.end(), {"--lang", "fr"});
    ASSERT_EQ(run(args).status, 0);
    EXPECT_EQ(standin::Game::launchedLanguage, "fr");

    env = {{"LANG", "C"}};
    ASSERT_EQ(run(flags(script)).status, 0);
    // The "C" locale names no language and must give an empty code, replacing the "fr" left by the
    // run before.
    EXPECT_EQ(standin::Game::launchedLanguage, "");
}

TEST_F(ProgramTest, SeedMakesTheRandomSourceReproducible) {
    std::string script = writeScript("wait 0\n");
    auto firstRandomWith = [&](const std::string& seed) {
        std::vector<std::string> args = flags(script);
        args.insert(args.end(), {"--seed", seed});
        EXPECT_EQ(run(args).status, 0);
        return standin::Game::firstRandom;
    };
    uint32_t a = firstRandomWith("42");
    EXPECT_EQ(firstRandomWith("42"), a);
    // Both seeds are fixed, so this comparison has the same outcome on every run and cannot fail
    // by chance.
    EXPECT_NE(firstRandomWith("43"), a);
}

TEST_F(ProgramTest, GameExitEndsTheScriptWithItsStatus) {
    // The back key on the home screen asks for exit with status 3; the wait and the shot after it
    // must not be carried out.
    std::string script = writeScript("wait 0.1\nback\nwait 30\nshot never\n");
    Outcome r = run(flags(script));
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_FALSE(fs::exists(path("shots") + "/never.png"));
    std::vector<json> events = trace();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back()["event"], "exit");
    EXPECT_EQ(events.back()["status"], 3);
    // The long wait was cut short by the exit.
    EXPECT_LT(events.back()["t"].get<double>(), 1.0);
}

TEST_F(ProgramTest, FrameSizeSetsTheShotSize) {
    std::string script = writeScript("shot wide\n");
    std::vector<std::string> args = flags(script);
    args.insert(args.end(), {"--frame", "640x480"});
    Outcome r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    eng::Image image;
    ASSERT_TRUE(image.initWithFile(path("shots") + "/wide.png"));
    // The shot is measured in frame pixels, not in the 960x720 design units that this frame leads
    // to.
    EXPECT_EQ(image.getWidth(), 640);
    EXPECT_EQ(image.getHeight(), 480);
}

}  // namespace

// Live control: each command answers one JSON line when it is done, a malformed line answers
// its error and the session goes on, dump answers the scene, and the game's own exit ends it.
TEST_F(ProgramTest, LiveCommandsAnswerOneLineEachAndDumpTheScene) {
    Outcome r = run(flags("-"),
                    "wait 0.1\n"
                    "jump 1 2\n"
                    "\n"
                    "# a comment\n"
                    "dump\n"
                    "tap 900 300\n"
                    "dump\n"
                    "tap 480 320\n"
                    "back\n");
    EXPECT_EQ(r.status, 0) << r.err << "the end of the input ends the program well";
    // The picture saved on the way back stamps the error stream; the answers stay in step.
    EXPECT_EQ(r.err, "1\n");
    std::vector<nlohmann::json> answers;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        // This parse throws on anything that is not JSON, so a stray line on the output fails the
        // test.
        answers.push_back(nlohmann::json::parse(line));
    }
    ASSERT_EQ(answers.size(), 7u) << r.out;
    // Comparing the whole object also rules out extra members such as an error or an exit.
    EXPECT_EQ(answers[6], nlohmann::json::parse(R"({"line":9,"ok":true})"));
    EXPECT_EQ(answers[0], nlohmann::json::parse(R"({"line":1,"ok":true})"));
    EXPECT_EQ(answers[1]["line"], 2);
    EXPECT_EQ(answers[1]["ok"], false);
    EXPECT_EQ(answers[1]["error"], "unknown command 'jump'");
    EXPECT_EQ(answers[2]["line"], 5);
    EXPECT_EQ(answers[2]["scene"]["screen"], "standin::HomeScreen");
    EXPECT_EQ(answers[3], nlohmann::json::parse(R"({"line":6,"ok":true})"));
    EXPECT_EQ(answers[4]["line"], 7);
    const nlohmann::json& scene = answers[4]["scene"];
    EXPECT_EQ(scene["screen"], "standin::SelectScreen");
    EXPECT_TRUE(scene["dialog"].is_null());
    bool sawScreen = false;
    for (const auto& node : scene["nodes"]) {
        if (node["class"] == "standin::SelectScreen") {
            sawScreen = true;
            // A full-screen layer covers the visible screen, in the coordinates taps take.
            EXPECT_EQ(node["box"], nlohmann::json::parse("[0.0, 0.0, 1136.0, 640.0]"));
            EXPECT_EQ(node["opacity"], 255);
        }
    }
    // The checks on the node run only if it is found, so its absence has to fail here.
    EXPECT_TRUE(sawScreen) << scene.dump();
}

TEST_F(ProgramTest, LiveSessionEndsWithTheGamesOwnExit) {
    Outcome r = run(flags("-"), "back\nwait 1\n");
    EXPECT_EQ(r.status, 3) << r.err;
    // The command that ends the game is still answered, with the status added, and "wait 1" gets
    // no answer.
    EXPECT_EQ(r.out, "{\"line\":1,\"ok\":true,\"exit\":3}\n");
}

TEST_F(ProgramTest, DumpInAScriptFilePrintsTheScene) {
    Outcome r = run(flags(writeScript("dump\n")));
    EXPECT_EQ(r.status, 0) << r.err;
    // The whole output must be a single JSON value: the scene itself, without the line number that
    // wraps it in a live session.
    nlohmann::json scene = nlohmann::json::parse(r.out);
    EXPECT_EQ(scene["screen"], "standin::HomeScreen");
}
