// The real window under a virtual display: a click on play and the Escape key reach the game
// as the mouse and the back key, F12 writes a shot, and the window carries the game's icon.
// Skipped where xvfb-run or xdotool is missing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ProcessRunner.h"
#include "TraceFile.h"
#include "engine/render/Image.h"

namespace fs = std::filesystem;

namespace {

TEST(Window, ClickAndEscapeUnderAVirtualDisplay) {
    if (!e2e::onPath("xvfb-run") || !e2e::onPath("xdotool")) {
        GTEST_SKIP() << "needs xvfb-run and xdotool";
    }
    const e2e::TempFolder folder("kidsvet_window");
    const fs::path& dir = folder.path();
    e2e::ProcessResult r = e2e::runProcess(
        {"xvfb-run", "-a", "-s", "-screen 0 1280x800x24", "bash",
         KV_TEST_FIXTURES "/window_session.sh", KIDSVET_BIN, dir.string()},
        dir.string(),
        {{"SDL_AUDIODRIVER", "dummy"},
         {"SDL_VIDEODRIVER", "x11"},
         // Under the leak checker: the display libraries SDL loads and unloads keep a few
         // blocks it cannot attribute. The headless tests check the program's own memory.
         {"LSAN_OPTIONS", "detect_leaks=0"}});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::ifstream statusFile(dir / "status");
    std::string status;
    std::getline(statusFile, status);
    // The window's close (SIGTERM) ends the program normally.
    EXPECT_EQ(status, "exit 0");

    // The game's icon, at the size it ships in.
    if (e2e::onPath("xprop")) {
        std::ifstream iconFile(dir / "icon");
        std::string icon((std::istreambuf_iterator<char>(iconFile)),
                         std::istreambuf_iterator<char>());
        EXPECT_NE(icon.find("Icon (128 x 128)"), std::string::npos) << icon;
    }

    std::vector<nlohmann::json> events = e2e::readTrace((dir / "trace.jsonl").string());
    EXPECT_EQ(e2e::summary(events, {"scene_run", "scene_replaced"}),
              (std::vector<std::string>{"scene_run HomeLayer", "scene_replaced SelectLayer",
                                        "scene_replaced HomeLayer"}));
    std::vector<std::string> sounds = e2e::summary(events, {"effect_played"});
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "effect_played ui/button_play.mp3"),
              sounds.end());

    // The F12 shot: the window's frame, with a picture in it.
    std::string shot;
    for (const nlohmann::json& e : events) {
        if (e["event"] == "shot" && e["success"] == true) {
            shot = e["path"];
        }
    }
    ASSERT_FALSE(shot.empty());
    eng::Image image;
    ASSERT_TRUE(image.initWithFile(shot));
    EXPECT_EQ(image.getWidth(), 1136);
    EXPECT_EQ(image.getHeight(), 640);
    std::set<uint32_t> colours;
    const auto* pixels = reinterpret_cast<const uint32_t*>(image.getData());
    for (int i = 0; i < image.getWidth() * image.getHeight(); i += 97) {
        colours.insert(pixels[i]);
    }
    EXPECT_GT(colours.size(), 20u);
}

TEST(Window, WithoutADisplayTheProgramSaysSoAndRunsHeadless) {
    // Started plainly, nothing naming a video driver: no window on SDL's off-screen driver
    // that nobody sees, but the headless run (one frame without a script) and its line.
    const e2e::TempFolder folder("kidsvet_no_display");
    const fs::path& dir = folder.path();
    e2e::ProcessResult r = e2e::runProcess(
        {"timeout", "60", KIDSVET_BIN, "--config-dir", (dir / "config").string(), "--lang", "en"},
        dir.string(),
        {{"DISPLAY", ""},
         {"WAYLAND_DISPLAY", ""},
         {"SDL_VIDEODRIVER", ""},
         {"SDL_AUDIODRIVER", "dummy"},
         {"LSAN_OPTIONS", "detect_leaks=0"}});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("no display found, running headless"), std::string::npos) << r.out;
}

