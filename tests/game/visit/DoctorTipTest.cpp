// The doctor's tip: its sentences, that every one fits its box, when it can be closed, and
// that it leaves the back button in sight and in reach.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "Classes/DesignSpace.h"
#include "Classes/Depends/extend/TapGuard.h"
#include "Classes/base/GameText.h"
#include "app/SceneDump.h"
#include "engine/anim/Anim.h"
#include "engine/render/Render.h"
#include "tests/support/VisitFixture.h"

namespace visittest {
namespace {

class DoctorTipTest : public VisitTest {
protected:
    // A tip of `type` for `model` open over the running screen, its closes counted.
    DoctorTipLayer* open(ModelName model, DoctorTipype type) {
        // The returned pointer is borrowed. A test that looks at the tip after it has closed must
        // hold a reference of its own, since the scene lets go of it then.
        DoctorTipLayer* t = DoctorTipLayer::create(model);
        t->m_fCloseCallback = [this](CoverLayer*) { ++closes; };
        t->showTip(type, model);
        eng::Director::getInstance()->getRunningScene()->addChild(t, 400);
        driver->stepFrame();
        return t;
    }
    // A closed tip has left its parent, so having one means open. The tip itself must still be
    // alive when asked.
    bool isOpen(DoctorTipLayer* t) const { return t->getParent() != nullptr; }
    // Adds up over all tips opened in one test, which is why a second tip brings it to 2.
    int closes = 0;
};

// The blanks at the ends are part of the expected text. These tips are never put into a scene:
// showTip alone has to set the label and report the event.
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
        // Drops the reports of the case before, so that exactly one can be expected for this one.
        clearTold();
        DoctorTipLayer* t = DoctorTipLayer::create(c.model);
        t->showTip(c.type, c.model);
        EXPECT_EQ(t->m_eTipType, c.type);
        EXPECT_EQ(t->getLabel()->getString(), c.text) << c.model << " " << c.type;
        // For the type without a sentence only the stored type and the label are checked, not
        // whether anything is reported.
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
        // A new launch for each size, so the tips are laid out for that window and not for the one
        // before.
        launch(frame.width, frame.height);
        float missPirssRecovering = 0;
        float healed = 0;
        // The values 0 to 3 stand for the four pets, and the cast turns each into its model.
        for (int m = 0; m < 4; ++m) {
            for (DoctorTipype type : {TIP_HURT, TIP_INVESTIGATE, TIP_HEALED, TIP_RECOVERING}) {
                const auto model = static_cast<ModelName>(m);
                DoctorTipLayer* t = DoctorTipLayer::create(model);
                t->showTip(type, model);
                const std::string& text = t->getLabel()->getString();
                const float size = t->getFontSize();
                // The tip may shrink its letters to make a sentence fit but may never enlarge them
                // beyond the normal size.
                EXPECT_LE(size, DoctorTipLayer::kFontSize);
                // Measured apart from the tip: the lines fit 300 units, no word is split.
                eng::Label* probe =
                    eng::Label::createWithTTF(text, DoctorTipLayer::kFontFile, size,
                                              eng::Size(DoctorTipLayer::kTextWidth, 0));
                EXPECT_LE(probe->getContentSize().height, DoctorTipLayer::kTextHeight)
                    << frame.width << " " << text;
                // Cut at blanks, with each word measured on one line without a width limit. A word
                // wider than the text width would have to be broken in the middle, even if the
                // height were right.
                std::istringstream words(text);
                std::string word;
                while (words >> word) {
                    eng::Label* w =
                        eng::Label::createWithTTF(word, DoctorTipLayer::kFontFile, size);
                    EXPECT_LE(w->getContentSize().width, DoctorTipLayer::kTextWidth) << word;
                }
                // The box stays as laid out, in the middle of the speech box.
                EXPECT_EQ(t->getLabel()->getDimensions(), eng::Size(340, 300));
                // Only this pet and sentence are kept, as the longest case. The size for the
                // healed sentence is overwritten by every pet, so the last one's is compared
                // below; all of them contain the same wide word.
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

    // Without any doctor there is nothing to wait for but the moment every pop-up takes.
    DoctorTipLayer* lone = open(static_cast<ModelName>(7), TIP_INVESTIGATE);
    eng::RefPtr<DoctorTipLayer> keepLone(lone);
    EXPECT_EQ(lone->getDoctor(), nullptr);
    driver->advance(TapGuard::kSeconds);
    driver->tap(SCREEN_SIZE.width / 2, SCREEN_SIZE.height / 2);
    EXPECT_FALSE(isOpen(lone));
    EXPECT_EQ(closes, 2);
}

TEST_F(DoctorTipTest, TheSecondTapOfTheDoubleTapThatOpenedTheTipIsNotTakenByIt) {
    // No doctor: the tip could close at once, so any tap it takes shows.
    DoctorTipLayer* lone = open(static_cast<ModelName>(7), TIP_HURT);
    eng::RefPtr<DoctorTipLayer> keep(lone);
    const eng::Vec2 box = shelltest::worldCentre(lone->getDialogBox());
    driver->tap(box);
    driver->stepFrames(2);
    EXPECT_TRUE(isOpen(lone)) << "a tap in the first moment closed the tip";
    // Begun in that moment and lifted after it: still not a tap on the tip.
    driver->touchDown(box);
    driver->advance(TapGuard::kSeconds);
    driver->touchUp(box);
    driver->stepFrame();
    EXPECT_TRUE(isOpen(lone)) << "a touch held through the moment closed the tip";
    driver->tap(box);
    EXPECT_FALSE(isOpen(lone)) << "the tip never took a tap";

    // With the doctor talking, a tap in the first moment gets no nod; one after it does.
    DoctorTipLayer* t = open(MODEL_DOG1, TIP_HURT);
    eng::RefPtr<DoctorTipLayer> keepTalking(t);
    driver->tap(box);
    driver->stepFrame();
    EXPECT_EQ(t->getDialogBox()->getActionByTag(DoctorTipLayer::kNodTag), nullptr);
    driver->advance(TapGuard::kSeconds);
    driver->tap(box);
    driver->stepFrame();
    EXPECT_NE(t->getDialogBox()->getActionByTag(DoctorTipLayer::kNodTag), nullptr);
    EXPECT_TRUE(isOpen(t));
}

// The back button keeps to the top left corner, wherever the frame's shape puts it; the doctor
// and his speech box keep clear of it through the doctor's whole movement, and it is drawn
// over the tip's dimming and answers a tap while the doctor speaks, as the back key does.
TEST_F(DoctorTipTest, TheTipLeavesTheBackButtonInSightAndInReachAtEveryShape) {
    struct Case {
        float width, height;
        ModelName pet;
    };
    const Case cases[] = {
        {1136, 640, MODEL_DOG1},  {1920, 1080, MODEL_CAT2}, {2400, 1100, MODEL_DOG2},
        {2048, 1536, MODEL_CAT1}, {800, 1280, MODEL_DOG1},
    };
    auto overlaps = [](const nlohmann::ordered_json& a, const nlohmann::ordered_json& b) {
        return a[0].get<double>() < b[0].get<double>() + b[2].get<double>() &&
               b[0].get<double>() < a[0].get<double>() + a[2].get<double>() &&
               a[1].get<double>() < b[1].get<double>() + b[3].get<double>() &&
               b[1].get<double>() < a[1].get<double>() + a[3].get<double>();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.width)) + "x" +
                     std::to_string(static_cast<int>(c.height)));
        launch(c.width, c.height);
        GameLayer* g = startVisit(c.pet, INJURE_RASH);
        ASSERT_NE(g, nullptr);
        driver->stepFrames(2);
        ASSERT_NE(tip(), nullptr);
        const std::string sentence = tip()->getLabel()->getString();
        nlohmann::ordered_json backBox;
        // Every 0.2 s of the doctor's 2.25 s movement, and a moment after.
        for (int sample = 0; sample < 14; ++sample, driver->advance(0.2f)) {
            const nlohmann::ordered_json scene =
                kv::dumpScene(eng::Director::getInstance()->getRunningScene());
            const nlohmann::ordered_json& nodes = scene["nodes"];
            size_t tipAt = nodes.size(), backAt = nodes.size();
            std::vector<nlohmann::ordered_json> tipParts;
            for (size_t i = 0; i < nodes.size(); ++i) {
                const nlohmann::ordered_json& n = nodes[i];
                const std::string picture = n.value("picture", "");
                if (n["class"] == "DoctorTipLayer") {
                    tipAt = i;
                } else if (n["name"] == "public_btn_back") {
                    backAt = i;
                    backBox = n["box"];
                } else if (picture == "content/game/dialogbox_bg.png" ||
                           picture.find("_tools/doctor") != std::string::npos ||
                           n.value("text", "") == sentence) {
                    tipParts.push_back(n);
                }
            }
            ASSERT_LT(tipAt, nodes.size()) << "no tip in the dump";
            ASSERT_LT(backAt, nodes.size()) << "no back button in the dump";
            EXPECT_GT(backAt, tipAt) << "the back button lies under the tip's dimming";
            EXPECT_GE(tipParts.size(), 3u) << "the speech box, its sentence and the doctor";
            for (const nlohmann::ordered_json& part : tipParts) {
                EXPECT_FALSE(overlaps(part["box"], backBox))
                    << "at " << sample * 0.2 << " s " << part.value("picture", "the sentence")
                    << " " << part["box"] << " covers the back button " << backBox;
            }
        }
        ASSERT_NE(tip(), nullptr);
        driver->tap(eng::Vec2(backBox[0].get<float>() + backBox[2].get<float>() / 2,
                              backBox[1].get<float>() + backBox[3].get<float>() / 2));
        driver->stepFrames(2);
        EXPECT_NE(g->getChildByName(GameLayer::kBackDialogName), nullptr)
            << "the back button did not answer over the tip";
    }
}

TEST_F(DoctorTipTest, BackKeyWithTheTipOpenReachesTheExamination) {
    GameLayer* g = startVisit(MODEL_CAT1, INJURE_RASH);
    ASSERT_NE(g, nullptr);
    ASSERT_NE(tip(), nullptr);
    // The key goes past the open tip to the game layer, which gains its "back" child, while the
    // tip stays as it was.
    driver->pressBack();
    EXPECT_NE(g->getChildByName("back"), nullptr);
    EXPECT_NE(tip(), nullptr);
}

}  // namespace
}  // namespace visittest
