// Loading armature files into the cache: a good file, a table of broken ones, missing files
// and pictures, adding twice and removing.

#include "AnimTestSupport.h"

#include "engine/core/RefPtr.h"

using namespace eng;

// The anim fixture destroys the cache before each test, so this load starts from an empty one and
// the empty warning list speaks for this file alone.
TEST_F(AnimTest, LoadsPuppetWithHierarchyAndMovements) {
    ASSERT_TRUE(
        ArmatureDataManager::getInstance()->addArmatureFileInfo("puppet/puppet.ExportJson"));
    EXPECT_TRUE(warnings.empty());
    auto data = ArmatureDataManager::getInstance()->getArmatureData("puppet");
    ASSERT_NE(data, nullptr);
    // Asserted rather than expected, because the lines below index as far as bones[3] and a
    // shorter list would be read past its end.
    ASSERT_EQ(data->bones.size(), 4u);
    EXPECT_EQ(data->bones[2].name, "hand");
    // parentIndex is a position in the same bone list, and a parent comes before its child: "hand"
    // at 2 hangs on the bone at 1. The parent_after_child fixture further down breaks this order
    // and is refused.
    EXPECT_EQ(data->bones[2].parentIndex, 1);
    EXPECT_EQ(data->bones[3].displays.size(), 3u);
    // A display without a picture still takes a slot with an empty image name, so the list counts
    // three.
    EXPECT_TRUE(data->bones[3].displays[2].image.empty());
    ASSERT_EQ(data->movements.size(), 4u);
    const MovementData& hold = data->movements[3];
    EXPECT_EQ(hold.name, "hold");
    EXPECT_FLOAT_EQ(hold.fps, 30.f);
    EXPECT_FALSE(hold.loop);
    EXPECT_FALSE(hold.tracks[0][0].tween);
    EXPECT_TRUE(hold.tracks[2][1].hasZ);
    // A track without keyframes stays in the list as an empty entry, which lets tracks[2] above
    // keep its position.
    EXPECT_TRUE(hold.tracks[1].empty());
    EXPECT_TRUE(data->movements[1].loop);
    EXPECT_EQ(data->movements[2].blend, 4);
}

TEST_F(AnimTest, AddingTwiceIsHarmlessAndRemovalForgetsTheArmature) {
    auto* cache = ArmatureDataManager::getInstance();
    ASSERT_TRUE(cache->addArmatureFileInfo("puppet/puppet.ExportJson"));
    auto first = cache->getArmatureData("puppet");
    EXPECT_TRUE(cache->addArmatureFileInfo("puppet/puppet.ExportJson"));
    // Equality with the first result shows that the second add kept the cached entry instead of
    // replacing it with newly parsed data.
    EXPECT_EQ(cache->getArmatureData("puppet"), first);
    EXPECT_TRUE(warnings.empty());

    // Built before the removal, since create() gives null afterwards; the RefPtr holds it for the
    // rest of the test.
    RefPtr<Armature> built(Armature::create("puppet"));
    ASSERT_TRUE(built);
    cache->removeArmatureFileInfo("puppet/puppet.ExportJson");
    EXPECT_FALSE(cache->isFileLoaded("puppet/puppet.ExportJson"));
    EXPECT_EQ(cache->getArmatureData("puppet"), nullptr);
    EXPECT_EQ(Armature::create("puppet"), nullptr);
    // The list was still empty before the removal, so the removal, the two lookups and the failed
    // create() together wrote a single line.
    EXPECT_EQ(warnings.size(), 1u);

    // An armature built before the removal keeps working on its own copy of the data.
    built->getAnimation()->play("wave");
    // One step of a full second is enough to carry "wave" to its end.
    built->getAnimation()->update(1.f);
    EXPECT_TRUE(built->getAnimation()->isComplete());

    // Removing a path that was not added must change nothing: the add and create() that follow
    // still work.
    cache->removeArmatureFileInfo("puppet/never-added.ExportJson");
    EXPECT_TRUE(cache->addArmatureFileInfo("puppet/puppet.ExportJson"));
    EXPECT_NE(Armature::create("puppet"), nullptr);
}

