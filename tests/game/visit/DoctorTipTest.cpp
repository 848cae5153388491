// The doctor's tip: its sentences, that every one fits its box, and when it can be closed.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "Classes/DesignSpace.h"
#include "Classes/base/GameText.h"
#include "engine/anim/Anim.h"
#include "engine/render/Render.h"
#include "tests/support/VisitFixture.h"

namespace visittest {
namespace {

class DoctorTipTest : public VisitTest {
protected:
    // A tip of `type` for `model` open over the running screen, its closes counted.
    DoctorTipLayer* open(ModelName model, DoctorTipype type) {
        DoctorTipLayer* t = DoctorTipLayer::create(model);
        t->m_fCloseCallback = [this](CoverLayer*) { ++closes; };
        t->showTip(type, model);
        eng::Director::getInstance()->getRunningScene()->addChild(t, 400);
        driver->stepFrame();
        return t;
    }
    bool isOpen(DoctorTipLayer* t) const { return t->getParent() != nullptr; }
    int closes = 0;
};

TEST_F(DoctorTipTest, SentencesNameThePetAndKeepTheirBlanks) {
    const struct {
        ModelName model;
        DoctorTipype type;
        const char* text;
    } cases[] = {
        {MODEL_DOG1, TIP_HURT, "Oh, no! Rover seems to be hurt! Let's investigate. "},
        {MODEL_CAT2, TIP_HURT, "Oh, no! Jackie seems to be hurt! Let's investigate. "},
        {MODEL_DOG2, TIP_HURT, "Oh, no! Ringo seems to be hurt! Let's investigate. "},
        {MODEL_CAT1, TIP_HURT, "Oh, no! Miss Pirss seems to be hurt! Let's investigate. "},
        {MODEL_CAT1, TIP_INVESTIGATE,
         "Try to drag the instruments to investigate internal injury."},
        {MODEL_DOG1, TIP_INVESTIGATE,
         "Try to drag the instruments to investigate internal injury."},
        {MODEL_DOG2, TIP_HEALED, "Congratulations! You healed Ringo! "},
        {MODEL_CAT2, TIP_RECOVERING,
         "Now that Jackie is recovering, choose some gifts and take a photo. "},
        {MODEL_DOG1, TIP_OUTER_CURED, " "},  // no sentence: the label keeps its blank
    };
    for (const auto& c : cases) {
        clearTold();
        DoctorTipLayer* t = DoctorTipLayer::create(c.model);
        t->showTip(c.type, c.model);
        EXPECT_EQ(t->m_eTipType, c.type);
        EXPECT_EQ(t->getLabel()->getString(), c.text) << c.model << " " << c.type;
        if (c.type != TIP_OUTER_CURED) {
            ASSERT_EQ(told("tip_shown").size(), 1u);
            EXPECT_EQ(told("tip_shown")[0].fields["type"], static_cast<int>(c.type));
            EXPECT_EQ(told("tip_shown")[0].fields["text"], c.text);
        }
    }
}

// A texts table of the language folder, written into a folder of the test's own that the
// search paths try first; the old paths and table come back afterwards.
class TranslatedTipTest : public DoctorTipTest {
protected:
    void TearDown() override {
        if (!savedPaths.empty()) {
            eng::FileUtils::getInstance()->setSearchPaths(savedPaths);
            eng::FileUtils::getInstance()->purgeCachedEntries();
            GameText::getInstance()->reload();
        }
        DoctorTipTest::TearDown();
    }
    void useTable(const std::string& json) {
        auto* files = eng::FileUtils::getInstance();
        if (savedPaths.empty()) {
            savedPaths = files->getSearchPaths();
        }
        std::filesystem::create_directories(tableDir.path() / "config");
        std::ofstream(tableDir.path() / "config" / "texts.json") << json;
        files->setSearchPaths(savedPaths);
        files->addSearchPath(tableDir.str() + "/", true);
        files->purgeCachedEntries();
        GameText::getInstance()->reload();
    }
    shelltest::TempDir tableDir;
    std::vector<std::string> savedPaths;
};

// A translation is never a format: one whose placeholders differ from the English gives way
// to the English with one log line, and a long one is shown whole.
TEST_F(TranslatedTipTest, TranslationsAreNeverFormatsAndNeverCut) {
    const std::string hurt = "Oh, no! %s seems to be hurt! Let's investigate. ";
    const std::string english = "Oh, no! Rover seems to be hurt! Let's investigate. ";
    std::string longText = "Ça fait mal à %s ?";
    while (longText.size() < 300) {
        longText += " Ça va guérir, é à ç.";  // two-byte letters across the old 255-byte cut
    }
    const std::string longShown = GameText::withName(longText, "Rover");
    const struct {
        const char* what;
        std::string translated;  // of the hurt sentence
        std::string shown;
        int warnings;
    } cases[] = {
        {"names the pet", "Oh non ! %s a mal ! 100 %% sûr.", "Oh non ! Rover a mal ! 100 % sûr.",
         0},
        {"three names", "%s %s %s", english, 1},
        {"writes memory", "%s%n", english, 1},
        {"a number", "%d ans, %s", english, 1},
        {"no name", "Quelqu'un a mal.", english, 1},
        {"longer than 255 bytes", longText, longShown, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        nlohmann::json table = {{"language", "fr"}, {"texts", {{hurt, c.translated}}}};
        logLines.clear();
        useTable(table.dump());
        DoctorTipLayer* t = DoctorTipLayer::create(MODEL_DOG1);
        t->showTip(TIP_HURT, MODEL_DOG1);
        EXPECT_EQ(t->getLabel()->getString(), c.shown);
        EXPECT_EQ(countLog("other placeholders than the English"), c.warnings);
    }
    ASSERT_GT(longShown.size(), 255u);
}

// A table whose members have the wrong types costs those members, not the launch.
TEST_F(TranslatedTipTest, ATableWithMembersOfTheWrongTypeStillLoads) {
    const std::string hurt = "Oh, no! %s seems to be hurt! Let's investigate. ";
    for (const nlohmann::json& language :
         {nlohmann::json(5), nlohmann::json::array(), nlohmann::json(nullptr)}) {
        SCOPED_TRACE(language.dump());
        nlohmann::json table = {{"language", language},
                                {"texts", {{hurt, "%s a mal."}, {"Rover", 7}}},
                                {"clips", "none"}};
        useTable(table.dump());
        EXPECT_EQ(GameText::getInstance()->language(), "en");
        DoctorTipLayer* t = DoctorTipLayer::create(MODEL_DOG1);
        t->showTip(TIP_HURT, MODEL_DOG1);
        EXPECT_EQ(t->getLabel()->getString(), "Rover a mal.");
    }
}

TEST_F(DoctorTipTest, EverySentenceFitsItsBoxForEveryPetOnBothScreens) {
    for (const auto& frame : {eng::Size(1136, 640), eng::Size(1920, 1080)}) {
        launch(frame.width, frame.height);
        float missPirssRecovering = 0;
        float healed = 0;
        for (int m = 0; m < 4; ++m) {
            for (DoctorTipype type : {TIP_HURT, TIP_INVESTIGATE, TIP_HEALED, TIP_RECOVERING}) {
                const auto model = static_cast<ModelName>(m);
                DoctorTipLayer* t = DoctorTipLayer::create(model);
                t->showTip(type, model);
                const std::string& text = t->getLabel()->getString();
                const float size = t->getFontSize();
                EXPECT_LE(size, DoctorTipLayer::kFontSize);
                // Measured apart from the tip: the lines fit 300 units, no word is split.
                eng::Label* probe =
                    eng::Label::createWithTTF(text, DoctorTipLayer::kFontFile, size,
                                              eng::Size(DoctorTipLayer::kTextWidth, 0));
                EXPECT_LE(probe->getContentSize().height, DoctorTipLayer::kTextHeight)
                    << frame.width << " " << text;
                std::istringstream words(text);
                std::string word;
                while (words >> word) {
                    eng::Label* w =
                        eng::Label::createWithTTF(word, DoctorTipLayer::kFontFile, size);
                    EXPECT_LE(w->getContentSize().width, DoctorTipLayer::kTextWidth) << word;
                }
                // The box stays as laid out, in the middle of the speech box.
                EXPECT_EQ(t->getLabel()->getDimensions(), eng::Size(340, 300));
                if (type == TIP_RECOVERING && model == MODEL_CAT1) {
                    missPirssRecovering = size;
                }
                if (type == TIP_HEALED) {
                    healed = size;
                }
            }
        }
        // At 45 the longest sentence wraps to six lines and runs out of its box, and
        // "Congratulations!" alone is wider than the box.
        EXPECT_LT(missPirssRecovering, DoctorTipLayer::kFontSize);
        EXPECT_LT(healed, DoctorTipLayer::kFontSize);
    }
}

TEST_F(DoctorTipTest, ClosesOnlyOnATapReleasedAfterTheDoctorFinished) {
    DoctorTipLayer* t = open(MODEL_CAT1, TIP_HURT);
    eng::RefPtr<DoctorTipLayer> keep(t);
    driver->advance(1.0f);
    driver->tap(SCREEN_SIZE.width / 2, SCREEN_SIZE.height / 2);
    EXPECT_TRUE(isOpen(t));
    // Not yet, but the tap is answered: the speech box nods at once and settles.
    driver->stepFrames(2);
    EXPECT_GT(t->getDialogBox()->getScale(), 1.0f);
    driver->advance(0.3f);
    EXPECT_FLOAT_EQ(t->getDialogBox()->getScale(), 1.0f);
    // A touch begun while he talks and lifted after he finished closes it.
    driver->touchDown(eng::Vec2(100, 100));
    driver->stepFrame();
    driver->advance(1.3f);  // the doctor's movement: 54 frames at 24 per second
    ASSERT_TRUE(t->canClose());
    driver->touchUp(eng::Vec2(100, 100));
    driver->stepFrame();
    EXPECT_FALSE(isOpen(t));
    EXPECT_EQ(closes, 1);
    ASSERT_EQ(told("tip_closed").size(), 1u);
    EXPECT_EQ(told("tip_closed")[0].fields["type"], 0);
    driver->tap(SCREEN_SIZE.width / 2, SCREEN_SIZE.height / 2);
    EXPECT_EQ(closes, 1);
}

TEST_F(DoctorTipTest, ADoctorWhoNeverFinishesStillLetsTheChildCloseTheTip) {
    DoctorTipLayer* t = open(MODEL_DOG2, TIP_HURT);
    eng::RefPtr<DoctorTipLayer> keep(t);
    ASSERT_NE(t->getDoctor(), nullptr);
    t->getDoctor()->getAnimation()->play("tick", -1, 1);  // loops: never completes
    driver->advance(DoctorTipLayer::kCloseFallbackSeconds - 0.2f);
    driver->tap(SCREEN_SIZE.width / 2, SCREEN_SIZE.height / 2);
    EXPECT_TRUE(isOpen(t));
    driver->advance(0.3f);
    EXPECT_EQ(countLog("the doctor's movement did not end"), 1);
    driver->tap(SCREEN_SIZE.width / 2, SCREEN_SIZE.height / 2);
    EXPECT_FALSE(isOpen(t));
    EXPECT_EQ(closes, 1);

    // Without any doctor there is nothing to wait for.
    DoctorTipLayer* lone = open(static_cast<ModelName>(7), TIP_INVESTIGATE);
    eng::RefPtr<DoctorTipLayer> keepLone(lone);
    EXPECT_EQ(lone->getDoctor(), nullptr);
    driver->tap(SCREEN_SIZE.width / 2, SCREEN_SIZE.height / 2);
    EXPECT_FALSE(isOpen(lone));
    EXPECT_EQ(closes, 2);
}

TEST_F(DoctorTipTest, BackKeyWithTheTipOpenReachesTheExamination) {
    GameLayer* g = startVisit(MODEL_CAT1, INJURE_RASH);
    ASSERT_NE(g, nullptr);
    ASSERT_NE(tip(), nullptr);
    driver->pressBack();
    EXPECT_NE(g->getChildByName("back"), nullptr);
    EXPECT_NE(tip(), nullptr);
}

}  // namespace
}  // namespace visittest
