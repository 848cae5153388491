// The doctor's tip: its sentences, that every one fits its box, and when it can be closed.
#include <sstream>

#include "Classes/DesignSpace.h"
#include "engine/anim/Anim.h"
#include "engine/render/Render.h"
#include "tests/game/visit/VisitFixture.h"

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
    // Closing takes the tip out of the scene, and this reference keeps it alive for the checks
    // that follow.
    eng::RefPtr<DoctorTipLayer> keep(t);
    // The doctor's 54 frames at 24 per second last 2.25 s, so after one second he is still talking
    // and a full tap must leave the tip open.
    driver->advance(1.0f);
    driver->tap(SCREEN_SIZE.width / 2, SCREEN_SIZE.height / 2);
    EXPECT_TRUE(isOpen(t));
    // A touch begun while he talks and lifted after he finished closes it.
    driver->touchDown(eng::Vec2(100, 100));
    driver->stepFrame();
    // Together with the first second this makes 2.3 s, just past the 2.25 s of his movement. The
    // finger has been down since before the end, so it is the release that counts.
    driver->advance(1.3f);  // the doctor's movement: 54 frames at 24 per second
    ASSERT_TRUE(t->canClose());
    driver->touchUp(eng::Vec2(100, 100));
    driver->stepFrame();
    EXPECT_FALSE(isOpen(t));
    EXPECT_EQ(closes, 1);
    ASSERT_EQ(told("tip_closed").size(), 1u);
    // The report carries the type the tip was opened with, TIP_HURT, as a number.
    EXPECT_EQ(told("tip_closed")[0].fields["type"], 0);
    // Another tap on the closed tip must not run the callback a second time.
    driver->tap(SCREEN_SIZE.width / 2, SCREEN_SIZE.height / 2);
    EXPECT_EQ(closes, 1);
}

TEST_F(DoctorTipTest, ADoctorWhoNeverFinishesStillLetsTheChildCloseTheTip) {
    DoctorTipLayer* t = open(MODEL_DOG2, TIP_HURT);
    eng::RefPtr<DoctorTipLayer> keep(t);
    ASSERT_NE(t->getDoctor(), nullptr);
    t->getDoctor()->getAnimation()->play("tick", -1, 1);  // loops: never completes
    // Stops 0.2 s short of the fallback, where a tap still has no effect. The 0.3 s further on
    // carry the time past the limit, so the tip can be closed although the movement goes on
    // looping.
    driver->advance(DoctorTipLayer::kCloseFallbackSeconds - 0.2f);
    driver->tap(SCREEN_SIZE.width / 2, SCREEN_SIZE.height / 2);
    EXPECT_TRUE(isOpen(t));
    driver->advance(0.3f);
    // The fallback leaves a line in the log, and just once, so a doctor who hangs does not go
    // unnoticed.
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
    // The key goes past the open tip to the game layer, which gains its "back" child, while the
    // tip stays as it was.
    driver->pressBack();
    EXPECT_NE(g->getChildByName("back"), nullptr);
    EXPECT_NE(tip(), nullptr);
}

}  // namespace
}  // namespace visittest
