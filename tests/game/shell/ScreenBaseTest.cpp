// The screen base: back-key delivery through the dispatcher, the modal cover, the base back
// dialog and the dialog's answers, all on real touches and frames.
#include "Classes/Depends/extend/KDDialog.h"
#include "Classes/base/CoverLayer.h"
#include "Classes/base/LayerBase.h"
#include "Classes/Depends/extend/TapGuard.h"
#include "engine/ui/Button.h"
#include "engine/ui/Helper.h"
#include "engine/ui/Text.h"
#include "tests/support/ShellFixture.h"

namespace shelltest {
namespace {

// Drives a live screen with simulated back presses, taps and frames, and checks what the screen,
// its cover and its dialogs report. The recording classes push short texts such as "screen:key"
// through note() into one shared list and then, apart from the negative answer, hand the call to
// their base, so a test can read the order of calls as well as their number. The fixture owns that
// list and lends it out through this pointer from SetUp to TearDown. Tests clear the list just
// before the step they measure, and advance frames before checking, because a dialog answers only
// after its closing animation.
std::vector<std::string>* g_events = nullptr;

// Drops the event while no fixture has lent its list, so a callback that arrives outside a test is
// harmless.
void note(const std::string& event) {
    if (g_events != nullptr) {
        g_events->push_back(event);
    }
}

// A screen that writes down what reaches it and otherwise behaves like the base.
class RecordingScreen : public LayerBase {
public:
    KV_CREATE_FUNC(RecordingScreen)
    bool onKeyReleased() override {
        note("screen:key");
        return LayerBase::onKeyReleased();
    }
    // The dialog's tag goes into the text, so a test that sets tag 7 can tell its own dialog's
    // answer ("positive:7") from one with the default tag, which reads "positive:-1".
    void onPositiveClicked(eng::Node* dialog) override {
        note("positive:" + std::to_string(dialog->getTag()));
        LayerBase::onPositiveClicked(dialog);
    }
    // Unlike the other overrides, this one stops here and does not call the base, so a negative
    // answer has no effect beyond the note.
    void onNegativeClicked(eng::Node* dialog) override {
        note("negative:" + std::to_string(dialog->getTag()));
    }
    void onDialogDismiss() override {
        note("dismiss");
        LayerBase::onDialogDismiss();
    }
    using LayerBase::onKeyReleased;
};

// Notes what the modal cover receives before CoverLayer decides on it. The note appears even if
// the base then declines the touch or passes the key on.
class RecordingCover : public CoverLayer {
public:
    KV_CREATE_FUNC(RecordingCover)
    bool onKeyReleased() override {
        note("cover:key");
        return CoverLayer::onKeyReleased();
    }
    bool onTouchBegan(eng::Touch* t, eng::Event* e) override {
        note("cover:touch");
        return CoverLayer::onTouchBegan(t, e);
    }
    using CoverLayer::onKeyReleased;
};

// Replaces the launched game's first screen with a bare RecordingScreen. What the tests see
// therefore comes from the base classes and not from a particular game screen.
class ScreenBaseTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Set before launch(), so note() already has a living list when the first screen is
        // created. Whatever gathers up to the first frame is thrown away at the end of SetUp.
        g_events = &events;
        launch(1136, 640);
        // A plain screen in place of the home screen.
        screen = RecordingScreen::create();
        auto* scene = eng::Scene::create();
        scene->addChild(screen);
        eng::Director::getInstance()->replaceScene(scene);
        driver->stepFrame();
        events.clear();
    }
    // The base tears the game down first, while the pointer still leads to a living list, because
    // screens may report as they go. Clearing the pointer first would merely lose those notes, but
    // leaving it set would let it dangle once the fixture is destroyed.
    void TearDown() override {
        ShellTest::TearDown();
        g_events = nullptr;
    }

    // The button `name` of a dialog's layout.
    eng::ui::Button* dialogButton(kids::KDDialog* dialog, const std::string& name) {
        // Gives null when the layout has no button of that name, so callers check the result
        // before they take its position.
        return eng::ui::Helper::seekWidgetByName<eng::ui::Button>(dialog->getStudioRoot(), name);
    }

    std::vector<std::string> events;
    RecordingScreen* screen = nullptr;
};

