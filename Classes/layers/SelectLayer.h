#pragma once

#include <functional>
#include <string>

#include "Classes/ModelName.h"
#include "Classes/base/StudioLayer.h"
#include "engine/ui/UI.h"

namespace eng {
class Sprite;
namespace ui {
class Button;
}
}  // namespace eng

// The pet selection: the layout drops in, four pets on the pages of a page view, a swiping
// hand until the first page turn. A pet starts its examination; home and back go home.
class SelectLayer : public StudioLayer {
public:
    // Names of the pet buttons, in ModelName order.
    static const char* const kPetButtons[4];
    // Name of the hand hint.
    static const char* const kHandName;

    // Opens the examination of the chosen pet. Until the examination screen exists the
    // choice is only logged; tests may replace it to see the choice.
    static std::function<void(ModelName)> s_fOpenExamination;

    KV_CREATE_FUNC(SelectLayer)
    ~SelectLayer() override;

    // Background, then the layout (configStudio()).
    bool init() override;
    // A new scene holding this screen.
    eng::Scene* createScene();

    // Loads and wires "config/select.json"; false (logged) when it cannot be read.
    bool configStudio();
    // Registers onUIButtonClicked on the button `name` and names it `name`.
    void bindButtonEvent(const std::string& name);

    // Touch ended on a pet button opens that pet's examination.
    void onUIModelSelect(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
    // The first page turn removes the hand hint.
    void pageViewCallBack(eng::Ref* sender, eng::ui::PageView::EventType type);
    // Home (same as back), sound click, more games.
    virtual void onUIButtonClicked(eng::Ref* sender, eng::ui::Widget::TouchEventType type);

    // "ui/button_previous.mp3" and a new home screen, without asking.
    bool onKeyReleased() override;
    using StudioLayer::onKeyReleased;

    // Back-key registration and the music.
    void onEnter() override;

    eng::ui::Widget* getSelectRoot() const { return m_pSelectRoot; }
    eng::ui::PageView* getPageView() const { return m_pPageView; }
    eng::ui::Button* getPetButton(int index) const;

protected:
    SelectLayer() = default;
    // The layout lands at once if still dropping in, refits; the hand starts again from the
    // new right edge.
    void relayout(const ScreenChange& change) override;
    // Runs the hand's swipe from the right edge of the screen of now.
    void startHand(eng::Node* hand);

    eng::Vec2 m_selectRootHome;  // where the layout rests once it has dropped in

    eng::ui::Widget* m_pSelectRoot = nullptr;
    eng::Sprite* m_pSelectBg = nullptr;
    eng::ui::PageView* m_pPageView = nullptr;
    eng::ui::Button* m_pSelectButtons[4] = {nullptr, nullptr, nullptr, nullptr};
};
