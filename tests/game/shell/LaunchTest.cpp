// Start-up: the design space for several frames, the search paths, the sound setting across
// a restart, and the trip to the background.
#include <fstream>
#include <sstream>

#include "Classes/DesignSpace.h"
#include "Classes/base/KDAudioPlayer.h"
#include "Classes/layers/HomeLayer.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/Helper.h"
#include "tests/support/ShellFixture.h"

namespace shelltest {
namespace {

struct FrameCase {
    float frameW, frameH;
    float scale;
    float screenW, screenH;
    float offsetW, offsetH;
};

class LaunchTest : public ShellTest {};

TEST_F(LaunchTest, DesignSpaceFollowsTheFrame) {
    const FrameCase cases[] = {
        {1920, 1080, 1.6875f, 1137.78f, 640, 88.89f, 0},
        {2048, 1536, 2.1333f, 960, 720, 0, 40},
        {960, 640, 1, 960, 640, 0, 0},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.frameW) + " x " + std::to_string(c.frameH));
        launch(c.frameW, c.frameH);
        EXPECT_NEAR(DESIGN_SCALE, c.scale, 1e-3);
        EXPECT_NEAR(SCREEN_SIZE.width, c.screenW, 1e-2);
        EXPECT_NEAR(SCREEN_SIZE.height, c.screenH, 1e-2);
        EXPECT_NEAR(DESIGN_OFFSET.width, c.offsetW, 1e-2);
        EXPECT_NEAR(DESIGN_OFFSET.height, c.offsetH, 1e-2);
        EXPECT_EQ(RESOLUTION_TYPE, 0);  // HD stays off, even for a 2048 frame
        EXPECT_EQ(DESIGN_SIZE.width, 960);
        EXPECT_EQ(DESIGN_SIZE.height, 640);
        // The middle of the design frame is the middle of the screen.
        eng::Vec2 centre = CFVec2InDesignFrame(480, 320);
        EXPECT_NEAR(centre.x, c.screenW / 2, 1e-2);
        EXPECT_NEAR(centre.y, c.screenH / 2, 1e-2);
        // A point from the bottom-left corner stays by that corner, whatever the offset.
        EXPECT_EQ(CFVec2FromBottomLeft(112, 290), eng::Vec2(112, 290));
        // The engine shows the whole visible screen, nothing cropped.
        eng::View* view = eng::Director::getInstance()->getView();
        EXPECT_NEAR(view->getVisibleSize().width, SCREEN_SIZE.width, 1e-2);
        EXPECT_NEAR(view->getVisibleSize().height, SCREEN_SIZE.height, 1e-2);
        EXPECT_DOUBLE_EQ(eng::Director::getInstance()->getAnimationInterval(), 1.0 / 60.0);
        EXPECT_NE(find<HomeLayer>(), nullptr);
    }
}

TEST_F(LaunchTest, FrameResizeRecomputesTheDesignSpace) {
    launch(960, 640);
    eng::Director::getInstance()->getView()->setFrameSize(1920, 1080);
    app->onFrameResized();
    EXPECT_NEAR(SCREEN_SIZE.width, 1137.78f, 1e-2);
    EXPECT_NEAR(DESIGN_OFFSET.width, 88.89f, 1e-2);
    EXPECT_NEAR(eng::Director::getInstance()->getVisibleSize().width, 1137.78f, 1e-2);
}

