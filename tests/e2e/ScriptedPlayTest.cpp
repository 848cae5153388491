// The real program, headless, driven by scripts as a tester would drive it. Coordinates are
// those of the 1136 x 640 default frame: the play button sits in the middle of the home
// screen, the exit dialog's buttons below its message.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ProcessRunner.h"
#include "TraceFile.h"
#include "engine/render/Image.h"

namespace fs = std::filesystem;

namespace {

// Each test writes its inputs into a folder of its own, runs the program to its end as a separate
// process, and then judges it by what it left behind: exit status, output, trace and screenshots.
// Nothing is checked while it runs, so the script's waits must be long enough for each screen to
// settle.
class ScriptedPlay : public testing::Test {
protected:
    void SetUp() override {
        // The test's name becomes part of the folder's name, so a leftover file or a failure
        // message points back to the test it came from.
        folder = std::make_unique<e2e::TempFolder>(
            "kidsvet_e2e_" +
            std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        dir = folder->path();
    }

    std::string path(const std::string& name) const { return (dir / name).string(); }

    // The stream is a temporary that closes at the end of its statement, so the text is on disk
    // before the path is handed to the program. A second call in the same test overwrites the
    // first script.
    std::string writeScript(const std::string& text) {
        std::ofstream(path("play.script")) << text;
        return path("play.script");
    }

    // Takes the arguments by value because the program's own path is put in front of them. Tests
    // call this directly when the defaults of play() would get in the way, as for --help.
    e2e::ProcessResult kidsvet(std::vector<std::string> args) {
        args.insert(args.begin(), KIDSVET_BIN);
        return e2e::runProcess(args, dir.string());
    }

    // A headless run with every file it writes under the test folder.
    e2e::ProcessResult play(const std::string& script, std::vector<std::string> more = {}) {
        // The output paths are fixed, so a second run in the same test writes to the same places
        // as the first.
        std::vector<std::string> args = {"--headless",
                                         "--script",
                                         writeScript(script),
                                         "--trace",
                                         path("trace.jsonl"),
                                         "--screenshot-dir",
                                         path("shots"),
                                         "--config-dir",
                                         path("config"),
                                         "--pictures-dir",
                                         path("pictures"),
                                         "--lang",
                                         "en"};
        // Appended after the defaults because some tests repeat a flag, such as --screenshot-dir,
        // and count on the later value winning.
        args.insert(args.end(), more.begin(), more.end());
        return kidsvet(args);
    }

    // Checks that the shot exists, can be decoded and has the right size; what it shows is not
    // compared.
    void expectShot(const std::string& name, int width, int height) {
        eng::Image image;
        // ASSERT leaves this helper alone, not the calling test: the sizes of an image that failed
        // to load are skipped, and the test goes on to its next check.
        ASSERT_TRUE(image.initWithFile(path("shots") + "/" + name + ".png")) << name;
        EXPECT_EQ(image.getWidth(), width);
        EXPECT_EQ(image.getHeight(), height);
    }

    // Made in SetUp and owned until the fixture is destroyed, which is after the test body, so
    // every path built from `dir` can be used throughout the test.
    std::unique_ptr<e2e::TempFolder> folder;
    fs::path dir;
};

// The shipped resources, made of links, but without `missing` (a path inside them): only the
// folders on the way to it are real.
void linkResourcesWithout(const fs::path& from, const fs::path& to, const fs::path& missing) {
    // `to` is a real folder, not a link, so a test can later put a file of its own in it without
    // writing into the source tree.
    fs::create_directories(to);
    // The first part of the path decides what happens at this level: "res-normal", then "config",
    // then "home.json" as the recursion goes down.
    const std::string head = missing.begin()->string();
    for (const auto& entry : fs::directory_iterator(from)) {
        const std::string name = entry.path().filename().string();
        if (name != head) {
            // A sibling folder is linked whole, without going into it. The link stores the path as
            // given, so `from` must be absolute: a relative target would be looked up from the
            // link's own folder.
            fs::create_symlink(entry.path(), to / name);
        } else if (std::next(missing.begin()) != missing.end()) {
            // Drops the part just handled, so "res-normal/config/home.json" becomes
            // "config/home.json" one level down. When a single part is left it is the missing file
            // itself, which is neither linked nor entered.
            linkResourcesWithout(entry.path(), to / name, missing.lexically_relative(head));
        }
    }
}

// Without its home screen the game has nothing to show: it names the file and fails, where
// a black window that "started" would leave a tool waiting.
TEST_F(ScriptedPlay, AMissingOrBrokenHomeLayoutIsNamedAndEndsWithOne) {
    // The empty body stands for a file that is not there at all; the other one is JSON cut off
    // inside an array, so it exists but cannot be parsed.
    for (const char* body : {"", "{\"format\": 1, \"root\": ["}) {
        SCOPED_TRACE(*body == '\0' ? "missing" : "broken");
        // Each case gets its own tree, since making a link where one already exists throws.
        const fs::path resources = dir / (*body == '\0' ? "missing" : "broken");
        linkResourcesWithout(KV_SOURCE_RESOURCE_DIR, resources, "res-normal/config/home.json");
        if (*body != '\0') {
            // home.json was left out of the links and its folder is real, so this creates a new
            // file and leaves the shipped one alone.
            std::ofstream(resources / "res-normal/config/home.json") << body;
        }
        e2e::ProcessResult r = play("wait 0.5\n", {"--resources", resources.string()});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("config/home.json"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("the game did not start"), std::string::npos) << r.err;
    }
}

TEST_F(ScriptedPlay, PlayLeadsToThePetSelectionAndBackHome) {
    // The play button is tapped at x 568, half of 1136. The dialog's buttons lie to either side of
    // that middle: no at 678 here, yes at 457 in the next test.
    e2e::ProcessResult r = play(
        "# the home screen, its play button, the pet selection, back home\n"
        "wait 0.5\n"
        "shot home\n"
        "tap 568 222\n"
        "wait 1\n"
        "shot select\n"
        "back\n"
        "wait 1\n"
        "# back on the home screen asks whether to leave; no stays\n"
        "back\n"
        "wait 0.7\n"
        "shot asked\n"
        "tap 678 193\n"
        "wait 1\n");
    // Stops here on a failed run, because the shots and the trace read below may then be absent or
    // cut short.
    ASSERT_EQ(r.status, 0) << r.err;
    expectShot("home", 1136, 640);
    expectShot("select", 1136, 640);
    expectShot("asked", 1136, 640);

    std::vector<nlohmann::json> events = e2e::readTrace(path("trace.jsonl"));
    // The comparison covers the whole filtered list, so kinds that are asked for but not expected,
    // such as scene_pushed, would fail the test if they turned up.
    EXPECT_EQ(e2e::summary(events, {"scene_run", "scene_replaced", "scene_pushed", "scene_popped",
                                    "dialog_shown", "dialog_answered"}),
              (std::vector<std::string>{"scene_run HomeLayer", "scene_replaced SelectLayer",
                                        "scene_replaced HomeLayer", "dialog_shown",
                                        "dialog_answered no"}));
    // The play button's sound, and the home music found as its .ogg sibling.
    std::vector<std::string> sounds = e2e::summary(events, {"effect_played", "music_started"});
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "effect_played ui/button_play.mp3"),
              sounds.end());
    bool musicPlays = false;
    for (const nlohmann::json& e : events) {
        if (e["event"] == "music_started") {
            std::string p = e["path"];
            // The last music_started decides, which is the one in force when the script ends. The
            // length check comes first because size() - 4 would wrap around on a shorter path and
            // make substr throw.
            musicPlays = p.size() > 4 && p.substr(p.size() - 4) == ".ogg";
        }
        if (e["event"] == "dialog_shown") {
            EXPECT_EQ(e["buttons"], nlohmann::json::array({"yes", "no"}));
            EXPECT_NE(e["message"].get<std::string>().find("exit"), std::string::npos);
        }
    }
    EXPECT_TRUE(musicPlays);
    EXPECT_EQ(events.back()["event"], "script_done");
}

