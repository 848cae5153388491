// Every treatment a pet can have (the fracture's too, as the hand of the full visits needs it),
// played to its cure by touches only, at both window sizes: one cure, the tray gone, nothing left
// in the hand.
#include "Classes/layers/TreatLayer.h"
#include "engine/render/Render.h"
#include "Classes/model/InjureInfo.h"
#include "tests/game/treatments/TreatmentFixture.h"

namespace treattest {
namespace {

struct FinishCase {
    ModelName model;
    int kind;
    eng::Size frame;
};

class FinishEveryTreatmentTest : public TreatmentTest,
                                 public ::testing::WithParamInterface<FinishCase> {};

// Visible sprites under `node` showing the tray's picture.
int traysShown(eng::Node* node) {
    if (node == nullptr || !node->isVisible()) {
        return 0;
    }
    auto* sprite = dynamic_cast<eng::Sprite*>(node);
    const std::string tray = "content/game/surgicaltray.png";
    int n = 0;
    if (sprite != nullptr && sprite->getTexture() != nullptr) {
        const std::string& path = sprite->getTexture()->getPath();
        n += path.size() >= tray.size() &&
             path.compare(path.size() - tray.size(), tray.size(), tray) == 0;
    }
    for (eng::Node* child : node->getChildren()) {
        n += traysShown(child);
    }
    return n;
}

TEST_P(FinishEveryTreatmentTest, PlayedToItsCureOnce) {
    const FinishCase c = GetParam();
    open(c.model, c.kind, c.frame.width, c.frame.height);
    eng::Node* scene = eng::Director::getInstance()->getRunningScene();
    ASSERT_EQ(traysShown(scene), 1);
    ASSERT_TRUE(hand().finish(m_screen));
    driver->advance(1.0f);
    EXPECT_EQ(m_cures, 1);
    EXPECT_EQ(m_curedKinds, std::vector<int>{c.kind});
    // The tray and its tools are gone from the screen with the cure.
    EXPECT_EQ(m_screen->m_pTray, nullptr);
    EXPECT_EQ(traysShown(scene), 0);
    EXPECT_EQ(childrenAtDepth(m_screen, 200), 0);
}

std::vector<FinishCase> finishCases() {
    std::vector<FinishCase> cases;
    for (eng::Size frame : {eng::Size(1136, 640), eng::Size(1920, 1080)}) {
        for (ModelName model : {MODEL_DOG1, MODEL_CAT2, MODEL_DOG2, MODEL_CAT1}) {
            for (int kind :
                 {INJURE_RASH, INJURE_BONE_BREAK, INJURE_LOUSE, INJURE_FEVER, INJURE_HALITOSIS}) {
                if (kind == INJURE_HALITOSIS && !isDogModel(model)) {
                    continue;  // cats never have bad breath
                }
                cases.push_back({model, kind, frame});
            }
        }
    }
    return cases;
}

std::string finishName(const ::testing::TestParamInfo<FinishCase>& info) {
    const char* const kinds[] = {"", "", "Rash", "Bone", "Lice", "Fever", "Breath"};
    return modelName(info.param.model) + kinds[info.param.kind] + "_" +
           std::to_string(static_cast<int>(info.param.frame.width));
}

INSTANTIATE_TEST_SUITE_P(Pets, FinishEveryTreatmentTest, ::testing::ValuesIn(finishCases()),
                         finishName);

}  // namespace
}  // namespace treattest
