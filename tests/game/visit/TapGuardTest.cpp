// A double tap never goes through to the screen after the next: each screen, dialog or picker
// a tap opens takes no button tap until 0.6 s have passed, and takes it then. The first screen
// at launch, which no tap opened, takes one at once.
#include <functional>

#include "Classes/DesignSpace.h"
#include "Classes/Depends/extend/KDDialog.h"
#include "Classes/Depends/extend/TapGuard.h"
#include "Classes/Depends/extend/KDGridView.h"
#include "Classes/layers/DressLayer.h"
#include "Classes/layers/HomeLayer.h"
#include "Classes/layers/SelectLayer.h"
#include "Classes/views/DressSelectLayer.h"
#include "engine/ui/UI.h"
#include "tests/support/VisitFixture.h"

namespace visittest {
namespace {

class TapGuardTest : public VisitTest {
protected:
    SelectLayer* selection() const { return find<SelectLayer>(); }
    HomeLayer* home() const { return find<HomeLayer>(); }
    kids::KDDialog* backDialog() const {
        GameLayer* g = game();
        return g != nullptr ? dynamic_cast<kids::KDDialog*>(g->getChildByName("back")) : nullptr;
    }
    // From the home screen to the selection, its layout landed and its guard over.
    void toSelection() {
        driver->tap(shelltest::worldCentre(home()->getPlayItem()));
        driver->advance(TapGuard::kSeconds + 0.1f);
    }
    void toExamination() {
        toSelection();
        driver->tap(shelltest::worldCentre(selection()->getPetButton(0)));
        driver->advance(TapGuard::kSeconds + 0.1f);
    }
    DressLayer* dress() const { return find<DressLayer>(); }
    // The cured pet on the dress-up screen, its guard over.
    void toDressUp() {
        DressLayer* layer = DressLayer::create("config/dressup.json", MODEL_DOG1);
        ASSERT_NE(layer, nullptr);
        eng::Director::getInstance()->replaceScene(layer->createScene());
        driver->advance(TapGuard::kSeconds + 0.1f);
        clearTold();
    }
    // The first item of the open dress-up picker.
    eng::Vec2 firstPickerItem() const {
        DressSelectLayer* picker = dress() != nullptr ? dress()->getSelectLayer() : nullptr;
        if (picker == nullptr || picker->getParent() == nullptr) {
            ADD_FAILURE() << "no picker open";
            return eng::Vec2(-100, -100);
        }
        for (eng::MenuItem* item : all<eng::MenuItem>(picker->getGridView())) {
            auto* index = dynamic_cast<kids::KDGridItemIndex*>(item->getUserObject());
            if (index != nullptr && index->getText() == "0") {
                return shelltest::worldCentre(item);
            }
        }
        ADD_FAILURE() << "the picker has no first item";
        return eng::Vec2(-100, -100);
    }
    template <typename T>
    std::vector<T*> all(eng::Node* node) const {
        std::vector<T*> out;
        if (auto* hit = dynamic_cast<T*>(node)) {
            out.push_back(hit);
        }
        for (eng::Node* child : node->getChildren()) {
            for (T* t : all<T>(child)) {
                out.push_back(t);
            }
        }
        return out;
    }
};

TEST_F(TapGuardTest, ASecondTapOnANewScreenIsRefusedUntilItsMomentHasPassed) {
    struct Case {
        const char* what;
        std::function<void()> reach;           // to the screen the first tap is made on
        std::function<void()> firstTap;        // opens the new screen, the finger lifted
        std::function<eng::Vec2()> spot;       // the button on the new screen
        std::function<bool()> stayed;          // the new screen is still as the first tap left it
        std::function<void()> settle = [] {};  // what else a child does before the last tap
    };
    const Case cases[] = {
        {"home, back from the selection: play", [this] { toSelection(); },
         [this] { tapWidget(selection()->getSelectRoot(), "public_btn_home"); },
         [this] { return shelltest::worldCentre(home()->getPlayItem()); },
         [this] { return home() != nullptr && selection() == nullptr; }},
        {"selection: a pet card", [] {},
         [this] { driver->tap(shelltest::worldCentre(home()->getPlayItem())); },
         [this] { return shelltest::worldCentre(selection()->getPetButton(0)); },
         [this] { return selection() != nullptr && game() == nullptr; }},
        {"examination: its back button", [this] { toSelection(); },
         [this] { driver->tap(shelltest::worldCentre(selection()->getPetButton(0))); },
         [this] {
             return shelltest::worldCentre(
                 eng::ui::Helper::seekWidgetByName(game()->getUIRoot(), "public_btn_back"));
         },
         // Over the doctor's first tip, which is still speaking.
         [this] { return game() != nullptr && backDialog() == nullptr; }},
        {"the back dialog: yes", [this] { toExamination(); }, [this] { driver->pressBack(); },
         [this] {
             return shelltest::worldCentre(
                 eng::ui::Helper::seekWidgetByName(backDialog()->getStudioRoot(), "popup_btn_yes"));
         },
         [this] { return backDialog() != nullptr && !backDialog()->isClosing(); }},
        // A picker is no screen, yet a double tap on its button must not choose from it.
        {"dress-up: an outfit in the picker just opened", [this] { toDressUp(); },
         [this] { tapWidget(dress()->getUIRoot(), "clothes_1"); },
         [this] { return firstPickerItem(); }, [this] { return told("outfit_chosen").empty(); }},
        {"dress-up: a sticker in the picker just opened", [this] { toDressUp(); },
         [this] { tapWidget(dress()->getUIRoot(), "accessories_1"); },
         [this] { return firstPickerItem(); }, [this] { return told("decoration_added").empty(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        launch(1136, 640);
        c.reach();
        c.firstTap();
        driver->stepFrames(2);
        // Taps within the first 0.4 s after it opened.
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            driver->tap(c.spot());  // where the button is drawn at that moment
            driver->advance(0.1f);
            ASSERT_TRUE(c.stayed()) << "the second tap went through";
        }
        // A touch that began in the guarded moment does not count when it lifts later.
        const eng::Vec2 held = c.spot();
        driver->touchDown(held);
        driver->advance(TapGuard::kSeconds);
        driver->touchUp(held);
        driver->advance(0.1f);
        ASSERT_TRUE(c.stayed()) << "a touch held through the moment went through";
        // Once the moment has passed the button answers.
        c.settle();
        driver->tap(c.spot());
        driver->advance(0.6f);
        EXPECT_FALSE(c.stayed()) << "the button never answered";
    }
}

TEST_F(TapGuardTest, TheFirstScreenAtLaunchTakesATapAtOnceAndTheNextWaits) {
    // No finger opened the home screen: play answers in the first frame. The selection that
    // tap opened waits its moment: a pet tapped at once is refused.
    launch(1136, 640);
    ASSERT_NE(home(), nullptr);
    driver->tap(shelltest::worldCentre(home()->getPlayItem()));
    driver->stepFrames(2);
    ASSERT_NE(selection(), nullptr) << "play did not answer on the first screen";
    driver->tap(shelltest::worldCentre(selection()->getPetButton(0)));
    driver->advance(0.1f);
    EXPECT_EQ(game(), nullptr) << "a tap within the selection's moment went through";
    driver->advance(TapGuard::kSeconds);
    driver->tap(shelltest::worldCentre(selection()->getPetButton(0)));
    driver->advance(0.6f);
    EXPECT_NE(game(), nullptr);
}

}  // namespace
}  // namespace visittest
