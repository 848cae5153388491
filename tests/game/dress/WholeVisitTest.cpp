// One whole play-through by touches only: from the home screen and the pet selection through
// the outer injuries and a fracture's treatment to the dress-up screen, the photo, a drawing
// and the picture saved into the album.
#include <algorithm>
#include <filesystem>

#include "Classes/DesignSpace.h"
#include "Classes/Depends/sprites/KDTargetRectSprite.h"
#include "Classes/bridge/PlatformBridge.h"
#include "Classes/handler/BandageToolHandler.h"
#include "Classes/layers/DesignLayer.h"
#include "Classes/layers/DressLayer.h"
#include "Classes/layers/TreatLayer.h"
#include "Classes/model/InjureInfo.h"
#include "Classes/model/InjureManger.h"
#include "Classes/views/DoctorTipLayer.h"
#include "Classes/views/DressSelectLayer.h"
#include "engine/render/Render.h"
#include "engine/ui/Helper.h"
#include "engine/ui/MenuItem.h"
#include "tests/support/VisitFixture.h"

namespace visittest {
namespace {

namespace fs = std::filesystem;

// Plays a fracture visit by touch and follows it through the running screens and the events the
// game tells. The order is fixed: the first tip is closed and the outer injuries treated before
// the x-ray is held over the broken bone, and the treatment layer this brings takes the bandage
// that leads to the cure. After a delay the dress-up screen replaces the examination. One test
// stops there and checks speech, cast and music; the other goes on through photo and drawing to
// the saved file.
class VisitToPictureTest : public VisitTest {
protected:
    // The opener is set after the base SetUp, so GameLayer::openDressLayer is what runs whatever
    // the base put there. The storage path keeps the saved pictures inside this test's own folder,
    // where the album is counted later.
    void SetUp() override {
        VisitTest::SetUp();
        GameLayer::s_fOpenDressLayer = &GameLayer::openDressLayer;
        DeviceServices::getInstance()->setStoragePath(tmp->str("pictures"));
    }
    // The device services are one shared instance, so a path left set would carry over into the
    // next test.
    void TearDown() override {
        DeviceServices::getInstance()->setStoragePath("");
        VisitTest::TearDown();
    }
    // Looks through the direct children of the running scene and returns the first of type T. The
    // result is nullptr when there is none or no scene runs, which lets a test also check that a
    // screen has not come yet.
    template <typename T>
    T* running() const {
        eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
        for (eng::Node* child :
             scene != nullptr ? scene->getChildren() : std::vector<eng::Node*>{}) {
            if (auto* hit = dynamic_cast<T*>(child)) {
                return hit;
            }
        }
        return nullptr;
    }
    // Taps the first icon of the open dress-up picker.
    void tapFirstIcon(DressLayer* dress) {
        // A failed ASSERT leaves this helper but not the test that called it. The callers notice a
        // missed tap by counting the outfit_chosen or decoration_added events afterwards.
        ASSERT_NE(dress->getSelectLayer(), nullptr);
        eng::MenuItem* first = find<eng::MenuItem>(dress->getSelectLayer());
        ASSERT_NE(first, nullptr);
        driver->tap(shelltest::worldCentre(first));
        driver->advance(0.6f);
    }
};

TEST_F(VisitToPictureTest, TheDoctorSpeaksAtEachMomentAndTheCastAndMusicCarryOn) {
    GameLayer* g = startVisit(MODEL_DOG2, INJURE_BONE_BREAK);
    ASSERT_NE(g, nullptr);
    // The text of the newest voice_started event. It is empty when nothing was said, since back()
    // must not be called on an empty list.
    auto lastSaid = [this] {
        const std::vector<Told> said = told("voice_started");
        return said.empty() ? std::string() : said.back().fields["text"].get<std::string>();
    };
    closeTip();
    treatOuterInjuries();
    // A fatal failure inside a helper returns from the helper alone, so it has to be asked for
    // here to stop the test.
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(lastSaid(), "Find out what's wrong! Try the x-ray.") << "as the instruments come";
    EXPECT_EQ(tip(), nullptr) << "spoken only";

    auto* manager = InjureManger::getInstance();
    driver->advance(1.0f);
    // The aim is taken from the manager's rectangle for the bone, not from fixed numbers, and the
    // bandage is later dropped on the same spot.
    holdToolOver(g->getXrayTool(), centre(manager->getBoneRect("duangu1")), 8,
                 Path::AcrossThenDown);
    wiggle(4);
    lift(3.0f);
    TreatLayer* treat = g->getTreatLayer();
    ASSERT_NE(treat, nullptr);
    // Tip 2 keeps its words and its place, over the treatment screen.
    ASSERT_NE(tip(), nullptr);
    EXPECT_EQ(tip()->getLabel()->getString(),
              "Try to drag the instruments to investigate internal injury.");
    // The tip has to go first: the line about the bandage is expected as the last thing said once
    // it is closed.
    closeTip();
    EXPECT_EQ(lastSaid(), "Roll the bandage round the leg!");

    dropToolOn(find<kids::KDTargetRectSprite>(treat), centre(manager->getBoneRect("duangu1")));
    // Runs frame by frame until the cure is told, for 300 frames at most. The check after the loop
    // turns a cure that did not come, or came twice, into a failure.
    for (int i = 0; i < 300 && told("treatment_cured").empty(); ++i) {
        driver->stepFrame();
    }
    ASSERT_EQ(told("treatment_cured").size(), 1u);
    EXPECT_EQ(lastSaid(), "Congratulations! You healed Ringo! ");
    EXPECT_EQ(tip(), nullptr);

    // The cast stays on through the ribbons; the music plays on into the dress-up screen.
    audio->clearCalls();
    // Looks 0.2 s before the change of screens and, after 0.4 s more, 0.2 s past it. The cast is
    // checked in the first look, while the treatment layer is still on screen.
    driver->advance(GameLayer::kDressDelay - 0.2f);
    EXPECT_NE(treat->getChildByName(BandageToolHandler::kCastName), nullptr);
    driver->advance(0.4f);
    DressLayer* dress = running<DressLayer>();
    ASSERT_NE(dress, nullptr);
    EXPECT_EQ(lastSaid(), "Now that Ringo is recovering, choose some gifts and take a photo. ");
    EXPECT_EQ(find<DoctorTipLayer>(dress), nullptr);
    // The calls were cleared before the wait, so an empty list means no start of music since the
    // cure. The next line rules out the other explanation, that the music simply stopped.
    EXPECT_TRUE(audio->getCalls(eng::AudioCall::Kind::PlayMusic).empty()) << "not restarted";
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
}

TEST_F(VisitToPictureTest, FromThePetSelectionToASavedPicture) {
    GameLayer* g = startVisit(MODEL_DOG1, INJURE_BONE_BREAK);
    ASSERT_NE(g, nullptr);
    closeTip();
    treatOuterInjuries();
    driver->advance(1.0f);  // the instruments come
    ASSERT_NE(g->getXrayTool(), nullptr);
    auto* manager = InjureManger::getInstance();
    // The x-ray plate comes down from above onto the broken leg bone.
    holdToolOver(g->getXrayTool(), centre(manager->getBoneRect("duangu1")), 8,
                 Path::AcrossThenDown);
    wiggle(4);
    lift(3.0f);
    ASSERT_EQ(told("instrument_found").size(), 1u);
    TreatLayer* treat = g->getTreatLayer();
    ASSERT_NE(treat, nullptr);
    closeTip();
    kids::KDTargetRectSprite* roller = find<kids::KDTargetRectSprite>(treat);
    ASSERT_NE(roller, nullptr);
    dropToolOn(roller, centre(manager->getBoneRect("duangu1")));
    for (int i = 0; i < 300 && told("treatment_cured").empty(); ++i) {
        driver->stepFrame();
    }
    ASSERT_EQ(told("treatment_cured").size(), 1u);

    // 4.5 s later the dress-up screen replaces the examination.
    driver->advance(4.4f);
    // The two looks enclose the moment: at 4.4 s the dress-up screen must not be there yet, at 4.7
    // s it must.
    EXPECT_EQ(running<DressLayer>(), nullptr);
    driver->advance(0.3f);
    DressLayer* dress = running<DressLayer>();
    ASSERT_NE(dress, nullptr);
    EXPECT_EQ(dress->getModelName(), MODEL_DOG1);
    driver->advance(0.6f);  // a new screen's buttons wait a moment

    tapWidget(dress->getUIRoot(), "clothes_1");
    driver->advance(0.6f);
    tapFirstIcon(dress);
    ASSERT_EQ(told("outfit_chosen").size(), 1u);
    EXPECT_EQ(told("outfit_chosen")[0].fields["path"], "clothes1/0.png");
    tapWidget(dress->getUIRoot(), "accessories_1");
    driver->advance(0.6f);
    tapFirstIcon(dress);
    ASSERT_EQ(told("decoration_added").size(), 1u);
    const eng::Vec2 middle(SCREEN_SIZE.width / 2, SCREEN_SIZE.height / 2);
    driver->drag(middle, middle + eng::Vec2(-60, 170), 10);
    driver->advance(0.3f);

    tapWidget(dress->getUIRoot(), "public_btn_photo");
    driver->stepFrames(2);
    DesignLayer* design = running<DesignLayer>();
    ASSERT_NE(design, nullptr);
    ASSERT_EQ(told("photo_taken").size(), 1u);
    driver->advance(0.6f);

    tapWidget(design->getUIRoot(), "Button_52");
    driver->advance(0.6f);
    // The stroke is laid out from the frame's own box, 80 to each side of its middle. With the
    // middle at x = 568 it runs from 488 to 648, so it passes through the point read from the
    // saved file.
    const eng::Rect frame = design->getFrameBox();
    const eng::Vec2 from(frame.getMidX() - 80, frame.getMidY());
    const eng::Vec2 to(frame.getMidX() + 80, frame.getMidY());
    driver->drag(from, to, 20);
    driver->stepFrames(2);
    tapWidget(design->getUIRoot(), "design_btn_save");

    std::vector<fs::path> files;
    std::error_code ec;
    // With an error_code a missing folder gives an empty walk instead of an exception, and the
    // count below then reports it.
    for (const auto& entry : fs::directory_iterator(tmp->path() / "pictures" / "Mellowby", ec)) {
        files.push_back(entry.path());
    }
    ASSERT_EQ(files.size(), 1u);
    eng::Image saved;
    ASSERT_TRUE(saved.initWithFile(files[0].string()));
    EXPECT_EQ(saved.getWidth(), 1136);
    EXPECT_EQ(saved.getHeight(), 640);
    // The stroke crosses the middle of the frame, which is the middle of the picture.
    const uint32_t px = saved.getPixel(saved.getWidth() / 2, saved.getHeight() / 2);
    // The three colour channels sit in the upper bytes of the pixel and the lowest byte is left
    // out. Taking the largest means each of them must be dark: a pure red of 200 would fail
    // although its green and blue are 0.
    EXPECT_LT(std::max({px >> 24, (px >> 16) & 0xffu, (px >> 8) & 0xffu}), 70u)
        << "the black stroke is in the picture";
    ASSERT_EQ(told("picture_saved").size(), 1u);
    // The event must name the very file found in the folder, so the path told and the path written
    // cannot drift apart.
    EXPECT_EQ(told("picture_saved")[0].fields["path"], files[0].string());
    EXPECT_EQ(told("picture_saved")[0].fields["success"], true);
}

}  // namespace
}  // namespace visittest
