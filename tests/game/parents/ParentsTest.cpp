// For children who cannot read and for their parents: the parents' gate on each door, the
// parents' corner and its settings across runs, the spoken tips and dialogs, the languages.
#include <algorithm>
#include <fstream>
#include <sstream>
#include <set>

#include <nlohmann/json.hpp>

#include "Classes/DesignSpace.h"
#include "Classes/Depends/extend/KDDialog.h"
#include "Classes/base/GameText.h"
#include "Classes/base/KDAudioPlayer.h"
#include "Classes/base/KDGameControllerBase.h"
#include "Classes/base/ParentsSettings.h"
#include "Classes/bridge/PlatformBridge.h"
#include "Classes/layers/DesignLayer.h"
#include "Classes/layers/HomeLayer.h"
#include "Classes/layers/ParentsCornerLayer.h"
#include "Classes/views/DoctorTipLayer.h"
#include "Classes/views/ParentsGate.h"
#include "Classes/views/ParentsUi.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "tests/support/ScreenshotTool.h"
#include "tests/support/VisitFixture.h"

namespace visittest {
namespace {

// Starts each test on the home screen. The helpers follow a child's way through it: openDoor leads
// to a gate, passGate answers it, and wentThrough tells whether the door then did its work.
class ParentsTest : public VisitTest {
protected:
    void SetUp() override {
        // As on a platform with a more-games page: its door shows.
        CrossPromoService::getInstance()->setPage("more-games");
        // The page is set before this call, because the base set-up already brings up the home
        // screen whose door depends on it.
        VisitTest::SetUp();
        // Stands in for the desktop's opener: it notes the folder and answers whatever
        // desktopOpens holds at that moment. It is a static that captures this, so TearDown has to
        // clear it.
        ParentsCornerLayer::s_fOpenFolder = [this](const std::string& folder) {
            openedFolders.push_back(folder);
            return desktopOpens;
        };
    }
    void TearDown() override {
        // The game is taken down first, and the two settings that outlive it are put back
        // afterwards.
        VisitTest::TearDown();
        ParentsCornerLayer::s_fOpenFolder = nullptr;
        CrossPromoService::getInstance()->setPage("");
    }
    HomeLayer* home() const { return find<HomeLayer>(); }
    ParentsCornerLayer* corner() const { return find<ParentsCornerLayer>(); }

