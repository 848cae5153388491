// The three examination instruments on a real pet: what each finds, where, and how often.
#include <gtest/gtest.h>

#include <cmath>

#include "Classes/DesignSpace.h"
#include "Classes/Depends/sprites/KDActionManager.h"
#include "Classes/model/InjureManger.h"
#include "Classes/model/ModelLayer.h"
#include "Classes/views/Magnify.h"
#include "Classes/views/Xray.h"
#include "engine/anim/Anim.h"
#include "engine/render/Render.h"
#include "tests/game/instruments/InstrumentFixture.h"

using namespace instrumenttest;
using kids::KDTargetRectSprite;

namespace {

// One path serves two counts: timesPlayed() tells how often the hum was started, loopsPlaying()
// how many hums are sounding now.
const char* const kHum = "tools/xray_use.mp3";

// The armatures named `name` among the node's children.
std::vector<eng::Armature*> armatures(eng::Node* node, const std::string& name) {
    std::vector<eng::Armature*> out;
    for (eng::Node* child : node->getChildren()) {
        auto* armature = dynamic_cast<eng::Armature*>(child);
        // The null check has to come first, since children that are not armatures fail the cast.
        if (armature != nullptr && armature->getArmatureName() == name) {
            out.push_back(armature);
        }
    }
    return out;
}

// Returns the display index of the named bone, where -1 means that the bone shows nothing.
int displayOf(ModelLayer* pet, const std::string& bone) {
    for (eng::Bone* b : pet->getArmature()->getBones()) {
        if (b->getBoneName() == bone) {
            return b->getDisplayIndex();
        }
    }
    // A missing bone gives -2, not -1, so a test expecting a hidden bone fails when the name is
    // wrong instead of passing by accident.
    return -2;
}

}  // namespace

// ---------------------------------------------------------------- x-ray

