// Base of the treatment screens that open over the examination once the ailment is found:
// the screen builds its tray of tools, and when the treatment is complete treatEnd() reports
// the cure and takes the tray away.
#pragma once

#include <functional>

#include "Classes/base/LayerBase.h"
#include "Classes/handler/TreatmentHost.h"

class TreatLayer : public LayerBase, public TreatmentHost {
public:
    KV_CREATE_FUNC(TreatLayer)

    // Plain layer initialisation.
    bool init() override;

    void setDidCureCallFuction(std::function<void()> callback) {
        m_cureCallback = std::move(callback);
    }
    // Calls the cure callback (once per treatment) and removes the tray.
    void treatEnd() override;
    // Hands the step's end to m_stepEndCallback, when the screen has one.
    void finishStep(int step) override;
    eng::Node* getTreatmentNode() override { return this; }
    eng::Node* getTray() const override { return m_pTray; }
    // The examination screen beneath answers the back key.
    bool onKeyReleased() override { return false; }

    std::function<void()> m_cureCallback;
    std::function<void(int)> m_stepEndCallback;
    eng::Node* m_pTray = nullptr;

    using LayerBase::onKeyReleased;

protected:
    TreatLayer() = default;
    // Called once the cure is reported: what the ailment left on the pet goes.
    virtual void cureShown() {}
    // After a resize: the tray, placed from the right edge, keeps to it.
    void relayout(const ScreenChange& change) override;

private:
    bool m_bCured = false;
};
