#pragma once

#include "engine/core/Core.h"
#include "engine/render/Render.h"

namespace kids {

// A softly pulsing circle placed on the spot a tool should go, for children who cannot read
// the doctor's words.
class PositionTipNode : public eng::Node {
public:
    // Tag of the circle's pulse, so re-entering never starts a second one.
    static const int kPulseTag = 456;

    // The point picture with the circle centred on it; null if it cannot be built.
    static PositionTipNode* create();
    bool init() override;
    void onEnter() override;

    eng::Sprite* getCircle() const { return m_pCircle; }

protected:
    PositionTipNode() = default;

private:
    eng::Sprite* m_pPoint = nullptr;
    eng::Sprite* m_pCircle = nullptr;
};

}  // namespace kids