TEST_F(ScreenBaseTest, BackKeyReachesTheCoverFirstThenTheScreenBeneath) {
    auto* cover = RecordingCover::create();
    screen->addChild(cover, 400);
    // A button under the cover: the cover takes every touch.
    auto* button = eng::ui::Button::create("config/studio_ui/public/btn_home.png");
    bool pressed = false;
    // Sets the flag on any touch event, not just a completed tap, so even the start of a press
    // leaking through the cover would fail the test.
    button->addTouchEventListener(
        [&](eng::Ref*, eng::ui::Widget::TouchEventType) { pressed = true; });
    button->setPosition(eng::Vec2(200, 200));
    screen->addChild(button, 100);
    driver->stepFrame();

    driver->tap(200, 200);
    EXPECT_FALSE(pressed);
    EXPECT_EQ(std::count(events.begin(), events.end(), "cover:touch"), 1);
    events.clear();

    driver->pressBack();
    // An ASSERT and not an EXPECT, because the next two lines index the list and would read past
    // its end if fewer reports had come.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0], "cover:key");
    EXPECT_EQ(events[1], "screen:key");
    EXPECT_NE(LayerBase::s_pBackDialog, nullptr);  // the screen's own handler answered
    // The dialog above the cover holds the touches now.
    driver->tap(200, 200);
    EXPECT_FALSE(pressed);
    // Counts from the clear() before the back press. The dialog sits at z-order 9909 and the cover
    // at 400, so this tap should end at the dialog without the cover noting it.
    EXPECT_EQ(std::count(events.begin(), events.end(), "cover:touch"), 0);

    // Once the cover is gone, the key goes straight to the screen and touches get through.
    cover->closeLayer();
    driver->stepFrame();
    events.clear();
    // The dialog from the first back press is still open, so this press closes it. The half second
    // that follows outlasts the 0.4 s closing time; without that wait the dialog would still
    // swallow the tap meant for the button.
    driver->pressBack();
    EXPECT_EQ(events.front(), "screen:key");
    driver->advance(0.5f);
    driver->tap(200, 200);
    EXPECT_TRUE(pressed);
}

TEST_F(ScreenBaseTest, BackOpensTheReturnDialogAndASecondPressClosesIt) {
    driver->pressBack();
    kids::KDDialog* dialog = LayerBase::s_pBackDialog;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getTag(), LayerBase::kTagBackDialog);
    EXPECT_EQ(dialog->getParent(), screen);
    EXPECT_EQ(dialog->getLocalZOrder(), 9909);
    ASSERT_NE(dialog->getTextWidget(), nullptr);
    EXPECT_EQ(dialog->getTextWidget()->getString(),
              " Are you sure you want to return to the main menu? Your current progress will "
              "be lost. ");
    driver->advance(0.4f);

    // The tag doubles as the dialog's state: it changes to kTagDialogClosing at once, while
    // s_pBackDialog keeps pointing at the dialog until the animation is over. A third press must
    // therefore neither open a second dialog nor start the closing again.
    driver->pressBack();  // closes: only onDialogDismiss, 0.4 s later
    EXPECT_EQ(dialog->getTag(), LayerBase::kTagDialogClosing);
    driver->pressBack();  // ignored while closing
    EXPECT_EQ(count<kids::KDDialog>(screen), 1);
    // Removes the "screen:key" notes of the presses above, so that an empty list 0.35 s later
    // really means that no dismissal has arrived yet.
    events.clear();
    driver->advance(0.35f);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(LayerBase::s_pBackDialog, dialog);
    // Brings the wait to at least 0.45 s, past the 0.4 s mark. The report, the emptied slot and
    // the removed node must all be in place by then.
    driver->advance(0.1f);
    EXPECT_EQ(events, std::vector<std::string>{"dismiss"});
    EXPECT_EQ(LayerBase::s_pBackDialog, nullptr);
    EXPECT_EQ(count<kids::KDDialog>(screen), 0);

    // A new press opens a new dialog.
    driver->pressBack();
    EXPECT_NE(LayerBase::s_pBackDialog, nullptr);
}