// Share of the pixels on one edge line of a picture that are black (the colour a window
// shows where nothing is drawn).
double blackShare(const eng::Image& image, bool row, int index) {
    const int n = row ? image.getWidth() : image.getHeight();
    int black = 0;
    for (int i = 0; i < n; ++i) {
        const int x = row ? i : index;
        const int y = row ? index : i;
        const uint8_t* p = image.getData() + (static_cast<size_t>(y) * image.getWidth() + x) * 4;
        black += p[0] + p[1] + p[2] < 30 ? 1 : 0;
    }
    return static_cast<double>(black) / n;
}

TEST(Window, ResizedThroughEveryShapeTheScreensFillItAndAPetClickStillChooses) {
    if (!e2e::onPath("xvfb-run") || !e2e::onPath("xdotool") || !e2e::onPath("python3")) {
        GTEST_SKIP() << "needs xvfb-run, xdotool and python3";
    }
    const e2e::TempFolder folder("kidsvet_window_resize");
    const fs::path& dir = folder.path();
    const std::vector<std::string> sizes = {"1280x800",  "800x1280",  "700x700",
                                            "1024x1024", "2436x1125", "1136x640"};
    std::vector<std::string> argv = {"xvfb-run",  "-a",
                                     "-s",        "-screen 0 2560x1600x24",
                                     "python3",   KV_TEST_FIXTURES "/window_resize_session.py",
                                     KIDSVET_BIN, dir.string()};
    argv.insert(argv.end(), sizes.begin(), sizes.end());
    e2e::ProcessResult r = e2e::runProcess(argv, dir.string(),
                                           {{"SDL_AUDIODRIVER", "dummy"},
                                            {"SDL_VIDEODRIVER", "x11"},
                                            {"LSAN_OPTIONS", "detect_leaks=0"}});
    // The script clicked play on the resized home screen and a pet on every resized
    // selection, each where the scene said it was, and saw what followed.
    ASSERT_EQ(r.status, 0) << r.out << r.err;

    for (const std::string screen : {"home", "select"}) {
        for (const std::string& size : sizes) {
            SCOPED_TRACE(screen + " at " + size);
            const int width = std::stoi(size.substr(0, size.find('x')));
            const int height = std::stoi(size.substr(size.find('x') + 1));
            eng::Image image;
            ASSERT_TRUE(image.initWithFile((dir / (screen + "-" + size + ".png")).string()));
            ASSERT_EQ(image.getWidth(), width);
            ASSERT_EQ(image.getHeight(), height);
            // No black band along any edge: the screen covers the whole window.
            for (int k : {0, 3}) {
                EXPECT_LT(blackShare(image, true, k), 0.5) << "top row " << k;
                EXPECT_LT(blackShare(image, true, height - 1 - k), 0.5) << "bottom row " << k;
                EXPECT_LT(blackShare(image, false, k), 0.5) << "left column " << k;
                EXPECT_LT(blackShare(image, false, width - 1 - k), 0.5) << "right column " << k;
            }
            // Every button of the screen lies wholly inside the window.
            std::ifstream in(dir / (screen + "-" + size + ".json"));
            const nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
            ASSERT_FALSE(scene.is_discarded());
            EXPECT_EQ(scene["screen"], screen == "home" ? "HomeLayer" : "SelectLayer");
            const double w = scene["size"][0];
            const double h = scene["size"][1];
            EXPECT_NEAR(w / h, static_cast<double>(width) / height, 0.01);
            std::set<std::string> seen;
            for (const nlohmann::json& node : scene["nodes"]) {
                const std::string name = node.value("name", "");
                if (name.rfind("public_btn_", 0) != 0 && name != "home_btn_play" &&
                    name.rfind("select_", 0) != 0) {
                    continue;
                }
                if (name == "select_PageView" || name.rfind("select_page", 0) == 0) {
                    continue;
                }
                const double x = node["box"][0], y = node["box"][1];
                const double bw = node["box"][2], bh = node["box"][3];
                if (name == "select_bg") {
                    // the picture behind covers the window
                    EXPECT_LE(x, 0.5);
                    EXPECT_LE(y, 0.5);
                    EXPECT_GE(x + bw, w - 0.5);
                    EXPECT_GE(y + bh, h - 0.5);
                    continue;
                }
                if (name == "select_3" || name == "select_4") {
                    continue;  // on the next page, off screen by design
                }
                seen.insert(name);
                EXPECT_GE(x, -0.5) << name;
                EXPECT_GE(y, -0.5) << name;
                EXPECT_LE(x + bw, w + 0.5) << name;
                EXPECT_LE(y + bh, h + 0.5) << name;
            }
            const std::set<std::string> expected =
                screen == "home"
                    ? std::set<std::string>{"home_btn_play", "public_btn_music", "public_btn_set"}
                    : std::set<std::string>{"select_1", "select_2", "public_btn_home",
                                            "public_btn_music"};
            for (const std::string& name : expected) {
                EXPECT_EQ(seen.count(name), 1u) << name << " is not on the screen";
            }
            // No more-games page on the desktop: no button that leads nowhere.
            EXPECT_EQ(seen.count("public_btn_more"), 0u);
        }
    }
    // The window opened without a trip to the background: no pause before the first click.
    std::vector<nlohmann::json> events = e2e::readTrace((dir / "trace-home.jsonl").string());
    for (const nlohmann::json& e : events) {
        if (e["event"] == "command" || e["event"] == "shot") {
            break;
        }
        EXPECT_NE(e["event"], "music_paused") << "a background trip at launch";
        EXPECT_NE(e["event"], "effects_stopped") << "a background trip at launch";
    }
}