TEST_F(InstrumentTest, XrayOverTheBrokenBoneSnapsOnItAndReportsOnce) {
    buildStage(MODEL_DOG1, INJURE_BONE_BREAK, 0);
    const eng::Vec2 start = m_pXrayTool->getPosition();

    pressAndDragTo(m_pXrayTool, areaCentre("duangu1"));
    EXPECT_EQ(timesPlayed("tools/xray_pick.mp3"), 1);
    EXPECT_TRUE(m_xrayHandler->isFound());
    // The other instruments were cleared away while the plate is held.
    EXPECT_LT(m_pMagnifierTool->getPositionX(), 0.0f);
    lift();
    // The found sequence is checked in two halves. After 0.35 s the plate has settled but the find
    // is unreported and the hum still loops; after another 0.35 s the find is reported and the hum
    // has stopped.
    driver->advance(0.35f);
    const eng::Rect bone = InjureManger::getInstance()->getBoneRect("duangu1");
    EXPECT_NEAR(m_pXrayTool->getPositionX(), bone.getMidX(), 0.01f);
    // The plate rests with its position 310 above the bone's centre. For a bone centred at y = 200
    // it would settle at y = 510.
    EXPECT_NEAR(m_pXrayTool->getPositionY(), bone.getMidY() + 310.0f, 0.01f);
    EXPECT_EQ(m_iXrayFound, 0) << "the find is reported after the pause";
    EXPECT_EQ(loopsPlaying(kHum), 1);
    driver->advance(0.35f);
    EXPECT_EQ(m_iXrayFound, 1);
    EXPECT_EQ(loopsPlaying(kHum), 0);
    EXPECT_EQ(timesPlayed("tools/xray_pick.mp3"), 1);
    ASSERT_EQ(events("instrument_found").size(), 1u);
    const GameEvents::Fields f = events("instrument_found")[0].fields;
    EXPECT_EQ(f["instrument"], "xray");
    EXPECT_EQ(f["kind"], INJURE_BONE_BREAK);
    EXPECT_EQ(f["area"], "duangu1");
    // The dog barks when found; the skeleton shows the break.
    int barks = 0;
    // rfind(prefix, 0) == 0 is a starts-with test, so a bark counts whatever follows the prefix in
    // its file name.
    for (const std::string& e : effects()) {
        barks += e.rfind("model/animal_dog_bark", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(barks, 1);
    auto* skeleton = dynamic_cast<eng::Sprite*>(
        m_pXrayPet->getArmature()->getBone("x_ray")->getDisplayRenderNode());
    ASSERT_NE(skeleton, nullptr);
    // This compares texture pointers. It relies on the cache handing back the same texture for a
    // path that is already loaded.
    EXPECT_EQ(skeleton->getTexture(),
              eng::TextureCache::getInstance()->addImage("content/game/x_ray/dog1_bad_bone.png"));

    // Stays on the bone; neither a drag nor a touch starts anything again.
    const eng::Vec2 rest = m_pXrayTool->getPosition();
    // The plate is dragged towards another bone after the find, and a full second passes so that
    // any late movement, hum or report would show up in the checks below.
    pressAndDragTo(m_pXrayTool, areaCentre("duangu2"));
    lift();
    driver->advance(1.0f);
    EXPECT_EQ(m_pXrayTool->getPosition(), rest);
    // Without this line the test would also pass for a plate that had gone back to its start and
    // stayed there.
    EXPECT_NE(rest, start);
    EXPECT_EQ(m_iXrayFound, 1);
    EXPECT_EQ(events("instrument_found").size(), 1u);
    EXPECT_EQ(timesPlayed(kHum), 1);
    EXPECT_EQ(loopsPlaying(kHum), 0);
}

TEST_F(InstrumentTest, XrayTouchedAgainDuringItsFoundSequenceStartsNoSecondHumOrFind) {
    buildStage(MODEL_CAT2, INJURE_BONE_BREAK, 0);
    pressAndDragTo(m_pXrayTool, areaCentre("duangu1"));
    lift();
    // 0.2 s falls inside the pause before the report, so the second touch lands while the first
    // find is still pending.
    driver->advance(0.2f);
    // A second touch on the plate while it settles.
    pressAndDragTo(m_pXrayTool, areaCentre("duangu1") + eng::Vec2(5, 5), 4);
    lift();
    driver->advance(1.0f);
    EXPECT_EQ(m_iXrayFound, 1);
    // One start in total means the second touch did not even restart the hum, which a check of the
    // running loops alone could not tell.
    EXPECT_EQ(timesPlayed(kHum), 1);
    EXPECT_EQ(loopsPlaying(kHum), 0);
    int meows = 0;
    for (const std::string& e : effects()) {
        meows += e.rfind("model/animal_cat_meow", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(meows, 1) << "a cat meows instead of barking";
}

TEST_F(InstrumentTest, XrayOverAHealthyBoneDoesNothingAndTheHumStopsBackAtStart) {
    buildStage(MODEL_DOG1, INJURE_BONE_BREAK, 0);
    const eng::Vec2 start = m_pXrayTool->getPosition();
    pressAndDragTo(m_pXrayTool, areaCentre("duangu2"));
    // Target indexes start at 0, so 1 is the second bone, duangu2. The plate does recognise the
    // bone it is over; it is the handler that finds no break there.
    EXPECT_EQ(m_pXrayTool->getCurrentTarget(), 1);
    EXPECT_EQ(loopsPlaying(kHum), 1);
    lift();
    driver->advance(1.0f);
    EXPECT_FALSE(m_xrayHandler->isFound());
    EXPECT_EQ(m_iXrayFound, 0);
    EXPECT_EQ(m_pXrayTool->getPosition(), start);
    EXPECT_EQ(loopsPlaying(kHum), 0);
    // The magnifier must be back as well, since taking up the plate sends the other instruments
    // away.
    EXPECT_EQ(m_pMagnifierTool->getPosition(), m_pMagnifierTool->getStartLocation());
    EXPECT_TRUE(events("instrument_found").empty());
}

TEST_F(InstrumentTest, XrayGrabbedDuringItsGlideBackKeepsOneHum) {
    buildStage(MODEL_DOG2, INJURE_FEVER);
    pressAndDragTo(m_pXrayTool, areaCentre("duangu2"));
    lift();
    // Three frames are too few for the glide to end, so the next press catches the plate on its
    // way and its first hum has not been stopped by an arrival.
    driver->stepFrames(3);  // gliding back
    pressAndDragTo(m_pXrayTool, areaCentre("duangu1"), 4);
    EXPECT_EQ(loopsPlaying(kHum), 1);
    lift();
    driver->advance(0.5f);
    EXPECT_EQ(loopsPlaying(kHum), 0);
    // Two starts but never two loops at once: the second grab begins a new hum, and the check
    // during the drag saw just one sounding.
    EXPECT_EQ(timesPlayed(kHum), 2);
}

TEST_F(InstrumentTest, XrayNeverReportsAnyOtherAilment) {
    for (int kind : {INJURE_RASH, INJURE_LOUSE, INJURE_FEVER, INJURE_HALITOSIS}) {
        SCOPED_TRACE(kind);
        // The stage is rebuilt for each ailment, so the sound and find counts below apply to that
        // ailment alone.
        buildStage(MODEL_DOG1, kind, 0);
        for (const char* bone : {"duangu1", "duangu2", "duangu3"}) {
            dropOn(m_pXrayTool, areaCentre(bone));
        }
        EXPECT_FALSE(m_xrayHandler->isFound());
        EXPECT_EQ(m_iXrayFound, 0);
        EXPECT_EQ(m_pXrayTool->getPosition(), m_pXrayTool->getStartLocation());
        // One hum for each of the three bones visited, and none still looping once the plate is
        // back.
        EXPECT_EQ(timesPlayed(kHum), 3);
        EXPECT_EQ(loopsPlaying(kHum), 0);
        // With no fracture the handler answers with an empty rectangle, not with the rectangle of
        // some healthy bone.
        EXPECT_EQ(
            m_xrayHandler->getBreakBoneRect(InjureManger::getInstance()->getInternalInjureInfo()),
            eng::Rect());
    }
}

TEST_F(InstrumentTest, XrayHumStopsWhenTheFocusIsLost) {
    buildStage(MODEL_DOG1, INJURE_RASH);
    pressAndDragTo(m_pXrayTool, areaCentre("duangu2"));
    ASSERT_EQ(loopsPlaying(kHum), 1);
    // The finger is still down at this point, so the hum has to be stopped by the notification and
    // not by a release or a glide back.
    eng::NotificationCenter::getInstance()->postNotification(
        kids::KDSprite::kLoseFocusNotification);
    driver->stepFrame();
    EXPECT_EQ(loopsPlaying(kHum), 0);
    EXPECT_EQ(m_pThermometerTool->getPosition(), m_pThermometerTool->getStartLocation());
}

// Whichever instrument is in the hand, the other two leave the screen and a lost focus brings
// them back to where they rest (the one in the hand stays where the finger left it).
TEST_F(InstrumentTest, TheInstrumentInUseSendsTheOthersAwayUntilTheFocusIsLost) {
    buildStage(MODEL_DOG1, INJURE_FEVER);
    const std::vector<KDTargetRectSprite*> tools = {m_pXrayTool, m_pMagnifierTool,
                                                    m_pThermometerTool};
    const char* const names[] = {"x-ray", "glass", "thermometer"};
    // The names array follows the order of the tools vector, because the same index picks the
    // instrument and the label printed on failure.
    for (size_t held = 0; held < tools.size(); ++held) {
        SCOPED_TRACE(names[held]);
        pressAndDragTo(tools[held], eng::Vec2(SCREEN_SIZE.width / 2, SCREEN_SIZE.height / 3));
        for (size_t other = 0; other < tools.size(); ++other) {
            if (other != held) {
                // Distance is measured from each tool's own resting place, so the check holds
                // whichever edge of the screen the tool leaves by.
                EXPECT_GT(tools[other]->getPosition().distance(tools[other]->getStartLocation()),
                          100.0f)
                    << names[other] << " stayed within reach";
            }
        }
        eng::NotificationCenter::getInstance()->postNotification(
            kids::KDSprite::kLoseFocusNotification);
        // The returning tools need time to travel. This wait also gets them back in place before
        // the next round picks one of them up.
        driver->advance(1.0f);
        for (size_t other = 0; other < tools.size(); ++other) {
            if (other != held) {
                EXPECT_EQ(tools[other]->getPosition(), tools[other]->getStartLocation())
                    << names[other] << " did not come back";
            }
        }
    }
}

TEST_F(InstrumentTest, XrayStencilFollowsThePlate) {
    buildStage(MODEL_CAT1, INJURE_RASH);
    pressAndDragTo(m_pXrayTool, areaCentre("duangu1"));
    // The positions are compared while the plate is still held, because the mask has to keep up
    // during the drag and not just after it.
    EXPECT_EQ(m_pXrayMask->getPosition(), m_pXrayTool->getPosition());
    lift();
}

// ---------------------------------------------------------------- magnifying glass

// One ailment the glass can find, and one area it is held over.
struct GlassCase {
    // The ailment the stage is built with.
    int kind;
    // The one area where the glass should find that ailment.
    const char* ailmentArea;
    // The area the glass is released over. The case is a match when it equals ailmentArea.
    const char* heldOver;
};

class MagnifierAreaTest : public InstrumentTest, public ::testing::WithParamInterface<GlassCase> {};

TEST_P(MagnifierAreaTest, FindsExactlyItsAilmentInItsArea) {
    const GlassCase& c = GetParam();
    buildStage(MODEL_DOG2, c.kind);
    // Copying into a std::string makes the comparison below compare the text. Two const char
    // pointers would be compared by address.
    const std::string area = c.heldOver;
    const bool match = area == c.ailmentArea;
    pressAndDragTo(m_pMagnifierTool, areaCentre(area));
    lift();
    driver->advance(1.0f);
    EXPECT_EQ(m_iMagnifyFound, match ? 1 : 0);
    EXPECT_EQ(m_magnifyHandler->isFound(), match);
    // The symptom shows in the magnified pet only, and only when found there.
    for (const char* bone : {"insects", "rash"}) {
        // Rash held over rash expects index 0 for the rash bone and -1 for insects. Bad breath
        // over the mouth is a match too, but neither bone is named kouchou, so both stay at -1.
        const bool shown = match && area == bone;
        EXPECT_EQ(displayOf(m_pMagnifyPet, bone), shown ? 0 : -1) << bone;
        // The symptom must stay hidden on the ordinary pet even after a find, so that it is seen
        // through the glass alone.
        EXPECT_EQ(displayOf(m_pPet, bone), -1) << bone;
    }
    if (match) {
        // Settled with the lens on the area's centre.
        EXPECT_EQ(m_pMagnifierTool->getPosition(), areaCentre(area));
        ASSERT_EQ(events("instrument_found").size(), 1u);
        const GameEvents::Fields f = events("instrument_found")[0].fields;
        EXPECT_EQ(f["instrument"], "magnifier");
        EXPECT_EQ(f["area"], area);
        EXPECT_EQ(f["kind"], c.kind);
    } else {
        EXPECT_EQ(m_pMagnifierTool->getPosition(), m_pMagnifierTool->getStartLocation());
        EXPECT_TRUE(events("instrument_found").empty());
    }
}

// Pairs each of three ailments with each of three areas, which gives nine cases: three matches and
// six that must find nothing.
std::vector<GlassCase> glassCases() {
    const std::pair<int, const char*> ailments[] = {
        {INJURE_HALITOSIS, "kouchou"}, {INJURE_LOUSE, "insects"}, {INJURE_RASH, "rash"}};
    std::vector<GlassCase> cases;
    for (const auto& ailment : ailments) {
        for (const char* area : {"kouchou", "insects", "rash"}) {
            cases.push_back({ailment.first, ailment.second, area});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(KindsByAreas, MagnifierAreaTest, ::testing::ValuesIn(glassCases()),
                         [](const ::testing::TestParamInfo<GlassCase>& info) {
                             // Builds names such as insects_under_rash. Test names must be unique
                             // within the suite and may hold just letters, digits and underscores,
                             // so a new area name has to keep to that.
                             return std::string(info.param.ailmentArea) + "_under_" +
                                    info.param.heldOver;
                         });

TEST_F(InstrumentTest, MagnifierOnTheMouthPuffsTheBadBreathAndTakesNoMoreTouches) {
    buildStage(MODEL_DOG1, INJURE_HALITOSIS);
    pressAndDragTo(m_pMagnifierTool, areaCentre("kouchou"));
    // The sound is heard at the moment the glass reaches the mouth, before the finger is lifted.
    EXPECT_EQ(timesPlayed("tools/select_filtericon6.mp3"), 1);
    // Sliding on across the other areas changes nothing once found.
    moveBy(areaCentre("rash") - areaCentre("kouchou"));
    lift();
    driver->advance(0.65f);
    EXPECT_EQ(m_iMagnifyFound, 1);
    int puffs = 0;
    for (eng::Node* child : m_pViewLayer->getChildren()) {
        // The puff is recognised by its type, as a particle system added directly to the view
        // layer.
        puffs += dynamic_cast<eng::ParticleSystemQuad*>(child) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(puffs, 1);
    const eng::Vec2 rest = m_pMagnifierTool->getPosition();
    // The glass settles on the mouth even though the finger had moved on to the rash area before
    // it was lifted.
    EXPECT_EQ(rest, areaCentre("kouchou"));
    pressAndDragTo(m_pMagnifierTool, areaCentre("insects"));
    lift();
    driver->advance(1.0f);
    EXPECT_EQ(m_pMagnifierTool->getPosition(), rest);
    EXPECT_EQ(m_iMagnifyFound, 1);
    EXPECT_EQ(timesPlayed("tools/select_filtericon6.mp3"), 1);
}

TEST_F(InstrumentTest, MagnifiedViewFollowsTheGlass) {
    buildStage(MODEL_CAT2, INJURE_FEVER);
    pressAndDragTo(m_pMagnifierTool, areaCentre("rash"));
    // One more frame lets the magnified view catch up with the glass before the positions are
    // compared.
    driver->stepFrame();
    const eng::Vec2 lens = m_pMagnifierTool->getPosition();
    eng::Node* content = m_pMagnify->getContentNode();
    EXPECT_EQ(content->getPosition(), lens);
    // The content point under the lens stays under it.
    const eng::Vec2 underLens = content->convertToWorldSpace(lens);
    EXPECT_NEAR(underLens.x, lens.x, 0.01f);
    EXPECT_NEAR(underLens.y, lens.y, 0.01f);
    // Converting the mask's own anchor point gives the place on screen where the mask is pinned,
    // whatever its parents' positions and scales are.
    const eng::Vec2 mask =
        m_pMagnify->getMask()->convertToWorldSpace(m_pMagnify->getMask()->getAnchorPointInPoints());
    EXPECT_NEAR(mask.x, lens.x, 0.01f);
    EXPECT_NEAR(mask.y, lens.y, 0.01f);
    lift();
}

// ---------------------------------------------------------------- thermometer

TEST_F(InstrumentTest, ThermometerReleasedOutsideTheMouthDoesNothing) {
    // The pet does have a fever, so the missing reading is due to where the thermometer was
    // released and not to a healthy pet.
    buildStage(MODEL_DOG1, INJURE_FEVER);
    dropOn(m_pThermometerTool, areaCentre("rash") + eng::Vec2(0, -60));
    // 3 s is also the time the tests below allow for a reading to run to its end, so one started
    // by mistake would have had time to report.
    driver->advance(3.0f);
    EXPECT_TRUE(armatures(m_pViewLayer, "TMX0815_thermometer").empty());
    EXPECT_TRUE(events("thermometer_reading").empty());
    EXPECT_EQ(m_iThermometerFound, 0);
    EXPECT_EQ(m_pThermometerTool->getPosition(), m_pThermometerTool->getStartLocation());
}

TEST_F(InstrumentTest, ThermometerWithoutFeverReadsNormalAndReportsNothing) {
    buildStage(MODEL_CAT1, INJURE_RASH);
    pressAndDragTo(m_pThermometerTool, areaCentre("kouchou"));
    // The position is taken before the lift, because the reading is placed relative to the release
    // point. Released at (500, 300), it would appear at (438, 337).
    const eng::Vec2 released = m_pThermometerTool->getPosition();
    lift();
    auto readings = armatures(m_pViewLayer, "TMX0815_thermometer");
    ASSERT_EQ(readings.size(), 1u);
    EXPECT_EQ(readings[0]->getAnimation()->getCurrentMovementID(), "101f");
    EXPECT_EQ(readings[0]->getPosition(), released + eng::Vec2(-62, 37));
    ASSERT_EQ(events("thermometer_reading").size(), 1u);
    // The event is already there right after the release, so it marks the start of a reading and
    // not its completion.
    EXPECT_EQ(events("thermometer_reading")[0].fields["movement"], "101f");
    driver->advance(3.0f);
    EXPECT_TRUE(armatures(m_pViewLayer, "TMX0815_thermometer").empty()) << "reading gone at end";
    EXPECT_EQ(m_iThermometerFound, 0);
    EXPECT_FALSE(m_thermometerHandler->isFound());
    EXPECT_TRUE(events("instrument_found").empty());
}

TEST_F(InstrumentTest, ThermometerWithFeverReportsTheFirstCompletedReadingOnly) {
    buildStage(MODEL_DOG2, INJURE_FEVER);
    dropOn(m_pThermometerTool, areaCentre("kouchou"));
    // While it reads, the thermometer is the one in the mouth: none rests beside the pet and
    // a second release on the mouth starts no second reading.
    driver->advance(0.5f);
    EXPECT_FALSE(m_pThermometerTool->isVisible());
    // The thermometer is hidden but still gets a full press and release on the mouth. One reading
    // must remain, and it must be the one already running.
    dropOn(m_pThermometerTool, areaCentre("kouchou"));
    auto readings = armatures(m_pViewLayer, "TMX0815_thermometer");
    ASSERT_EQ(readings.size(), 1u);
    EXPECT_EQ(readings[0]->getAnimation()->getCurrentMovementID(), "106f");
    EXPECT_EQ(m_iThermometerFound, 0) << "nothing before a reading completes";
    driver->advance(4.0f);
    EXPECT_TRUE(armatures(m_pViewLayer, "TMX0815_thermometer").empty());
    EXPECT_TRUE(m_pThermometerTool->isVisible());
    EXPECT_EQ(m_iThermometerFound, 1);
    ASSERT_EQ(events("instrument_found").size(), 1u);
    EXPECT_EQ(events("instrument_found")[0].fields["instrument"], "thermometer");
    EXPECT_EQ(events("instrument_found")[0].fields["kind"], INJURE_FEVER);
    // The event count catches a second reading that had started and ended between the two armature
    // checks.
    EXPECT_EQ(events("thermometer_reading").size(), 1u);
    // A later reading still shows, and still reports nothing more.
    dropOn(m_pThermometerTool, areaCentre("kouchou"));
    EXPECT_EQ(armatures(m_pViewLayer, "TMX0815_thermometer").size(), 1u);
    // This reading runs to its end too, so the count staying at 1 shows that a repeated completion
    // is ignored.
    driver->advance(3.0f);
    EXPECT_EQ(m_iThermometerFound, 1);
}

// ---------------------------------------------------------------- viewers on their own

TEST(MagnifyTest, PaintKeepsTheContentPointUnderTheLens) {
    // No fixture prepares the engine for this test, so it resets the director and sets the global
    // screen size before the viewer is created.
    eng::Director::getInstance()->reset();
    SCREEN_SIZE = eng::Size(1136, 640);
    Magnify* magnify = Magnify::create();
    ASSERT_NE(magnify, nullptr);
    eng::Node* content = eng::Node::create();
    content->setContentSize(eng::Size(1136, 640));
    magnify->setContentNode(content);
    // Handing over the content is what scales it by 1.5; paint() has not been called yet.
    EXPECT_FLOAT_EQ(content->getScale(), 1.5f);
    // The points include two opposite corners and the centre. (0, 0) gives anchor (0, 0), (1136,
    // 640) gives (1, 1), and (568, 320) gives (0.5, 0.5).
    const eng::Vec2 cases[] = {{300, 200}, {0, 0}, {1136, 640}, {568, 320}};
    for (const eng::Vec2& p : cases) {
        magnify->paint(p);
        // Scaling happens around the anchor. With the anchor at p divided by the content size and
        // the position at p, the content point p stays at p for any scale.
        EXPECT_EQ(content->getPosition(), p);
        EXPECT_FLOAT_EQ(content->getAnchorPoint().x, p.x / 1136.0f);
        EXPECT_FLOAT_EQ(content->getAnchorPoint().y, p.y / 640.0f);
    }
    // A content without size keeps a finite anchor.
    eng::Node* empty = eng::Node::create();
    // The anchor is a point divided by the content size, so a size of zero would give infinity or
    // NaN if it were used as the divisor.
    magnify->setContentNode(empty);
    EXPECT_EQ(content->getParent(), nullptr) << "the old content leaves";
    magnify->paint(eng::Vec2(300, 200));
    EXPECT_TRUE(std::isfinite(empty->getAnchorPoint().x));
    EXPECT_TRUE(std::isfinite(empty->getAnchorPoint().y));
}
