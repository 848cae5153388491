#pragma once

#include "Classes/Depends/extend/KDDialogDelegate.h"
#include "Classes/base/KDKeyboardDispatcher.h"
#include "Classes/Depends/extend/TapGuard.h"
#include "engine/core/Core.h"
#include "engine/ui/Widget.h"

#include <functional>
#include <vector>

namespace eng {
class MenuItem;
namespace ui {
class Button;
class CheckBox;
}  // namespace ui
}  // namespace eng

namespace kids {
class KDDialog;
}

// A view that covers the whole screen and fits itself to a new one (the magnifier's lens
// view, the x-ray viewer): a relayout leaves its place to it and asks it to fit.
class ScreenFitting {
public:
    virtual void fitScreen() = 0;

protected:
    ~ScreenFitting() = default;
};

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

    // Seconds after entering during which the screen's buttons take no tap.
    static constexpr float kTapGuardSeconds = TapGuard::kSeconds;
    // True until the finger that was down when the screen entered has lifted and the guard's
    // seconds have passed since it entered.
    bool isTapGuarded() const { return m_tapGuard.isGuarded(); }
    // How every button of a screen is bound: its touch events go to `callback`, except
    // touches that began while the screen was guarded.
    void bindTap(eng::ui::Widget* button, eng::ui::Widget::TouchCallback callback) {
        m_tapGuard.bind(button, std::move(callback));
    }
    // Guards a check box or a menu's item whose handler is set elsewhere.
    void guardTap(eng::ui::Widget* widget) { m_tapGuard.guard(widget); }
    void guardTap(eng::MenuItem* item) { m_tapGuard.guard(item); }
    // The guard's check, for items made later (a grid's).
    std::function<bool()> tapGate() const { return m_tapGuard.gate(); }
    // The sound switch of the home screens: shows the setting, flips it on a tap (before the
    // click, so switching on gives an audible click) and then runs `after`.
    void bindMusicSwitch(eng::ui::CheckBox* box, std::function<void(eng::Ref*)> after = nullptr);

    // The visible screen changed size (a window resized, full screen switched): what a
    // screen's relayout() is told. Sizes in design units; frameMove is how far the centred
    // design frame moved (half the change of the screen).
    struct ScreenChange {
        eng::Size oldScreen;
        eng::Size newScreen;
        eng::Vec2 frameMove;
    };
    // Lays the screen out again when it was laid out for another SCREEN_SIZE than now's;
    // true when it did. Runs by itself in onEnter (a screen that was beneath another scene
    // during a resize).
    bool relayoutIfNeeded();
    // After the design-space globals changed: every screen and pop-up in the running scene
    // lays itself out again, outermost first.
    static void relayoutRunningScene();
    // The SCREEN_SIZE the screen is laid out for now.
    const eng::Size& getLayoutScreen() const { return m_layoutScreen; }

    // Scales `picture` up (never down, never stretched) until it covers the whole visible
    // screen, and centres it. A picture that is the screen's child is covered again by the
    // default relayout.
    static void scaleToCover(eng::Node* picture);
    void coverScreen(eng::Node* picture);
    // Hangs `picture` (a child) from the top edge of the visible screen, its top `drop` design
    // units below the edge, centred and scaled up (never down) to span the screen's width;
    // the default relayout hangs it there again.
    void hangAcrossTop(eng::Node* picture, float drop = 0.0f);
    // The same, unscaled, centred on design x `designX`: it keeps to the top edge and moves
    // sideways with the design frame.
    void hangFromTop(eng::Node* picture, float designX, float drop = 0.0f);

    using eng::Layer::onKeyReleased;

protected:
    LayerBase() = default;

    // Lays the screen out for change.newScreen, as a screen built now would be. The default
    // sizes the layer to the screen, refits every layout root loaded from a fitting layout
    // file, covers the screen again with the pictures given to coverScreen, and moves every
    // other child (a pet, a menu, a halo) with the centred design frame; a draggable sprite's
    // start location goes along, and so a held tool, one gliding home or one parked away.
    // Touch targets, body areas and drag ranges are kept in the design frame and follow it by
    // themselves. Pop-ups (other LayerBase layers, dialogs) and ScreenFitting views lay
    // themselves out. A screen overrides it for what keeps to the screen's edges, calling the
    // default first, with the same code that placed it at creation.
    virtual void relayout(const ScreenChange& change);
    // Moves `node` with the design frame by `move`; a draggable sprite's start goes along.
    static void followFrame(eng::Node* node, const eng::Vec2& move);

private:
    eng::Size m_layoutScreen;
    TapGuard m_tapGuard;
    std::vector<eng::Node*> m_coverPictures;  // children only; compared, never owned
    struct TopPicture {
        eng::Node* picture;  // a child; compared, never owned
        float drop;
        float designX;
        bool span;
    };
    std::vector<TopPicture> m_topPictures;
    void hang(const TopPicture& top);
};