TEST_F(AnimTest, BrokenFilesLogOneLineAndAddNothing) {
    struct Case {
        const char* file;
        const char* problem;  // part of the log line
    };
    const Case cases[] = {
        {"bad/truncated.ExportJson", "not valid JSON"},
        {"bad/empty.ExportJson", "empty"},
        {"bad/no_format.ExportJson", "\"format\" is missing"},
        {"bad/future_format.ExportJson", "unsupported \"format\""},
        {"bad/no_name.ExportJson", "\"armature\" is missing"},
        {"bad/no_bones.ExportJson", "\"bones\" is empty"},
        {"bad/parent_after_child.ExportJson", "parent \"b\""},
        {"bad/duplicate_bone.ExportJson", "defined twice"},
        {"bad/image_not_listed.ExportJson", "not in \"images\""},
        {"bad/display_out_of_range.ExportJson", "out of range"},
        {"bad/wrong_type.ExportJson", "\"x\" must be a number"},
        {"bad/track_unknown_bone.ExportJson", "unknown bone"},
        {"bad/keyframes_backwards.ExportJson", "must increase"},
        {"bad/keyframe_past_end.ExportJson", "outside 0..4"},
        {"bad/movement_without_frames.ExportJson", "\"frames\" is missing"},
        {"bad/unknown_tween.ExportJson", "bounce"},
        {"bad/not-there.ExportJson", "not found"},
    };
    auto* cache = ArmatureDataManager::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The sink appends for the whole test, so without this the count of one below would fail
        // from the second case on.
        warnings.clear();
        EXPECT_FALSE(cache->addArmatureFileInfo(c.file));
        // Stops here on any other count, because warnings[0] is read next.
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(c.file), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find(c.problem), std::string::npos) << warnings[0];
        EXPECT_FALSE(cache->isFileLoaded(c.file));
        // A refused file must not leave an armature registered under "x", not even a partly built
        // one.
        EXPECT_EQ(cache->getArmatureData("x"), nullptr);
        // Every screen showing the same pet asks again: the fault was told.
        EXPECT_FALSE(cache->addArmatureFileInfo(c.file));
        // Still one line after two failed adds: the second returns false again but stays silent.
        EXPECT_EQ(warnings.size(), 1u);
    }
}

TEST_F(AnimTest, AFaultIsToldAgainOnceTheFileLoadedInBetweenOrTheCacheWasCleared) {
    auto* cache = ArmatureDataManager::getInstance();
    auto* files = eng::FileUtils::getInstance();
    const std::string bad = std::string(KV_TEST_FIXTURES) + "/bad";
    // With the search path moved to the "bad" folder the same relative name cannot be found, so
    // this test can make one file fail or load at will without touching the disk.
    files->setSearchPaths({bad});
    EXPECT_FALSE(cache->addArmatureFileInfo("puppet/puppet.ExportJson"));
    EXPECT_FALSE(cache->addArmatureFileInfo("puppet/puppet.ExportJson"));
    EXPECT_EQ(warnings.size(), 1u);

    files->setSearchPaths({KV_TEST_FIXTURES});
    EXPECT_TRUE(cache->addArmatureFileInfo("puppet/puppet.ExportJson"));
    // Adding a file that is already loaded succeeds, so it has to be removed before the next add
    // can fail.
    cache->removeArmatureFileInfo("puppet/puppet.ExportJson");
    files->setSearchPaths({bad});
    EXPECT_FALSE(cache->addArmatureFileInfo("puppet/puppet.ExportJson"));
    // The name had failed before, yet a second line appears, because the successful load in
    // between made the cache forget the told fault.
    EXPECT_EQ(warnings.size(), 2u);

    // Clearing forgets told faults as well, so the same failure is logged a third time with no
    // load in between.
    cache->clear();
    EXPECT_FALSE(cache->addArmatureFileInfo("puppet/puppet.ExportJson"));
    EXPECT_EQ(warnings.size(), 3u);
    for (const std::string& line : warnings) {
        EXPECT_NE(line.find("\"puppet/puppet.ExportJson\" not found"), std::string::npos) << line;
    }
}

TEST_F(AnimTest, MissingPictureBlanksOnlyItsDisplay) {
    ASSERT_TRUE(ArmatureDataManager::getInstance()->addArmatureFileInfo(
        "puppet/missing_picture.ExportJson"));
    // The load above succeeds as a whole; the lost picture costs one warning instead of the
    // armature.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("nothere.png"), std::string::npos);
    RefPtr<Armature> ghost(Armature::create("ghost"));
    ASSERT_TRUE(ghost);
    EXPECT_NE(ghost->getBone("body")->getDisplayRenderNode(), nullptr);
    EXPECT_EQ(ghost->getBone("spot")->getDisplayRenderNode(), nullptr);
    // The index stays 0 although there is no render node: the slot is kept and merely has nothing
    // to show.
    EXPECT_EQ(ghost->getBone("spot")->getDisplayIndex(), 0);
}
