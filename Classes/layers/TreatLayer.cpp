#include "Classes/layers/TreatLayer.h"

#include "Classes/events/GameEvents.h"
#include "Classes/model/InjureManger.h"
#include "engine/core/Core.h"

bool TreatLayer::init() {
    return LayerBase::init();
}

void TreatLayer::relayout(const ScreenChange& change) {
    LayerBase::relayout(change);
    // The default moved it with the centred design frame; the right edge moved twice as far.
    if (m_pTray != nullptr && m_pTray->getParent() == this) {
        m_pTray->setPosition(m_pTray->getPosition() + eng::Vec2(change.frameMove.x, 0));
    }
}

void TreatLayer::treatEnd() {
    // A treatment reports its cure once, however its last step is reached again (a second
    // release during the closing animation, a second collar in the last moments).
    if (m_bCured) {
        return;
    }
    m_bCured = true;
    // The tray may hold the tool whose handler runs now; keep it alive until this call ends.
    eng::RefPtr<eng::Node> tray(m_pTray);
    m_pTray = nullptr;
    InjureInfo* ailment = InjureManger::getInstance()->getInternalInjureInfo();
    GameEvents::emit("treatment_cured", {{"kind", ailment != nullptr ? ailment->m_iKind : -1}});
    if (m_cureCallback) {
        m_cureCallback();
    }
    cureShown();
    if (tray) {
        tray->removeFromParent();
    }
}

void TreatLayer::finishStep(int step) {
    if (m_stepEndCallback) {
        // A copy: the step's end may set another callback.
        auto stepEnd = m_stepEndCallback;
        stepEnd(step);
    }
}
