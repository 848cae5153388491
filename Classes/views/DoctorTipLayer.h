// The doctor's tip: a modal pop-up that dims the screen, lets the pet's doctor speak a sentence
// naming the pet in a speech box, and closes on a tap once the doctor has finished moving.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "Classes/ModelName.h"
#include "Classes/base/CoverLayer.h"

namespace eng {
class Armature;
class Label;
class LayerColor;
class Sprite;
}  // namespace eng

// The kind of tip.
enum DoctorTipype : int32_t {
    TIP_HURT = 0,
    TIP_OUTER_CURED = 1,  // no text; never shown
    TIP_INVESTIGATE = 2,
    TIP_HEALED = 3,
    TIP_RECOVERING = 4,
};

class DoctorTipLayer : public CoverLayer {
public:
    // Pet names by ModelName.
    static const char* const kPetNames[4];
    // The sentence's font, its largest size and its box.
    static const char* const kFontFile;
    static constexpr float kFontSize = 45.0f;
    static constexpr float kTextWidth = 340.0f;
    static constexpr float kTextHeight = 300.0f;
    // A long sentence shrinks down to this size at most.
    static constexpr float kMinFontSize = 24.0f;
    // A doctor who never reports the end of his movement still lets the child close the tip
    // after this long: the doctor's movement lasts 2.25 s, so a working doctor never meets it.
    static constexpr float kCloseFallbackSeconds = 5.0f;

    static DoctorTipLayer* create(ModelName model) {
        return eng::createWith<DoctorTipLayer>(&DoctorTipLayer::init, model);
    }
    DoctorTipLayer() = default;

    // Cover, dimming layer, doctor, speech box and an empty sentence.
    virtual bool init(ModelName model);
    // The doctor: the pet's tool animation playing "doctor" in the middle of the screen.
    void initStudio(ModelName model);

    // Remembers the kind and shows its sentence with the pet's name; a kind without a
    // sentence keeps the one shown.
    void showTip(DoctorTipype type, ModelName model);
    // Replaces the sentence, shrinking the letters until it fits its box.
    void setText(const std::string& text);
    // The sentence of a kind with %s still in it; empty for a kind without one.
    static std::string getTipFormat(DoctorTipype type);
    // The pet's name; empty for a value outside 0-3.
    static std::string getPetName(ModelName model);
    // `format` (English, %s for the pet's name) in the current language with the pet's name.
    static std::string formatLine(const std::string& format, ModelName model);
    // The sentence of a kind as shown and spoken; empty for a kind without one.
    static std::string getTipText(DoctorTipype type, ModelName model);
    // The doctor says `format` with the pet's name, with no pop-up: guidance and praise at the
    // moment they are needed. Returns whether a clip started (voice or sound may be off).
    static bool speakLine(const std::string& format, ModelName model);

    // A tap released once the tip is closable closes it; one released earlier gives the
    // speech box a little nod, so the child sees the tap was felt. A touch that began in the
    // tap guard's moment after the tip appeared (the second tap of the double tap that opened
    // it) is swallowed and does nothing at all.
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    // With easy touch, once the doctor has finished, any touch closes the tip as it lands,
    // held, dragged or lost as well as tapped.
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchCancelled(eng::Touch* touch, eng::Event* event) override;
    // Tag of that nod.
    static constexpr int kNodTag = 401;
    // The close callback once, then the tip goes.
    void closeLayer() override;

    bool canClose() const { return m_bCanClose; }
    eng::Armature* getDoctor() const { return m_pDoctor; }
    eng::Label* getLabel() const { return m_pLabel; }
    eng::Sprite* getDialogBox() const { return m_pDialogBox; }
    // The letter size the sentence is shown at.
    float getFontSize() const { return m_fFontSize; }

    DoctorTipype m_eTipType = TIP_HURT;

protected:
    eng::LayerColor* m_pColorLayer = nullptr;
    eng::Armature* m_pDoctor = nullptr;
    bool m_bCanClose = false;
    eng::Sprite* m_pDialogBox = nullptr;
    eng::Label* m_pLabel = nullptr;

private:
    void becomeClosable();

    float m_fFontSize = kFontSize;
    bool m_bClosed = false;
    std::set<int> m_guardedTouches;  // ids of touches that began while guarded
};
