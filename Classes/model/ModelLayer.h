// The animated pet. Between the child's actions it fidgets now and then so it feels alive.
// Its bones double as the body areas the instruments look at (their rectangles go to
// InjureManger) and as slots for symptoms, outfits and the x-ray skeleton, which screens
// switch on as they need them.
#pragma once

#include <string>

#include "Classes/ModelName.h"
#include "Classes/base/LayerBase.h"

namespace eng {
class Armature;
}

class ModelLayer : public LayerBase {
public:
    static ModelLayer* create(ModelName model) {
        return eng::createWith<ModelLayer>(&ModelLayer::init, model);
    }
    ModelLayer() = default;
    ~ModelLayer() override;

    virtual bool init(ModelName model);

    eng::Armature* getArmature() const { return m_pModel; }
    ModelName getModelName() const { return m_eModelName; }

    // "Standby" looping, and a random action of the pet's kind every 4 seconds.
    void actionRandom();
    // Records the body areas' world rectangles in InjureManger.
    void initBonesRect();
    // Hides the symptom, outfit, skeleton and stain bones.
    void hideBone();
    // Shows the broken bone in the x-ray skeleton picture.
    void displayBreakBone();

    // A tap on the pet itself gets a little squash-and-stretch and the pet's voice at once.
    // The touch is only listened to, never taken: a tool or a sticker above the pet, and a
    // drag that starts on the pet, go on as before.
    void enableTapReaction();
    // The bounce and the voice of a tap (also for the screens' own uses).
    void reactToTap();
    // One of the pet's barks or meows.
    static void playVoice(ModelName model);
    // Tag of the bounce's action on the armature.
    static constexpr int kTapBounceTag = 0x7a9;

    // The screen holding the pet answers the back key.
    bool onKeyReleased() override { return false; }

    // The body areas recorded by initBonesRect, in order.
    static const char* const kBodyAreas[9];

private:
    void doDogActionRandom();
    void doCatActionRandom();

    eng::Armature* m_pModel = nullptr;
    eng::Vec2 m_restScale{1.0f, 1.0f};  // the armature's scale between bounces
    eng::EventListenerTouchOneByOne* m_pTapListener = nullptr;
    ModelName m_eModelName = MODEL_DOG1;
    std::string m_strModelFile;
};