    // Opens the gate through one of its doors, as a child would.
    ParentsGate* openDoor(const std::string& door) {
        // Gives null when there is no home screen or when no gate came up, so callers check the
        // result before using it.
        HomeLayer* h = home();
        if (h == nullptr) {
            return nullptr;
        }
        if (door == ParentsGate::kDoorExit) {
            // The exit door has no button of its own: the back key brings up the exit dialog, and
            // its Yes button leads to the gate. The guard time has to pass first, or the tap on
            // Yes would be ignored.
            driver->pressBack();
            driver->advance(TapGuard::kSeconds);
            auto* yes = eng::ui::Helper::seekWidgetByName<eng::ui::Button>(
                HomeLayerBase::s_pExitDialog->getStudioRoot(), "popup_btn_yes");
            driver->tap(shelltest::worldCentre(yes));
            driver->advance(0.4f);
        } else {
            tapWidget(h->getUIRoot(),
                      door == ParentsGate::kDoorMoreGames ? "public_btn_more" : "public_btn_set");
            driver->stepFrame();
        }
        // A grown-up reads the question before answering.
        driver->advance(TapGuard::kSeconds);
        // The gate now on screen, which need not belong to the door asked for; the tests compare
        // the door named in the gate_shown event.
        return ParentsGate::current();
    }
    // Finds the first answer that is right, or the first that is wrong. With answers 12, 15, 18
    // and 12 expected, true gives 0 and false gives 1. The result is -1 when nothing fits, which
    // is no usable index.
    static int indexOf(ParentsGate* gate, bool right) {
        const auto& answers = gate->getAnswers();
        for (int i = 0; i < 3; ++i) {
            if ((answers[i] == gate->getExpectedAnswer()) == right) {
                return i;
            }
        }
        return -1;
    }
    // Expects the tap guard to have run out already, as it has after openDoor.
    void passGate(ParentsGate* gate) {
        driver->tap(shelltest::worldCentre(gate->getAnswerButton(indexOf(gate, true))));
        driver->advance(0.1f);
    }
    // Whether the door led where it leads.
    bool wentThrough(const std::string& door) {
        // Exits and log lines pile up over a test, so a test that goes through several doors must
        // clear both before each one.
        if (door == ParentsGate::kDoorExit) {
            return !exitStatuses.empty();
        }
        if (door == ParentsGate::kDoorMoreGames) {
            return countLog("CrossPromoService::show") > 0;
        }
        return corner() != nullptr;
    }
    // The corner, open past its gate.
    ParentsCornerLayer* openCorner() {
        ParentsGate* gate = openDoor(ParentsGate::kDoorParentsCorner);
        if (gate == nullptr) {
            return nullptr;
        }
        passGate(gate);
        // The corner has just opened under the finger, so its own guard time is waited out before
        // a test taps its buttons.
        driver->advance(TapGuard::kSeconds);
        return corner();
    }
    // A missing button ends this helper and marks the test as failed, but the calling test carries
    // on with its next line.
    void tapButton(ParentsCornerLayer* c, const std::string& name) {
        eng::MenuItemSprite* button = c->getButton(name);
        ASSERT_NE(button, nullptr) << name;
        driver->tap(shelltest::worldCentre(button));
        driver->stepFrame();
    }
    // The pointers lead into the audio's own call history. They hold until another sound call is
    // recorded, so copy what is needed before going on. The rfind with position 0 is a test for
    // the prefix voice/.
    std::vector<const eng::AudioCall*> voiceCalls(eng::AudioCall::Kind kind) const {
        std::vector<const eng::AudioCall*> out;
        for (const eng::AudioCall& call : audio->getCalls()) {
            if (call.kind == kind && call.file.rfind("voice/", 0) == 0) {
                out.push_back(&call);
            }
        }
        return out;
    }
    // In the order they were asked for, one entry for each request, whether or not the opener
    // agreed.
    std::vector<std::string> openedFolders;
    bool desktopOpens = true;  // what the desktop's opener answers
};

const char* const kDoors[] = {ParentsGate::kDoorExit, ParentsGate::kDoorMoreGames,
                              ParentsGate::kDoorParentsCorner};

// Three doors by four ways of answering make twelve rounds, each on a fresh launch, since a round
// may end in an exit, another screen or a closed gate.
TEST_F(ParentsTest, EachDoorLetsTheRightAnswerThroughAndSendsEverythingElseBack) {
    enum class Try { Right, Wrong, Cross, Timeout };
    const struct {
        Try attempt;
        const char* reason;
    } tries[] = {{Try::Right, ""},
                 {Try::Wrong, "wrong"},
                 {Try::Cross, "cancelled"},
                 {Try::Timeout, "timeout"}};
    for (const char* door : kDoors) {
        for (const auto& t : tries) {
            SCOPED_TRACE(std::string(door) + " / " + (t.reason[0] ? t.reason : "right"));
            launch(1136, 640);
            // Cleared after the launch, so that nothing the launch itself told or logged is
            // counted for the door.
            clearTold();
            exitStatuses.clear();
            logLines.clear();
            ParentsGate* gate = openDoor(door);
            ASSERT_NE(gate, nullptr);
            EXPECT_FALSE(wentThrough(door));  // nothing happens before the gate is answered
            ASSERT_EQ(told("gate_shown").size(), 1u);
            EXPECT_EQ(told("gate_shown")[0].fields["door"], door);
            switch (t.attempt) {
                case Try::Right:
                    passGate(gate);
                    break;
                case Try::Wrong:
                    // Any answer but the expected one would do; this is the first of them.
                    driver->tap(
                        shelltest::worldCentre(gate->getAnswerButton(indexOf(gate, false))));
                    break;
                case Try::Cross:
                    driver->tap(shelltest::worldCentre(gate->getCloseButton()));
                    break;
                case Try::Timeout:
                    // (openDoor waited out the tap guard already.)
                    driver->advance(ParentsGate::kTimeoutSeconds - 0.5f - TapGuard::kSeconds);
                    EXPECT_EQ(ParentsGate::current(), gate);  // a grown-up has time enough
                    driver->advance(1.0f);
                    break;
            }
            driver->stepFrame();
            // Checked in two ways: the gate's own record of the open one, and the nodes really
            // left in the scene.
            EXPECT_EQ(ParentsGate::current(), nullptr);
            EXPECT_EQ(count<ParentsGate>(eng::Director::getInstance()->getRunningScene()), 0);
            if (t.attempt == Try::Right) {
                EXPECT_TRUE(wentThrough(door));
                EXPECT_EQ(told("gate_passed").size(), 1u);
                EXPECT_TRUE(told("gate_failed").empty());
                // Made a std::string so that the texts are compared and not the two pointers.
                if (door == std::string(ParentsGate::kDoorExit)) {
                    // One exit with status 0, so a second exit request would fail here as well.
                    EXPECT_EQ(exitStatuses, std::vector<int>{0});
                }
            } else {
                EXPECT_FALSE(wentThrough(door));
                EXPECT_NE(home(), nullptr);  // back to the game, quietly
                // Asserted, not merely expected, because the next line reads the first entry.
                ASSERT_EQ(told("gate_failed").size(), 1u);
                EXPECT_EQ(told("gate_failed")[0].fields["reason"], t.reason);
                EXPECT_TRUE(told("gate_passed").empty());
            }
        }
    }
}

// Gates are created here without being put on screen, so what is tried is just the drawing of the
// question and its answers.
TEST_F(ParentsTest, GateAsksSomethingNewEachTimeAndASeedRepeatsIt) {
    std::set<std::pair<int, int>> questions;
    for (int i = 0; i < 12; ++i) {
        ParentsGate* gate = ParentsGate::create(ParentsGate::kDoorExit);
        const auto& answers = gate->getAnswers();
        // The right answer is offered exactly once and, with the next line, the three answers all
        // differ, so a gate can neither be unsolvable nor accept two buttons.
        EXPECT_EQ(std::count(answers.begin(), answers.end(), gate->getExpectedAnswer()), 1);
        EXPECT_EQ(std::set<int>(answers.begin(), answers.end()).size(), 3u);
        EXPECT_GE(gate->getFactorA(), 3);
        EXPECT_GE(gate->getFactorB(), 3);
        for (int a : answers) {
            EXPECT_GT(a, 0);
        }
        questions.insert({gate->getFactorA(), gate->getFactorB()});
    }
    // Twelve draws may repeat a question, so not all need to differ; at least five different pairs
    // of factors must turn up.
    EXPECT_GT(questions.size(), 4u);

    auto drawn = [] {
        // The seed is set inside the lambda, so both calls start from the same state. The
        // comparison takes in the order of the answers as well as the right one.
        eng::Random::seed(77);
        ParentsGate* gate = ParentsGate::create(ParentsGate::kDoorExit);
        return std::make_pair(gate->getExpectedAnswer(), gate->getAnswers());
    };
    EXPECT_EQ(drawn(), drawn());
}

TEST_F(ParentsTest, ASecondTapOnADoorDoesNotStackASecondGate) {
    ParentsGate* gate = openDoor(ParentsGate::kDoorMoreGames);
    ASSERT_NE(gate, nullptr);
    // Aimed at a different door from the first, so a tap that got through would ask for a gate of
    // its own.
    tapWidget(home()->getUIRoot(), "public_btn_set");  // under the gate: swallowed
    driver->stepFrame();
    EXPECT_EQ(count<ParentsGate>(eng::Director::getInstance()->getRunningScene()), 1);
    EXPECT_EQ(ParentsGate::current(), gate);
}

TEST_F(ParentsTest, TheBackKeyClosesTheGateAndTheCornerAndAsksNothingElse) {
    // The first of three uses of the back key, each meant for whatever lies on top: first the
    // gate, then the corner, then the home screen.
    ASSERT_NE(openDoor(ParentsGate::kDoorMoreGames), nullptr);
    driver->pressBack();
    driver->stepFrame();
    EXPECT_EQ(ParentsGate::current(), nullptr);
    ASSERT_EQ(told("gate_failed").size(), 1u);
    EXPECT_EQ(told("gate_failed")[0].fields["reason"], "cancelled");
    ASSERT_NE(openCorner(), nullptr);
    driver->pressBack();
    driver->stepFrame();
    EXPECT_EQ(corner(), nullptr);
    // The key that closed the corner must be used up by it. If it went on to the home screen, the
    // exit dialog would be open here.
    EXPECT_EQ(HomeLayerBase::s_pExitDialog, nullptr);
    driver->pressBack();  // with nothing over it, the home screen asks again
    EXPECT_NE(HomeLayerBase::s_pExitDialog, nullptr);
}

// Turns everything off, looks at the effect at once, starts the game again to see that it was
// stored, and finally turns the music on again.
TEST_F(ParentsTest, CornerSettingsHoldAcrossRunsAndReachTheSound) {
    ParentsCornerLayer* c = openCorner();
    ASSERT_NE(c, nullptr);
    // Opening the corner has told events of its own; from here on just the four changes should
    // follow.
    clearTold();
    tapButton(c, "corner_music");
    tapButton(c, "corner_effects");
    tapButton(c, "corner_voice");
    tapButton(c, "corner_lang_de");
    driver->stepFrame();
    std::vector<std::string> changed;
    // dump writes the value as JSON, so a switch reads false and the language keeps its quotes, as
    // in the expected list. The list also fixes the order of the taps.
    for (const Told& t : told("setting_changed")) {
        changed.push_back(t.fields["setting"].get<std::string>() + "=" + t.fields["value"].dump());
    }
    EXPECT_EQ(changed, (std::vector<std::string>{"music=false", "effects=false", "voice=false",
                                                 "language=\"de\""}));
    EXPECT_EQ(audio->getBackgroundMusicVolume(), 0.0f);

    // A new run has to read the settings back from storage, which is what the checks below look
    // at.
    restart(1136, 640);
    EXPECT_FALSE(ParentsSettings::musicOn());
    EXPECT_FALSE(ParentsSettings::effectsOn());
    EXPECT_FALSE(ParentsSettings::voiceOn());
    EXPECT_EQ(GameText::getInstance()->language(), "de");
    EXPECT_EQ(tr("Parents' corner"), "Elternbereich");
    // The master switch is on, yet the music stays silent and effects play at no gain.
    EXPECT_TRUE(KDGameControllerBase::getSoundState());
    EXPECT_EQ(audio->getBackgroundMusicVolume(), 0.0f);
    // Switching effects off does not touch the overall effects volume. It shows in the gain of
    // each single call, as the effect played next proves.
    EXPECT_EQ(audio->getEffectsVolume(), 1.0f);
    audio->clearCalls();
    // Played through the game's own player, since that is where the setting is applied; calling
    // audio directly would pass it by.
    KDAudioPlayer::getInstance()->playEffect("ui/button_common.mp3");
    auto played = audio->getCalls(eng::AudioCall::Kind::PlayEffect);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].gain, 0.0f);

