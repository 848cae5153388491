// The lice treatment: pick the lice out of the fur with the tweezers, then dab the sore spot
// with the iodine swab until it has faded.
#pragma once

#include "Classes/handler/LouseIodinehandler.h"
#include "Classes/handler/LouseTweezerHanlder.h"
#include "Classes/layers/TreatLayer.h"

namespace eng {
class Sprite;
}
class IdoineTweezer;
class ModelLayer;

class LouseTreatLayer : public TreatLayer {
public:
    // Name of the lice picture on the screen.
    static constexpr const char* kLouseName = "Louse";

    static LouseTreatLayer* create(ModelLayer* model);

    // TreatLayer::init, then the lice, the tray with both tools, the bottle and the spot.
    virtual bool init(ModelLayer* model);
    using TreatLayer::init;
    void createTool();

    eng::Sprite* getLouse() const { return m_pLouse; }
    kids::KDTargetRectSprite* getTweezers() const { return m_pTweezers; }
    IdoineTweezer* getSwab() const { return m_pIodineTweezer; }
    eng::Sprite* getSpot() const { return m_pSpot; }
    eng::Sprite* getBottle() const { return m_pBottle; }
    const LouseTweezerHanlder& getTweezerHandler() const { return m_tweezerHandler; }
    const LouseIodinehandler& getIodineHandler() const { return m_iodineHandler; }

protected:
    LouseTreatLayer() = default;

private:
    eng::Sprite* m_pLouse = nullptr;
    ModelLayer* m_pModelLayer = nullptr;
    LouseTweezerHanlder m_tweezerHandler;
    IdoineTweezer* m_pIodineTweezer = nullptr;
    LouseIodinehandler m_iodineHandler;
    eng::Sprite* m_pBottle = nullptr;
    kids::KDTargetRectSprite* m_pTweezers = nullptr;
    eng::Sprite* m_pSpot = nullptr;
};
