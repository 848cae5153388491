// The bad-breath treatment: a magnified view of the pet's mouth with stains, brushed clean
// with the toothbrush from the tray.
#pragma once

#include "Classes/handler/TeethToolHandler.h"
#include "Classes/layers/TreatLayer.h"

class ModelLayer;

class HalitosisTreatLayer : public TreatLayer {
public:
    static HalitosisTreatLayer* create(ModelLayer* model);

    // TreatLayer::init, then the mouth pictures and the tray with the brush.
    virtual bool init(ModelLayer* model);
    using TreatLayer::init;
    void createTool();

    kids::KDTargetRectSprite* getToothbrush() const { return m_pToothbrush; }
    eng::Sprite* getStain() const { return m_pStain; }
    eng::Sprite* getMouth() const { return m_pMouth; }
    const TeethToolHandler& getHandler() const { return m_handler; }

protected:
    HalitosisTreatLayer() = default;

private:
    ModelLayer* m_pModelLayer = nullptr;
    TeethToolHandler m_handler;
    kids::KDTargetRectSprite* m_pToothbrush = nullptr;
    eng::Sprite* m_pStain = nullptr;
    eng::Sprite* m_pMouth = nullptr;
};