    // Back on: the music comes back at its volume, without a restart.
    c = openCorner();
    ASSERT_NE(c, nullptr);
    tapButton(c, "corner_music");
    // The exact volume is expected, so coming back at full strength would fail too.
    EXPECT_EQ(audio->getBackgroundMusicVolume(), 0.8f);
}

// Every language can be tapped, so none looks switched off: each is drawn at full strength, the
// chosen one green and the others blue.
TEST_F(ParentsTest, TheLanguagesNotChosenLookTappableAndTheChosenOneStandsOut) {
    ParentsCornerLayer* c = openCorner();
    ASSERT_NE(c, nullptr);
    // Names the look of a language button as missing, other or chosen, told apart by the visible
    // child other_choice. It captures c by reference and so follows the corner when c is fetched
    // again below.
    auto look = [&](const std::string& code) {
        eng::MenuItemSprite* button = c->getButton("corner_lang_" + code);
        EXPECT_NE(button, nullptr) << code;
        eng::Node* image = button != nullptr ? button->getNormalImage() : nullptr;
        if (image == nullptr) {
            return std::string("missing");
        }
        EXPECT_EQ(image->getOpacity(), 255) << code << " looks disabled";
        eng::Node* other = image->getChildByName("other_choice");
        return std::string(other != nullptr && other->isVisible() ? "other" : "chosen");
    };
    // The game starts in English, so that round taps nothing and checks the corner as it opens.
    for (const char* chosen : {"en", "fr"}) {
        SCOPED_TRACE(chosen);
        if (std::string(chosen) != "en") {
            tapButton(c, std::string("corner_lang_") + chosen);
            // Changing the language may replace the corner, so the old pointer is not used again.
            c = corner();
            ASSERT_NE(c, nullptr);
        }
        for (const auto& language : GameText::languages()) {
            EXPECT_EQ(look(language.code),
                      language.code == std::string(chosen) ? "chosen" : "other")
                << language.code;
        }
    }
}

