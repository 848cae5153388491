// The shipped armatures of the pets, their tool animations and the thermometer: each file
// loads cleanly, carries the bones and movements the game asks for, ending movements end
// and looping ones loop, and the bones the game hides stay hidden while the pet idles.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Anim.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/RefPtr.h"
#include "engine/render/Image.h"

using namespace eng;

namespace {

// The loops flag decides which event run() should count: loop completions for a looping movement,
// a single completion for an ending one.
struct Movement {
    const char* name;
    bool loops;
};

// The armature name is what Armature::create looks up and may differ from the folder: dog1_tools
// holds "model_2" and cat1 holds "cat". An empty bone list marks an armature that is not a pet,
// which the hidden-bones test skips.
struct ArmatureCase {
    const char* file;
    const char* armature;
    std::vector<const char*> bones;
    std::vector<Movement> movements;
};

const std::vector<const char*> kPetBones = {
    "duangu1", "duangu2", "duangu3", "kouchou", "dazhen",       "ear red",      "rash",
    "insects", "neck",    "dress",   "x_ray",   "glass iodine", "bruise iodine"};

const std::vector<Movement> kDogMoves = {{"Standby", true}, {"x_ray", true}, {"nose", false},
                                         {"tongue", false}, {"bark", false}, {"foot", false},
                                         {"eat", false},    {"tail", false}};
const std::vector<Movement> kCatMoves = {{"Standby", true}, {"x_ray", true}, {"ear", false},
                                         {"eye", false},    {"foot", false}, {"tail", false},
                                         {"tongue", false}};
const std::vector<Movement> kToolMoves = {{"doctor", false},       {"bandage-leg", false},
                                          {"bandage-back", false}, {"needle", false},
                                          {"plate", false},        {"tick", true}};

// The order matters. The first four entries are the pets dog1, cat2, dog2 and cat1, and two tests
// below index them together with their own picture and position arrays. New entries belong after
// them.
const std::vector<ArmatureCase>& cases() {
    static const std::vector<ArmatureCase> all = {
        {"ani/dog1/dog1.ExportJson", "dog1", kPetBones, kDogMoves},
        {"ani/cat2/cat2.ExportJson", "cat2", kPetBones, kCatMoves},
        {"ani/dog2/dog2.ExportJson", "dog2", kPetBones, kDogMoves},
        {"ani/cat1/cat.ExportJson", "cat", kPetBones, kCatMoves},
        {"ani/dog2_tools/dog2_tools.ExportJson", "dog2_tools", {}, kToolMoves},
        {"ani/cat2_tools/cat2_tools.ExportJson", "cat2_tools", {}, kToolMoves},
        {"ani/dog1_tools/model_2.ExportJson", "model_2", {}, kToolMoves},
        {"ani/cat_tools/cat_tools.ExportJson", "cat_tools", {}, kToolMoves},
        {"ani/TMX0815_thermometer/TMX0815_thermometer.ExportJson",
         "TMX0815_thermometer",
         {},
         {{"106f", false}, {"101f", false}}},
    };
    return all;
}

class PetArmatures : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::getInstance()->reset();
        FileUtils::getInstance()->setSearchPaths({KV_RESOURCES_DIR "/res-normal"});
        // Drops armature data cached by an earlier test, so each test parses the files itself and
        // sees any warning that loading raises.
        ArmatureDataManager::destroyInstance();
        // Collects lines of level WARNING and above. The sink captures the fixture, so TearDown
        // removes it before anything else.
        Log::setSink([this](LogLevel level, const std::string& line) {
            if (level >= LogLevel::WARNING) {
                warnings.push_back(line);
            }
        });
    }
    void TearDown() override {
        Log::setSink(nullptr);
        // Empties the pool before the data manager goes, so that objects still waiting there are
        // released while the manager exists.
        AutoreleasePool::getInstance()->clear();
        ArmatureDataManager::destroyInstance();
        FileUtils::getInstance()->reset();
    }

    // Registers the file first, since create finds the armature by name in the registered data.
    // GoogleTest's ASSERT macros need a void function, so a failed load is only recorded here and
    // callers check the pointer. The RefPtr keeps the armature alive independently of the
    // autorelease pool.
    RefPtr<Armature> load(const ArmatureCase& c) {
        EXPECT_TRUE(ArmatureDataManager::getInstance()->addArmatureFileInfo(c.file)) << c.file;
        return RefPtr<Armature>(Armature::create(c.armature));
    }

    std::vector<std::string> warnings;
};

// Plays `name` with the file's own blend and loop settings and steps it at 60 Hz until it
// has had time to finish twice over; returns how often each event fired.
struct Counts {
    int complete = 0;
    int loops = 0;
};
Counts run(Armature* armature, const std::string& name) {
    Counts counts;
    armature->getAnimation()->setMovementEventCallFunc(
        [&counts, name](Armature*, MovementEventType type, const std::string& movement) {
            // Events that carry another movement's name are left out, so the counts belong to the
            // requested movement alone.
            if (movement != name) {
                return;
            }
            if (type == MovementEventType::COMPLETE) {
                ++counts.complete;
            } else if (type == MovementEventType::LOOP_COMPLETE) {
                ++counts.loops;
            }
        });
    armature->getAnimation()->play(name);
    // 480 steps of 1/60 s make 8 s of animation time, passed without any real waiting.
    for (int i = 0; i < 60 * 8; ++i) {
        armature->getAnimation()->update(1.f / 60.f);
    }
    // The callback holds a reference to the local counts, so it has to be cleared before this
    // function returns.
    armature->getAnimation()->setMovementEventCallFunc(nullptr);
    return counts;
}

}  // namespace

