// The injury model and the pet on screen: the hidden ailment's draw, the counted ailment slot,
// the body-area rectangles, and the pet's bones and idle actions.
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "Classes/DesignSpace.h"
#include "Classes/Depends/sprites/KDTargetRectSprite.h"
#include "Classes/model/InjureBuilder.h"
#include "Classes/model/InjureManger.h"
#include "Classes/model/KdToolUtil.h"
#include "Classes/model/ModelLayer.h"
#include "engine/anim/Anim.h"
#include "engine/render/Render.h"
#include "tests/support/VisitFixture.h"

namespace visittest {
namespace {

using ModelTest = VisitTest;

// Both expected points go through CFVec2InDesignFrame, so they are compared in the current design
// frame and not as raw coordinates. The order matters too: index 0 has to be the splinter and
// index 1 the wound.
TEST_F(ModelTest, OuterInjuriesAreTheSplinterThenTheWound) {
    const auto list = InjureBuilder::getFirstStepSymtoms();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->m_iKind, INJURE_GLASS);
    EXPECT_EQ(list[0]->m_position, CFVec2InDesignFrame(425, 375));
    EXPECT_EQ(list[1]->m_iKind, INJURE_SKIN_WOUND);
    EXPECT_EQ(list[1]->m_position, CFVec2InDesignFrame(583, 385));
}

// Counts what 20000 seeded draws give each pet. A kind enters the map when it is first drawn, so
// the map's size is the number of different ailments seen: five for a dog, four for a cat, the
// difference being halitosis.
TEST_F(ModelTest, DrawsAreEvenAmongTheAilmentsEachPetCanHave) {
    const int draws = 20000;
    for (ModelName model : {MODEL_DOG1, MODEL_CAT2, MODEL_DOG2, MODEL_CAT1}) {
        // A fixed seed per pet makes the counts the same on each run; adding the model gives each
        // pet a sequence of its own.
        eng::Random::seed(20261224u + static_cast<uint32_t>(model));
        std::map<int, int> counts;
        for (int i = 0; i < draws; ++i) {
            InjureInfo* info = InjureBuilder::getSecondStepSymtom(model);
            ++counts[info->m_iKind];
            if (info->m_iKind == INJURE_BONE_BREAK) {
                ASSERT_EQ(info->m_iBoneIndex, 0);  // always the first leg bone
            }
            // True at i = 999, 1999 and so on, 20 times per pet. It keeps the undisposed infos and
            // the recorded events to about a thousand draws' worth. The info pointer must not be
            // used after the frame is stepped.
            if (i % 1000 == 999) {
                driver->stepFrame();  // lets the drawn infos go
                clearTold();
            }
        }
        const int kinds = isDogModel(model) ? 5 : 4;
        EXPECT_EQ(static_cast<int>(counts.size()), kinds) << model;
        EXPECT_EQ(counts.count(INJURE_HALITOSIS), isDogModel(model) ? 1u : 0u) << model;
        for (const auto& [kind, n] : counts) {
            EXPECT_GE(kind, INJURE_RASH);
            // Integer division from left to right: a dog's kinds are expected 20000 / 5 = 4000
            // times, give or take 400, a cat's 5000 times, give or take 500. For an even draw that
            // is about seven standard deviations or more, so a failure points to uneven odds
            // rather than bad luck.
            EXPECT_NEAR(n, draws / kinds, draws / kinds / 10) << model << " kind " << kind;
        }
    }
}

TEST_F(ModelTest, TheSameSeedDrawsTheSameAilmentAndTellsIt) {
    for (ModelName model : {MODEL_DOG1, MODEL_CAT1}) {
        // The last kind is one higher for a dog, in step with the one more ailment dogs have in
        // the test above.
        for (int kind = INJURE_RASH; kind <= (isDogModel(model) ? 6 : 5); ++kind) {
            clearTold();
            // Seeded right before the draw: a random number taken in between would shift the
            // sequence and could change the ailment. The events are cleared first, so the single
            // one found below belongs to this draw.
            eng::Random::seed(static_cast<uint32_t>(seedFor(model, kind)));
            InjureInfo* info = InjureBuilder::getSecondStepSymtom(model);
            EXPECT_EQ(info->m_iKind, kind);
            ASSERT_EQ(told("ailment_drawn").size(), 1u);
            EXPECT_EQ(told("ailment_drawn")[0].fields["kind"], kind);
            EXPECT_EQ(told("ailment_drawn")[0].fields["model"], static_cast<int>(model));
            EXPECT_EQ(told("ailment_drawn")[0].fields["bone"], 0);
        }
    }
}

TEST_F(ModelTest, TheAilmentSlotCountsItsReferences) {
    InjureManger* manager = InjureManger::getInstance();
    eng::RefPtr<InjureInfo> a(InjureInfo::create());
    eng::RefPtr<InjureInfo> b(InjureInfo::create());
    driver->stepFrame();  // out of the pool: only the test and the slot hold them
    manager->setInternalInjureInfo(nullptr);
    // The expected counts include the test's own RefPtr: 2 means the test and the slot, 1 the test
    // alone. Setting the same info twice is the delicate step, as a setter that retained again
    // without releasing would leave 3.
    const struct {
        InjureInfo* set;
        unsigned aAfter;
        unsigned bAfter;
    } steps[] = {
        {a.get(), 2, 1},  // taken
        {a.get(), 2, 1},  // the same again: unchanged
        {b.get(), 1, 2},  // the old one released once
        {nullptr, 1, 1},  // emptied
    };
    for (const auto& step : steps) {
        manager->setInternalInjureInfo(step.set);
        EXPECT_EQ(manager->getInternalInjureInfo(), step.set);
        EXPECT_EQ(a->getReferenceCount(), step.aAfter);
        EXPECT_EQ(b->getReferenceCount(), step.bAfter);
    }
    // The slot for outer injuries counts in the same way. It is emptied at the end so that the
    // shared manager does not keep the test's info.
    manager->setExternalInjureInfo(a.get());
    EXPECT_EQ(a->getReferenceCount(), 2u);
    manager->setExternalInjureInfo(nullptr);
    EXPECT_EQ(a->getReferenceCount(), 1u);
}

// Every shipped body area happens to be square, so a recorded area whose width and height were
// swapped or made equal would go unseen: a pet with one area four times wider than tall, and a
// tool held over points that only its real shape tells apart.
TEST_F(ModelTest, AWideBodyAreaIsRecordedAndHitByItsRealShape) {
    std::filesystem::create_directories(tmp->path() / "wide");
    eng::Image picture;
    ASSERT_TRUE(picture.initWithColor(120, 30, 200, 90, 90, 255));
    ASSERT_TRUE(picture.saveToFile(tmp->str("wide/wide.png")));
    {
        std::ofstream json(tmp->str("wide/wide.ExportJson"));
        json << R"({"format": 1, "armature": "wide_pet", "images": ["wide.png"],)"
             << R"( "bones": [{"name": "rash", "displays": [{"image": "wide.png"}]}]})";
    }
    auto* files = eng::FileUtils::getInstance();
    files->addSearchPath(tmp->str(), true);
    auto* cache = eng::ArmatureDataManager::getInstance();
    ASSERT_TRUE(cache->addArmatureFileInfo("wide/wide.ExportJson"));
    eng::Armature* pet = eng::Armature::create("wide_pet");
    ASSERT_NE(pet, nullptr);
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    pet->setPosition(eng::Vec2(500, 300));
    scene->addChild(pet, 1000);
    // No frame has run since the pet was placed, so its bones are brought up to date by hand
    // before addBoneRect measures them.
    pet->updateBoneTransforms();

    InjureManger* manager = InjureManger::getInstance();
    manager->resetBoneRects();
    manager->addBoneRect(pet, "rash");
    // The 120 by 30 picture centred on (500, 300) gives an area from 440 to 560 across and from
    // 285 to 315 up.
    const eng::Rect area = manager->getBoneRect("rash");
    EXPECT_FLOAT_EQ(area.size.width, 120);
    EXPECT_FLOAT_EQ(area.size.height, 30);
    EXPECT_FLOAT_EQ(area.getMidX(), 500);
    EXPECT_FLOAT_EQ(area.getMidY(), 300);

    kids::KDTargetRectSprite* tool = kids::KDTargetRectSprite::create("content/game/x_ray.png");
    ASSERT_NE(tool, nullptr);
    const eng::Size size = tool->getContentSize();
    // A box of 10 by 10 in the middle of the picture, small enough that a hit depends on the
    // area's shape and not on the tool's size.
    tool->setCollisionRect(eng::Rect(size.width / 2 - 5, size.height / 2 - 5, 10, 10));
    tool->setTouchable(true);
    tool->setMovable(true);
    tool->setTouchEndHandleType(kids::KDSpriteTouchEndHandleTypeBack);
    tool->setPosition(eng::Vec2(200, 150));
    tool->setStartLocation(eng::Vec2(200, 150));
    scene->addChild(tool, 1001);
    // The tool's first target, so getCurrentTarget gives 0 on a hit and -1 when nothing is under
    // the box.
    tool->addTargetRect(area);
    driver->stepFrame();

    // Each wrong shape fails somewhere. Swapped to 30 by 120, the area would span 485 to 515
    // across and 240 to 360 up: the end points at x 448 and 552 would miss, and those at y 255 and
    // 345 would hit. A square of 120 would also take the points above and below, and a square of
    // 30 would lose both ends.
    const struct {
        const char* where;
        eng::Vec2 point;
        bool hits;
    } cases[] = {
        {"near the right end", eng::Vec2(area.getMaxX() - 8, area.getMidY()), true},
        {"near the left end", eng::Vec2(area.getMinX() + 8, area.getMidY()), true},
        {"above the middle, within its width", eng::Vec2(area.getMidX(), area.getMaxY() + 30),
         false},
        {"below the middle, within its width", eng::Vec2(area.getMidX(), area.getMinY() - 30),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        holdToolOver(tool, c.point);
        EXPECT_EQ(tool->getCurrentTarget(), c.hits ? 0 : -1);
        lift(0.5f);
    }
    // The scene, the armature cache and the manager are shared, so the tool, the pet, its file and
    // its area are taken out again.
    tool->removeFromParent();
    pet->removeFromParent();
    cache->removeArmatureFileInfo("wide/wide.ExportJson");
    manager->resetBoneRects();
}

TEST_F(ModelTest, BodyAreasAreSnapshotsAndMissingOnesAreZero) {
    InjureManger* manager = InjureManger::getInstance();
    manager->resetBoneRects();
    // A missing area reads as a zero rectangle, so hasBoneRect is what tells it from a recorded
    // one.
    EXPECT_FALSE(manager->hasBoneRect("neck"));
    EXPECT_TRUE(manager->getBoneRect("neck").equals(eng::Rect::ZERO));

    ModelLayer* pet = ModelLayer::create(MODEL_CAT2);
    ASSERT_NE(pet, nullptr);
    manager->addBoneRect(pet->getArmature(), "rash");
    const eng::Rect first = manager->getBoneRect("rash");
    EXPECT_GT(first.size.width, 0);
    pet->setPosition(eng::Vec2(30, -20));
    // Recording a name again replaces the old rectangle and logs it; the new one is shifted by the
    // pet's move of (30, -20).
    manager->addBoneRect(pet->getArmature(), "rash");
    EXPECT_EQ(countLog("rect name rash is exist, replace it"), 1);
    EXPECT_NEAR(manager->getBoneRect("rash").origin.x, first.origin.x + 30, 0.01f);
    EXPECT_NEAR(manager->getBoneRect("rash").origin.y, first.origin.y - 20, 0.01f);
    // Moving the pet later does not move the record.
    pet->setPosition(eng::Vec2(0, 0));
    EXPECT_NEAR(manager->getBoneRect("rash").origin.x, first.origin.x + 30, 0.01f);

    manager->addBoneRect(pet->getArmature(), "collar");
    EXPECT_EQ(countLog("bone collar can not found"), 1);
    // A null armature ends as an unknown bone does: one log line and no crash.
    manager->addBoneRect(nullptr, "neck");
    EXPECT_EQ(countLog("bone neck can not found"), 1);
    EXPECT_FALSE(manager->hasBoneRect("collar"));
}

TEST_F(ModelTest, PetsStandWhereTheirKindStands) {
    const struct {
        ModelName model;
        const char* name;
        float x, y;
    } pets[] = {
        {MODEL_DOG1, "dog1", 400, 320},
        {MODEL_CAT2, "cat2", 480, 320},
        {MODEL_DOG2, "dog2", 480, 290},
        {MODEL_CAT1, "cat", 480, 320},
    };
    for (const auto& p : pets) {
        ModelLayer* pet = ModelLayer::create(p.model);
        ASSERT_NE(pet, nullptr);
        EXPECT_EQ(pet->getArmature()->getName(), p.name);
        EXPECT_EQ(pet->getArmature()->getPosition(), CFVec2InDesignFrame(p.x, p.y));
        EXPECT_EQ(pet->getArmature()->getLocalZOrder(), 100);
        EXPECT_FALSE(pet->onKeyReleased());
    }
    // Both values lie just outside the range 0 to 3 that the four pets take, one past the end and
    // one before the start.
    EXPECT_EQ(ModelLayer::create(static_cast<ModelName>(4)), nullptr);
    EXPECT_EQ(KdToolUtil::getToolArmture(static_cast<ModelName>(-1)), nullptr);
}

TEST_F(ModelTest, BonesAreMeasuredBeforeTheyAreHidden) {
    for (ModelName model : {MODEL_DOG1, MODEL_CAT2, MODEL_DOG2, MODEL_CAT1}) {
        // Clears the previous pet's areas. Without this they could pass the width check below for
        // a pet that recorded none of its own; an area not recorded has width 0 and fails.
        InjureManger::getInstance()->resetBoneRects();
        ModelLayer* pet = ModelLayer::create(model);
        // Measuring has to come before hiding, since hideBone sets the display index to -1 and
        // leaves the bone no picture to measure.
        pet->initBonesRect();
        pet->hideBone();
        for (const char* area : ModelLayer::kBodyAreas) {
            EXPECT_GT(InjureManger::getInstance()->getBoneRect(area).size.width, 0) << area;
        }
        for (const char* bone :
             {"duangu1", "duangu2", "duangu3", "dress", "kouchou", "dazhen", "ear red", "rash",
              "neck", "insects", "x_ray", "glass iodine", "bruise iodine"}) {
            ASSERT_NE(pet->getArmature()->getBone(bone), nullptr) << bone;
            EXPECT_EQ(pet->getArmature()->getBone(bone)->getDisplayIndex(), -1) << bone;
        }
    }
}

TEST_F(ModelTest, TheBreakShowsInTheSkeletonOfEachPet) {
    // Indexed by the ModelName value, so the order must follow the enum: dog1, cat2, dog2, cat1.
    const char* const pictures[] = {
        "content/game/x_ray/dog1_bad_bone.png",
        "content/game/x_ray/cat2_bad_bone.png",
        "content/game/x_ray/dog2_bad_bone.png",
        "content/game/x_ray/cat1_bad_bone.png",
    };
    for (int m = 0; m < 4; ++m) {
        ModelLayer* pet = ModelLayer::create(static_cast<ModelName>(m));
        eng::Bone* xray = pet->getArmature()->getBone("x_ray");
        ASSERT_NE(xray, nullptr);
        pet->displayBreakBone();
        auto* sprite = dynamic_cast<eng::Sprite*>(xray->getDisplayRenderNode());
        ASSERT_NE(sprite, nullptr);
        // The cache hands back the same texture for the same path, so comparing pointers is enough
        // to prove which picture is shown.
        EXPECT_EQ(sprite->getTexture(), eng::TextureCache::getInstance()->addImage(pictures[m]));
    }
}

TEST_F(ModelTest, IdleActionsBelongToThePetsKind) {
    const std::set<std::string> dogOnly = {"nose", "bark", "eat"};
    const std::set<std::string> catOnly = {"ear", "eye"};
    for (ModelName model : {MODEL_DOG2, MODEL_CAT1}) {
        eng::Random::seed(7);
        ModelLayer* pet = ModelLayer::create(model);
        // The pet has to be in the running scene for its actions to advance with the frames.
        eng::Director::getInstance()->getRunningScene()->addChild(pet);
        pet->actionRandom();
        std::set<std::string> seen;
        // 3600 frames, a minute at 60 a second, noting the movement playing after each one. That
        // leaves time for at least four different movements to turn up.
        for (int frame = 0; frame < 60 * 60; ++frame) {
            driver->stepFrame();
            seen.insert(pet->getArmature()->getAnimation()->getCurrentMovementID());
        }
        EXPECT_TRUE(seen.count("Standby"));
        EXPECT_GE(seen.size(), 4u) << model;
        // Looks for the other kind's movements: a dog must not have played a cat's, nor a cat a
        // dog's.
        for (const std::string& name : isDogModel(model) ? catOnly : dogOnly) {
            EXPECT_EQ(seen.count(name), 0u) << model << " played " << name;
        }
        pet->removeFromParent();
    }
}

}  // namespace
}  // namespace visittest
