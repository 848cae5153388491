// The home screen and the pet selection as a child meets them: what shows, what sounds, and
// where each button and the back key lead.
#include <algorithm>
#include <fstream>
#include <sstream>

#include "Classes/DesignSpace.h"
#include "Classes/Depends/extend/KDDialog.h"
#include "Classes/Depends/extend/TapGuard.h"
#include "Classes/bridge/PlatformBridge.h"
#include "Classes/layers/HomeLayer.h"
#include "Classes/layers/SelectLayer.h"
#include "Classes/views/ParentsGate.h"
#include "engine/render/NodeGrid.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Helper.h"
#include "engine/ui/MenuItem.h"
#include "engine/render/Label.h"
#include "engine/ui/Text.h"
#include "tests/support/ShellFixture.h"

namespace shelltest {
namespace {

class FrontScreensTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        launch(1136, 640);
    }
    HomeLayer* home() { return find<HomeLayer>(); }
    SelectLayer* select() { return find<SelectLayer>(); }
    // From the home screen to the pet selection, layout settled.
    SelectLayer* goToSelection() {
        HomeLayer* h = home();
        if (h == nullptr || h->getPlayItem() == nullptr) {
            return nullptr;
        }
        driver->advance(TapGuard::kSeconds);
        driver->tap(worldCentre(h->getPlayItem()));
        driver->advance(0.6f);
        return select();
    }
    eng::ui::Button* yesOf(kids::KDDialog* dialog) {
        return eng::ui::Helper::seekWidgetByName<eng::ui::Button>(dialog->getStudioRoot(),
                                                                  "popup_btn_yes");
    }
    // Taps the gate's right answer.
    void passGate(ParentsGate* gate) {
        const auto& answers = gate->getAnswers();
        const int right = static_cast<int>(
            std::find(answers.begin(), answers.end(), gate->getExpectedAnswer()) - answers.begin());
        driver->advance(TapGuard::kSeconds);
        driver->tap(worldCentre(gate->getAnswerButton(right)));
        driver->advance(0.1f);
    }
    eng::ui::Button* noOf(kids::KDDialog* dialog) {
        return eng::ui::Helper::seekWidgetByName<eng::ui::Button>(dialog->getStudioRoot(),
                                                                  "popup_btn_no");
    }
};

TEST_F(FrontScreensTest, HomeShowsLensHaloAndPlayAndStartsTheMusic) {
    HomeLayer* h = home();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(musicStarts(), std::vector<std::string>{"bg/step-by-step.m4a"});
    EXPECT_EQ(countLog("doNewsBlast"), 1);

    // The background is drawn through the lens grid, not as a child of the screen.
    ASSERT_NE(h->getLensGrid(), nullptr);
    EXPECT_EQ(h->getLensGrid()->getTarget(), h->getBackground());
    EXPECT_EQ(h->getBackground()->getParent(), nullptr);
    EXPECT_TRUE(h->getLensGrid()->isGridActive());
    EXPECT_EQ(h->getLensGrid()->getGridColumns(), 32);
    EXPECT_EQ(h->getLensGrid()->getGridRows(), 24);
    // Only the grid points within the lens radius of the top-right corner are bent.
    driver->stepFrame();
    eng::NodeGrid* grid = h->getLensGrid();
    int bent = 0;
    for (int i = 0; i <= 32; ++i) {
        for (int j = 0; j <= 24; ++j) {
            eng::Vec2 o = grid->getOriginalVertex(i, j);
            bool moved = grid->getVertex(i, j).distance(o) > 1e-3f;
            float r = o.distance(eng::Vec2(SCREEN_SIZE.width, SCREEN_SIZE.height));
            EXPECT_EQ(moved, r > 0.0f && r < 45.0f) << i << "," << j;
            bent += moved ? 1 : 0;
        }
    }
    EXPECT_GT(bent, 0);

    // The halo keeps turning under the play button, which sits over it.
    ASSERT_NE(h->getHalo(), nullptr);
    float before = h->getHalo()->getRotation();
    driver->advance(1.5f);
    EXPECT_NEAR(std::fmod(h->getHalo()->getRotation() - before, 360.0f), 180.0f, 7.0f);
    eng::Vec2 play = CFVec2InDesignFrame(480, 222);
    EXPECT_NEAR(worldCentre(h->getHalo()).x, play.x, 0.5f);
    EXPECT_NEAR(worldCentre(h->getPlayItem()).x, play.x, 0.5f);
    EXPECT_NEAR(worldCentre(h->getPlayItem()).y, play.y, 0.5f);
}