// A caption reaching into its pill's rounded ends (a long language name such as "Português")
// looks squeezed against the outline: each stays on one line clear of them, still easy to
// read, in every language, on a wide and a tall frame.
TEST_F(ParentsTest, EveryCornerCaptionFitsBetweenItsPillsRoundedEnds) {
    // The five fixed buttons; one for each language is added below, so a new language is covered
    // without a change here.
    std::vector<std::string> names = {"corner_music", "corner_effects", "corner_voice",
                                      "corner_easy_touch", "corner_open_folder"};
    for (const auto& language : GameText::languages()) {
        names.push_back(std::string("corner_lang_") + language.code);
    }
    // Every language is shown on both frames, and in each of them every button is measured, the
    // other languages' names included.
    for (const eng::Size frame : {eng::Size(1136, 640), eng::Size(800, 1280)}) {
        for (const auto& language : GameText::languages()) {
            SCOPED_TRACE(std::string(language.code) + " at " +
                         std::to_string(static_cast<int>(frame.width)) + "x" +
                         std::to_string(static_cast<int>(frame.height)));
            // The frame and the language both take effect through a fresh launch, after which the
            // corner is opened anew.
            launch(frame.width, frame.height, language.code);
            ParentsCornerLayer* c = openCorner();
            ASSERT_NE(c, nullptr);
            for (const std::string& name : names) {
                eng::MenuItemSprite* button = c->getButton(name);
                ASSERT_NE(button, nullptr) << name;
                auto* caption = dynamic_cast<eng::Label*>(button->getChildByName("caption"));
                ASSERT_NE(caption, nullptr) << name;
                const eng::Size& pill = button->getContentSize();
                EXPECT_EQ(caption->getLineCount(), 1) << name << ": " << caption->getString();
                // Leaves a quarter of the pill's height free at each end: a pill of 200 by 60
                // allows a caption of 170.
                EXPECT_LE(caption->getTextWidth(), pill.width - pill.height / 2)
                    << name << ": " << caption->getString();
                // Sets a floor, so that a caption cannot be made to fit by shrinking it until it
                // is hard to read.
                EXPECT_GE(caption->getFontSize(), 16.0f) << name;
            }
        }
    }
}

