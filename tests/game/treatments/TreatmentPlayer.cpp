/*
 * Turns treatment plans into touches, with one frame stepped after each touch event. The basic
 * gestures share m_finger, the last place touched, so a press must come before moves and a release
 * lifts the finger where the last move left it. On top of them, finish picks the routine that fits
 * the screen's type; each routine grabs tools at their centres, steers them with aimAt and waits
 * for animations by advancing the driver. Target places come from the body areas recorded in
 * InjureManger, or from the screen itself.
 */
#include "tests/game/treatments/TreatmentPlayer.h"

#include "Classes/Depends/sprites/KDTargetRectSprite.h"
#include "Classes/layers/BoneBreakTreatLayer.h"
#include "Classes/layers/FeverTreatLayer.h"
#include "Classes/layers/HalitosisTreatLayer.h"
#include "Classes/layers/LouseTreatLayer.h"
#include "Classes/layers/RashTreatLayer.h"
#include "Classes/model/InjureManger.h"
#include "Classes/views/ButtonSprite2.h"
#include "Classes/views/IdoineTweezer.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/ui/UI.h"

namespace treattest {
namespace {

// The centre is converted from the node's own coordinates, so scaling and moving of the node and
// its parents are taken into account.
eng::Vec2 centreOfNode(const eng::Node* node) {
    const eng::Size& s = node->getContentSize();
    return node->convertToWorldSpace(eng::Vec2(s.width * 0.5f, s.height * 0.5f));
}

eng::Vec2 areaCentre(const char* name) {
    // Relies on the body areas having been measured before the treatment began.
    const eng::Rect r = InjureManger::getInstance()->getBoneRect(name);
    return eng::Vec2(r.getMidX(), r.getMidY());
}

// The tip of a swab over the top of the bottle, where the swab still fits on screen.
eng::Vec2 bottleTop(eng::Sprite* bottle) {
    const eng::Rect box(bottle->convertToWorldSpace(eng::Vec2::ZERO), bottle->getContentSize());
    return eng::Vec2(box.getMidX(), box.getMaxY() - 10);
}

}  // namespace

// The collision rectangle is in the tool's own coordinates and seldom lies at its middle, so the
// finger is shifted by the distance the rectangle still has to go. With the tool's centre at (500,
// 300), the rectangle's at (460, 260) and a target of (200, 400), the finger goes to (240, 440).
// Only the difference counts, so it can be worked out at any moment of a drag, as long as the tool
// keeps its scale and angle.
eng::Vec2 TreatmentPlayer::aimAt(kids::KDTargetRectSprite* tool, const eng::Vec2& point) {
    const eng::Rect c = tool->getCollisionRect();
    const eng::Vec2 collision =
        tool->convertToWorldSpace(c.origin + eng::Vec2(c.size.width / 2, c.size.height / 2));
    return centreOfNode(tool) + (point - collision);
}

void TreatmentPlayer::press(const eng::Vec2& from) {
    m_finger = from;
    m_driver.touchDown(from);
    m_driver.stepFrame();
}

void TreatmentPlayer::moveTo(const eng::Vec2& to, int steps) {
    // Copied, because m_finger changes in the loop while each place is measured from the start: 80
    // units in 8 steps gives 10, 20 and so on up to the target. With zero steps the finger stays
    // where it is.
    const eng::Vec2 from = m_finger;
    for (int i = 1; i <= steps; ++i) {
        m_finger = from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps));
        m_driver.touchMove(m_finger);
        m_driver.stepFrame();
    }
}

void TreatmentPlayer::release() {
    m_driver.touchUp(m_finger);
    m_driver.stepFrame();
}

void TreatmentPlayer::dragTo(const eng::Vec2& from, const eng::Vec2& to, int steps) {
    press(from);
    moveTo(to, steps);
    release();
}

void TreatmentPlayer::wiggle(const eng::Vec2& centre, float amplitude, int steps) {
    for (int i = 0; i < steps; ++i) {
        // Even steps go right and odd ones left, and the finger is not brought back to the centre.
        // A call with one step therefore always ends on the right side.
        m_finger = centre + eng::Vec2(i % 2 == 0 ? amplitude : -amplitude, 0);
        m_driver.touchMove(m_finger);
        m_driver.stepFrame();
    }
}

// True says only that the screen's type was known and its routine was played; callers check the
// cure themselves. A null screen matches no type and gives false.
bool TreatmentPlayer::finish(TreatLayer* screen) {
    if (dynamic_cast<FeverTreatLayer*>(screen) != nullptr) {
        finishFever(screen);
    } else if (dynamic_cast<HalitosisTreatLayer*>(screen) != nullptr) {
        finishBreath(screen);
    } else if (dynamic_cast<LouseTreatLayer*>(screen) != nullptr) {
        finishLice(screen);
    } else if (dynamic_cast<RashTreatLayer*>(screen) != nullptr) {
        finishRash(screen);
    } else if (auto* bone = dynamic_cast<BoneBreakTreatLayer*>(screen)) {
        finishBoneBreak(bone);
    } else {
        return false;
    }
    return true;
}

