#pragma once

#include "Classes/base/KDDialogDelegate.h"
#include "Classes/base/KDKeyboardDispatcher.h"
#include "engine/core/Core.h"

namespace eng {
namespace ui {
class Button;
}
}  // namespace eng

namespace kids {
class KDDialog;
}

// Base of every screen and pop-up: hears the back key while in the running scene and answers
// the dialogs it opens.
class LayerBase : public eng::Layer, public KDDialogDelegate, public KDKeyboardDispatcherDelegate {
public:
    // Tag of the base back dialog while open, and while it closes.
    static constexpr int kTagBackDialog = 10000;
    static constexpr int kTagDialogClosing = -10;
    // Seconds a pressed button ignores taps.
    static constexpr float kButtonDisableSeconds = 0.5f;

    // The back dialog opened by the base handler, null when none.
    static kids::KDDialog* s_pBackDialog;

    KV_CREATE_FUNC(LayerBase)
    ~LayerBase() override;
    // The engine layer's initialisation.
    bool init() override;

    void onNegativeClicked(eng::Node* dialog) override;
    // Tag 10000: runs KDGameControllerBase::m_fEnterHomeScene when set.
    void onPositiveClicked(eng::Node* dialog) override;
    // Forgets the back dialog.
    void onDialogDismiss() override;
    // Opens the "return to the main menu?" dialog, or closes it on a second press.
    bool onKeyReleased() override;

    // Registers for the back key before the children enter.
    void onEnter() override;
    // Unregisters before the children exit.
    void onExit() override;

    // Disables the button now and enables it again 0.5 s later (dropped with the screen).
    void setButtonFuncDisableAutoEnable(eng::ui::Button* button);

    using eng::Layer::onKeyReleased;

protected:
    LayerBase() = default;
};
