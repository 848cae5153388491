// The dress-up screen through touches: outfits per pet, stickers and the delete button, the
// plate animation, the photo, and the leave confirmation.
#include <algorithm>
#include <functional>
#include <optional>

#include "Classes/DesignSpace.h"
#include "Classes/Depends/extend/KDDialog.h"
#include "Classes/Depends/sprites/KDTargetRectSprite.h"
#include "Classes/events/GameEvents.h"
#include "Classes/handler/DecorationHandler.h"
#include "Classes/layers/DesignLayer.h"
#include "Classes/layers/DressLayer.h"
#include "Classes/layers/SelectLayer.h"
#include "Classes/model/ModelLayer.h"
#include "Classes/views/DressSelectLayer.h"
#include "engine/anim/Anim.h"
#include "engine/render/Render.h"
#include "engine/ui/MenuItem.h"
#include "tests/game/dress/DressFixture.h"
#include "tests/support/ResourceMirror.h"

namespace dresstest {
namespace {

// The stickers on a dress-up screen, in the order they were added.
std::vector<kids::KDTargetRectSprite*> stickers(DressLayer* dress) {
    // Looks at direct children alone, so a sticker taken off the screen is no longer listed.
    // addSticker and the sound test take the last entry as the newest one.
    std::vector<kids::KDTargetRectSprite*> out;
    for (eng::Node* child : dress->getChildren()) {
        if (auto* s = dynamic_cast<kids::KDTargetRectSprite*>(child)) {
            out.push_back(s);
        }
    }
    return out;
}

// Found by its layout name, and null if the layout has no such widget. Only one of the tests
// checks for that before using the button.
eng::Node* deleteButton(DressLayer* dress) {
    return dress->getUIChildByName("public_btn_delete");
}

// The picture the bone "dress" shows now, or null when it is hidden.
eng::Texture2D* outfitTexture(DressLayer* dress) {
    // An index below zero counts as hidden. A display that is not a sprite gives null too, so null
    // means that no outfit picture is showing, whatever the reason.
    eng::Bone* bone = dress->getModelLayer()->getArmature()->getBone("dress");
    if (bone == nullptr || bone->getDisplayIndex() < 0) {
        return nullptr;
    }
    auto* sprite = dynamic_cast<eng::Sprite*>(bone->getDisplayRenderNode());
    return sprite != nullptr ? sprite->getTexture() : nullptr;
}

// Starts each test with a game freshly launched in a 1136x640 frame. The tests open the pet they
// need themselves, some of them several in a row.
class DressLayerTest : public DressTest {
protected:
    void SetUp() override {
        DressTest::SetUp();
        launch(1136, 640);
    }
    // Opens the sticker picker and picks sticker `index`; returns the new sticker.
    kids::KDTargetRectSprite* addSticker(DressLayer* dress, int index) {
        // The count taken before the pick shows whether the pick really added a sticker, since the
        // screen may already hold some.
        size_t before = stickers(dress).size();
        tapWidget(dress->getUIRoot(), "accessories_1");
        driver->advance(0.6f);  // past the button's short disable
        pickDressItem(dress, index);
        driver->advance(0.6f);
        std::vector<kids::KDTargetRectSprite*> now = stickers(dress);
        EXPECT_EQ(now.size(), before + 1);
        // EXPECT_EQ does not stop the helper, so a failed pick comes back as null. Callers must
        // assert on the result before they use it.
        return now.size() == before + 1 ? now.back() : nullptr;
    }
};

TEST_F(DressLayerTest, ATapOnThePetGetsABounceAndItsVoiceAtOnceAndStickersStillDrag) {
    const struct {
        ModelName model;
        const char* voice;
    } pets[] = {{MODEL_DOG2, "model/animal_dog_bark"}, {MODEL_CAT1, "model/animal_cat_meow"}};
    // Each pass opens the screen anew for one dog and one cat, because the expected voice depends
    // on the kind of pet.
    for (const auto& p : pets) {
        SCOPED_TRACE(p.voice);
        DressLayer* dress = openDress(p.model);
        ASSERT_NE(dress, nullptr);
        eng::Armature* pet = dress->getModelLayer()->getArmature();
        const float rest = pet->getScaleX();
        // The bounding box is given in the parent's coordinates, so its middle goes to world space
        // through the parent and not through the pet itself.
        const eng::Vec2 middle = pet->getParent()->convertToWorldSpace(
            eng::Vec2(pet->getBoundingBox().getMidX(), pet->getBoundingBox().getMidY()));
        // Cleared right before the touch, so that the one effect counted below can only come from
        // the finger going down.
        audio->clearCalls();
        driver->touchDown(middle);
        driver->advance(0.05f);
        // The finger is still down here, so both the voice and the bounce must start on the press
        // and not wait for the release.
        ASSERT_EQ(effects().size(), 1u);
        // rfind with position 0 can match only at the start, so this is a prefix test. The rest of
        // the file name is left open.
        EXPECT_EQ(effects()[0].rfind(p.voice, 0), 0u) << effects()[0];
        EXPECT_NE(pet->getScaleX(), rest) << "no movement within 0.05 s";
        driver->touchUp(middle);
        // Taps in a row bounce again from where it rests, never growing the pet.
        driver->tap(middle);
        // Half a second lets the bounce run out. The scale must then equal the one read before the
        // first touch, otherwise repeated taps would add up.
        driver->advance(0.5f);
        EXPECT_FLOAT_EQ(pet->getScaleX(), rest);
        // One voice from the press above and one from the tap, as the list was not cleared between
        // them.
        EXPECT_EQ(effects().size(), 2u);
        // Beside the pet: nothing.
        audio->clearCalls();
        driver->tap(eng::Vec2(SCREEN_SIZE.width * 0.02f, SCREEN_SIZE.height * 0.5f));
        driver->advance(0.1f);
        EXPECT_TRUE(effects().empty());
        EXPECT_FLOAT_EQ(pet->getScaleX(), rest);
    }
    // A sticker lying on the pet is dragged as before, and the pet stays still under it.
    DressLayer* dress = openDress(MODEL_DOG2);
    // Sticker 0 is dragged from where the picker left it. The pet's scale is read after the
    // sticker is in place, so the comparison covers the drag alone.
    kids::KDTargetRectSprite* sticker = addSticker(dress, 0);
    ASSERT_NE(sticker, nullptr);
    eng::Armature* pet = dress->getModelLayer()->getArmature();
    const float rest = pet->getScaleX();
    const eng::Vec2 from = worldCentre(sticker);
    audio->clearCalls();
    driver->drag(from, from + eng::Vec2(-60, -40), 6);
    driver->advance(0.05f);
    EXPECT_NEAR(worldCentre(sticker).x, from.x - 60, 2.0f);
    EXPECT_FLOAT_EQ(pet->getScaleX(), rest);
    // The drag may make sounds of its own, so the list need not be empty. It must merely hold
    // nothing that starts with "model/", where the pets' voices are.
    for (const std::string& e : effects()) {
        EXPECT_EQ(e.rfind("model/", 0), std::string::npos) << e;
    }
}

TEST_F(DressLayerTest, TheOutfitButtonOpensThePetsOwnCategory) {
    const struct {
        ModelName model;
        const char* category;
    } cases[] = {
        {MODEL_DOG1, "clothes1"},
        {MODEL_CAT2, "clothes4"},
        {MODEL_DOG2, "clothes2"},
        {MODEL_CAT1, "clothes3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category);
        DressLayer* dress = openDress(c.model);
        ASSERT_NE(dress, nullptr);
        // Checked on the newly opened screen before any tap, so an outfit carried over from the
        // pet of the previous pass would show up here.
        EXPECT_EQ(outfitTexture(dress), nullptr) << "the pet starts without an outfit";
        EXPECT_FALSE(dress->getBoxSub()->isVisible());

        tapWidget(dress->getUIRoot(), "clothes_1");
        driver->stepFrame();
        ASSERT_NE(dress->getSelectLayer(), nullptr);
        // The category comes from the pet and not from the button, as the same "clothes_1" is
        // tapped in each of the four cases.
        EXPECT_EQ(dress->getSelectLayer()->getTypeName(), c.category);
        EXPECT_TRUE(dress->getBoxSub()->isVisible());

        // The sticker button replaces the open picker: one picker on the screen.
        driver->advance(0.6f);
        tapWidget(dress->getUIRoot(), "accessories_1");
        driver->stepFrame();
        EXPECT_EQ(dress->getSelectLayer()->getTypeName(), "decoration");
        // The search goes through the whole tree under the screen, so a replaced picker that was
        // still attached anywhere would make this 2.
        EXPECT_EQ(all<DressSelectLayer>(dress).size(), 1u);
    }
}

TEST_F(DressLayerTest, OutfitFiveThenTwoLeavesTwoOnThePet) {
    DressLayer* dress = openDress(MODEL_DOG1);
    ASSERT_NE(dress, nullptr);
    // Two different picks in a row. If the second did not replace the first, the texture check
    // after the loop would still find outfit 5.
    for (int index : {5, 2}) {
        tapWidget(dress->getUIRoot(), "clothes_1");
        driver->advance(0.6f);
        pickDressItem(dress, index);
        driver->stepFrame();
        EXPECT_EQ(dress->getSelectLayer(), nullptr) << "a pick closes the picker";
        EXPECT_EQ(all<DressSelectLayer>(dress).size(), 0u);
        EXPECT_FALSE(dress->getBoxSub()->isVisible());
    }
    // Outfits are compared by texture pointer. This relies on the cache handing out the same
    // object for a path that the screen has already loaded.
    eng::Texture2D* two = eng::TextureCache::getInstance()->addImage("clothes1/2.png");
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(outfitTexture(dress), two);
    std::vector<Event> chosen = eventsNamed("outfit_chosen");
    // The size is asserted first because the next lines index both entries. The order of the
    // events must follow the order of the picks.
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0].fields["path"], "clothes1/5.png");
    EXPECT_EQ(chosen[1].fields["path"], "clothes1/2.png");