void TreatmentPlayer::finishBoneBreak(BoneBreakTreatLayer* screen) {
    kids::KDTargetRectSprite* roll = nullptr;
    for (eng::Node* child : screen->m_pTray->getChildren()) {
        // The first child of this type in the tray is taken as the roll. Each child overwrites the
        // variable, so it is null after the loop when none fits, and nothing is touched then.
        if ((roll = dynamic_cast<kids::KDTargetRectSprite*>(child)) != nullptr) {
            break;
        }
    }
    if (roll == nullptr) {
        return;
    }
    const eng::Rect bone = screen->getbreakBoneRect();
    dragTo(centreOfNode(roll), aimAt(roll, eng::Vec2(bone.getMidX(), bone.getMidY())), 8);
    m_driver.advance(3.0f);  // the bandaging
}

void TreatmentPlayer::finishFever(TreatLayer* screen) {
    kids::KDTargetRectSprite* syringe = static_cast<FeverTreatLayer*>(screen)->getSyringe();
    dragTo(centreOfNode(syringe), aimAt(syringe, areaCentre("dazhen")), 8);
    m_driver.advance(3.0f);  // the injection
}

void TreatmentPlayer::finishBreath(TreatLayer* screen) {
    auto* breath = static_cast<HalitosisTreatLayer*>(screen);
    kids::KDTargetRectSprite* brush = breath->getToothbrush();
    eng::Sprite* stain = breath->getStain();
    const eng::Size& size = brush->getContentSize();
    // Offset by half the brush, so that its lower left corner, not its middle, lies on the stain.
    const eng::Vec2 onStains = centreOfNode(stain) + eng::Vec2(size.width / 2, size.height / 2);
    press(centreOfNode(brush));
    moveTo(onStains, 6);
    // The tray pointer turning null is taken as the end of the brushing; 80 frames is the limit if
    // that does not come.
    for (int i = 0; i < 80 && screen->m_pTray != nullptr; ++i) {
        wiggle(onStains, 6, 1);
    }
    release();
}

void TreatmentPlayer::finishLice(TreatLayer* screen) {
    auto* lice = static_cast<LouseTreatLayer*>(screen);
    kids::KDTargetRectSprite* tweezers = lice->getTweezers();
    dragTo(centreOfNode(tweezers), aimAt(tweezers, areaCentre("insects")), 8);
    m_driver.advance(2.2f);  // the flight and the first loop of the picking
    // Fetched after the wait, when the tweezers have done their part. The finger then stays down
    // from the swab to the bottle and on to the spot.
    IdoineTweezer* swab = lice->getSwab();
    press(centreOfNode(swab));
    moveTo(aimAt(swab, bottleTop(lice->getBottle())), 6);
    // Worked out while the swab is still over the bottle, which is fine because aimAt depends on
    // the tool's shape and not on its place.
    const eng::Vec2 onSpot = aimAt(swab, areaCentre("insects"));
    moveTo(onSpot, 6);
    for (int i = 0; i < 80 && screen->m_pTray != nullptr; ++i) {
        wiggle(onSpot, 3, 1);
    }
    release();
}

void TreatmentPlayer::finishRash(TreatLayer* screen) {
    auto* rash = static_cast<RashTreatLayer*>(screen);
    IdoineTweezer* swab = rash->getSwab();
    press(centreOfNode(swab));
    moveTo(aimAt(swab, bottleTop(rash->getBottle())), 6);
    const eng::Vec2 onRash = aimAt(swab, areaCentre("rash"));
    moveTo(onRash, 6);
    // The collars appearing mark the end of the dabbing here, instead of the tray vanishing as in
    // the other two rubbing routines.
    for (int i = 0; i < 80 && rash->getCollarColumn() == nullptr; ++i) {
        wiggle(onRash, 3, 1);
    }
    release();
    m_driver.advance(0.3f);
    // Asked for again after the pause; without a column the routine stops, and the missing cure
    // shows in the caller's checks.
    eng::ui::ListView* column = rash->getCollarColumn();
    if (column == nullptr) {
        return;
    }
    // The second collar, whose button has the entry's index as its tag.
    auto* collar = dynamic_cast<ButtonSprite2*>(column->getItem(1)->getChildByTag(1));
    const eng::Vec2 from = centreOfNode(collar);
    press(from);
    // Sideways out of the column first, then to the neck, all in one touch.
    moveTo(from + eng::Vec2(-40, 0), 4);
    moveTo(areaCentre("neck"), 8);
    release();
    m_driver.advance(0.8f);  // the collar settles
}

}  // namespace treattest