TEST_F(FrontScreensTest, MoreGamesShowsOnlyWhereThePlatformHasSuchAPage) {
    // Without a page (the desktop, the browser) the button is not there and its place answers
    // nothing; with one, the click, then the parents' gate, and the page only past it.
    for (const char* page : {"", "more-games"}) {
        SCOPED_TRACE(*page != 0 ? "a page" : "no page");
        CrossPromoService::getInstance()->setPage(page);
        restart(1136, 640);
        HomeLayer* h = home();
        ASSERT_NE(h, nullptr);
        auto* more = eng::ui::Helper::seekWidgetByName(h->getUIRoot(), "public_btn_more");
        ASSERT_NE(more, nullptr);
        EXPECT_EQ(more->isVisible(), *page != 0);
        audio->clearCalls();
        driver->tap(worldCentre(more));
        driver->stepFrame();
        if (*page == 0) {
            EXPECT_TRUE(effects().empty());
            EXPECT_EQ(ParentsGate::current(), nullptr);
            continue;
        }
        EXPECT_EQ(effects(), std::vector<std::string>{"ui/button_common.mp3"});
        ParentsGate* gate = ParentsGate::current();
        ASSERT_NE(gate, nullptr);
        EXPECT_EQ(countLog("CrossPromoService::show animation 2"), 0);
        passGate(gate);
        EXPECT_EQ(countLog("CrossPromoService::show animation 2"), 1);
    }
    CrossPromoService::getInstance()->setPage("");
}

TEST_F(FrontScreensTest, PlayGoesToTheSelectionAndTheNewsPopUpComesOnlyOnce) {
    audio->clearCalls();
    HomeLayer* h = home();
    ASSERT_NE(h, nullptr);
    driver->tap(worldCentre(h->getPlayItem()));
    EXPECT_EQ(home(), nullptr);  // replaced at once
    ASSERT_NE(select(), nullptr);
    EXPECT_EQ(effects(), std::vector<std::string>{"ui/button_play.mp3"});
    // Both screens play the same tune: it goes on instead of starting again.
    EXPECT_TRUE(musicStarts().empty());
    EXPECT_EQ(audio->getState().musicFile, "bg/step-by-step.m4a");
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());

    driver->advance(0.6f);
    audio->clearCalls();
    driver->pressBack();
    ASSERT_NE(home(), nullptr);
    EXPECT_TRUE(musicStarts().empty());
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(countLog("doNewsBlast"), 1);  // still only the first entry's
}

TEST_F(FrontScreensTest, TwoBackPressesOpenOneExitDialogAndNoKeepsTheGame) {
    HomeLayer* h = home();
    driver->pressBack();
    driver->pressBack();
    EXPECT_EQ(count<kids::KDDialog>(h), 1);
    kids::KDDialog* dialog = HomeLayerBase::s_pExitDialog;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getTag(), 0);
    EXPECT_EQ(dialog->getLocalZOrder(), 9909);
    EXPECT_EQ(dialog->getTextWidget()->getString(), " Are you sure you want to exit the game?");
    driver->advance(TapGuard::kSeconds);

    driver->tap(worldCentre(noOf(dialog)));
    driver->advance(0.4f);
    EXPECT_EQ(HomeLayerBase::s_pExitDialog, nullptr);
    EXPECT_EQ(count<kids::KDDialog>(h), 0);
    EXPECT_TRUE(exitStatuses.empty());
    ASSERT_EQ(home(), h);

    driver->pressBack();  // asks again
    EXPECT_EQ(count<kids::KDDialog>(h), 1);
}