    // The outfit goes along with the pet's movements.
    driver->advance(4.5f);
    // After 4.5 seconds of animation the bone must still show the same texture, so no movement of
    // the pet may swap or hide the outfit.
    EXPECT_EQ(outfitTexture(dress), two);
}

TEST_F(DressLayerTest, AStickerDroppedOnTheDeleteButtonIsThrownAwayAndThePulseStops) {
    DressLayer* dress = openDress(MODEL_CAT2);
    ASSERT_NE(dress, nullptr);
    kids::KDTargetRectSprite* sticker = addSticker(dress, 3);
    ASSERT_NE(sticker, nullptr);
    EXPECT_EQ(sticker->getLocalZOrder(), 100);
    // A new sticker starts in the middle of the screen. Its local position is used as a touch
    // point below, which holds as long as the layer's coordinates match the world's.
    EXPECT_EQ(sticker->getPosition(), eng::Vec2(SCREEN_SIZE.width / 2, SCREEN_SIZE.height / 2));
    eng::Node* button = deleteButton(dress);
    ASSERT_NE(button, nullptr);
    // Holds a reference of its own, because the screen lets go of the sticker once it is thrown
    // away and its parent and touch state are still read after that.
    eng::RefPtr<eng::Node> keep(sticker);

    // Over the button in many small moves: the pulse starts once and keeps running.
    const eng::Vec2 start = sticker->getPosition();
    const eng::Vec2 target = worldCentre(button);
    driver->touchDown(start);
    driver->stepFrame();
    eng::Action* pulse = nullptr;
    const int steps = 40;
    // The path is cut into 40 equal parts, one per frame: move 10 lies a quarter of the way and
    // move 40 exactly on the button's centre.
    for (int i = 1; i <= steps; ++i) {
        driver->touchMove(start + (target - start) * (static_cast<float>(i) / steps));
        driver->stepFrame();
        eng::Action* now = button->getActionByTag(DecorationHandler::kPulseTag);
        // Until the sticker reaches the button there is no pulse to remember. From the first one
        // on, each later frame must return that same action; a new one or none fails.
        if (pulse == nullptr) {
            pulse = now;
        } else {
            EXPECT_EQ(now, pulse) << "the pulse restarted at move " << i;
        }
    }
    ASSERT_NE(pulse, nullptr) << "no pulse over the delete button";
    driver->advance(0.3f);  // well inside a beat: the button is not at its own size
    EXPECT_NE(button->getScale(), 1.0f);

    driver->touchUp(target);
    driver->stepFrame();
    // One frame after the release the pulse has to be gone and the scale back at 1, even though
    // the finger was lifted in the middle of a beat.
    EXPECT_EQ(button->getActionByTag(DecorationHandler::kPulseTag), nullptr);
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
    // Touch is off before the sticker has had its time to vanish, so it cannot be picked up again
    // on its way into the button.
    EXPECT_FALSE(sticker->getTouchable());
    driver->advance(0.3f);
    EXPECT_EQ(sticker->getParent(), nullptr) << "thrown away into the button";
    EXPECT_TRUE(stickers(dress).empty());
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
    EXPECT_EQ(eventsNamed("decoration_deleted").size(), 1u);
}

TEST_F(DressLayerTest, AStickerDraggedOverTheButtonAndOffAgainStaysAndStopsThePulse) {
    DressLayer* dress = openDress(MODEL_DOG2);
    ASSERT_NE(dress, nullptr);
    kids::KDTargetRectSprite* sticker = addSticker(dress, 0);
    ASSERT_NE(sticker, nullptr);
    eng::Node* button = deleteButton(dress);
    const eng::Vec2 start = sticker->getPosition();
    const eng::Vec2 over = worldCentre(button);
    // A point 320 to the right of and 160 above the button's centre, far enough for the drag to
    // count as having left it.
    const eng::Vec2 away = over + eng::Vec2(320, 160);

    int pulseStarts = 0;
    eng::Action* last = nullptr;
    // Counts each change to a pulse that was not there on the frame before. Frames with none, A,
    // A, none give 1; A, none, B give 2, because the gap resets `last`.
    auto watch = [&] {
        eng::Action* now = button->getActionByTag(DecorationHandler::kPulseTag);
        if (now != nullptr && now != last) {
            ++pulseStarts;
        }
        last = now;
    };
    driver->touchDown(start);
    driver->stepFrame();
    for (int i = 1; i <= 30; ++i) {
        driver->touchMove(start + (over - start) * (i / 30.0f));
        driver->stepFrame();
        watch();
    }
    // Resting on the button lets the pulse run on, so that leaving has to stop it part way and
    // also put the scale back.
    driver->advance(0.3f);
    for (int i = 1; i <= 30; ++i) {
        driver->touchMove(over + (away - over) * (i / 30.0f));
        driver->stepFrame();
        watch();
    }
    // One start for the way in and none on the way out: leaving the button must end the pulse
    // without setting it off again.
    EXPECT_EQ(pulseStarts, 1);
    EXPECT_EQ(button->getActionByTag(DecorationHandler::kPulseTag), nullptr);
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f) << "the button is back at its own size";
    driver->touchUp(away);
    driver->advance(0.5f);

