#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "CoreTestSupport.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("kv_userdefault_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        path = (dir / "sub" / "settings.json").string();
        ud = UserDefault::getInstance();
        ud->setFilePath(path);
    }
    void TearDown() override { fs::remove_all(dir); }
    void writeRaw(const std::string& file, const std::string& text) {
        fs::create_directories(fs::path(file).parent_path());
        std::ofstream(file) << text;
    }
    fs::path dir;
    std::string path;
    UserDefault* ud = nullptr;
};

}  // namespace

TEST_F(UserDefaultTest, ValuesSurviveARestart) {
    EXPECT_TRUE(ud->getBoolForKey("music_state", true));
    ud->setBoolForKey("music_state", false);
    ud->setIntegerForKey("visits", 42);
    ud->setFloatForKey("volume", 0.25f);
    ud->setStringForKey("pet", "Miss Pirss");
    ASSERT_TRUE(ud->flush());
    ud->setIntegerForKey("visits", 99);  // not flushed: lost at the restart

    ud->reload();
    EXPECT_FALSE(ud->getBoolForKey("music_state", true));
    EXPECT_EQ(ud->getIntegerForKey("visits", 0), 42);
    EXPECT_FLOAT_EQ(ud->getFloatForKey("volume", 1.f), 0.25f);
    EXPECT_EQ(ud->getStringForKey("pet", ""), "Miss Pirss");
    EXPECT_EQ(ud->getIntegerForKey("absent", 7), 7);
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

// A string that is not valid UTF-8 (a cut name, stray bytes) must not bring the flush down, and
// the other settings must still reach the disk.
TEST_F(UserDefaultTest, InvalidUtf8StringStillFlushes) {
    ud->setBoolForKey("music_state", false);
    ud->setStringForKey("name", "Rex\xff\xfe");
    ASSERT_TRUE(ud->flush());
    ud->reload();
    EXPECT_FALSE(ud->getBoolForKey("music_state", true));
    EXPECT_EQ(ud->getStringForKey("name", "").rfind("Rex", 0), 0u);
}

TEST_F(UserDefaultTest, CorruptOrUnreadableFileGivesDefaultsAndOneLine) {
    const char* bodies[] = {"{ not json", "[1, 2, 3]", "", "{\"format\":1,\"values\":5}"};
    for (const char* body : bodies) {
        writeRaw(path, body);
        kvtest::LogCapture logs;
        ud->reload();
        EXPECT_TRUE(ud->getBoolForKey("music_state", true)) << body;
        EXPECT_EQ(logs.lines.size(), 1u) << body;
    }
    // After a corrupt file, the next flush writes a good one.
    ud->setBoolForKey("music_state", false);
    ASSERT_TRUE(ud->flush());
    ud->reload();
    EXPECT_FALSE(ud->getBoolForKey("music_state", true));

    // A folder where the file should be: unreadable, defaults, no crash.
    fs::remove(path);
    fs::create_directories(path);
    kvtest::LogCapture logs;
    ud->reload();
    EXPECT_TRUE(ud->getBoolForKey("music_state", true));
    EXPECT_EQ(logs.lines.size(), 1u);
    EXPECT_FALSE(ud->flush());
}

TEST_F(UserDefaultTest, InterruptedWriteKeepsThePreviousValues) {
    ud->setBoolForKey("music_state", false);
    ASSERT_TRUE(ud->flush());
    // A crash halfway through the next write leaves a partial temporary file behind.
    writeRaw(path + ".tmp", "{\"format\":1,\"values\":{\"music_sta");
    ud->reload();
    EXPECT_FALSE(ud->getBoolForKey("music_state", true));
    // The next flush replaces the leftover.
    ud->setBoolForKey("music_state", true);
    ASSERT_TRUE(ud->flush());
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    ud->reload();
    EXPECT_TRUE(ud->getBoolForKey("music_state", false));
}

TEST_F(UserDefaultTest, FlushObserverHearsEveryWriteAndItsOutcomeOnce) {
    std::vector<std::pair<std::string, bool>> heard;
    int handle = ud->addFlushObserver(
        [&](const std::string& file, bool success) { heard.emplace_back(file, success); });
    ASSERT_TRUE(ud->flush());
    EXPECT_EQ(heard, (std::vector<std::pair<std::string, bool>>{{path, true}}));

    // A folder in the way of the file: the write fails and is heard as failed.
    writeRaw((dir / "blocked").string(), "a file, not a folder");
    std::string blocked = (dir / "blocked" / "settings.json").string();
    ud->setFilePath(blocked);
    heard.clear();
    EXPECT_FALSE(ud->flush());
    EXPECT_EQ(heard, (std::vector<std::pair<std::string, bool>>{{blocked, false}}));

    ud->removeFlushObserver(handle);
    heard.clear();
    ud->setFilePath(path);
    ASSERT_TRUE(ud->flush());
    EXPECT_TRUE(heard.empty());

    // An observer that removes itself while being told hears only that one flush.
    int calls = 0;
    int self = 0;
    self = ud->addFlushObserver([&](const std::string&, bool) {
        ++calls;
        ud->removeFlushObserver(self);
    });
    ASSERT_TRUE(ud->flush());
    ASSERT_TRUE(ud->flush());
    EXPECT_EQ(calls, 1);
}

TEST(UserDefaultPath, DefaultsToTheXdgConfigFolder) {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", "/nonexistent-config-home", 1);
    EXPECT_EQ(UserDefault::defaultFilePath(), "/nonexistent-config-home/kidsvet/settings.json");
    if (old) {
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
}