TEST_F(ScreenBaseTest, AnswerArrivesAfterThePopOutAndDismissFollows) {
    // Each answer pairs the button to tap with the exact note it should cause; the 7 is the tag
    // given to the dialog below.
    struct {
        const char* button;
        const char* answer;
    } cases[] = {{"popup_btn_yes", "positive:7"}, {"popup_btn_no", "negative:7"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        kids::KDDialog* dialog = kids::KDDialog::show(screen, "Really?", "YES", "NO", 9909);
        ASSERT_NE(dialog, nullptr);
        dialog->setTag(7);
        dialog->setDelegate(screen);
        // The dialog needs this time to settle before its buttons are tapped; the other tests wait
        // the same way before a tap.
        driver->advance(TapGuard::kSeconds);  // popped in
        events.clear();
        eng::ui::Button* button = dialogButton(dialog, c.button);
        ASSERT_NE(button, nullptr);
        driver->tap(worldCentre(button));
        driver->advance(0.2f);
        EXPECT_TRUE(events.empty()) << "answered before the box vanished";
        EXPECT_EQ(count<kids::KDDialog>(screen), 1);
        // The answer falls between 0.2 s and about 0.3 s after the tap. Both reports come in that
        // window, the answer first, and the dialog has left the screen by then.
        driver->advance(0.1f);
        EXPECT_EQ(events, (std::vector<std::string>{c.answer, "dismiss"}));
        EXPECT_EQ(count<kids::KDDialog>(screen), 0);
    }
}

// Once the game has dismissed a dialog, a tap that still finds its "yes" during the pop-out
// must not add an answer: the dismissal is the only one.
// The answer buttons sit inside the box, clear of its border, with one button or two.
TEST_F(ScreenBaseTest, TheAnswerButtonsLieInsideTheBox) {
    // Converts two opposite corners to world space, so scaling by any ancestor is included and the
    // button and the panel can be compared directly. The result is a true outline only for nodes
    // that are not rotated.
    auto box = [](const eng::Node* node) {
        const eng::Size& s = node->getContentSize();
        const eng::Vec2 a = node->convertToWorldSpace(eng::Vec2(0, 0));
        const eng::Vec2 b = node->convertToWorldSpace(eng::Vec2(s.width, s.height));
        return eng::Rect(a.x, a.y, b.x - a.x, b.y - a.y);
    };
    // An empty negative text asks for the one-button form, so both layouts pass through the same
    // checks.
    for (const char* negative : {"NO", ""}) {
        SCOPED_TRACE(*negative ? "two buttons" : "one button");
        kids::KDDialog* dialog = kids::KDDialog::show(screen, "Really?", "YES", negative, 9909);
        ASSERT_NE(dialog, nullptr);
        driver->advance(TapGuard::kSeconds);
        auto* panel = eng::ui::Helper::seekWidgetByName(dialog->getStudioRoot(), "popup_box");
        ASSERT_NE(panel, nullptr);
        const eng::Rect frame = box(panel);
        const float border = 20;  // the box's outline and its shadow
        for (const char* name : {"popup_btn_yes", "popup_btn_no"}) {
            eng::ui::Button* button = dialogButton(dialog, name);
            // In the one-button form the "no" button stays in the layout but is hidden, so its
            // position does not matter and it is skipped.
            if (button == nullptr || !button->isVisible()) {
                continue;
            }
            const eng::Rect b = box(button);
            EXPECT_GE(b.getMinY(), frame.getMinY() + border) << name << " straddles the bottom";
            EXPECT_GE(b.getMinX(), frame.getMinX() + border) << name;
            EXPECT_LE(b.getMaxX(), frame.getMaxX() - border) << name;
        }
        // Clears the screen for the next round without waiting for a closing animation.
        dialog->removeFromParent();
    }
}

TEST_F(ScreenBaseTest, ATapAfterDismissIsNotAnAnswer) {
    kids::KDDialog* dialog = kids::KDDialog::show(screen, "Really?", "YES", "NO", 9909);
    ASSERT_NE(dialog, nullptr);
    dialog->setTag(7);
    dialog->setDelegate(screen);
    driver->advance(TapGuard::kSeconds);
    eng::ui::Button* yes = dialogButton(dialog, "popup_btn_yes");
    ASSERT_NE(yes, nullptr);
    // Taken while the box is at rest. After dismiss() the box is animating, and the tap should
    // land where a player would have seen the button.
    const eng::Vec2 where = worldCentre(yes);
    events.clear();
    dialog->dismiss();
    driver->stepFrame();
    driver->tap(where);
    // Long enough for the pop-out and for a late second report, so the list is final when it is
    // compared.
    driver->advance(1.0f);
    EXPECT_EQ(events, std::vector<std::string>{"dismiss"});
}

// Observers hear each dialog once when it appears and once when it goes: the answer before
// the delegate does, a dismiss, or a close when it dies unanswered with its screen.
TEST_F(ScreenBaseTest, DialogObserversHearShownAndTheAnswerOnce) {
    // Indexed by the numeric value of KDDialog::Event, so the order here has to match the enum; a
    // reordered or extended enum would give wrong names or read past the end.
    const char* names[] = {"shown", "yes", "no", "dismissed", "closed"};
    // Observer and delegate notes land in the same list, which is how the test proves that
    // "observer:yes" comes before "positive:7".
    int handle = kids::KDDialog::addObserver([&](kids::KDDialog* d, kids::KDDialog::Event e) {
        std::string what = std::string("observer:") + names[static_cast<int>(e)];
        if (e == kids::KDDialog::Event::Shown) {
            what += ":" + d->getMessage() +
                    (d->getType() == kids::KDDialogTypeOneButton ? ":one" : ":two");
        }
        note(what);
    });
    struct Case {
        const char* what;
        const char* negative;  // "" for one button
        std::function<void(kids::KDDialog*)> close;
        std::vector<std::string> expected;  // after shown
    };
    // The case that closes the dialog with its screen has to stay last: it replaces the scene that
    // holds `screen`, which the earlier rounds still use as parent and delegate. It also expects
    // no "dismiss", since the delegate hears nothing when the dialog dies this way.
    const Case cases[] = {
        {"yes",
         "NO",
         [this](kids::KDDialog* d) { driver->tap(worldCentre(dialogButton(d, "popup_btn_yes"))); },
         {"observer:yes", "positive:7", "dismiss"}},
        {"no",
         "NO",
         [this](kids::KDDialog* d) { driver->tap(worldCentre(dialogButton(d, "popup_btn_no"))); },
         {"observer:no", "negative:7", "dismiss"}},
        {"dismissed",
         "",
         [](kids::KDDialog* d) { d->dismiss(); },
         {"observer:dismissed", "dismiss"}},
        {"closed with its screen",
         "",
         [](kids::KDDialog*) { eng::Director::getInstance()->replaceScene(eng::Scene::create()); },
         {"observer:closed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        kids::KDDialog* dialog = kids::KDDialog::show(screen, "Really?", "YES", c.negative, 9909);
        ASSERT_NE(dialog, nullptr);
        dialog->setTag(7);
        dialog->setDelegate(screen);
        driver->advance(TapGuard::kSeconds);
        // Compares the whole list, so a second "shown" during the pop-in would fail too. For the
        // message "Really?" with two buttons the note is "observer:shown:Really?:two".
        EXPECT_EQ(events, (std::vector<std::string>{std::string("observer:shown:Really?:") +
                                                    (*c.negative ? "two" : "one")}));
        events.clear();
        c.close(dialog);
        driver->advance(1.0f);
        EXPECT_EQ(events, c.expected);
    }

    // Removed, nothing more is heard; removing itself during a call is safe and final.
    kids::KDDialog::removeObserver(handle);
    screen = RecordingScreen::create();
    auto* scene = eng::Scene::create();
    scene->addChild(screen);
    eng::Director::getInstance()->replaceScene(scene);
    driver->stepFrame();
    int calls = 0, self = 0;
    // The lambda captures `self` by reference because the handle exists only once addObserver()
    // has returned. It is set by the time show() triggers the first call.
    self = kids::KDDialog::addObserver([&](kids::KDDialog*, kids::KDDialog::Event) {
        ++calls;
        kids::KDDialog::removeObserver(self);
    });
    events.clear();
    kids::KDDialog* dialog = kids::KDDialog::show(screen, "Again?", "YES", "NO", 9909);
    ASSERT_NE(dialog, nullptr);
    dialog->setDelegate(screen);
    driver->advance(TapGuard::kSeconds);
    dialog->dismiss();
    driver->advance(1.0f);
    // One call for the appearance and none for the dismissal, because the observer took itself off
    // during the first.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(events, std::vector<std::string>{"dismiss"});
}

TEST_F(ScreenBaseTest, ASecondTapDuringThePopOutDoesNotAnswerAgain) {
    kids::KDDialog* dialog = kids::KDDialog::show(screen, "Really?", "YES", "NO", 9909);
    dialog->setDelegate(screen);
    driver->advance(TapGuard::kSeconds);
    // Both positions are read before the first tap, since that tap starts the pop-out and the
    // buttons would no longer be at rest.
    eng::Vec2 yes = worldCentre(dialogButton(dialog, "popup_btn_yes"));
    eng::Vec2 no = worldCentre(dialogButton(dialog, "popup_btn_no"));
    events.clear();
    driver->tap(yes);
    driver->tap(no);
    dialog->dismiss();
    driver->advance(1.0f);
    // Three attempts to close give one answer: the first tap wins, and the tap on "no" and the
    // dismiss() during the pop-out add nothing. The tag was never set here, hence -1.
    EXPECT_EQ(events, (std::vector<std::string>{"positive:-1", "dismiss"}));
}

TEST_F(ScreenBaseTest, OneButtonDialogCentresItsButtonUnderTheMessage) {
    kids::KDDialog* dialog = kids::KDDialog::show(screen, "Saved!", "OK", "", 9909);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getType(), kids::KDDialogTypeOneButton);
    driver->advance(TapGuard::kSeconds);
    eng::ui::Button* yes = dialogButton(dialog, "popup_btn_yes");
    eng::ui::Button* no = dialogButton(dialog, "popup_btn_no");
    ASSERT_NE(yes, nullptr);
    ASSERT_NE(no, nullptr);
    EXPECT_FALSE(no->isVisible());
    // The hidden button is disabled as well, so it cannot take a touch at the place where it still
    // lies in the layout.
    EXPECT_FALSE(no->isEnabled());
    EXPECT_FLOAT_EQ(yes->getPositionX(), dialog->getTextWidget()->getPositionX());
    // Without a delegate it still closes itself.
    driver->tap(worldCentre(yes));
    driver->advance(0.4f);
    EXPECT_EQ(count<kids::KDDialog>(screen), 0);
}

TEST_F(ScreenBaseTest, ALayoutThatCannotBeReadGivesNoDialogAndOneLogLine) {
    // The path is a static shared by all dialogs. It is put back straight after the call and
    // before any check, so that a failing check cannot leave the bad path to later tests.
    std::string saved = kids::KDDialog::m_strStudioJsonPath;
    kids::KDDialog::m_strStudioJsonPath = "config/no_such_popup.json";
    kids::KDDialog* dialog = kids::KDDialog::show(screen, "Really?", "YES", "NO", 9909);
    kids::KDDialog::m_strStudioJsonPath = saved;
    EXPECT_EQ(dialog, nullptr);
    EXPECT_EQ(countLog("KDDialog::initWithStudio failed by file: config/no_such_popup.json"), 1);
    EXPECT_EQ(count<kids::KDDialog>(screen), 0);
    // The back key still works and, failing to open a dialog, keeps its slot empty.
    kids::KDDialog::m_strStudioJsonPath = "config/no_such_popup.json";
    driver->pressBack();
    kids::KDDialog::m_strStudioJsonPath = saved;
    EXPECT_EQ(LayerBase::s_pBackDialog, nullptr);
}

TEST_F(ScreenBaseTest, PressedButtonIgnoresTapsForHalfASecond) {
    auto* button = eng::ui::Button::create("config/studio_ui/public/btn_home.png");
    int taps = 0;
    button->addTouchEventListener([&](eng::Ref*, eng::ui::Widget::TouchEventType type) {
        // A single tap sends several touch events. Counting ENDED alone makes one tap one count,
        // and the button is disabled from inside its own callback.
        if (type == eng::ui::Widget::TouchEventType::ENDED) {
            ++taps;
            screen->setButtonFuncDisableAutoEnable(button);
        }
    });
    button->setPosition(eng::Vec2(300, 300));
    screen->addChild(button);
    driver->stepFrame();
    driver->tap(300, 300);
    driver->tap(300, 300);
    // The tap after this comes about 0.3 s after the first and is still ignored. The next wait
    // brings the total past 0.6 s, beyond the half second, so the last tap counts.
    driver->advance(0.3f);
    driver->tap(300, 300);
    EXPECT_EQ(taps, 1);
    driver->advance(0.3f);
    driver->tap(300, 300);
    EXPECT_EQ(taps, 2);
}

}  // namespace
}  // namespace shelltest