    // An assertion, because everything after it reads the sticker and no reference is held here as
    // in the deletion test.
    ASSERT_EQ(sticker->getParent(), dress) << "dropped next to the button, it stays";
    EXPECT_LT(sticker->getPosition().distance(away), 2.0f);
    EXPECT_TRUE(sticker->getTouchable());
    // Counted before the second drag below, which would be a further move.
    EXPECT_EQ(eventsNamed("decoration_moved").size(), 1u);

    // It can be dragged again later, and stays where it lands.
    const eng::Vec2 again = away + eng::Vec2(-100, 40);
    // Begins at the sticker's present position, so the first drop must have left it both touchable
    // and where it appears to be.
    driver->drag(sticker->getPosition(), again, 10);
    driver->advance(0.3f);
    EXPECT_LT(sticker->getPosition().distance(again), 2.0f);
}

TEST_F(DressLayerTest, StickersLieAboveThePetAndUnderTheButtons) {
    DressLayer* dress = openDress(MODEL_DOG1);
    ASSERT_NE(dress, nullptr);
    kids::KDTargetRectSprite* sticker = addSticker(dress, 5);
    ASSERT_NE(sticker, nullptr);
    // Dragged over the pet, then onto the photo button: the button still answers.
    const eng::Vec2 pet = worldCentre(dress->getModelLayer()->getArmature());
    driver->drag(sticker->getPosition(), pet, 10);
    driver->advance(0.3f);
    eng::Image* shot = grab();
    ASSERT_NE(shot, nullptr);
    eng::Image sticker5;
    // The picture file is loaded on its own to learn which colour the middle of the sticker should
    // have in the grabbed frame.
    ASSERT_TRUE(sticker5.initWithFile("decoration/5.png"));
    // The star's centre is opaque: the sticker is drawn over the pet there.
    const eng::Vec2 at = toPicture(sticker->getPosition(), *shot);
    // The sticker's centre is turned into a pixel of the grab and compared with the middle pixel
    // of the file. No channel may differ by more than 24 out of 255, which leaves room for
    // rounding in drawing.
    EXPECT_LE(colourDistance(pixelAt(*shot, static_cast<int>(at.x), static_cast<int>(at.y)),
                             pixelAt(sticker5, sticker5.getWidth() / 2, sticker5.getHeight() / 2)),
              24);
    // grab returns a new picture that the caller owns, so it is given back here by hand.
    shot->release();

    const eng::Vec2 photo = worldCentre(dress->getUIChildByName("public_btn_photo"));
    // The sticker now covers the very point that is tapped next. If it took the touch, no photo
    // would be made and the design screen would not open.
    driver->drag(sticker->getPosition(), photo, 12);
    driver->advance(0.3f);
    tapWidget(dress->getUIRoot(), "public_btn_photo");
    driver->stepFrames(2);
    EXPECT_NE(screen<DesignLayer>(), nullptr) << "the button lies above the sticker";
}

