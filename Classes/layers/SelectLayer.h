#pragma once

#include <functional>
#include <string>

#include "Classes/ModelName.h"
#include "Classes/base/StudioLayer.h"
#include "Classes/views/PageDots.h"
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
    // Height of the swipe hand in the design frame: over the cards' lower part, below the faces.
    static constexpr float kHandHeight = 150.0f;
    // Name of the bunting hung from the screen's top above the cards.
    static const char* const kBuntingName;
    // Name of the row of page dots.
    static const char* const kPageDotsName;

    // Opens the examination of the chosen pet (openExamination); tests may replace it to see
    // the choice.
    static std::function<void(ModelName)> s_fOpenExamination;

    // Pushes the examination of `model` over the running pet selection. Whatever came before
    // that selection is dropped first, so only one selection ever waits below a visit.
    static void openExamination(ModelName model);
    // Replaces the running scene with a new pet selection and drops the scenes below it (the
    // selection an examination was pushed from): the back dialogs of the later screens. False
    // (and one log line) when the selection cannot be built: the caller stays where it is.
    static bool replaceWithNewSelection();
    // Replaces the running scene with `scene`, dropping every scene below the running one.
    static void replaceDroppingBelow(eng::Scene* scene);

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
    // The row of page dots (null with fewer than two pages), and which of them shows the
    // page turned to (-1 when none).
    PageDots* getPageDots() const { return m_pPageDots; }
    int getShownPageDot() const;

protected:
    SelectLayer() = default;
    // The layout lands at once if still dropping in, refits; the hand starts again from the
    // new right edge.
    void relayout(const ScreenChange& change) override;
    // Runs the hand's swipe from the right edge of the screen of now.
    void startHand(eng::Node* hand);
    // One dot per page under the cards; the page shown has the big one.
    void addPageDots();

    PageDots* m_pPageDots = nullptr;
    eng::Vec2 m_selectRootHome;  // where the layout rests once it has dropped in

    eng::ui::Widget* m_pSelectRoot = nullptr;
    eng::Sprite* m_pSelectBg = nullptr;
    eng::ui::PageView* m_pPageView = nullptr;
    eng::ui::Button* m_pSelectButtons[4] = {nullptr, nullptr, nullptr, nullptr};

private:
    // The selection an examination was last pushed from (not owned; it clears itself).
    static SelectLayer* s_pWaitingSelection;
    // Stops what still runs in the scenes below the running one and drops them from the stack.
    static void dropScenesBelow();
};
