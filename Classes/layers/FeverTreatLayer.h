// The fever treatment: the pet shows red ears; the child gives it an injection with the
// syringe from the tray.
#pragma once

#include "Classes/handler/NeedleToolHandler.h"
#include "Classes/layers/TreatLayer.h"

class ModelLayer;

class FeverTreatLayer : public TreatLayer {
public:
    static FeverTreatLayer* create(ModelLayer* model);

    // TreatLayer::init, the tray with the syringe, then the red ears.
    virtual bool init(ModelLayer* model);
    using TreatLayer::init;
    // The tray and the syringe, aimed at the pet's "dazhen" spot.
    void createTool();

    kids::KDTargetRectSprite* getSyringe() const { return m_pSyringe; }
    const NeedleToolHandler& getHandler() const { return m_handler; }

    // How long the red ears and the injection mark take to fade at the cure.
    static constexpr float kCureFadeSeconds = 1.0f;

protected:
    FeverTreatLayer() = default;
    // The pet is well: the red ears and the injection mark fade away.
    void cureShown() override;

private:
    ModelLayer* m_pModelLayer = nullptr;
    NeedleToolHandler m_handler;
    kids::KDTargetRectSprite* m_pSyringe = nullptr;
};