TEST_F(DressLayerTest, EveryChoiceIsAnsweredByItsSound) {
    DressLayer* dress = openDress(MODEL_CAT1);
    ASSERT_NE(dress, nullptr);
    driver->advance(0.6f);
    // Filled in by the "add a sticker" step and used by the three steps after it. The lambdas
    // capture it by reference, so the order of the table matters.
    kids::KDTargetRectSprite* sticker = nullptr;
    const eng::Vec2 aside = worldCentre(dress->getModelLayer()->getArmature()) + eng::Vec2(-200, 0);
    const struct {
        const char* what;
        std::function<void()> act;
        const char* sound;
    } steps[] = {
        {"open the outfits", [&] { tapWidget(dress->getUIRoot(), "clothes_1"); },
         DressLayer::kPickerSound},
        {"choose an outfit", [&] { pickDressItem(dress, 1); }, DressLayer::kOutfitSound},
        {"open the stickers", [&] { tapWidget(dress->getUIRoot(), "accessories_1"); },
         DressLayer::kPickerSound},
        {"add a sticker",
         [&] {
             pickDressItem(dress, 2);
             sticker = stickers(dress).empty() ? nullptr : stickers(dress).back();
         },
         DressLayer::kStickerSound},
        {"pick the sticker up",
         [&] {
             // An assertion inside a lambda leaves just the lambda. The loop below therefore asks
             // HasFatalFailure after each step, so that later steps do not run with a null
             // sticker.
             ASSERT_NE(sticker, nullptr);
             driver->touchDown(sticker->getPosition());
             driver->stepFrame();
         },
         DecorationHandler::kPickSound},
        {"put it down elsewhere",
         [&] {
             driver->touchMove(aside);
             driver->stepFrame();
             driver->touchUp(aside);
             driver->stepFrame();
         },
         DecorationHandler::kDropSound},
        {"throw it away",
         [&] {
             driver->drag(sticker->getPosition(), worldCentre(deleteButton(dress)), 10);
             driver->stepFrame();
         },
         DecorationHandler::kBinSound},
        {"feed the pet", [&] { tapWidget(dress->getUIRoot(), "plate_1"); }, DressLayer::kFeedSound},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // Cleared before each step, so that what is heard belongs to this step and not to the one
        // before.
        audio->clearCalls();
        step.act();
        ASSERT_FALSE(HasFatalFailure());
        // Heard within the frame of the touch, long before a child would wonder; a drag
        // to the bin picks the sticker up first.
        std::vector<std::string> heard = effects();
        // The bin step is a whole drag and so begins with the pick-up sound. That one is dropped
        // from the list, but only when it comes first; any other extra sound still fails.
        if (step.sound == DecorationHandler::kBinSound && !heard.empty() &&
            heard.front() == DecorationHandler::kPickSound) {
            heard.erase(heard.begin());
        }
        // The whole list is compared, so a missing sound, a second one or a different one all
        // fail.
        EXPECT_EQ(heard, std::vector<std::string>{step.sound});
        driver->advance(0.6f);  // past the buttons' short disable
    }
    EXPECT_EQ(eventsNamed("decoration_deleted").size(), 1u);
}