TEST(Window, AVisitResizedDuringTheExaminationAndTheTreatmentStillEndsInAPicture) {
    if (!e2e::onPath("xvfb-run") || !e2e::onPath("xdotool") || !e2e::onPath("python3")) {
        GTEST_SKIP() << "needs xvfb-run, xdotool and python3";
    }
    const fs::path dir =
        fs::path(testing::TempDir()) / ("kidsvet_window_visit_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    e2e::ProcessResult r =
        e2e::runProcess({"xvfb-run", "-a", "-s", "-screen 0 2560x1600x24", "python3",
                         KV_TEST_FIXTURES "/window_visit_session.py", KIDSVET_BIN, dir.string()},
                        dir.string(),
                        {{"SDL_AUDIODRIVER", "dummy"},
                         {"SDL_VIDEODRIVER", "x11"},
                         {"LSAN_OPTIONS", "detect_leaks=0"}});
    // The session resized the window in the examination and in the treatment, the visit went
    // on to its saved picture, and a click on a pet afterwards opened its examination.
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::vector<nlohmann::json> events = e2e::readTrace((dir / "trace.jsonl").string());
    int cured = 0, resizes = 0;
    for (const nlohmann::json& e : events) {
        cured += e.value("event", "") == "treatment_cured" ? 1 : 0;
        resizes += e.value("event", "") == "frame_resized" ? 1 : 0;
    }
    EXPECT_EQ(cured, 1);
    ASSERT_GE(resizes, 4);
    // A drag step outside the tool's range is refused. From the first resize on, a tool held
    // through one goes on along a path planned again for the new layout, and every later press
    // aims at the screen as it is: a range left behind would refuse most steps, an edge a few.
    bool resized = false;
    int presses = 0, refused = 0;
    for (const nlohmann::json& e : events) {
        const std::string kind = e.value("event", "");
        if (kind == "frame_resized") {
            resized = true;
        } else if (!resized) {
            continue;
        } else if (kind == "autoplay_touch" && e.value("phase", "") == "began") {
            ++presses;
        } else if (e.value("message", "").find("out of movable range") != std::string::npos) {
            ++refused;
        }
    }
    EXPECT_GT(presses, 0);
    EXPECT_LT(refused, 10) << "steps refused in " << presses << " presses from the first resize";
    fs::remove_all(dir);
}

}  // namespace
