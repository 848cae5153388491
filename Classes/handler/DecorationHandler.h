// The one listener of every sticker on the dress-up screen: a sticker dragged over the delete
// button makes the button pulse, and a sticker dropped on it shrinks into the button and is
// gone. Dropped anywhere else a sticker simply stays.
#pragma once

#include "Classes/Depends/sprites/KDTargetRectSprite.h"

class DecorationHandler : public kids::KDTargetRectSpriteDelegate {
public:
    // Tag of the delete button's pulse.
    static constexpr int kPulseTag = 998;
    // Seconds a thrown-away sticker takes to shrink into the button.
    static constexpr float kThrowDuration = 0.2f;
    // A sticker picked up, put down, and thrown away.
    static const char* const kPickSound;
    static const char* const kDropSound;
    static const char* const kBinSound;

    DecorationHandler() = default;
    virtual ~DecorationHandler() = default;

    // Becomes the sticker's listener; `target` is the delete button (not owned).
    virtual void init(kids::KDTargetRectSprite* decoration, eng::Node* target);

    // The pick-up sound.
    void itemTouchDidBegan(kids::KDBaseSprite* sprite, eng::Touch* touch) override;
    // Starts the button's pulse unless it already runs.
    void onItemDidMovedInTarget(kids::KDTargetRectSprite* sprite, int index,
                                kids::KDTargetRectSpriteParam param) override;
    // Stops the pulse and puts the button back at its own size.
    void onItemDidMovedOutTarget(kids::KDTargetRectSprite* sprite, int index) override;
    // Throws the sticker away into the button; the pulse stops with it.
    bool onItemDidEndedInTarget(kids::KDTargetRectSprite* sprite, int index) override;
    // The sticker stays where it was dropped, with a soft pat.
    void onItemDidEndedInNoneOfTarget(kids::KDTargetRectSprite* sprite) override;

    eng::Node* getTarget() const { return m_pTarget; }

private:
    void stopPulse();

    eng::Node* m_pTarget = nullptr;
};