// The about box names every library linked into the program with its licence in the language
// shown, and the browser's build its own libraries: no SDL there, its C and C++ runtimes and
// zlib compiled in. Both lists fit between the privacy note and the box's border.
TEST_F(ParentsTest, TheAboutBoxNamesEveryLinkedLibraryWithItsLicenceInEveryLanguage) {
    // The parts of the licence list that are worded differently in each language. The libraries
    // whose text is the same everywhere stand in the two lists below.
    const struct {
        const char* code;
        const char* cairo;
        const char* harfbuzz;
        const char* runtime;
    } runs[] = {
        {"en", "cairo (LGPL 2.1 or MPL 1.1)", "HarfBuzz (MIT-style)",
         "(Apache 2.0 with LLVM exception)"},
        {"fr", "cairo (LGPL 2.1 ou MPL 1.1)", "HarfBuzz (type MIT)",
         "(Apache 2.0 avec exception LLVM)"},
        {"de", "cairo (LGPL 2.1 oder MPL 1.1)", "HarfBuzz (MIT-artig)",
         "(Apache 2.0 mit LLVM-Ausnahme)"},
        {"es", "cairo (LGPL 2.1 o MPL 1.1)", "HarfBuzz (tipo MIT)",
         "(Apache 2.0 con excepción LLVM)"},
        {"it", "cairo (LGPL 2.1 o MPL 1.1)", "HarfBuzz (tipo MIT)",
         "(Apache 2.0 con eccezione LLVM)"},
        {"pt", "cairo (LGPL 2.1 ou MPL 1.1)", "HarfBuzz (tipo MIT)",
         "(Apache 2.0 com exceção LLVM)"},
    };
    std::vector<std::string> desktop = {"pixman (MIT)",    "FreeType (FTL)",
                                        "libpng (libpng)", "libjpeg-turbo (IJG, BSD, zlib)",
                                        "pugixml (MIT)",   "nlohmann/json (MIT)"};
    // Copied before the SDL entries are added to the desktop list, so the browser's list stays
    // without them.
    std::vector<std::string> web = desktop;
    web.insert(web.end(), {"zlib (zlib)", "emscripten (MIT / NCSA)", "musl (MIT)"});
#ifdef KV_LINKS_SDL
    // Expected just when the program is linked with SDL, because the box must name what is really
    // in this build.
    desktop.insert(desktop.end(), {"SDL2 (zlib)", "SDL2_mixer (zlib)"});
#endif
    using Build = ParentsCornerLayer::Build;
    EXPECT_EQ(ParentsCornerLayer::thisBuild(), Build::Desktop);
    for (const auto& run : runs) {
        SCOPED_TRACE(run.code);
        launch(1136, 640, run.code);
        ParentsCornerLayer* c = openCorner();
        ASSERT_NE(c, nullptr);
        eng::Label* about = nullptr;
        eng::Label* privacy = nullptr;
        // A std::function, so that the lambda can call itself on the children. It walks the whole
        // corner and picks out the two labels by name.
        std::function<void(eng::Node*)> scan = [&](eng::Node* node) {
            if (auto* label = dynamic_cast<eng::Label*>(node)) {
                about = label->getName() == "corner_about" ? label : about;
                privacy = label->getName() == "corner_privacy" ? label : privacy;
            }
            for (eng::Node* child : node->getChildren()) {
                scan(child);
            }
        };
        scan(c);
        ASSERT_NE(about, nullptr);
        ASSERT_NE(privacy, nullptr);
        const std::string shown = about->getString();
        // Ties the label on screen to aboutText, so the checks on the text below hold for what a
        // parent sees.
        EXPECT_EQ(shown, ParentsCornerLayer::aboutText(Build::Desktop));
        for (const std::string& library : desktop) {
            EXPECT_NE(shown.find(library), std::string::npos) << library << " in " << shown;
        }
        EXPECT_NE(shown.find(run.cairo), std::string::npos) << shown;
        EXPECT_NE(shown.find(run.harfbuzz), std::string::npos) << shown;
        EXPECT_EQ(shown.find("emscripten"), std::string::npos) << shown;

        // The browser's text is asked for by its build, so it can be checked from a desktop
        // program, in the language just launched.
        const std::string page = ParentsCornerLayer::aboutText(Build::Web);
        for (const std::string& library : web) {
            EXPECT_NE(page.find(library), std::string::npos) << library << " in " << page;
        }
        EXPECT_NE(page.find(run.cairo), std::string::npos) << page;
        EXPECT_NE(page.find(run.runtime), std::string::npos) << page;
        EXPECT_EQ(page.find("SDL"), std::string::npos) << page;

        // Each list, in the box, stays below the privacy note.
        const float noteBottom = privacy->getPositionY() - privacy->getContentSize().height / 2;
        // Both texts are put into the same label in turn, so the browser's list is measured in the
        // desktop's box too.
        for (const std::string& text : {shown, page}) {
            about->setString(text);
            // The sum treats the label as placed by its lower edge: at y 40 and 200 high it
            // reaches up to 240, which must stay under the note.
            EXPECT_LT(about->getPositionY() + about->getContentSize().height, noteBottom) << text;
        }
    }
}