TEST_F(DressLayerTest, FeedingShowsThePetEatUntilTheDishIsEmpty) {
    for (ModelName model : {MODEL_DOG2, MODEL_CAT2}) {
        SCOPED_TRACE(static_cast<int>(model));
        DressLayer* dress = openDress(model);
        ASSERT_NE(dress, nullptr);
        eng::Armature* pet = dress->getModelLayer()->getArmature();
        // The head is measured in world coordinates, so a movement passed down from other bones or
        // from the whole pet counts as well.
        auto headY = [pet] { return pet->getBone("head")->convertToWorldSpace(eng::Vec2::ZERO).y; };
        const float headUp = headY();
        tapWidget(dress->getUIRoot(), "plate_1");
        driver->stepFrame();
        auto* plate = dynamic_cast<eng::Armature*>(dress->getChildByName(DressLayer::kPlateName));
        ASSERT_NE(plate, nullptr);
        EXPECT_EQ(pet->getAnimation()->getCurrentMovementID(), DressLayer::kEatMovement);

        // The food goes in bites while the head is down at the dish, the last bite about two
        // seconds after the first; no idle action cuts in.
        eng::Bone* food = plate->getBone("plate_food");
        ASSERT_NE(food, nullptr);
        // -1 means not seen yet. `lowest` starts at the resting height, so if the head never goes
        // down the check after the loop fails.
        float full = -1, empty = -1, lowest = headUp;
        // At most 240 frames, which is 4 seconds at 60 a second. The plate is looked up before
        // each pass because `food` is a bone of it and must not be read once the plate is gone.
        for (int frame = 0; frame < 240 && dress->getChildByName(DressLayer::kPlateName); ++frame) {
            const float t = frame / 60.0f;
            if (full < 0 && food->getDisplayIndex() == 0 && food->getOpacity() == 255) {
                full = t;
            }
            // Waits for `full` first, so food that is still transparent before it appears is not
            // taken for an empty dish.
            if (empty < 0 && full >= 0 && food->getOpacity() == 0) {
                empty = t;
            }
            lowest = std::min(lowest, headY());
            EXPECT_EQ(pet->getAnimation()->getCurrentMovementID(), DressLayer::kEatMovement)
                << "at " << t;
            driver->stepFrame();
        }
        ASSERT_GE(full, 0.0f);
        ASSERT_GE(empty, 0.0f);
        // If the food is full at frame 30 (0.5 s) and gone at frame 150 (2.5 s), the difference is
        // 2.0. From 1.75 to 2.25 seconds, 105 to 135 frames, is accepted.
        EXPECT_NEAR(empty - full, 2.0f, 0.25f);
        EXPECT_LT(lowest, headUp - 15) << "the head goes down to the dish";
        EXPECT_EQ(dress->getChildByName(DressLayer::kPlateName), nullptr);
        // Read as soon as the loop ends, with no frame in between: the pet must be idling by the
        // time the plate has gone.
        EXPECT_EQ(pet->getAnimation()->getCurrentMovementID(), "Standby") << "idling again";
    }
}

TEST_F(DressLayerTest, ThePlatePlaysOnceAtATimeWhereThePetStands) {
    for (ModelName model : {MODEL_DOG1, MODEL_CAT2, MODEL_DOG2, MODEL_CAT1}) {
        SCOPED_TRACE(static_cast<int>(model));
        DressLayer* dress = openDress(model);
        ASSERT_NE(dress, nullptr);
        tapWidget(dress->getUIRoot(), "plate_1");
        driver->stepFrame();
        eng::Node* plate = dress->getChildByName(DressLayer::kPlateName);
        ASSERT_NE(plate, nullptr);
        EXPECT_EQ(plate->getLocalZOrder(), 100);
        // The dish is placed with the pet on any screen width.
        const eng::Vec2 pet = dress->getModelLayer()->getArmature()->getPosition();
        EXPECT_LT(plate->getPosition().distance(pet), 0.5f)
            << plate->getPosition().x << "," << plate->getPosition().y << " vs " << pet.x << ","
            << pet.y;

        driver->advance(0.6f);
        // The button's short disable is over by now, so what keeps a second plate away must be the
        // one that is still playing.
        tapWidget(dress->getUIRoot(), "plate_1");
        driver->stepFrame();
        EXPECT_EQ(all<eng::Armature>(dress).size(), 2u) << "the pet and one plate";
        EXPECT_EQ(dress->getChildByName(DressLayer::kPlateName), plate);

        // When the movement ends the plate goes, and the button works again.
        for (int i = 0; i < 600 && dress->getChildByName(DressLayer::kPlateName) != nullptr; ++i) {
            driver->stepFrame();
        }
        EXPECT_EQ(dress->getChildByName(DressLayer::kPlateName), nullptr);
        tapWidget(dress->getUIRoot(), "plate_1");
        driver->stepFrame();
        EXPECT_NE(dress->getChildByName(DressLayer::kPlateName), nullptr);
    }
}

