// A screen whose layout or picture is missing or broken: one warning line names the file and
// what is wrong (the file reader's; the screen adds none of its own), and the game goes on:
// the screen comes up without the picture, or, without its layout, the one before it stays.
#include <optional>

#include "Classes/layers/GalleryLayer.h"
#include "Classes/layers/GameLayer.h"
#include "Classes/layers/HomeLayer.h"
#include "Classes/layers/SelectLayer.h"
#include "engine/anim/Anim.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/Helper.h"
#include "engine/ui/MenuItem.h"
#include "tests/support/ResourceMirror.h"
#include "tests/support/ShellFixture.h"

namespace shelltest {
namespace {

// Launches the game with good resources, then switches it to a mirrored copy in which one file is
// missing or broken, and walks to the screen that needs that file. Each table row names the file,
// its replacement contents, the screen and whether that screen can still be built. The test counts
// the warnings logged on the way and then uses the screen, or checks that the previous one stayed.
enum class Screen { Home, Selection, Examination, Gallery };

// One row of the table at the end. An absent value for contents leaves the file out, while a
// present one replaces what it holds.
struct BadFile {
    const char* name;
    const char* file;                     // below res-normal/
    std::optional<std::string> contents;  // none: the file is missing
    Screen screen;
    bool comesUp;  // false: without it the screen cannot be built
};

class BadFilesTest : public ShellTest, public ::testing::WithParamInterface<BadFile> {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Every line goes to logLines, and those at WARNING or above are also kept apart for
        // counting.
        eng::Log::setSink([this](eng::LogLevel level, const std::string& line) {
            logLines.push_back(line);
            if (level >= eng::LogLevel::WARNING) {
                warnings.push_back(line);
            }
        });
        // Done with the intact resources, so the home screen exists before anything is damaged.
        launch(1136, 640);
        std::string error;
        ASSERT_TRUE(supporttest::mirrorResources(KV_SOURCE_RESOURCE_DIR, tmp->str("resources"),
                                                 std::string("res-normal/") + GetParam().file,
                                                 GetParam().contents, &error))
            << error;
        // From here on the game reads the resources with the one file missing or broken.
        eng::FileUtils::getInstance()->setResourceRoot(tmp->str("resources"));
        // Launching has already filled these caches. Without clearing them, a picture could come
        // from memory and the damaged file would never be read.
        eng::TextureCache::getInstance()->removeAllTextures();
        eng::ArmatureDataManager::getInstance()->clear();
        driver->advance(0.6f);
        // Only warnings caused by the test's own steps may count towards the single one expected.
        warnings.clear();
    }
    void TearDown() override {
        // Resource root and caches are shared by the whole process, so the next test would
        // otherwise start with the damaged copy.
        eng::FileUtils::getInstance()->setResourceRoot(KV_SOURCE_RESOURCE_DIR);
        eng::TextureCache::getInstance()->removeAllTextures();
        eng::ArmatureDataManager::getInstance()->clear();
        ShellTest::TearDown();
    }
    void tapPlay() {
        HomeLayer* home = find<HomeLayer>();
        ASSERT_NE(home, nullptr);
        ASSERT_NE(home->getPlayItem(), nullptr);
        driver->tap(worldCentre(home->getPlayItem()));
        driver->advance(0.6f);
    }
    // The one warning, naming the file.
    void expectToldOnce() {
        // ASSERT, because the next line reads the first element and an empty list has none.
        ASSERT_EQ(warnings.size(), 1u) << ::testing::PrintToString(warnings);
        EXPECT_NE(warnings[0].find(GetParam().file), std::string::npos) << warnings[0];
    }
    std::vector<std::string> warnings;
};

TEST_P(BadFilesTest, OneLineNamesTheFileAndTheGameGoesOn) {
    const BadFile& bad = GetParam();
    switch (bad.screen) {
        case Screen::Home: {
            // The home screen now showing was built from good files. Going to the selection and
            // back makes the game build it again from the damaged copy.
            tapPlay();
            ASSERT_NE(find<SelectLayer>(), nullptr);
            warnings.clear();  // the selection's own pictures are not in question here
            driver->pressBack();
            driver->advance(0.6f);
            expectToldOnce();
            // Without its layout there is no home to return to, so the walk ends here; the steps
            // below need a working play button.
            if (!bad.comesUp) {
                EXPECT_NE(find<SelectLayer>(), nullptr);  // nothing to go to: it stays
                return;
            }
            tapPlay();  // home works: play leads on
            EXPECT_NE(find<SelectLayer>(), nullptr);
            break;
        }
        case Screen::Selection: {
            tapPlay();
            expectToldOnce();
            if (!bad.comesUp) {
                EXPECT_NE(find<HomeLayer>(), nullptr);
                return;
            }
            SelectLayer* select = find<SelectLayer>();
            ASSERT_NE(select, nullptr);
            // Gives the cards time to settle before one is tapped.
            driver->advance(0.6f);
            ASSERT_NE(select->getPetButton(0), nullptr);
            driver->tap(worldCentre(select->getPetButton(0)));
            driver->advance(2.0f);
            EXPECT_EQ(chosenModels, std::vector<int>{MODEL_DOG1});
            break;
        }
        case Screen::Examination: {
            // Built directly instead of by choosing a pet. comesUp is not consulted here or for
            // the gallery, as all their rows have it true: even without its layout file, the
            // examination screen must be created.
            GameLayer* game = GameLayer::create();
            ASSERT_NE(game, nullptr);
            game->buildModelByIndex(MODEL_DOG1);
            eng::Director::getInstance()->replaceScene(game->createScene());
            driver->stepFrame();
            EXPECT_NE(game->getSurgicalTray(), nullptr);  // the tools have a tray to sit on
            EXPECT_NE(game->getModelLayer(), nullptr);
            // Checked after the model is built and a frame has run, so a second warning from
            // either would be caught.
            expectToldOnce();
            break;
        }
        case Screen::Gallery: {
            HomeLayer* home = find<HomeLayer>();
            ASSERT_NE(home, nullptr);
            driver->tap(worldCentre(home->getGalleryItem()));
            driver->advance(0.6f);
            GalleryLayer* gallery = find<GalleryLayer>();
            ASSERT_NE(gallery, nullptr);
            expectToldOnce();
            // Leaving through the play button shows that the gallery still reacts to touches.
            driver->tap(worldCentre(gallery->getPlayButton()));
            driver->advance(0.6f);
            EXPECT_NE(find<SelectLayer>(), nullptr);
            break;
        }
    }
}

// The file exists and can be read but cannot be decoded, which is a different failure from a
// missing one.
const std::string kNotAPicture = "no picture in here";
// Begins as proper JSON and breaks off inside the children array, like a file only partly written.
const std::string kTruncatedJson = R"({"widgetTree": {"children": [)";

// The names become part of the test names, so they must be unique and free of spaces and
// punctuation. Only the home and selection layouts stop their screen from coming up. The shared
// bg.jpg appears under both the selection and the gallery, because each screen loads it on its own
// path.
INSTANTIATE_TEST_SUITE_P(
    Files, BadFilesTest,
    ::testing::Values(
        BadFile{"HomeLayoutMissing", "config/home.json", std::nullopt, Screen::Home, false},
        BadFile{"HomeLayoutBroken", "config/home.json", kTruncatedJson, Screen::Home, false},
        BadFile{"HomePictureMissing", "content/bg/bg_home.jpg", std::nullopt, Screen::Home, true},
        BadFile{"HomePictureBroken", "content/bg/bg_home.jpg", kNotAPicture, Screen::Home, true},
        BadFile{"SelectionLayoutMissing", "config/select.json", std::nullopt, Screen::Selection,
                false},
        BadFile{"SelectionPictureMissing", "content/bg/bg.jpg", std::nullopt, Screen::Selection,
                true},
        BadFile{"SelectionPictureBroken", "content/bg/bg.jpg", kNotAPicture, Screen::Selection,
                true},
        BadFile{"SelectionBuntingMissing", "content/bg/select_bunting.png", std::nullopt,
                Screen::Selection, true},
        BadFile{"ExaminationLayoutMissing", "config/game.json", std::nullopt, Screen::Examination,
                true},
        BadFile{"ExaminationPictureBroken", "content/bg/bg_game.jpg", kNotAPicture,
                Screen::Examination, true},
        BadFile{"GalleryPictureMissing", "content/bg/bg.jpg", std::nullopt, Screen::Gallery, true}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return info.param.name; });

}  // namespace
}  // namespace shelltest