TEST_F(LaunchTest, SearchPathsPutTheLanguageFolderFirst) {
    struct {
        std::string language;
        std::vector<std::string> paths;
    } cases[] = {
        {"", {"res-normal", "audio", "fonts"}},
        {"de", {"res-normal-de", "res-normal", "audio", "fonts"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("language \"" + c.language + "\"");
        launch(1136, 640, c.language);
        EXPECT_EQ(eng::FileUtils::getInstance()->getSearchPaths(), c.paths);
    }
    // The layouts and sounds the screens ask for resolve through them.
    EXPECT_FALSE(eng::FileUtils::getInstance()->fullPathForFilename("config/home.json").empty());
    EXPECT_FALSE(eng::FileUtils::getInstance()->fullPathForFilename("ui/button_play.mp3").empty());
}

TEST_F(LaunchTest, SoundStateSurvivesARestartAndDrivesBothVolumes) {
    launch(1136, 640);
    // First run: nothing stored, sound on.
    EXPECT_FLOAT_EQ(audio->getState().musicVolume, 0.8f);
    EXPECT_FLOAT_EQ(audio->getState().effectsVolume, 1.0f);
    auto* home = find<HomeLayer>();
    ASSERT_NE(home, nullptr);
    auto* music =
        eng::ui::Helper::seekWidgetByName<eng::ui::CheckBox>(home->getUIRoot(), "public_btn_music");
    ASSERT_NE(music, nullptr);
    EXPECT_FALSE(music->isSelected());

    // The child mutes: both volumes drop at once and the click is silent.
    audio->clearCalls();
    driver->tap(worldCentre(music));
    EXPECT_TRUE(music->isSelected());
    EXPECT_FLOAT_EQ(audio->getState().musicVolume, 0.0f);
    EXPECT_FLOAT_EQ(audio->getState().effectsVolume, 0.0f);
    EXPECT_EQ(effects(), std::vector<std::string>{"ui/button_common.mp3"});
    {
        std::ifstream in(tmp->str("settings.json"));
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_NE(text.str().find("music_state"), std::string::npos) << text.str();
    }

    // Restart: the stored state is applied before the home screen starts its music.
    restart(1136, 640);
    const auto& calls = audio->getCalls();
    size_t firstMusic = calls.size();
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].kind == eng::AudioCall::Kind::PlayMusic) {
            firstMusic = i;
            break;
        }
    }
    ASSERT_LT(firstMusic, calls.size());
    bool musicMutedBefore = false, effectsMutedBefore = false;
    for (size_t i = 0; i < firstMusic; ++i) {
        if (calls[i].kind == eng::AudioCall::Kind::MusicVolume && calls[i].volume == 0.0f) {
            musicMutedBefore = true;
        }
        if (calls[i].kind == eng::AudioCall::Kind::EffectsVolume && calls[i].volume == 0.0f) {
            effectsMutedBefore = true;
        }
    }
    EXPECT_TRUE(musicMutedBefore);
    EXPECT_TRUE(effectsMutedBefore);
    EXPECT_EQ(calls[firstMusic].file, "bg/step-by-step.m4a");
    home = find<HomeLayer>();
    ASSERT_NE(home, nullptr);
    music =
        eng::ui::Helper::seekWidgetByName<eng::ui::CheckBox>(home->getUIRoot(), "public_btn_music");
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->isSelected());  // ticked means muted

    // Switching the sound back on gives an audible click and the volumes back.
    driver->tap(worldCentre(music));
    EXPECT_FALSE(music->isSelected());
    EXPECT_FLOAT_EQ(audio->getState().musicVolume, 0.8f);
    EXPECT_FLOAT_EQ(audio->getState().effectsVolume, 1.0f);
    eng::UserDefault::getInstance()->reload();
    EXPECT_TRUE(eng::UserDefault::getInstance()->getBoolForKey("music_state", false));
}

TEST_F(LaunchTest, BackgroundPausesTheMusicAndStopsTheEffects) {
    launch(1136, 640);
    KDAudioPlayer::getInstance()->playEffectLoop("ui/the stars flash.mp3");
    ASSERT_EQ(audio->getState().effects.size(), 1u);
    auto* director = eng::Director::getInstance();
    unsigned int frames = director->getTotalFrames();

    driver->enterBackground();
    EXPECT_TRUE(audio->getState().musicPaused);
    EXPECT_TRUE(audio->getState().effects.empty());
    EXPECT_TRUE(director->isPaused());
    driver->stepFrames(3);
    EXPECT_EQ(director->getTotalFrames(), frames);  // no frames while away

    driver->enterForeground();
    EXPECT_FALSE(audio->getState().musicPaused);
    EXPECT_TRUE(audio->getState().musicStarted);
    EXPECT_TRUE(audio->getState().effects.empty());  // the loop does not come back
    EXPECT_FALSE(director->isPaused());
    driver->stepFrame();
    EXPECT_EQ(director->getTotalFrames(), frames + 1);
}

}  // namespace
}  // namespace shelltest
