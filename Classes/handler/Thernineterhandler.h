// The thermometer's handler: released on the mouth it shows a reading, "106f" with a fever
// and "101f" otherwise; the reading goes away when its movement ends, and the first
// completed fever reading reports the find.
#pragma once

#include <functional>
#include <string>

#include "Classes/Depends/sprites/KDTargetRectSprite.h"
#include "Classes/handler/InstrumentUse.h"
#include "engine/core/Core.h"

namespace eng {
class Armature;
enum class MovementEventType;
}  // namespace eng

class Thernineterhandler : public kids::KDTargetRectSpriteDelegate {
public:
    static const char* const kReadingFile;
    static const char* const kReadingArmature;
    static const char* const kFeverMovement;
    static const char* const kNormalMovement;
    // Played as the thermometer is picked up.
    static const char* const kPickEffect;
    // Where the reading is placed from the thermometer's position.
    static const eng::Vec2 kReadingOffset;

    // Keeps the view layer and the thermometer; becomes the thermometer's delegate.
    void init(eng::Node* viewLayer, kids::KDTargetRectSprite* tool);

    void itemTouchDidBegan(kids::KDBaseSprite* sprite, eng::Touch* touch) override;
    void itemTouchDidEnded(kids::KDBaseSprite* sprite, eng::Touch* touch) override;
    // A touch cancelled by a lost focus brings the other tools back.
    void itemTouchDidCancel(kids::KDBaseSprite* sprite, eng::Touch* touch) override;
    bool onItemDidEndedInTarget(kids::KDTargetRectSprite* sprite, int index) override;
    void onItemBackToStartLocation(kids::KDSprite* sprite) override;

    bool isFound() const { return m_bFound; }

    // Unregisters the reading's animation file.
    virtual ~Thernineterhandler();

private:
    void onReadingEvent(eng::Armature* armature, eng::MovementEventType type,
                        const std::string& movement);

    eng::Node* m_pViewLayer = nullptr;
    bool m_bFound = false;

public:
    // Called once when the first fever reading has completed.
    std::function<void()> m_foundCallback;

private:
    kids::KDTargetRectSprite* m_pTool = nullptr;
    InstrumentTurn m_turn;
    bool m_bReading = false;  // a reading plays in the mouth; the tool at rest is hidden
};