TEST_F(DressLayerTest, BackAsksFirstCancelKeepsEverythingYesGoesToThePetSelection) {
    DressLayer* dress = openDress(MODEL_CAT1);
    ASSERT_NE(dress, nullptr);
    // The sticker stands for the child's work: it must still be on the screen after the dialog is
    // answered with no.
    kids::KDTargetRectSprite* sticker = addSticker(dress, 9);
    ASSERT_NE(sticker, nullptr);
    // Drops the sounds of adding the sticker, because the list below is compared as a whole and in
    // order.
    audio->reset();

    tapWidget(dress->getUIRoot(), "public_btn_back");
    driver->advance(0.4f);
    EXPECT_EQ(effects(),
              (std::vector<std::string>{"ui/button_previous.mp3", "ui/button_previous.mp3",
                                        "voice/dialog_back.ogg"}));
    auto* dialog = dynamic_cast<kids::KDDialog*>(dress->getChildByName("back"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getMessage(), DressLayer::kBackMessage);
    // Above the stickers, which lie at 100, so none of them can cover the dialog.
    EXPECT_EQ(dialog->getLocalZOrder(), 400);

    // The key while the dialog is open opens no second one.
    driver->pressBack();
    EXPECT_EQ(all<kids::KDDialog>(dress).size(), 1u);

    answer(dialog, "popup_btn_no");
    EXPECT_EQ(dress->getChildByName("back"), nullptr);
    EXPECT_EQ(screen<DressLayer>(), dress);
    EXPECT_EQ(sticker->getParent(), dress);

    // The key alone must open the dialog too, now that the first one has been closed.
    driver->pressBack();
    driver->advance(0.4f);
    dialog = dynamic_cast<kids::KDDialog*>(dress->getChildByName("back"));
    audio->reset();
    answer(dialog, "popup_btn_yes");
    // The change of screen is not complete when the button is tapped, so two frames are run before
    // the new one is looked for.
    driver->stepFrames(2);
    EXPECT_NE(screen<SelectLayer>(), nullptr);
    EXPECT_EQ(effects().back(), "ui/button_previous.mp3");
}

// The photo holds the current outfit and every sticker, and nothing of the buttons or the open
// picker. Compared at the moment it is taken with a picture of the screen as the child sees it.
TEST_F(DressLayerTest, ThePhotoShowsOutfitAndStickersWithoutButtonsOrPicker) {
    DressLayer* dress = openDress(MODEL_DOG1);
    ASSERT_NE(dress, nullptr);
    tapWidget(dress->getUIRoot(), "clothes_1");
    driver->advance(0.6f);
    pickDressItem(dress, 3);
    driver->advance(0.6f);

    // Stickers with an opaque middle, spread along the top where nothing else lies.
    const int picked[] = {5, 6, 13};
    const float xs[] = {0.30f, 0.47f, 0.64f};
    for (int i = 0; i < 3; ++i) {
        kids::KDTargetRectSprite* sticker = addSticker(dress, picked[i]);
        ASSERT_NE(sticker, nullptr);
        // All three go to the same height, 84 percent of the screen, at 30, 47 and 64 percent of
        // its width, so that they do not cover each other.
        driver->drag(sticker->getPosition(),
                     eng::Vec2(SCREEN_SIZE.width * xs[i], SCREEN_SIZE.height * 0.84f), 10);
        driver->advance(0.3f);
    }
    tapWidget(dress->getUIRoot(), "accessories_1");  // left open for the photo
    driver->advance(0.6f);
    ASSERT_NE(dress->getSelectLayer(), nullptr);

    // One point to compare later. World coordinates are kept rather than pixels, because the photo
    // and the grabbed screen may differ in size.
    struct Probe {
        std::string what;
        eng::Vec2 world;
        Pixel expected;  // from the picture itself; unused for buttons and icons
        bool hidden;     // a button or icon: seen on screen, not in the photo
    };
    std::vector<Probe> probes;
    eng::Image* screenAtPhoto = nullptr;
    // The scenery behind the buttons: the wall, and the rail and bunting over it at the top.
    struct Hung {
        eng::Image art;
        eng::Rect box;
    };
    Hung hung[2];
    // Runs during the photo tap, while the dress-up screen is still there with its buttons and
    // picker. All positions and pictures are collected now, as that screen gives way to the design
    // screen afterwards.
    const int watcher = GameEvents::addObserver([&](const std::string& name, const auto&) {
        if (name != "photo_taken") {
            return;
        }
        screenAtPhoto = grab();
        const char* hungNames[] = {DressLayer::kRailName, DressLayer::kBuntingName};
        for (int i = 0; i < 2; ++i) {
            auto* sprite = dynamic_cast<eng::Sprite*>(dress->getChildByName(hungNames[i]));
            // A failed assertion here ends the observer and not the test. The check for exactly 10
            // probes further down catches a list that was cut short.
            ASSERT_NE(sprite, nullptr);
            ASSERT_TRUE(hung[i].art.initWithFile(sprite->getTexture()->getPath()));
            hung[i].box = sprite->getBoundingBox();
        }
        for (const char* button :
             {"public_btn_back", "public_btn_delete", "clothes_1", "accessories_1", "plate_1"}) {
            probes.push_back({button, worldCentre(dress->getUIChildByName(button)), {}, true});
        }
        std::vector<eng::MenuItem*> icons = all<eng::MenuItem>(dress->getSelectLayer());
        ASSERT_FALSE(icons.empty());
        probes.push_back({"first icon", worldCentre(icons.front()), {}, true});
        for (kids::KDTargetRectSprite* sticker : stickers(dress)) {
            eng::Image art;
            ASSERT_TRUE(art.initWithFile(sticker->getTexture()->getPath()));
            probes.push_back({sticker->getTexture()->getPath(), worldCentre(sticker),
                              pixelAt(art, art.getWidth() / 2, art.getHeight() / 2), false});
        }
        eng::Bone* bone = dress->getModelLayer()->getArmature()->getBone("dress");
        auto* outfit = dynamic_cast<eng::Sprite*>(bone->getDisplayRenderNode());
        ASSERT_NE(outfit, nullptr);
        eng::Image art;
        ASSERT_TRUE(art.initWithFile("clothes1/3.png"));
        const eng::Size size = outfit->getContentSize();
        // A point on the outfit itself, 62 percent across and 45 percent up, as seen from the
        // sprite's lower left corner.
        const eng::Vec2 local(size.width * 0.62f, size.height * 0.45f);
        // Image rows count from the top and local y from the bottom, so y is turned round: at a
        // height of 100, local y 45 is row 55.
        probes.push_back(
            {"outfit", outfit->convertToWorldSpace(local),
             pixelAt(art, static_cast<int>(local.x), static_cast<int>(size.height - local.y)),
             false});
    });
    tapWidget(dress->getUIRoot(), "public_btn_photo");
    // The observer refers to local variables, so it must be gone before the test function ends. It
    // is removed before the first assertion that could return early.
    GameEvents::removeObserver(watcher);
    driver->stepFrames(2);
    ASSERT_NE(screenAtPhoto, nullptr);
    // The RefPtr takes a reference and the release gives back the one from grab. The picture is
    // then freed on each way out, failed assertions included.
    eng::RefPtr<eng::Image> shownRef(screenAtPhoto);
    screenAtPhoto->release();

    DesignLayer* design = screen<DesignLayer>();
    ASSERT_NE(design, nullptr);
    ASSERT_NE(design->getPicture(), nullptr);
    eng::Image* photo = design->getPicture()->newImage(true);
    ASSERT_NE(photo, nullptr);
    eng::RefPtr<eng::Image> photoRef(photo);
    photo->release();
    // The photo has the size of the design space and not of the frame, one pixel for each unit.
    EXPECT_EQ(photo->getWidth(), static_cast<int>(SCREEN_SIZE.width));
    EXPECT_EQ(photo->getHeight(), static_cast<int>(SCREEN_SIZE.height));
    std::vector<Event> taken = eventsNamed("photo_taken");
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].fields["width"], photo->getWidth());

    eng::Image background;
    ASSERT_TRUE(background.initWithFile("content/bg/bg_dress.jpg"));
    auto backgroundAt = [&](const eng::Vec2& world) {
        // The scenery is centred on the screen and whatever sticks out is split between both
        // sides. With art 200 wider and 200 higher than the screen, the screen's top left corner
        // falls on column 100, row 100.
        const int x = static_cast<int>(world.x + (background.getWidth() - SCREEN_SIZE.width) / 2);
        const int y = static_cast<int>((background.getHeight() + SCREEN_SIZE.height) / 2 - world.y);
        Pixel p = pixelAt(background, x, y);
        // Rail first and then bunting, each laid over the result so far, so where both cover a
        // point the bunting comes out on top.
        for (const Hung& h : hung) {
            if (!h.box.containsPoint(world)) {
                continue;
            }
            // Picture pixels per world unit. The sprite may be shown at another size than its
            // file, so positions within the box are scaled before the pixel is read.
            const float sx = h.art.getWidth() / h.box.size.width;
            const float sy = h.art.getHeight() / h.box.size.height;
            const Pixel q = pixelAt(h.art, static_cast<int>((world.x - h.box.getMinX()) * sx),
                                    static_cast<int>((h.box.getMaxY() - world.y) * sy));
            // Ordinary alpha blending in whole numbers. With 200 on top, 100 below and an alpha of
            // 51 the result is (200 * 51 + 100 * 204) / 255 = 120.
            auto over = [&q](int top, int below) {
                return (top * q.a + below * (255 - q.a)) / 255;
            };
            p = Pixel{over(q.r, p.r), over(q.g, p.g), over(q.b, p.b), 255};
        }
        return p;
    };
    // Five buttons, one icon, three stickers and the outfit. Fewer would mean that the observer
    // stopped early or that a sticker was lost.
    ASSERT_EQ(probes.size(), 10u);
    auto photoAt = [&](const eng::Vec2& world) {
        const eng::Vec2 p = toPicture(world, *photo);
        return pixelAt(*photo, static_cast<int>(p.x), static_cast<int>(p.y));
    };
    auto screenAt = [&](const eng::Vec2& world) {
        const eng::Vec2 p = toPicture(world, *screenAtPhoto);
        return pixelAt(*screenAtPhoto, static_cast<int>(p.x), static_cast<int>(p.y));
    };
    for (const Probe& probe : probes) {
        SCOPED_TRACE(probe.what);
        if (probe.hidden) {
            // Five points across the button or icon: all background in the photo, and the
            // screen shows something else at one of them at least.
            int differ = 0;
            for (const eng::Vec2& d : {eng::Vec2(0, 0), eng::Vec2(-18, 0), eng::Vec2(18, 0),
                                       eng::Vec2(0, -18), eng::Vec2(0, 18)}) {
                const eng::Vec2 at = probe.world + d;
                EXPECT_LE(colourDistance(photoAt(at), backgroundAt(at)), 24);
                // A single point may look the same in both pictures, for instance where a button
                // is transparent, so the points that differ are counted and one is enough.
                differ += colourDistance(photoAt(at), screenAt(at)) > 24 ? 1 : 0;
            }
            EXPECT_GT(differ, 0) << "the screen shows it";
        } else {
            // The looser limit of 40 is for a pixel straight from the art file. The photo and the
            // screen are two drawings of the same scene and have to agree within 24.
            EXPECT_LE(colourDistance(photoAt(probe.world), probe.expected), 40);
            EXPECT_LE(colourDistance(photoAt(probe.world), screenAt(probe.world)), 24);
        }
    }
    EXPECT_EQ(effects().back(), "ui/button_next.mp3");
}