TEST_F(ScriptedPlay, YesToTheExitQuestionWaitsForAGrownUpAndATimeoutKeepsTheGame) {
    // A child's YES opens the parents' gate; nobody answers it, so the game goes on.
    e2e::ProcessResult r = play(
        "back\nwait 0.7\ntap 457 193\nwait 1\nshot gate\nwait 13\n"
        "shot kept\n");
    EXPECT_EQ(r.status, 0) << r.err;
    expectShot("gate", 1136, 640);
    expectShot("kept", 1136, 640);
    std::vector<nlohmann::json> events = e2e::readTrace(path("trace.jsonl"));
    // "exit" is in the filter though not in the expected list, so a game that left anyway would be
    // caught. The script waits 14 seconds in all after the yes, which has to outlast the gate's
    // own timeout.
    std::vector<std::string> end = e2e::summary(
        events, {"dialog_answered", "gate_shown", "gate_failed", "exit", "script_done"});
    EXPECT_EQ(end, (std::vector<std::string>{"dialog_answered yes", "gate_shown", "gate_failed",
                                             "script_done"}));
    for (const nlohmann::json& e : events) {
        if (e["event"] == "gate_failed") {
            EXPECT_EQ(e["door"], "exit");
            EXPECT_EQ(e["reason"], "timeout");
        }
    }
}

