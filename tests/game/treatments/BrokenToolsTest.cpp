// A tool animation file that is broken, or that lacks the treatment's movement, costs the
// animation and one log line; the treatment still goes on to its next step.
#include "Classes/layers/FeverTreatLayer.h"
#include "Classes/layers/LouseTreatLayer.h"
#include "Classes/model/InjureInfo.h"
#include "Classes/model/InjureManger.h"
#include "Classes/model/KdToolUtil.h"
#include "tests/game/treatments/TreatmentFixture.h"

namespace treattest {
namespace {

// Runs the fever and lice treatments with tool animations that cannot be played and checks that
// each still reaches its next step with one log line. Each case names a pet, a treatment and a
// fixture folder. The treatment opens on the real resources, then the folder is put in front of
// them, and a drag onto the body area triggers the animation.
struct BrokenCase {
    const char* name;
    ModelName model;
    int kind;
    const char* fixture;  // folder put before the real resources
};

class BrokenToolsTest : public TreatmentTest, public ::testing::WithParamInterface<BrokenCase> {
protected:
    void useFixture(const char* folder) {
        // Drops the tool animation already loaded for this pet; a cached copy would hide the
        // fixture's file.
        KdToolUtil::releaseArmture(GetParam().model);
        auto* files = eng::FileUtils::getInstance();
        std::vector<std::string> paths = files->getSearchPaths();
        // Goes in front because search paths are tried in order. Files the folder does not contain
        // are still found in the real resources.
        paths.insert(paths.begin(), std::string(KV_TEST_FIXTURES) + "/" + folder + "/");
        files->setSearchPaths(paths);
    }
    eng::Rect area(const char* name) { return InjureManger::getInstance()->getBoneRect(name); }
};

TEST_P(BrokenToolsTest, TheStepEndsWithoutItsAnimation) {
    const BrokenCase c = GetParam();
    open(c.model, c.kind);
    // Comes after open, so the treatment's screen is built from intact files and only the later
    // tool animation is affected.
    useFixture(c.fixture);
    if (c.kind == INJURE_FEVER) {
        kids::KDTargetRectSprite* syringe = static_cast<FeverTreatLayer*>(m_screen)->getSyringe();
        dragTo(shelltest::worldCentre(syringe), aimAt(syringe, centreOf(area("dazhen"))), 6);
        // Checked without advancing time: with no animation to wait for, the cure comes within the
        // drag itself.
        EXPECT_EQ(m_cures, 1);
        EXPECT_EQ(countLog("the needle animation is skipped"), 1);
    } else {
        auto* screen = static_cast<LouseTreatLayer*>(m_screen);
        kids::KDTargetRectSprite* tweezers = screen->getTweezers();
        dragTo(shelltest::worldCentre(tweezers), aimAt(tweezers, centreOf(area("insects"))), 6);
        // Unlike the fever case, this one needs time to pass before the result shows.
        driver->advance(0.4f);
        // The picking has gone through: the louse is gone, its spot shows and the tweezers are put
        // out of sight.
        EXPECT_FALSE(screen->getLouse()->isVisible());
        EXPECT_TRUE(screen->getSpot()->isVisible());
        EXPECT_FALSE(tweezers->isVisible());
        EXPECT_EQ(countLog("the tick animation is skipped"), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenToolsTest,
    ::testing::Values(BrokenCase{"FeverBroken", MODEL_DOG1, INJURE_FEVER, "broken_tools"},
                      BrokenCase{"FeverNoNeedle", MODEL_CAT2, INJURE_FEVER, "still_tools"},
                      BrokenCase{"LiceBroken", MODEL_DOG1, INJURE_LOUSE, "broken_tools"},
                      BrokenCase{"LiceNoTick", MODEL_CAT2, INJURE_LOUSE, "still_tools"}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return info.param.name; });

}  // namespace
}  // namespace treattest