TEST_F(ParentsTest, CornerShowsThePicturesFolderAndOpensIt) {
    // Points the pictures at the test's temporary directory, so the folder made by the button is
    // created there.
    DeviceServices::getInstance()->setStoragePath(tmp->str("pictures"));
    ParentsCornerLayer* c = openCorner();
    ASSERT_NE(c, nullptr);
    const std::string folder = tmp->str("pictures") + "/" + DesignLayer::kAlbumName;
    EXPECT_EQ(ParentsCornerLayer::picturesFolder(), folder);
    // Takes out the line breaks put in to fit the box, so that the shown path can be compared with
    // the real one.
    auto unwrapped = [](std::string text) {
        text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
        return text;
    };
    bool shown = false;
    eng::Node* failed = nullptr;
    // One walk serves two ends: it looks for the folder's path in any label, and for the message
    // that is to appear when opening fails.
    std::function<void(eng::Node*)> scan = [&](eng::Node* node) {
        if (auto* label = dynamic_cast<eng::Label*>(node)) {
            shown = shown || unwrapped(label->getString()) == folder;
        }
        if (node->getName() == "corner_open_failed") {
            failed = node;
        }
        for (eng::Node* child : node->getChildren()) {
            scan(child);
        }
    };
    scan(c);
    EXPECT_TRUE(shown);
    ASSERT_NE(failed, nullptr);
    // The message is in the corner from the start, hidden, so a test of its presence alone would
    // say nothing.
    EXPECT_FALSE(failed->isVisible());
    tapButton(c, "corner_open_folder");
    // Asked once, and for the very folder the corner shows.
    EXPECT_EQ(openedFolders, std::vector<std::string>{folder});
    EXPECT_TRUE(std::filesystem::is_directory(folder));  // made, so there is something to open
    EXPECT_FALSE(failed->isVisible());
    ASSERT_EQ(told("pictures_folder_opened").size(), 1u);
    EXPECT_EQ(told("pictures_folder_opened")[0].fields["success"], true);

    // A desktop that cannot open it: the parent is told so, and the trace says so too.
    desktopOpens = false;
    tapButton(c, "corner_open_folder");
    EXPECT_TRUE(failed->isVisible());
    EXPECT_FALSE(c->getButton("corner_open_folder")->isVisible());  // the message in its place
    // The earlier success is still in the list, so the failure is the second entry.
    ASSERT_EQ(told("pictures_folder_opened").size(), 2u);
    EXPECT_EQ(told("pictures_folder_opened")[1].fields["success"], false);

    driver->tap(shelltest::worldCentre(c->getCloseButton()));
    driver->stepFrame();
    EXPECT_EQ(corner(), nullptr);
    DeviceServices::getInstance()->setStoragePath("");

    // A long folder is broken into lines after a "/", never inside a name, and each line fits.
    for (const std::string& path :
         {folder,
          std::string("/home/a-grown-up-with-a-rather-long-name/Pictures/Our Family "
                      "Pictures From The Holidays/Mellowby"),
          std::string("/media/usb/") + std::string(60, 'x') + "/Mellowby"}) {
        SCOPED_TRACE(path);
        // The same font size, 17, and width, 390, are used for the probe label below; the three
        // must change together.
        const std::string wrapped = ParentsCornerLayer::wrapFolder(path, 17, 390);
        // Wrapping may add line breaks but must not lose or change a character of the path.
        EXPECT_EQ(unwrapped(wrapped), path);
        std::stringstream lines(wrapped);
        std::string line;
        std::vector<std::string> all;
        while (std::getline(lines, line)) {
            all.push_back(line);
        }
        for (size_t i = 0; i < all.size(); ++i) {
            if (i + 1 < all.size()) {
                EXPECT_EQ(all[i].back(), '/') << "broken inside a name: " << all[i];
            }
            // The search starts at 1 to skip a leading slash. In /media/usb/ it finds the slash at
            // 6, so the line holds several names and has to fit. A line of sixty x and a slash
            // holds a single name, which cannot be broken and may be wider.
            const size_t inner = all[i].find('/', 1);
            const bool oneName = inner == std::string::npos || inner + 1 == all[i].size();
            eng::Label* probe = eng::Label::createWithTTF(all[i], ParentsUi::kFont, 17);
            EXPECT_TRUE(oneName || probe->getContentSize().width <= 390) << all[i];
        }
        // The test's own folder may fit on one line, as its length depends on the machine. The
        // other two paths must break into at least two.
        EXPECT_GT(all.size(), path == folder ? 0u : 1u);
    }
}