TEST_F(FrontScreensTest, TheExitDialogHoldsEveryTouchFromTheFrameItOpens) {
    // Each case: a touch on something beneath the dialog while it still pops in, whether
    // tapped after it opened or held from before and lifted after.
    struct Case {
        const char* name;
        const char* target;  // a widget of the home layout, or "" for the play item
        bool heldFromBefore;
    };
    const Case cases[] = {
        {"tap on play 0.05 s after it opens", "", false},
        {"tap on settings 0.05 s after it opens", "public_btn_set", false},
        {"finger held on play, lifted after it opens", "", true},
        {"finger held on settings, lifted after it opens", "public_btn_set", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart(1136, 640);
        HomeLayer* h = home();
        ASSERT_NE(h, nullptr);
        eng::Node* target = *c.target != 0
                                ? static_cast<eng::Node*>(
                                      eng::ui::Helper::seekWidgetByName(h->getUIRoot(), c.target))
                                : h->getPlayItem();
        ASSERT_NE(target, nullptr);
        const eng::Vec2 at = worldCentre(target);
        audio->clearCalls();
        const int promosBefore = countLog("CrossPromoService::show");
        if (c.heldFromBefore) {
            driver->touchDown(at);
        }
        driver->pressBack();
        kids::KDDialog* dialog = HomeLayerBase::s_pExitDialog;
        ASSERT_NE(dialog, nullptr);
        driver->advance(0.05f);
        if (c.heldFromBefore) {
            driver->touchUp(at);
        } else {
            driver->tap(at);
        }
        driver->advance(0.6f);
        EXPECT_EQ(home(), h) << "the screen beneath reacted";
        EXPECT_EQ(HomeLayerBase::s_pExitDialog, dialog);
        EXPECT_FALSE(dialog->isClosing());
        // Only the question spoken aloud: no button beneath clicked.
        for (const std::string& effect : effects()) {
            EXPECT_EQ(effect.rfind("voice/", 0), 0u) << effect;
        }
        EXPECT_EQ(countLog("CrossPromoService::show"), promosBefore);
        EXPECT_TRUE(exitStatuses.empty());

        // The dialog itself still answers.
        driver->tap(worldCentre(noOf(dialog)));
        driver->advance(0.4f);
        EXPECT_EQ(HomeLayerBase::s_pExitDialog, nullptr);
        EXPECT_EQ(home(), h);
    }
}

TEST_F(FrontScreensTest, DialogMessagesWrapIntoEvenLines) {
    // Each message at the layout's full width wraps into some lines; the dialog narrows it
    // as far as it goes with no more lines, so the last line is not one word alone.
    const char* messages[] = {
        " Are you sure you want to exit the game?",
        " Are you sure you want to return to the main menu? Your current progress will be lost. ",
        "Yes?",
    };
    HomeLayer* h = home();
    for (const char* message : messages) {
        SCOPED_TRACE(message);
        kids::KDDialog* dialog = kids::KDDialog::show(h, message, "YES", "NO", 9909);
        ASSERT_NE(dialog, nullptr);
        eng::ui::Text* text = dialog->getTextWidget();
        ASSERT_NE(text, nullptr);
        const eng::Size balanced = text->getTextAreaSize();
        const int lines = text->getVirtualRenderer()->getLineCount();
        const float full = 500.0f;  // the layout's area
        text->setTextAreaSize(eng::Size(full, balanced.height));
        EXPECT_EQ(text->getVirtualRenderer()->getLineCount(), lines);
        if (lines > 1) {
            EXPECT_LT(balanced.width, full * 0.9f);
            text->setTextAreaSize(eng::Size(balanced.width - 4.0f, balanced.height));
            EXPECT_GT(text->getVirtualRenderer()->getLineCount(), lines)
                << "not as narrow as it goes";
        } else {
            EXPECT_EQ(balanced.width, full);
        }
        dialog->removeFromParent();
    }
}

TEST_F(FrontScreensTest, YesPastTheGateWritesTheSettingsAndEndsWithStatusZero) {
    // A value set but not yet written must reach the disk before the game ends.
    eng::UserDefault::getInstance()->setIntegerForKey("unsaved_probe", 7);
    driver->pressBack();
    driver->advance(TapGuard::kSeconds);
    kids::KDDialog* dialog = HomeLayerBase::s_pExitDialog;
    ASSERT_NE(dialog, nullptr);
    driver->tap(worldCentre(yesOf(dialog)));
    driver->advance(0.2f);
    EXPECT_TRUE(exitStatuses.empty());  // the box vanishes first
    driver->advance(0.2f);
    EXPECT_TRUE(exitStatuses.empty());  // then a grown-up answers the gate
    ParentsGate* gate = ParentsGate::current();
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->getDoor(), ParentsGate::kDoorExit);
    passGate(gate);
    EXPECT_EQ(exitStatuses, std::vector<int>{0});
    EXPECT_EQ(countLog("Analytics::endSession"), 1);
    std::ifstream in(tmp->str("settings.json"));
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("unsaved_probe"), std::string::npos) << text.str();
    EXPECT_EQ(HomeLayerBase::s_pExitDialog, nullptr);
}

