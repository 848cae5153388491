#pragma once

#include <functional>
#include <string>

#include "Classes/base/LayerBase.h"
#include "engine/ui/UI.h"

namespace eng {
class Sprite;
}

// Button tags of the home screen's layout.
enum TAG_HOME_LAYER {
    TAG_HOME_PLAY = 257,   // "public_btn_play"
    TAG_HOME_MORE = 258,   // "public_btn_more"
    TAG_HOME_SET = 261,    // "public_btn_set"
    TAG_HOME_MUSIC = 262,  // "public_btn_music"
};

// The general home screen: its layout, the sound switch, the more-games button and the
// "exit the game?" confirmation on the back key.
class HomeLayerBase : public LayerBase {
public:
    // Tag of the exit confirmation.
    static constexpr int kTagExitDialog = 0;

    // The open exit confirmation, null when none.
    static kids::KDDialog* s_pExitDialog;
    // Ends the process with a status; std::exit unless a test replaces it.
    static std::function<void(int)> s_fExitProcess;

    ~HomeLayerBase() override;

    // Loads the layout into m_pUIRoot at z-order 200 and wires its four buttons, each behind
    // the tap guard; "more games" shows only where the platform has such a page.
    virtual bool initWithStudio(const std::string& layoutFile);
    // Touch ended on "public_btn_more" opens the more-games page, on "public_btn_set" the
    // parents' corner, each behind the parents' gate.
    virtual void onUIButtonClicked(eng::Ref* sender, eng::ui::Widget::TouchEventType type);

    // Opens the exit confirmation unless it is open already.
    bool onKeyReleased() override;
    // YES: opens the parents' gate; passing it ends the game (exitGame).
    void onPositiveClicked(eng::Node* dialog) override;
    // Closes analytics, writes the settings and ends the process with status 0.
    static void exitGame();
    // NO: forgets the confirmation; it closes itself.
    void onNegativeClicked(eng::Node* dialog) override;
    // The exit confirmation has closed: forgets it.
    void onDialogDismiss() override;

    using LayerBase::onKeyReleased;

    eng::ui::Widget* getUIRoot() const { return m_pUIRoot; }
    eng::Sprite* getBackground() const { return m_pBackground; }

protected:
    HomeLayerBase() = default;

    eng::Sprite* m_pBackground = nullptr;
    eng::ui::Widget* m_pUIRoot = nullptr;
};
