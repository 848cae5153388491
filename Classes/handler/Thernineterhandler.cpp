/*
 * Shows a reading when the thermometer is released on the mouth, and reports a fever once such a
 * reading has played out. The release swaps the thermometer for an animated armature in the view
 * layer; that armature's COMPLETE event removes it, brings the thermometer back and may call
 * m_foundCallback. m_bReading covers the time between, so that a thermometer arriving at its place
 * stays hidden. The animation callback holds a bare pointer to this handler, which must outlive a
 * playing reading.
 */
#include "Classes/handler/Thernineterhandler.h"

#include "Classes/base/KDAudioPlayer.h"
#include "Classes/base/ParentsSettings.h"
#include "Classes/events/GameEvents.h"
#include "Classes/handler/InstrumentUse.h"
#include "Classes/model/InjureManger.h"
#include "engine/anim/Anim.h"

const char* const Thernineterhandler::kReadingFile =
    "ani/TMX0815_thermometer/TMX0815_thermometer.ExportJson";
const char* const Thernineterhandler::kReadingArmature = "TMX0815_thermometer";
const char* const Thernineterhandler::kFeverMovement = "106f";
const char* const Thernineterhandler::kNormalMovement = "101f";
const char* const Thernineterhandler::kPickEffect = "tools/thermometer_pick.mp3";
const eng::Vec2 Thernineterhandler::kReadingOffset(-62.0f, 37.0f);

namespace {

// Having no ailment counts as no fever. This is asked twice per reading, first to choose the
// movement and again at its end to decide on the report.
bool hasFever() {
    InjureInfo* info = InjureManger::getInstance()->getInternalInjureInfo();
    return info != nullptr && info->m_iKind == INJURE_FEVER;
}

}  // namespace

Thernineterhandler::~Thernineterhandler() {
    // Readings still on screen keep their own copy of the data.
    eng::ArmatureDataManager::getInstance()->removeArmatureFileInfo(kReadingFile);
}

void Thernineterhandler::init(eng::Node* viewLayer, kids::KDTargetRectSprite* tool) {
    m_pViewLayer = viewLayer;
    m_pTool = tool;
    if (tool != nullptr) {
        tool->setKDTargetRectSpriteDelegate(this);
        // With easy touch a near miss still reaches the target.
        tool->setReleaseReach(ParentsSettings::easyReach());
    }
}

// There is no test of m_bFound here, so the thermometer can still be picked up and used after the
// find.
void Thernineterhandler::itemTouchDidBegan(kids::KDBaseSprite* sprite, eng::Touch* /*touch*/) {
    KDAudioPlayer::getInstance()->playEffect(kPickEffect);
    m_turn.pickUp(sprite);
}

void Thernineterhandler::itemTouchDidEnded(kids::KDBaseSprite* /*sprite*/, eng::Touch* /*touch*/) {
    m_turn.release();
}

void Thernineterhandler::itemTouchDidCancel(kids::KDBaseSprite* sprite, eng::Touch* /*touch*/) {
    m_turn.lose(sprite);
}

bool Thernineterhandler::onItemDidEndedInTarget(kids::KDTargetRectSprite* sprite, int /*index*/) {
    // This and the next two failures return before any state is changed, so the thermometer stays
    // visible and touchable.
    if (m_pViewLayer == nullptr) {
        return false;
    }
    if (!eng::ArmatureDataManager::getInstance()->addArmatureFileInfo(kReadingFile)) {
        return false;  // the cache has logged what is wrong with the file
    }
    eng::Armature* reading = eng::Armature::create(kReadingArmature);
    if (reading == nullptr) {
        return false;
    }
    // The thermometer's position is used unconverted, which requires its parent to share the view
    // layer's coordinates. At (300, 200) the reading would stand at (238, 237).
    const eng::Vec2 position = sprite->getPosition() + kReadingOffset;
    reading->setPosition(position);
    m_pViewLayer->addChild(reading);
    eng::log("Thernineterhandler: reading at (%f,%f)", position.x, position.y);
    const char* movement = hasFever() ? kFeverMovement : kNormalMovement;
    reading->getAnimation()->setMovementEventCallFunc(
        [this](eng::Armature* armature, eng::MovementEventType type, const std::string& name) {
            onReadingEvent(armature, type, name);
        });
    reading->getAnimation()->play(movement);
    GameEvents::emit("thermometer_reading", {{"movement", movement}});
    // The reading is the thermometer in the mouth: the one at rest shows again after it.
    m_bReading = true;
    // The thermometer stays hidden and untouchable until onReadingEvent() restores both, so it
    // cannot start a second reading meanwhile.
    sprite->setVisible(false);
    sprite->setTouchable(false);
    return true;
}

void Thernineterhandler::onReadingEvent(eng::Armature* armature, eng::MovementEventType type,
                                        const std::string& movement) {
    // Any movement that completes ends the reading, whether "106f" or "101f"; only the report
    // below depends on the fever.
    if (type != eng::MovementEventType::COMPLETE) {
        return;
    }
    eng::log("Thernineterhandler: reading %s done", movement.c_str());
    armature->removeFromParent();
    m_bReading = false;
    if (m_pTool != nullptr) {
        m_pTool->setVisible(true);
        m_pTool->setTouchable(true);
    }
    // m_bFound is set before the callback runs, so a later fever reading does not report again.
    // With no callback set it stays false, and a later reading can still report.
    if (hasFever() && !m_bFound && m_foundCallback) {
        m_bFound = true;
        GameEvents::emit("instrument_found", {{"instrument", "thermometer"},
                                              {"kind", static_cast<int>(INJURE_FEVER)},
                                              {"area", "kouchou"}});
        m_foundCallback();
    }
}

void Thernineterhandler::onItemBackToStartLocation(kids::KDSprite* sprite) {
    // The thermometer may reach its place while the reading is still playing; it then stays hidden
    // until onReadingEvent() shows it. The turn is put back in both cases.
    sprite->setVisible(!m_bReading);
    m_turn.putBack(sprite);
}