TEST_F(FrontScreensTest, SelectionDropsInWithTheHandUntilTheFirstPageTurn) {
    HomeLayer* h = home();
    driver->tap(worldCentre(h->getPlayItem()));
    SelectLayer* s = select();
    ASSERT_NE(s, nullptr);
    // The layout starts one screen higher and bounces down into place within 0.5 s.
    EXPECT_GT(s->getSelectRoot()->getPositionY(), SCREEN_SIZE.height * 0.5f);
    driver->advance(0.5f);
    EXPECT_NEAR(s->getSelectRoot()->getPositionY(), 0.0f, 0.01f);

    // The hand swipes leftwards from the right edge, over and over.
    eng::Node* hand = s->getChildByName("hand");
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->getLocalZOrder(), 200);
    // Over one 0.8 s cycle it runs the whole way from the edge to 300 units left of it.
    float x0 = hand->getPositionX();
    float lo = x0, hi = x0;
    for (int i = 0; i < 48; ++i) {
        driver->stepFrame();
        lo = std::min(lo, hand->getPositionX());
        hi = std::max(hi, hand->getPositionX());
        // Low over the cards, below the pets' faces.
        EXPECT_NEAR(hand->getPositionY(), DESIGN_OFFSET.height + SelectLayer::kHandHeight, 0.01f);
    }
    EXPECT_NEAR(hand->getPositionX(), x0, 0.5f);
    EXPECT_NEAR(hi, SCREEN_SIZE.width, 7.0f);
    EXPECT_NEAR(lo, SCREEN_SIZE.width - 300.0f, 7.0f);

    ASSERT_NE(s->getPageView(), nullptr);
    eng::Vec2 mid = worldCentre(s->getPageView());
    driver->drag(mid + eng::Vec2(300, 0), mid - eng::Vec2(300, 0), 10);
    driver->advance(0.5f);
    EXPECT_EQ(s->getPageView()->getCurPageIndex(), 1);
    EXPECT_EQ(s->getChildByName("hand"), nullptr);
    driver->drag(mid - eng::Vec2(300, 0), mid + eng::Vec2(300, 0), 10);
    driver->advance(0.5f);
    EXPECT_EQ(s->getPageView()->getCurPageIndex(), 0);
    EXPECT_EQ(s->getChildByName("hand"), nullptr);  // gone for good on this screen

    // A new selection screen shows it again.
    driver->pressBack();
    SelectLayer* again = goToSelection();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->getChildByName("hand"), nullptr);
}

