// The real window under a virtual display: a click on play and the Escape key reach the game
// as the mouse and the back key, and F12 writes a shot. Skipped where xvfb-run or xdotool
// is missing.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "ProcessRunner.h"
#include "TraceFile.h"
#include "engine/render/Image.h"

namespace fs = std::filesystem;

namespace {

TEST(Window, ClickAndEscapeUnderAVirtualDisplay) {
    if (!e2e::onPath("xvfb-run") || !e2e::onPath("xdotool")) {
        GTEST_SKIP() << "needs xvfb-run and xdotool";
    }
    fs::path dir = fs::path(testing::TempDir()) / "kidsvet_window";
    fs::remove_all(dir);
    fs::create_directories(dir);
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
    fs::path dir = fs::path(testing::TempDir()) / "kidsvet_no_display";
    fs::remove_all(dir);
    fs::create_directories(dir);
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

}  // namespace