// Follows one tip from its opening to the tap that closes it, both in the events told and in the
// calls that reach the audio.
TEST_F(ParentsTest, TipIsSpokenWhileItShowsAndTheTapThatClosesItStopsTheVoice) {
    startVisit(MODEL_DOG2, INJURE_FEVER);
    DoctorTipLayer* t = tip();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(told("voice_started").size(), 1u);
    EXPECT_EQ(told("voice_started")[0].fields["clip"], "voice/tip_hurt_2.ogg");
    // The event carries the sentence as it is on screen, so voice and text cannot drift apart
    // unnoticed.
    EXPECT_EQ(told("voice_started")[0].fields["text"], t->getLabel()->getString());
    auto started = voiceCalls(eng::AudioCall::Kind::PlayEffect);
    ASSERT_EQ(started.size(), 1u);
    // The call history grows as the tip closes, so keep the id, not a pointer into it.
    const unsigned startedId = started[0]->id;
    EXPECT_TRUE(told("voice_stopped").empty());

    closeTip();
    ASSERT_EQ(told("voice_stopped").size(), 1u);
    EXPECT_EQ(told("voice_stopped")[0].fields["clip"], "voice/tip_hurt_2.ogg");
    bool stopped = false;
    // Matched by id, because other effects may be stopped in the same moment.
    for (const eng::AudioCall& call : audio->getCalls(eng::AudioCall::Kind::StopEffect)) {
        stopped = stopped || call.id == startedId;
    }
    EXPECT_TRUE(stopped);
}

// The voice needs both switches: of the three cases, just the one with both on is spoken.
TEST_F(ParentsTest, TheSoundSwitchAndTheVoiceSwitchSilenceTheVoice) {
    const struct {
        bool sound;
        bool voice;
        bool spoken;
    } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.sound) + std::to_string(c.voice));
        KDGameControllerBase::setSoundState(c.sound);
        // Written straight to the store, so the tip has to read the setting itself. setVoiceOn,
        // which also acts on a voice already speaking, is tried further down.
        eng::UserDefault::getInstance()->setBoolForKey(ParentsSettings::kVoiceKey, c.voice);
        audio->clearCalls();
        clearTold();
        DoctorTipLayer* t = DoctorTipLayer::create(MODEL_CAT1);
        t->showTip(TIP_HEALED, MODEL_CAT1);
        EXPECT_EQ(voiceCalls(eng::AudioCall::Kind::PlayEffect).size(), c.spoken ? 1u : 0u);
        EXPECT_EQ(told("voice_started").size(), c.spoken ? 1u : 0u);
        // Closed before the next case, so that its voice does not run on into it.
        t->closeLayer();
    }
    // Turning the voice off mid-sentence stops it.
    KDGameControllerBase::setSoundState(true);
    ParentsSettings::setVoiceOn(true);
    DoctorTipLayer* t = DoctorTipLayer::create(MODEL_CAT1);
    t->showTip(TIP_HEALED, MODEL_CAT1);
    // Cleared once the tip is speaking, so the one stop counted below comes from the switch.
    clearTold();
    ParentsSettings::setVoiceOn(false);
    EXPECT_EQ(told("voice_stopped").size(), 1u);
}

// The exit dialog serves as the example: it speaks when the back key opens it and falls silent
// when No closes it.
TEST_F(ParentsTest, ADialogIsSpokenWhileItIsOpen) {
    driver->pressBack();
    ASSERT_EQ(told("voice_started").size(), 1u);
    EXPECT_EQ(told("voice_started")[0].fields["clip"], "voice/dialog_exit.ogg");
    auto* no = eng::ui::Helper::seekWidgetByName<eng::ui::Button>(
        HomeLayerBase::s_pExitDialog->getStudioRoot(), "popup_btn_no");
    driver->advance(TapGuard::kSeconds);
    driver->tap(shelltest::worldCentre(no));
    // Gives the dialog time to close, which is when the voice is expected to have stopped.
    driver->advance(0.4f);
    EXPECT_EQ(told("voice_stopped").size(), 1u);
}