TEST_F(PetArmatures, EveryFileLoadsWithItsBonesAndMovements) {
    for (const ArmatureCase& c : cases()) {
        SCOPED_TRACE(c.file);
        RefPtr<Armature> armature = load(c);
        ASSERT_NE(armature.get(), nullptr);
        for (const char* bone : c.bones) {
            Bone* b = armature->getBone(bone);
            ASSERT_NE(b, nullptr) << bone;
            // Shown at rest: the game measures these and hides them itself.
            EXPECT_EQ(b->getDisplayIndex(), 0) << bone;
            EXPECT_NE(b->getDisplayRenderNode(), nullptr) << bone;
        }
        for (const Movement& m : c.movements) {
            EXPECT_TRUE(armature->getAnimation()->hasMovement(m.name)) << m.name;
            // The movements run one after another on the same armature, so each also has to start
            // properly from the state its predecessor left.
            Counts counts = run(armature.get(), m.name);
            if (m.loops) {
                // A looping movement must report at least one loop and no end; an ending one must
                // report exactly one end and no loop, even though the animation keeps being
                // stepped after it.
                EXPECT_EQ(counts.complete, 0) << m.name;
                EXPECT_GE(counts.loops, 1) << m.name;
            } else {
                EXPECT_EQ(counts.complete, 1) << m.name;
                EXPECT_EQ(counts.loops, 0) << m.name;
            }
        }
    }
    // The list gathers warnings from all the files above. The message after << is evaluated only
    // when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

TEST_F(PetArmatures, HiddenBonesStayHiddenWhileThePetIdles) {
    for (const ArmatureCase& c : cases()) {
        if (c.bones.empty()) {
            continue;
        }
        SCOPED_TRACE(c.file);
        RefPtr<Armature> pet = load(c);
        ASSERT_NE(pet.get(), nullptr);
        pet->getAnimation()->play("Standby");
        for (const char* bone : c.bones) {
            // Index -1 selects no display. The second argument forces the choice, so that the
            // frames of a movement played later do not bring the bone back; the loop below checks
            // this.
            pet->getBone(bone)->changeDisplayWithIndex(-1, true);
        }
        for (const Movement& m : c.movements) {
            // This movement is left to the next test, which expects the bone of the same name to
            // be visible.
            if (std::string(m.name) == "x_ray") {
                continue;
            }
            run(pet.get(), m.name);
            for (const char* bone : c.bones) {
                EXPECT_EQ(pet->getBone(bone)->getDisplayRenderNode(), nullptr)
                    << bone << " after " << m.name;
            }
        }
    }
}

// Plays the x_ray movement on a pet with nothing hidden by hand, so the movement itself has to
// switch off every bone but the skeleton.
TEST_F(PetArmatures, XRayShowsOnlyTheSkeletonAndTheBreakFitsIt) {
    // Listed in the order of the first four cases, because the loop uses one index for both.
    const char* badBones[] = {
        "content/game/x_ray/dog1_bad_bone.png", "content/game/x_ray/cat2_bad_bone.png",
        "content/game/x_ray/dog2_bad_bone.png", "content/game/x_ray/cat1_bad_bone.png"};
    for (int model = 0; model < 4; ++model) {
        const ArmatureCase& c = cases()[model];
        SCOPED_TRACE(c.file);
        RefPtr<Armature> pet = load(c);
        ASSERT_NE(pet.get(), nullptr);
        Node* restSkeleton = pet->getBone("x_ray")->getDisplayRenderNode();
        ASSERT_NE(restSkeleton, nullptr);
        // The size is copied before the movement runs, so the later comparison uses the skeleton
        // as shown at rest.
        Size skeleton = restSkeleton->getContentSize();
        run(pet.get(), "x_ray");
        // Goes through all the armature's bones, not just those in kPetBones, so an extra body
        // part left visible fails too. The check works both ways: the skeleton must be shown and
        // the others must not.
        for (Bone* bone : pet->getBones()) {
            bool isSkeleton = bone->getBoneName() == "x_ray";
            EXPECT_EQ(bone->getDisplayRenderNode() != nullptr, isSkeleton) << bone->getBoneName();
        }
        // The break picture replaces the skeleton's frame in place, so it must match it.
        Image broken;
        ASSERT_TRUE(
            broken.initWithFile(FileUtils::getInstance()->fullPathForFilename(badBones[model])));
        EXPECT_EQ(broken.getWidth(), static_cast<int>(skeleton.width));
        EXPECT_EQ(broken.getHeight(), static_cast<int>(skeleton.height));
    }
}

TEST_F(PetArmatures, OuterInjuriesLieOnEveryPetsBody) {
    // Where the game puts each pet, and the splinter and the wound it draws on it.
    const Vec2 positions[] = {{400, 320}, {480, 320}, {480, 290}, {480, 320}};
    const Vec2 injuries[] = {{425, 375}, {583, 385}};
    for (int model = 0; model < 4; ++model) {
        const ArmatureCase& c = cases()[model];
        SCOPED_TRACE(c.file);
        RefPtr<Armature> pet = load(c);
        ASSERT_NE(pet.get(), nullptr);
        // The armature has no parent here, so its position is already in world coordinates and
        // compares directly with the injury points.
        pet->setPosition(positions[model]);
        Node* body = pet->getBone("body")->getDisplayRenderNode();
        ASSERT_NE(body, nullptr);
        // Takes the body picture's origin corner in world space and its unscaled size. With a
        // corner at (350, 300) and a size of 300 by 200, the rectangle would span 350 to 650 and
        // 300 to 500 and hold both points.
        Rect world(body->convertToWorldSpace(Vec2::ZERO), body->getContentSize());
        for (const Vec2& injury : injuries) {
            EXPECT_TRUE(world.containsPoint(injury)) << injury.x << "," << injury.y;
        }
    }
}
