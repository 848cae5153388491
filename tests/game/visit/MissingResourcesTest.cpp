// An examination whose pictures, layout and animations cannot be found: every stage still
// runs without a crash, with log lines naming what is missing.
#include "Classes/DesignSpace.h"
#include "Classes/model/InjureManger.h"
#include "engine/anim/Anim.h"
#include "engine/render/Render.h"
#include "tests/support/VisitFixture.h"

namespace visittest {
namespace {

TEST_F(VisitTest, AVisitWithoutItsResourcesLogsAndGoesOn) {
    auto* files = eng::FileUtils::getInstance();
    const std::vector<std::string> paths = files->getSearchPaths();
    files->setSearchPaths({"audio"});  // sounds only: no layout, pictures or animations
    eng::ArmatureDataManager::getInstance()->clear();
    eng::TextureCache::getInstance()->removeAllTextures();

    eng::Random::seed(static_cast<uint32_t>(seedFor(MODEL_CAT2, INJURE_BONE_BREAK)));
    GameLayer* g = GameLayer::create();
    ASSERT_NE(g, nullptr);
    g->buildModelByIndex(MODEL_CAT2);
    eng::Director::getInstance()->replaceScene(g->createScene());
    driver->stepFrame();
    EXPECT_EQ(countLog("no background content/bg/bg_game.jpg"), 1);
    EXPECT_EQ(countLog("cannot read config/game.json"), 1);
    EXPECT_EQ(g->getModelLayer(), nullptr);
    EXPECT_EQ(countLog("no pet for model 1"), 1);

    // No doctor to wait for: the first tap closes the tip; no tool pictures, no tools.
    ASSERT_NE(tip(), nullptr);
    driver->tap(SCREEN_SIZE.width / 2, SCREEN_SIZE.height / 2);
    EXPECT_EQ(tip(), nullptr);
    driver->advance(0.6f);

    // The later stages, reached directly, stay on this screen without their pieces.
    g->didExternalInjureCure();
    EXPECT_EQ(g->getXrayTool(), nullptr);
    driver->stepFrame();
    g->externalInjuredidFound();
    EXPECT_EQ(g->getTreatLayer(), nullptr);
    g->didCureFinish();
    EXPECT_EQ(countLog("no ribbons content/ribbon/ribbon_fall.plist"), 1);
    driver->advance(4.6f);
    EXPECT_EQ(dressCalls, std::vector<ModelName>{MODEL_CAT2});

    files->setSearchPaths(paths);
}

}  // namespace
}  // namespace visittest
