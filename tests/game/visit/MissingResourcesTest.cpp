// An examination whose pictures, layout and animations cannot be found: every stage still
// runs without a crash, with log lines naming what is missing. A pet whose animation file alone
// is missing or broken: every screen that shows the pet says so once, and back still leaves.
#include <optional>

#include "Classes/layers/DressLayer.h"
#include "Classes/layers/HomeLayer.h"
#include "Classes/layers/SelectLayer.h"
#include "Classes/Depends/extend/KDDialog.h"
#include "Classes/DesignSpace.h"
#include "Classes/model/InjureManger.h"
#include "engine/anim/Anim.h"
#include "engine/render/Render.h"
#include "tests/support/ResourceMirror.h"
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
    EXPECT_EQ(countLog("content/bg/bg_game.jpg"), 1);
    EXPECT_EQ(countLog("config/game.json"), 1);
    EXPECT_EQ(countLog("surgicaltray"), 0);  // not missing once more
    EXPECT_EQ(g->getModelLayer(), nullptr);
    EXPECT_EQ(countLog("armature file \"ani/cat2/cat2.ExportJson\" not found"), 1);

    // No doctor to wait for: the first tap after the tip's first moment closes it; no tool
    // pictures, no tools.
    ASSERT_NE(tip(), nullptr);
    driver->advance(TapGuard::kSeconds);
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

struct PetFileFault {
    const char* name;
    std::optional<std::string> contents;  // none: the file is missing
    const char* told;                     // part of the one log line
};

class BrokenPetTest : public VisitTest, public ::testing::WithParamInterface<PetFileFault> {
protected:
    static constexpr const char* kPetFile = "ani/dog1/dog1.ExportJson";

    // The shipped resources with the dog's animation file missing or broken.
    void SetUp() override {
        VisitTest::SetUp();
        std::string error;
        ASSERT_TRUE(supporttest::mirrorResources(KV_SOURCE_RESOURCE_DIR, tmp->str("resources"),
                                                 std::string("res-normal/") + kPetFile,
                                                 GetParam().contents, &error))
            << error;
        eng::FileUtils::getInstance()->setResourceRoot(tmp->str("resources"));
        eng::ArmatureDataManager::getInstance()->clear();
        logLines.clear();
    }
    void TearDown() override {
        eng::FileUtils::getInstance()->setResourceRoot(KV_SOURCE_RESOURCE_DIR);
        eng::ArmatureDataManager::getInstance()->clear();
        VisitTest::TearDown();
    }
    // The one line about the pet's file: it names the file and its fault.
    void expectToldOnce() {
        EXPECT_EQ(countLog("armature"), 1);
        EXPECT_EQ(countLog(std::string("armature file \"") + kPetFile + "\" " + GetParam().told),
                  1);
        EXPECT_EQ(countLog("body area"), 0);
    }
    // Back, then yes: the pet selection.
    void leaveByBack(eng::Node* screen) {
        driver->advance(0.6f);
        tapWidget(screen, "public_btn_back");
        driver->advance(0.6f);
        auto* dialog = find<kids::KDDialog>();
        ASSERT_NE(dialog, nullptr);
        tapWidget(dialog->getStudioRoot(), "popup_btn_yes");
        driver->advance(0.6f);
        EXPECT_NE(find<SelectLayer>(), nullptr);
    }
};

TEST_P(BrokenPetTest, TheExaminationSaysSoOnceAndBackStillLeaves) {
    GameLayer* g = startVisit(MODEL_DOG1, INJURE_FEVER);
    ASSERT_NE(g, nullptr);
    driver->stepFrame();
    EXPECT_EQ(g->getModelLayer(), nullptr);
    // The outer injuries are still treated; the instruments come, with no pet to search (the
    // x-ray and the magnifier ask for it again).
    closeTip();
    treatOuterInjuries();
    ASSERT_NE(g->getXrayTool(), nullptr);
    ASSERT_NE(g->getMagnifierTool(), nullptr);
    expectToldOnce();
    leaveByBack(g->getUIRoot());
    expectToldOnce();
}

TEST_P(BrokenPetTest, TheDressUpScreenSaysSoOnceAndTheVisitStays) {
    HomeLayer* home = find<HomeLayer>();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(DressLayer::create("config/dressup.json", MODEL_DOG1), nullptr);
    GameLayer::openDressLayer(MODEL_DOG1);
    driver->stepFrames(2);
    EXPECT_EQ(find<HomeLayer>(), home);
    expectToldOnce();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenPetTest,
    ::testing::Values(
        PetFileFault{"Missing", std::nullopt, "not found"},
        PetFileFault{"Truncated", std::string(R"({"format": 1, "armature": "dog1", )"),
                     "rejected: not valid JSON"},
        PetFileFault{"NotAnArmature", std::string(R"({"format": 1, "bones": 3})"), "rejected"}),
    [](const ::testing::TestParamInfo<PetFileFault>& info) { return info.param.name; });

}  // namespace
}  // namespace visittest
