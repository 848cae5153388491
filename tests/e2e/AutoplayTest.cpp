// Whole visits of the real program, played by the robot player: every pet with every ailment
// it can draw (the seed fixes the first visit's ailment), to a saved picture on disk; and the
// same robot as an outside client that only reads `dump` answers through live control.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "LiveClient.h"
#include "ProcessRunner.h"
#include "TraceFile.h"
#include "app/Autoplay.h"
#include "app/Script.h"
#include "engine/render/Image.h"

namespace fs = std::filesystem;

namespace {

// One row of the test table. The pet and the seed go into the program, while the ailment is the
// expected result, compared with the first ailment_drawn event of the trace. Rows that stop after
// three values play at 1136 x 640.
struct VisitCase {
    int pet;
    unsigned seed;
    int ailment;  // what the seed draws for that pet
    int width = 1136, height = 640;
};

// The seeds of the README's table; a few again at a large frame, where the pictures come from
// the double-size set.
const VisitCase kVisits[] = {
    {0, 1, 2},
    {0, 3, 3},
    {0, 10, 4},
    {0, 2, 5},
    {0, 17, 6},
    {1, 2, 2},
    {1, 1, 3},
    {1, 3, 4},
    {1, 5, 5},
    {2, 1, 2},
    {2, 3, 3},
    {2, 10, 4},
    {2, 2, 5},
    {2, 17, 6},
    {3, 2, 2},
    {3, 1, 3},
    {3, 3, 4},
    {3, 5, 5},
    {0, 1, 2, 1920, 1080},
    {1, 5, 5, 1920, 1080},
    {2, 17, 6, 1920, 1080},
    // 4:3 and portrait, where the pickers sit elsewhere.
    {3, 5, 5, 2048, 1536},
    {1, 2, 2, 800, 1280},
};

class AutoplayTest : public testing::TestWithParam<VisitCase> {
protected:
    void SetUp() override {
        // Process id, pet, seed and width keep cases that run side by side apart. Both tests of
        // one row get the same folder name within one process, so it is emptied before each of
        // them.
        dir = fs::path(testing::TempDir()) /
              ("kidsvet_autoplay_" + std::to_string(::getpid()) + "_" +
               std::to_string(GetParam().pet) + "_" + std::to_string(GetParam().seed) + "_" +
               std::to_string(GetParam().width));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string path(const std::string& name) const { return (dir / name).string(); }

    // The one picture saved into the album, decoded; fails the test unless there is exactly one.
    void expectOneSavedPicture(int width, int height) {
        std::vector<fs::path> pictures;
        const fs::path album = dir / "pictures" / "Mellowby";
        if (fs::is_directory(album)) {
            for (const auto& entry : fs::directory_iterator(album)) {
                pictures.push_back(entry.path());
            }
        }
        // A failed ASSERT leaves just this helper, not the test that called it. It has to stand
        // before pictures[0], since the list is empty when the album was never made.
        ASSERT_EQ(pictures.size(), 1u);
        EXPECT_EQ(pictures[0].extension(), ".jpg");
        eng::Image image;
        ASSERT_TRUE(image.initWithFile(pictures[0].string()));
        EXPECT_EQ(image.getWidth(), width);
        EXPECT_EQ(image.getHeight(), height);
    }

    // The options both ways of playing share. All the output goes below dir, so TearDown removes
    // it, and the seed is the one the row's ailment belongs to.
    std::vector<std::string> common() {
        return {"--seed",         std::to_string(GetParam().seed),
                "--pictures-dir", path("pictures"),
                "--config-dir",   path("config"),
                "--trace",        path("trace.jsonl"),
                "--lang",         "en"};
    }

    fs::path dir;
};

TEST_P(AutoplayTest, AVisitEndsInASavedPicture) {
    const VisitCase c = GetParam();
    std::vector<std::string> args = {
        KIDSVET_BIN, "--autoplay",
        "--pet",     std::to_string(c.pet),
        "--frame",   std::to_string(c.width) + "x" + std::to_string(c.height)};
    for (const std::string& a : common()) {
        args.push_back(a);
    }
    // The run's own output files land directly in dir, outside the pictures folder, so they do not
    // add to the count of saved pictures.
    e2e::ProcessResult r = e2e::runProcess(args, dir.string());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<nlohmann::json> trace = e2e::readTrace(path("trace.jsonl"));
    // -1 stands for an event that never came; it is also the fallback for a missing field, so both
    // cases fail the comparisons below.
    int drawn = -1, cured = 0, visits = -1;
    std::map<std::string, int> steps;
    for (const nlohmann::json& e : trace) {
        const std::string event = e.value("event", "");
        ++steps[event];
        // The first draw alone is kept, because the seed fixes the ailment of the first visit.
        if (event == "ailment_drawn" && drawn < 0) {
            drawn = e.value("kind", -1);
            EXPECT_EQ(e.value("model", -1), c.pet);
        } else if (event == "treatment_cured") {
            ++cured;
        } else if (event == "autoplay_done") {
            visits = e.value("visits", -1);
        }
    }
    EXPECT_EQ(drawn, c.ailment);
    EXPECT_EQ(cured, 1);
    EXPECT_EQ(visits, 1);
    // Every step of the dress-up and the design screen, at every frame size.
    for (const char* step : {"outfit_chosen", "decoration_added", "photo_taken", "pen_chosen",
                             "stroke", "frame_shown", "picture_saved"}) {
        // An event that never came is inserted here with a count of 0 and fails the check under
        // its own name.
        EXPECT_GE(steps[step], 1) << step;
    }
    expectOneSavedPicture(c.width, c.height);
}

// Plays the visit from this side of the pipe: each round asks for a dump, hands the scene to the
// robot and sends back the commands it returns, one answer per command. The seed goes to the game
// through the options and to the robot through its settings.
TEST_P(AutoplayTest, TheSameVisitThroughLiveControl) {
    const VisitCase c = GetParam();
    std::vector<std::string> args = {KIDSVET_BIN, "--script", "-", "--frame",
                                     std::to_string(c.width) + "x" + std::to_string(c.height)};
    for (const std::string& a : common()) {
        args.push_back(a);
    }
    e2e::LiveClient game(args);
    kv::Autoplay::Settings settings;
    settings.pet = c.pet;
    settings.seed = c.seed;
    kv::Autoplay robot(settings);
    int commands = 0;
    // The limit turns a robot that keeps sending commands without finishing into a failure of the
    // done() check below, not a hang. It is tested between batches, so the last batch may run a
    // little past it.
    while (!robot.done() && commands < 200000) {
        const nlohmann::json answer = game.send("dump");
        // The client returns null when the game has closed its output, so this has to be tested
        // before any field is read.
        ASSERT_TRUE(answer.is_object()) << "the game ended early";
        ASSERT_TRUE(answer.value("ok", false)) << answer.dump();
        const nlohmann::ordered_json scene = answer["scene"];
        for (const kv::ScriptCommand& command : robot.next(scene)) {
            const nlohmann::json reply = game.send(kv::formatCommand(command));
            ASSERT_TRUE(reply.value("ok", false)) << kv::formatCommand(command) << " " << reply;
            ++commands;
        }
    }
    EXPECT_TRUE(robot.done()) << robot.status();
    EXPECT_EQ(robot.visitsFinished(), 1);
    // finish() closes the game's input and waits for its exit, so the album is read after the game
    // has ended.
    EXPECT_EQ(game.finish(), 0);
    expectOneSavedPicture(c.width, c.height);
}

INSTANTIATE_TEST_SUITE_P(EveryPetAndAilment, AutoplayTest, testing::ValuesIn(kVisits),
                         [](const testing::TestParamInfo<VisitCase>& info) {
                             const VisitCase& c = info.param;
                             // Test names must be unique, so rows at another width add their size:
                             // {0, 1, 2} becomes pet0_ailment2 and {0, 1, 2, 1920, 1080} becomes
                             // pet0_ailment2_1920x1080.
                             return "pet" + std::to_string(c.pet) + "_ailment" +
                                    std::to_string(c.ailment) +
                                    (c.width == 1136 ? ""
                                                     : "_" + std::to_string(c.width) + "x" +
                                                           std::to_string(c.height));
                         });

}  // namespace