TEST_F(ScriptedPlay, FrenchTipNamesThePetAndIsShownInFrench) {
    // --lang comes last, so it overrides the English of play().
    e2e::ProcessResult r =
        play("tap 568 222\nwait 1\ntap 356 288\nwait 2\nshot tip\n", {"--lang", "fr"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<nlohmann::json> events = e2e::readTrace(path("trace.jsonl"));
    std::string tip;
    for (const nlohmann::json& e : events) {
        // Keeps the first tip and ignores later ones, which may belong to another step of the
        // visit.
        if (e["event"] == "tip_shown" && tip.empty()) {
            tip = e["text"].get<std::string>();
        }
    }
    EXPECT_EQ(tip, "Oh non\u00a0! Rover s'est fait mal\u00a0! Regardons ça. ");
    // French has no voice: the text shows alone.
    EXPECT_TRUE(e2e::summary(events, {"voice_started"}).empty());
}

TEST_F(ScriptedPlay, TheCornersLanguageHoldsOverTheLocaleButNotOverLang) {
    // An output stream does not create folders, so the config folder has to exist before the
    // settings are written into it, and both before the program starts.
    fs::create_directories(path("config"));
    std::ofstream(path("config") + "/settings.json")
        << R"({"format": 1, "values": {"language": "de"}})";
    const std::string script = writeScript("tap 568 222\nwait 1\ntap 356 288\nwait 2\n");
    // Reads the trace anew on each call, so it tells of the latest run. With no tip in it the
    // result is empty, which fails the comparison.
    auto firstTip = [this] {
        for (const nlohmann::json& e : e2e::readTrace(path("trace.jsonl"))) {
            if (e["event"] == "tip_shown") {
                return e["text"].get<std::string>();
            }
        }
        return std::string();
    };
    // Built by hand instead of through play(), whose "--lang en" would decide the language and
    // hide what the settings and the locale do.
    const std::vector<std::string> common = {KIDSVET_BIN,    "--headless",  "--script",
                                             script,         "--trace",     path("trace.jsonl"),
                                             "--config-dir", path("config")};
    // LC_ALL and LC_MESSAGES outrank LANG, so they are emptied to let LANG alone ask for French.
    // German in the tip can then come from the settings file.
    e2e::ProcessResult r = e2e::runProcess(
        common, dir.string(), {{"LANG", "fr_FR.UTF-8"}, {"LC_ALL", ""}, {"LC_MESSAGES", ""}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(firstTip(), "Oh nein! Rover scheint verletzt zu sein! Lass uns nachsehen. ");

    // Now the settings and the locale both say German, so French can come from the flag alone. The
    // first tip is French only if this run replaced the earlier trace.
    std::vector<std::string> withLang = common;
    withLang.insert(withLang.end(), {"--lang", "fr"});
    r = e2e::runProcess(withLang, dir.string(), {{"LANG", "de_DE.UTF-8"}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(firstTip(), "Oh non\u00a0! Rover s'est fait mal\u00a0! Regardons ça. ");
}

TEST_F(ScriptedPlay, MalformedScriptFailsWithItsLineNumber) {
    e2e::ProcessResult r = play("wait 1\n\n# fine so far\ntap 568\nshot never\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, path("play.script") + ":4: expected 'tap X Y' or 'tap NAME'\n");
    // The whole script is checked before the game runs, so even the valid "wait 1" ahead of the
    // mistake leaves no trace file or shots folder.
    EXPECT_FALSE(fs::exists(path("trace.jsonl")));
    EXPECT_FALSE(fs::exists(path("shots")));
}

// The status tells two kinds of failure apart: 2 for a command line that cannot be understood, 1
// for a well-formed one that cannot be carried out.
TEST_F(ScriptedPlay, FlagsAndBadInput) {
    e2e::ProcessResult help = kidsvet({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--script FILE"), std::string::npos);

    e2e::ProcessResult bad = kidsvet({"--frame", "big"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("bad value 'big' for --frame"), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("Usage:"), std::string::npos);

    e2e::ProcessResult noResources = play("wait 0\n", {"--resources", path("nowhere")});
    EXPECT_EQ(noResources.status, 1);
    EXPECT_NE(noResources.err.find("no game resources"), std::string::npos) << noResources.err;

    // A plain file sits where a parent folder is needed, so "file/shots" cannot be created
    // whatever the user's permissions are.
    std::ofstream(path("file")) << "x";
    e2e::ProcessResult badShots = play("shot a\n", {"--screenshot-dir", path("file") + "/shots"});
    EXPECT_EQ(badShots.status, 1);
    EXPECT_NE(badShots.err.find("cannot write screenshots"), std::string::npos) << badShots.err;
}

TEST_F(ScriptedPlay, RelativeResourceFolderFindsEveryPicture) {
    // The run command passes "--resources Resources" from the source folder.
    fs::path source = fs::path(KV_SOURCE_RESOURCE_DIR).parent_path();
    std::vector<std::string> args = {
        KIDSVET_BIN,   "--headless",        "--script",     writeScript("wait 0.2\n"),
        "--trace",     path("trace.jsonl"), "--config-dir", path("config"),
        "--resources", "Resources"};
    // The last argument is the folder the program starts in, against which "Resources" is
    // resolved. The outputs still go to the test's folder through path().
    e2e::ProcessResult r = e2e::runProcess(args, dir.string(), {}, source.string());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("not found"), std::string::npos) << r.err;
    std::vector<nlohmann::json> events = e2e::readTrace(path("trace.jsonl"));
    // A missing picture may be reported on the error output or as a log event in the trace, so
    // both are searched.
    for (const nlohmann::json& e : events) {
        if (e["event"] == "log") {
            EXPECT_EQ(e["message"].get<std::string>().find("not found"), std::string::npos)
                << e["message"];
        }
    }
}

TEST_F(ScriptedPlay, AnotherFrameSizeGivesShotsOfThatSize) {
    // A 4:3 frame instead of the default 16:9 one.
    e2e::ProcessResult r = play("wait 0.2\nshot tall\n", {"--frame", "1024x768"});
    ASSERT_EQ(r.status, 0) << r.err;
    expectShot("tall", 1024, 768);
}

TEST_F(ScriptedPlay, WithoutADisplayItSaysSoAndRunsHeadless) {
    // No display for the window: X11 asked for, with no X server named.
    e2e::ProcessResult r = e2e::runProcess(
        {KIDSVET_BIN, "--trace", path("trace.jsonl"), "--config-dir", path("config")}, dir.string(),
        {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", "x11"}});
    // Neither --headless nor --script is passed, so the program has to fall back by itself and
    // still end normally.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("no display found, running headless"), std::string::npos) << r.out;
    std::vector<nlohmann::json> events = e2e::readTrace(path("trace.jsonl"));
    EXPECT_EQ(e2e::summary(events, {"scene_run"}),
              (std::vector<std::string>{"scene_run HomeLayer"}));
}

TEST_F(ScriptedPlay, TapByNameFailsWhenNothingOfThatNameIsShown) {
    // The selection's pets are not on the home screen: the script stops there, status 1.
    e2e::ProcessResult r = play("wait 0.2\ntap select_1\nshot never\n");
    // Status 1, not the 2 of a malformed script: the line parses, and fails only when it is run
    // and the name is looked up.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, path("play.script") + ":2: nothing named 'select_1' on the screen\n");
    EXPECT_FALSE(fs::exists(path("shots/never.png")));
}

TEST_F(ScriptedPlay, ResizeLaysTheRunningScreenOutForTheNewFrame) {
    // Resized on the selection: the shot takes the new size, every button lies inside the
    // screen the dump reports, and a pet tapped by name after it opens its examination.
    e2e::ProcessResult r = play(
        "tap home_btn_play\nwait 1\nresize 800 1280\nshot portrait\ndump\n"
        "resize 2436 1125\ndump\ntap select_2\nwait 1\n",
        {"--seed", "3"});
    ASSERT_EQ(r.status, 0) << r.err;
    expectShot("portrait", 800, 1280);
    std::istringstream dumps(r.out);
    std::string line;
    // The screen's size in its own units, not pixels. 800 x 1280 is enlarged by 1.2 to 960 x 1536;
    // 2436 x 1125 is divided by 1125 / 640, about 1.758, giving about 1385.8 x 640.
    const double sizes[2][2] = {{960, 1536}, {2436 / (1125 / 640.0), 640}};
    for (const auto& size : sizes) {
        // Each dump command prints one line of JSON, so the first line belongs to the portrait
        // frame and the second to the wide one.
        ASSERT_TRUE(std::getline(dumps, line)) << r.out;
        nlohmann::json scene = nlohmann::json::parse(line);
        EXPECT_NEAR(scene["size"][0].get<double>(), size[0], 0.5);
        EXPECT_NEAR(scene["size"][1].get<double>(), size[1], 0.5);
        // Counted because the loop's checks would pass unnoticed if no button were found at all.
        int buttons = 0;
        for (const nlohmann::json& node : scene["nodes"]) {
            const std::string name = node.value("name", "");
            // rfind with position 0 matches at the start alone, so this skips every node whose
            // name does not begin with the prefix.
            if (name.rfind("public_btn_", 0) != 0) {
                continue;
            }
            ++buttons;
            const double x = node["box"][0], y = node["box"][1];
            EXPECT_GE(x, 0.0) << name;
            EXPECT_GE(y, 0.0) << name;
            // A box is x, y, width and height, so its far edge is a sum; half a unit is allowed
            // for rounding.
            EXPECT_LE(x + node["box"][2].get<double>(), size[0] + 0.5) << name;
            EXPECT_LE(y + node["box"][3].get<double>(), size[1] + 0.5) << name;
        }
        EXPECT_EQ(buttons, 2);  // home and music: no more-games page here
    }
    std::vector<nlohmann::json> events = e2e::readTrace(path("trace.jsonl"));
    EXPECT_EQ(e2e::summary(events, {"scene_pushed"}),
              (std::vector<std::string>{"scene_pushed GameLayer"}));
    // Each resize is marked in the trace once laid out, before the next command, as in the
    // window.
    std::vector<std::string> order;
    for (const nlohmann::json& e : events) {
        if (e.value("event", "") == "command") {
            order.push_back(e.value("command", ""));
        } else if (e.value("event", "") == "frame_resized") {
            order.push_back("resized " + std::to_string(e.value("width", 0)) + "x" +
                            std::to_string(e.value("height", 0)));
        }
    }
    EXPECT_EQ(order,
              (std::vector<std::string>{"tap", "wait", "resize", "resized 800x1280", "shot", "dump",
                                        "resize", "resized 2436x1125", "dump", "tap", "wait"}));
}

TEST_F(ScriptedPlay, TheDemoPlaysAtEveryFrameShape) {
    // The demo taps by name, so portrait, square and very wide frames take the same tour.
    std::ifstream demo(KV_SOURCE_RESOURCE_DIR "/../tools/demo.script");
    std::stringstream text;
    text << demo.rdbuf();
    // A file that could not be opened also yields empty text, so a moved demo is reported here
    // rather than as a puzzling failure below.
    ASSERT_FALSE(text.str().empty());
    const struct {
        const char* frame;
        int width, height;
    } frames[] = {{"1136x640", 1136, 640},
                  {"800x1280", 800, 1280},
                  {"1024x1024", 1024, 1024},
                  {"2436x1125", 2436, 1125}};
    for (const auto& f : frames) {
        SCOPED_TRACE(f.frame);
        // Clears the previous frame's results, so an old shot or trace cannot pass for a new one.
        // Removing what is not there is no error, which covers the first round.
        fs::remove_all(path("shots"));
        fs::remove(path("trace.jsonl"));
        // The seed is fixed so that the frame's shape is the one thing that differs between
        // rounds.
        e2e::ProcessResult r = play(text.str(), {"--frame", f.frame, "--seed", "3"});
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<nlohmann::json> events = e2e::readTrace(path("trace.jsonl"));
        EXPECT_EQ(e2e::summary(events, {"scene_run", "scene_replaced", "scene_pushed"}),
                  (std::vector<std::string>{"scene_run HomeLayer", "scene_replaced SelectLayer",
                                            "scene_pushed GameLayer"}));
        std::vector<std::string> answers = e2e::summary(events, {"dialog_answered"});
        ASSERT_FALSE(answers.empty());
        // Only the last answer is pinned down; the demo may answer other dialogs before it.
        EXPECT_NE(answers.back().find("no"), std::string::npos) << answers.back();
        // The sound switch was found and flipped twice: off, then on.
        int soundWrites = 0;
        for (const nlohmann::json& e : events) {
            soundWrites += e["event"] == "settings_written" ? 1 : 0;
        }
        // A lower bound, because other settings may be written during the tour as well.
        EXPECT_GE(soundWrites, 2);
        expectShot("08-home-again", f.width, f.height);
    }
}

}  // namespace