TEST_F(FrontScreensTest, PageDotsShowWhichPageAndHowManyAtEveryTurn) {
    SelectLayer* s = goToSelection();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->getPageDots(), nullptr);
    ASSERT_NE(s->getPageView(), nullptr);
    const int pages = static_cast<int>(s->getPageView()->getPages().size());
    EXPECT_EQ(static_cast<int>(s->getPageDots()->getChildrenCount()), pages);
    EXPECT_EQ(s->getPageDots()->getDisplayedOpacity(), 255);  // faded in once landed
    EXPECT_EQ(s->getShownPageDot(), 0);
    // Under the cards, inside the screen, in its middle.
    const eng::Vec2 row = s->getPageDots()->getPosition();
    EXPECT_NEAR(row.x, SCREEN_SIZE.width * 0.5f, 0.01f);
    EXPECT_LT(row.y + 20.0f, worldCentre(s->getPetButton(0)).y - 150.0f);
    EXPECT_GT(row.y - 20.0f, 0.0f);

    // Each turn moves the big dot; back on the first page the others still show.
    const eng::Vec2 mid = worldCentre(s->getPageView());
    const struct {
        float dx;
        int page;
    } turns[] = {{-300, 1}, {-300, 1}, {300, 0}, {-300, 1}, {300, 0}};
    for (const auto& t : turns) {
        driver->drag(mid - eng::Vec2(t.dx, 0), mid + eng::Vec2(t.dx, 0), 10);
        driver->advance(0.5f);
        ASSERT_EQ(s->getPageView()->getCurPageIndex(), t.page);
        EXPECT_EQ(s->getShownPageDot(), t.page);
        EXPECT_EQ(static_cast<int>(s->getPageDots()->getChildrenCount()), pages);
    }
}

TEST_F(FrontScreensTest, HomeButtonAndBackKeyBothGoHomeWithOneSound) {
    for (const char* way : {"public_btn_home", "back key"}) {
        SCOPED_TRACE(way);
        SelectLayer* s = goToSelection();
        ASSERT_NE(s, nullptr);
        audio->clearCalls();
        if (std::string(way) == "back key") {
            driver->pressBack();
        } else {
            tapWidget(s->getSelectRoot(), way);
        }
        EXPECT_EQ(effects(), std::vector<std::string>{"ui/button_previous.mp3"});
        ASSERT_NE(home(), nullptr);
        EXPECT_EQ(select(), nullptr);
        EXPECT_EQ(count<kids::KDDialog>(eng::Director::getInstance()->getRunningScene()), 0);
        EXPECT_EQ(HomeLayerBase::s_pExitDialog, nullptr);
    }
}

TEST_F(FrontScreensTest, EachPetButtonChoosesItsPetAndACancelledTouchNothing) {
    SelectLayer* s = goToSelection();
    ASSERT_NE(s, nullptr);
    audio->clearCalls();
    // A touch that begins on a pet and is lifted outside it starts nothing.
    eng::Vec2 first = worldCentre(s->getPetButton(0));
    driver->touchDown(first);
    driver->stepFrame();
    driver->touchMove(first + eng::Vec2(0, -250));
    driver->stepFrame();
    driver->touchUp(first + eng::Vec2(0, -250));
    driver->stepFrame();
    EXPECT_TRUE(chosenModels.empty());

    for (int page = 0; page < 2; ++page) {
        for (int i = page * 2; i < page * 2 + 2; ++i) {
            ASSERT_NE(s->getPetButton(i), nullptr) << i;
            driver->tap(worldCentre(s->getPetButton(i)));
        }
        eng::Vec2 mid = worldCentre(s->getPageView());
        driver->drag(mid + eng::Vec2(300, 0), mid - eng::Vec2(300, 0), 10);
        driver->advance(0.5f);
    }
    EXPECT_EQ(chosenModels, (std::vector<int>{MODEL_DOG1, MODEL_CAT2, MODEL_DOG2, MODEL_CAT1}));
    // Each chosen pet answers with its own voice.
    const std::vector<std::string> heard = effects();
    ASSERT_EQ(heard.size(), 4u);
    const char* voices[] = {"model/animal_dog_bark", "model/animal_cat_meow",
                            "model/animal_dog_bark", "model/animal_cat_meow"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(heard[i].rfind(voices[i], 0), 0u) << heard[i];
    }
    EXPECT_EQ(select(), s);  // stays until the examination screen takes over
}

