// What the treatments take from the shipped animations and pictures: every pet has the body
// areas they aim at, every pet's tool animation has an "needle" that ends and a "tick" that
// loops, and every picture they show loads.
#include "Classes/model/KdToolUtil.h"
#include "Classes/model/ModelLayer.h"
#include "engine/anim/Anim.h"
#include "engine/render/Render.h"
#include "tests/game/treatments/TreatmentFixture.h"

namespace treattest {
namespace {

// Loads the shipped resources and checks what the treatments rely on, so a missing asset fails
// here by name and not in the middle of a treatment. The parameterized test runs once for each of
// four pets and looks at the pet's bones and then at its tool animation. The picture test uses the
// same fixture but runs once, and must not call GetParam because it has no parameter.
class TreatmentAssetsTest : public TreatmentTest,
                            public ::testing::WithParamInterface<ModelName> {};

TEST_P(TreatmentAssetsTest, BodyAreasAndToolMovementsArePresent) {
    launch(960, 640);
    ModelLayer* pet = ModelLayer::create(GetParam());
    ASSERT_NE(pet, nullptr);
    for (const char* bone : {"dazhen", "ear red", "kouchou", "insects", "rash", "neck"}) {
        eng::Bone* b = pet->getArmature()->getBone(bone);
        ASSERT_NE(b, nullptr) << bone;
        // A bone can exist without showing anything. The width check matters as well, since an
        // area of zero width gives a tool nothing to aim at.
        EXPECT_NE(b->getDisplayRenderNode(), nullptr) << bone;
        EXPECT_GT(b->getDisplayRenderNode()->getContentSize().width, 0.0f) << bone;
    }
    eng::Armature* tools = KdToolUtil::getToolArmture(GetParam());
    ASSERT_NE(tools, nullptr);
    // Points into the armature's own data, so it is valid only while the armature lives.
    const eng::ArmatureData* data = &tools->getArmatureData();
    // The injection's end cures the fever; the picking's first loop ends it.
    const int needle = data->movementIndex("needle");
    const int tick = data->movementIndex("tick");
    // Both indices must be checked before use: a negative one cast to size_t would read far
    // outside the movements.
    ASSERT_GE(needle, 0);
    ASSERT_GE(tick, 0);
    EXPECT_FALSE(data->movements[static_cast<size_t>(needle)].loop);
    EXPECT_TRUE(data->movements[static_cast<size_t>(tick)].loop);
}

INSTANTIATE_TEST_SUITE_P(Pets, TreatmentAssetsTest,
                         ::testing::Values(MODEL_DOG1, MODEL_CAT2, MODEL_DOG2, MODEL_CAT1),
                         [](const ::testing::TestParamInfo<ModelName>& info) {
                             // Names each run after its pet in place of a bare number.
                             return modelName(info.param);
                         });

TEST_F(TreatmentAssetsTest, EveryPictureLoads) {
    launch(960, 640);
    std::vector<std::string> files = {
        "content/game/surgicaltray.png", "content/game/workdrum_d.png",
        "content/game/dazhen.png",       "content/game/magnify_1.png",
        "content/game/magnify_4.png",    "content/game/toothbrush_d.png",
        "content/game/insects.png",      "content/game/tweezers_d.png",
        "content/game/tweezers_u.png",   "content/game/tweezers_2_d.png",
        "content/game/cotton_1.png",     "content/game/cotton_2.png",
        "content/game/bottle_off.png",   "content/game/bottle_open.png",
        "content/game/skin_2.png",       "content/game/point.png",
        "content/game/circle.png",
    };
    // Eleven necklets, 0 to 10, each with a full picture and an icon. Together with the 17 files
    // above that makes 39.
    for (int i = 0; i < 11; ++i) {
        files.push_back("content/necklet/necklet_" + std::to_string(i) + ".png");
        files.push_back("content/necklet/icon/necklet_" + std::to_string(i) + ".png");
    }
    for (const std::string& file : files) {
        // An EXPECT inside the loop, so one run lists all missing pictures.
        EXPECT_NE(eng::TextureCache::getInstance()->addImage(file), nullptr) << file;
    }
    // Only the presence of the sound file is checked; it is not decoded.
    EXPECT_TRUE(eng::FileUtils::getInstance()->isFileExist("tools/woundplast_pick.mp3"));
}

}  // namespace
}  // namespace treattest
