// The bone-fracture treatment: a tray with a roller bandage that the child drags onto the
// broken leg bone.
#pragma once

#include "Classes/handler/BandageToolHandler.h"
#include "Classes/layers/TreatLayer.h"

class ModelLayer;

class BoneBreakTreatLayer : public TreatLayer {
public:
    static BoneBreakTreatLayer* create(ModelLayer* model) {
        return eng::createWith<BoneBreakTreatLayer>(
            static_cast<bool (BoneBreakTreatLayer::*)(ModelLayer*)>(&BoneBreakTreatLayer::init),
            model);
    }
    BoneBreakTreatLayer() = default;

    // Plain treatment-layer set-up, the pet kept, the tray and its roll built.
    virtual bool init(ModelLayer* model);
    using TreatLayer::init;

    // Builds the tray and the roller bandage with the broken bone as its target.
    void createTool();
    // The broken bone's recorded rectangle; empty for a bone index outside 0-2.
    eng::Rect getbreakBoneRect();

    BandageToolHandler& getHandler() { return m_handler; }

private:
    ModelLayer* m_pModelLayer = nullptr;
    BandageToolHandler m_handler;
};