TEST_F(FrontScreensTest, MissingLayoutsKeepTheChildOnTheScreenItIsOn) {
    SelectLayer* s = goToSelection();
    ASSERT_NE(s, nullptr);
    auto* files = eng::FileUtils::getInstance();
    std::vector<std::string> paths = files->getSearchPaths();
    files->setSearchPaths({"audio"});  // no layouts, no pictures

    audio->clearCalls();
    driver->pressBack();
    EXPECT_EQ(countLog("config/home.json"), 1);  // the reader's line, and no other
    EXPECT_EQ(select(), s);                      // nothing to go to: the selection stays
    EXPECT_EQ(effects(), std::vector<std::string>{"ui/button_previous.mp3"});
    EXPECT_EQ(SelectLayer::create(), nullptr);
    EXPECT_EQ(countLog("config/select.json"), 1);

    files->setSearchPaths(paths);
    driver->pressBack();
    HomeLayer* h = home();
    ASSERT_NE(h, nullptr);
    files->setSearchPaths({"audio"});
    driver->tap(worldCentre(h->getPlayItem()));
    EXPECT_EQ(home(), h);  // the selection cannot be built: home stays
    files->setSearchPaths(paths);
}

TEST_F(FrontScreensTest, AMissingOrBrokenSelectionLayoutIsOneLineNamingIt) {
    // Its pictures are there; the layout is not, or is no JSON: the layout reader's line,
    // which names the file and why, is the only one.
    auto* files = eng::FileUtils::getInstance();
    const std::vector<std::string> paths = files->getSearchPaths();
    const char* const pictures[] = {"bg.jpg", "select_bunting.png"};
    const struct {
        const char* what;
        const char* layout;  // null: none
        const char* line;
    } cases[] = {
        {"missing", nullptr, "GUIReader: layout file \"config/select.json\" not found"},
        {"broken", "{\"root\": [",
         "GUIReader: layout file \"config/select.json\" is not valid JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path folder = tmp->path() / c.what;
        std::filesystem::create_directories(folder / "content" / "bg");
        for (const char* picture : pictures) {
            const std::string from =
                files->fullPathForFilename(std::string("content/bg/") + picture);
            ASSERT_FALSE(from.empty()) << picture;
            std::filesystem::copy_file(from, folder / "content" / "bg" / picture);
        }
        if (c.layout != nullptr) {
            std::filesystem::create_directories(folder / "config");
            std::ofstream(folder / "config" / "select.json") << c.layout;
        }
        files->setSearchPaths({folder.string()});
        files->purgeCachedEntries();
        logLines.clear();
        EXPECT_EQ(SelectLayer::create(), nullptr);
        EXPECT_EQ(logLines, std::vector<std::string>{c.line});
        files->setSearchPaths(paths);
        files->purgeCachedEntries();
    }
}

TEST_F(FrontScreensTest, ChoiceIsLoggedUntilTheExaminationScreenExists) {
    SelectLayer::s_fOpenExamination = [](ModelName model) {
        eng::log("SelectLayer: chose model %d", static_cast<int>(model));
    };
    SelectLayer* s = goToSelection();
    ASSERT_NE(s, nullptr);
    driver->tap(worldCentre(s->getPetButton(1)));
    EXPECT_EQ(countLog("SelectLayer: chose model 1"), 1);
}

}  // namespace
}  // namespace shelltest