// A picture the picker names but the resources lack: one log line, nothing added, the outfit
// worn so far stays, and the picker closes as after any pick.
TEST_F(DressLayerTest, AMissingItemPictureIsLoggedAndChangesNothing) {
    DressLayer* dress = openDress(MODEL_DOG2);
    ASSERT_NE(dress, nullptr);
    tapWidget(dress->getUIRoot(), "clothes_1");
    driver->advance(0.6f);
    pickDressItem(dress, 4);
    // Remembered as a pointer. After each failed pick the bone must still show this same texture.
    eng::Texture2D* worn = outfitTexture(dress);
    ASSERT_NE(worn, nullptr);
    for (const char* type : {"decoration", "clothes2"}) {
        SCOPED_TRACE(type);
        tapWidget(dress->getUIRoot(), "accessories_1");
        driver->advance(0.6f);
        // Emptied in each pass, so the two lines expected below belong to this one pick.
        logLines.clear();
        // Calls the screen's pick handler directly with an item number that has no picture, while
        // the sticker picker is open. The type passed in, and not the open picker, decides which
        // kind of item is tried.
        dress->onGridItemClick(type, 99);
        EXPECT_EQ(countLog("/99.png"), 2) << "the loader's line and the screen's";
        EXPECT_TRUE(stickers(dress).empty());
        EXPECT_EQ(outfitTexture(dress), worn);
        EXPECT_EQ(dress->getSelectLayer(), nullptr);
        EXPECT_FALSE(dress->getBoxSub()->isVisible());
    }
}