// Every spoken sentence of every language that has a voice, from the texts to the files:
// the table names a clip for the sentence as the game shows it, and the clip is there.
TEST_F(ParentsTest, EveryTipAndDialogHasItsClipInEveryLanguageWithAVoice) {
    // Reads the table in the source assets, to learn which languages are meant to have a voice
    // independently of what the running game reports.
    std::ifstream in(std::string(KV_SOURCE_ASSET_DIR) + "/text/texts.json");
    const nlohmann::json source = nlohmann::json::parse(in);
    const DoctorTipype tips[] = {TIP_HURT, TIP_INVESTIGATE, TIP_HEALED, TIP_RECOVERING};
    // Kept to the letter, with their leading and trailing spaces, because these texts are
    // themselves handed to tr.
    const char* const dialogs[] = {
        " Are you sure you want to exit the game?",
        " Are you sure you want to return to the main menu? Your current progress will be lost. ",
        "Are you sure you want to choose another character? Your current progress will be lost. ",
        "Your picture is saved! ",
        "Your image was unable to be saved. Please check your device storage and try again. ",
    };
    int languagesWithVoice = 0;
    for (const auto& language : GameText::languages()) {
        SCOPED_TRACE(language.code);
        // Asserted before the lookup, because operator[] on a const json value requires the key to
        // exist.
        ASSERT_TRUE(source["languages"].contains(language.code));
        // A null voice entry marks a language that is shown but not spoken.
        const bool voiced = !source["languages"][language.code]["voice"].is_null();
        languagesWithVoice += voiced ? 1 : 0;
        launch(1136, 640, language.code);
        EXPECT_EQ(GameText::getInstance()->language(), language.code);
        std::vector<std::string> shown;
        for (DoctorTipype type : tips) {
            for (int model = 0; model < 4; ++model) {
                DoctorTipLayer* t = DoctorTipLayer::create(static_cast<ModelName>(model));
                t->showTip(type, static_cast<ModelName>(model));
                shown.push_back(t->getLabel()->getString());
                // Longer words than English still fit the speech box.
                eng::Label* probe = eng::Label::createWithTTF(
                    shown.back(), DoctorTipLayer::kFontFile, t->getFontSize(),
                    eng::Size(DoctorTipLayer::kTextWidth, 0));
                // The probe has the speech box's width and a free height, so its height tells how
                // much room the wrapped sentence takes at the font size the tip chose.
                EXPECT_LE(probe->getContentSize().height, DoctorTipLayer::kTextHeight)
                    << shown.back();
                // The pet's name is in every sentence that has a place for it.
                if (type != TIP_INVESTIGATE) {
                    EXPECT_NE(shown.back().find(DoctorTipLayer::kPetNames[model]),
                              std::string::npos)
                        << shown.back();
                }
            }
        }
        for (const char* message : dialogs) {
            shown.push_back(tr(message));
            // The messages are written in English, so there the translation is the message itself
            // and is not compared.
            if (language.code != std::string("en")) {
                EXPECT_NE(shown.back(), message);  // translated
            }
        }
        // Four tips for four pets and five dialogs make 21 sentences for each language.
        for (const std::string& text : shown) {
            const std::string clip = GameText::getInstance()->clipFor(text);
            if (!voiced) {
                // Without a voice the table must name no clip at all, so that a sentence is not
                // spoken in another language.
                EXPECT_EQ(clip, "") << text;
                continue;
            }
            ASSERT_NE(clip, "") << text;
            EXPECT_TRUE(eng::FileUtils::getInstance()->isFileExist(clip)) << clip;
            // The clip must come from the language's own folder and not from a fallback. The
            // closing slash in the English case matters: without it, /res-normal-fr would match
            // too.
            EXPECT_NE(eng::FileUtils::getInstance()->fullPathForFilename(clip).find(
                          language.code == std::string("en")
                              ? "/res-normal/"
                              : "/res-normal-" + std::string(language.code)),
                      std::string::npos);
        }
    }
    // If every voice entry were null, the loop above would check no clip and still pass; this
    // makes that fail.
    EXPECT_GE(languagesWithVoice, 1);
}

// Compares whole sentences, including the no-break space that French sets before an exclamation
// mark and that keeps the mark from starting a line.
TEST_F(ParentsTest, FrenchTipsNameThePet) {
    launch(1136, 640, "fr");
    DoctorTipLayer* t = DoctorTipLayer::create(MODEL_CAT1);
    t->showTip(TIP_HURT, MODEL_CAT1);
    EXPECT_EQ(t->getLabel()->getString(),
              "Oh non\u00a0! Miss Pirss s'est fait mal\u00a0! Regardons ça. ");
    // The same layer, made for the cat, now speaks of the dog: the name follows the model given to
    // showTip, not the one given to create.
    t->showTip(TIP_HEALED, MODEL_DOG1);
    EXPECT_EQ(t->getLabel()->getString(), "Bravo\u00a0! Tu as soigné Rover\u00a0! ");
}

TEST_F(ParentsTest, ScreenshotsOfTheGateAndTheCornerInTwoLanguages) {
    // Two languages on two frame shapes: wide, and the squarer 4:3.
    const struct {
        const char* code;
        float width, height;
    } runs[] = {{"en", 1136, 640}, {"fr", 1024, 768}};
    for (const auto& run : runs) {
        const char* code = run.code;
        launch(run.width, run.height, code);
        shelltest::ScreenshotTool shots(*driver, KV_PARENTS_SCREENSHOT_DIR);
        ParentsGate* gate = openDoor(ParentsGate::kDoorParentsCorner);
        ASSERT_NE(gate, nullptr);
        // Time for the gate to settle into view, well before it would close by itself.
        driver->advance(0.5f);
        // The language code ends each file name, so the two runs keep separate pictures.
        EXPECT_TRUE(shots.shoot(std::string("gate_") + code));
        passGate(gate);
        driver->advance(0.5f);
        ASSERT_NE(corner(), nullptr);
        EXPECT_TRUE(shots.shoot(std::string("corner_") + code));
        // Closes the corner, so that the visit starts from the home screen.
        driver->pressBack();
        driver->stepFrame();
        // The doctor's tip with its accents in the game's font.
        ASSERT_NE(startVisit(MODEL_CAT1, INJURE_RASH), nullptr);
        // A second for the tip to come up fully before its picture is taken.
        driver->advance(1.0f);
        EXPECT_TRUE(shots.shoot(std::string("tip_") + code));
    }
}

}  // namespace
}  // namespace visittest