TEST_F(DressLayerTest, ALayoutThatCannotBeLoadedGivesNoScreen) {
    // create must return null rather than a half-built screen, so callers have to check the
    // result.
    EXPECT_EQ(DressLayer::create("config/no_such_layout.json", MODEL_DOG1), nullptr);
    EXPECT_EQ(DesignLayer::create("config/no_such_layout.json", nullptr), nullptr);
    EXPECT_GE(countLog("no_such_layout.json"), 2);
}

// One way for the layout file to be wrong. The name ends up in the test's name, so it must be
// unique and made of letters and digits.
struct LayoutFault {
    const char* name;
    std::optional<std::string> contents;  // none: the file is missing
};

// The design screen's layout missing or broken: the first photo tap says so in one line, the
// photo button goes so later taps meet nothing, and the dress-up screen goes on, back included.
class DesignLayoutFaultTest : public DressTest, public ::testing::WithParamInterface<LayoutFault> {
protected:
    void SetUp() override {
        DressTest::SetUp();
        std::string error;
        // The base SetUp has to run first, as the copy goes into its temporary folder. If the copy
        // fails, the assertion ends SetUp and the test body is skipped.
        ASSERT_TRUE(supporttest::mirrorResources(KV_SOURCE_RESOURCE_DIR, tmpDir / "resources",
                                                 "res-normal/config/design.json",
                                                 GetParam().contents, &error))
            << error;
        // Switched before the launch, so that the game reads the copy with the faulty layout from
        // the start.
        eng::FileUtils::getInstance()->setResourceRoot((tmpDir / "resources").string());
        launch(1136, 640);
    }
    void TearDown() override {
        // The file utilities are shared by the whole process. Without this, later tests would go
        // on looking in this test's temporary folder.
        eng::FileUtils::getInstance()->setResourceRoot(KV_SOURCE_RESOURCE_DIR);
        DressTest::TearDown();
    }
};

TEST_P(DesignLayoutFaultTest, ThePhotoSaysSoOnceAndTheDressUpGoesOn) {
    DressLayer* dress = openDress(MODEL_DOG1);
    ASSERT_NE(dress, nullptr);
    eng::ui::Widget* photo = dress->getUIChildByName("public_btn_photo");
    ASSERT_NE(photo, nullptr);
    // Taken before the first tap, because the button is hidden after it and the later taps must
    // hit the same place.
    const eng::Vec2 at = worldCentre(photo);
    logLines.clear();
    // The first tap meets the fault. The other two, each after the button's short disable, must
    // find nothing there and add no log line.
    for (int tap = 0; tap < 3; ++tap) {
        driver->tap(at);
        driver->advance(0.6f);
    }
    EXPECT_EQ(countLog("config/design.json"), 1);
    EXPECT_EQ(countLog("design screen"), 0);
    EXPECT_EQ(screen<DressLayer>(), dress);
    EXPECT_EQ(screen<DesignLayer>(), nullptr);
    EXPECT_FALSE(photo->isVisible());
    // The event comes with the first tap even though no design screen could be opened, and the two
    // later taps must not repeat it.
    EXPECT_EQ(eventsNamed("photo_taken").size(), 1u);

    // The rest of the screen still answers: a sticker, then back and yes.
    tapWidget(dress->getUIRoot(), "accessories_1");
    driver->advance(0.6f);
    pickDressItem(dress, 2);
    EXPECT_EQ(stickers(dress).size(), 1u);
    tapWidget(dress->getUIRoot(), "public_btn_back");
    driver->advance(0.6f);
    // Leaving still goes through the question, and yes must lead to the pet selection just as on a
    // screen with an intact layout.
    answer(dynamic_cast<kids::KDDialog*>(dress->getChildByName("back")), "popup_btn_yes");
    driver->stepFrames(2);
    EXPECT_NE(screen<SelectLayer>(), nullptr);
}

// Three stages of failure: no file at all, text that breaks off and cannot be parsed, and valid
// JSON that lacks the "root" entry. The last argument names each case after its fault instead of a
// number.
INSTANTIATE_TEST_SUITE_P(
    Faults, DesignLayoutFaultTest,
    ::testing::Values(LayoutFault{"Missing", std::nullopt},
                      LayoutFault{"NotJson", std::string(R"({"format": 1, "root": )")},
                      LayoutFault{"NoRoot", std::string(R"({"format": 1})")}),
    [](const ::testing::TestParamInfo<LayoutFault>& info) { return info.param.name; });

}  // namespace
}  // namespace dresstest
