#include <gtest/gtest.h>
#include <sys/wait.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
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
        // The process id too: two checkouts testing at once must not share a folder.
        dir = fs::temp_directory_path() /
              ("kv_userdefault_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
               std::to_string(::getpid()));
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
    writeRaw(path + ".Xy12Ab", "{\"format\":1,\"values\":{\"music_sta");
    ud->reload();
    EXPECT_FALSE(ud->getBoolForKey("music_state", true));
    // The next flush writes through a temporary of its own and leaves none behind.
    ud->setBoolForKey("music_state", true);
    ASSERT_TRUE(ud->flush());
    int temporaries = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        temporaries += (name.rfind("settings.json.", 0) == 0 && name != "settings.json.Xy12Ab") ||
                       name.rfind(".settings.json.", 0) == 0;
    }
    EXPECT_EQ(temporaries, 0);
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

// What a damaged, foreign or odd settings file keeps, what it warns about, and what is on disk
// after the next flush. A parent's "music off" must never be lost to one bad neighbour.
TEST_F(UserDefaultTest, EveryReadableKeyIsKeptAndTheRestIsWarnedAndSetAside) {
    struct Case {
        const char* name;
        std::string body;
        bool musicKept;     // "music_state": false survives the reload
        int warnings;       // log lines at the reload
        bool badCopy;       // settings.json.bad holds the original afterwards
        bool overwritable;  // the next flush may replace the file
    };
    const std::string music = "\"music_state\":false";
    const std::vector<Case> cases = {
        {"out of range", "{\"format\":1,\"values\":{\"big\":1e400," + music + "}}", true, 2, true,
         true},
        {"wide integer", "{\"format\":1,\"values\":{" + music + ",\"n\":4294967297}}", true, 2,
         true, true},
        {"array and object",
         "{\"format\":1,\"values\":{\"a\":[1,2],\"o\":{\"x\":1}," + music + "}}", true, 3, true,
         true},
        {"null", "{\"format\":1,\"values\":{\"z\":null," + music + "}}", true, 2, true, true},
        {"cut off", "{\"format\":1,\"values\":{" + music + ",\"visits\":4", true, 1, true, true},
        {"unknown format", "{\"format\":2,\"values\":{" + music + "}}", false, 1, false, false},
        {"good", "{\"format\":1,\"values\":{" + music + "}}", true, 0, false, true},
        {"byte-order mark", "\xEF\xBB\xBF{\"format\":1,\"values\":{" + music + "}}", true, 0, false,
         true},
        {"CRLF line ends",
         "{\r\n  \"format\": 1,\r\n  \"values\": {\r\n    " + music +
             ",\r\n    \"visits\": 2\r\n  }\r\n}\r\n",
         true, 0, false, true},
        {"not a value before", "{\"format\":1,\"values\":{\"a\":NaN," + music + "}}", true, 2, true,
         true},
        {"missing comma", "{\"format\":1,\"values\":{\"a\":1 " + music + "}}", true, 1, true, true},
        {"cut string", "{\"format\":1,\"values\":{\"pet\":\"Rex," + music + "}}", true, 1, true,
         true},
        {"junk at the top", "{\"format\":1 ## \"values\":{" + music + "}}", true, 1, true, true},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir);
        writeRaw(path, c.body);
        {
            kvtest::LogCapture logs;
            ud->reload();
            EXPECT_EQ(static_cast<int>(logs.lines.size()), c.warnings) << c.name;
        }
        EXPECT_EQ(!ud->getBoolForKey("music_state", true), c.musicKept) << c.name;
        EXPECT_EQ(fs::exists(path + ".bad"), c.badCopy) << c.name;
        if (c.badCopy) {
            std::ifstream in(path + ".bad");
            std::string copy((std::istreambuf_iterator<char>(in)), {});
            EXPECT_EQ(copy, c.body) << c.name;
        }
        ud->setIntegerForKey("visits", 3);
        kvtest::LogCapture quiet;
        EXPECT_EQ(ud->flush(), c.overwritable) << c.name;
        std::ifstream in(path);
        std::string now((std::istreambuf_iterator<char>(in)), {});
        if (c.overwritable) {
            ud->reload();
            EXPECT_EQ(ud->getIntegerForKey("visits", 0), 3) << c.name;
            EXPECT_EQ(!ud->getBoolForKey("music_state", true), c.musicKept) << c.name;
        } else {
            EXPECT_EQ(now, c.body) << c.name << ": a file the game cannot read stays as it was";
        }
    }
}

// A settings path that is a pipe or leads to a device is neither waited on nor read without
// end; it is left as it is.
TEST_F(UserDefaultTest, ASettingsPathThatIsNoRegularFileIsRefusedAtOnce) {
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const std::vector<Case> cases = {
        {"fifo", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"symlink to a device", [&] { fs::create_symlink("/dev/zero", path); }},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir);
        fs::create_directories(fs::path(path).parent_path());
        c.make();
        kvtest::LogCapture logs;
        ud->reload();
        EXPECT_TRUE(ud->getBoolForKey("music_state", true)) << c.name;
        ASSERT_EQ(logs.lines.size(), 1u) << c.name;
        EXPECT_NE(logs.lines[0].find("is not a regular file"), std::string::npos) << logs.lines[0];
        EXPECT_FALSE(ud->flush()) << c.name;
        EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(path))) << c.name << ": left alone";
    }
}

// Temporaries of writes that killed games never finished go at the next start; one that a
// running game is writing stays, and so does the setting.
TEST_F(UserDefaultTest, UnfinishedWritesOfKilledGamesAreRemovedAtStart) {
    ud->setBoolForKey("music_state", false);
    ASSERT_TRUE(ud->flush());
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) {
        ::_exit(0);
    }
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const fs::path folder = fs::path(path).parent_path();
    const std::string dead = ".settings.json." + std::to_string(gone) + ".aB3dE5.tmp";
    const std::string live = ".settings.json." + std::to_string(::getpid()) + ".Zz9yX8.tmp";
    const std::string oldKind = "settings.json.Qw3rTy";
    for (const std::string& n : {dead, live, oldKind}) {
        writeRaw((folder / n).string(), "{\"format\":1,\"values\":{\"mus");
    }
    fs::last_write_time(folder / oldKind, fs::file_time_type::clock::now() - std::chrono::hours(1));
    ud->reload();
    EXPECT_FALSE(ud->getBoolForKey("music_state", true));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder)) {
        left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{live, "settings.json"}));
}

TEST_F(UserDefaultTest, HugeFilesAndNonFiniteNumbersAreRefused) {
    writeRaw(path, "{\"format\":1,\"values\":{\"s\":\"" + std::string(1100 * 1024, 'a') + "\"}}");
    kvtest::LogCapture logs;
    ud->reload();
    EXPECT_FALSE(ud->hasKey("s"));
    EXPECT_EQ(logs.lines.size(), 1u);
    EXPECT_TRUE(fs::exists(path + ".bad")) << "set aside, not read";

    ud->setDoubleForKey("volume", 0.5);
    ud->setDoubleForKey("volume", std::numeric_limits<double>::quiet_NaN());
    ud->setFloatForKey("volume", std::numeric_limits<float>::infinity());
    ASSERT_TRUE(ud->flush());
    ud->reload();
    EXPECT_DOUBLE_EQ(ud->getDoubleForKey("volume", 0.0), 0.5);
}

// Two games running at once, each flushing in a loop: a reader never sees an empty or broken
// file, because each writer renames a complete temporary of its own into place.
TEST_F(UserDefaultTest, TwoProcessesWritingAtOnceNeverLeaveABrokenFile) {
    // A runner that ignores SIGCHLD would have the writers reaped unseen.
    ::signal(SIGCHLD, SIG_DFL);
    ASSERT_TRUE(ud->flush());
    std::vector<pid_t> children;
    for (int k = 0; k < 2; ++k) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (int i = 0; i < 300; ++i) {
                ud->setIntegerForKey("writer" + std::to_string(k), i);
                if (!ud->flush()) {
                    ::_exit(1);
                }
            }
            ::_exit(0);
        }
        children.push_back(pid);
    }
    int broken = 0;
    int reads = 0;
    std::vector<int> statuses;
    while (statuses.size() < children.size()) {
        std::ifstream in(path);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        ++reads;
        broken += text.empty() || text.back() != '\n';
        int status = 0;
        if (::waitpid(-1, &status, WNOHANG) > 0) {
            statuses.push_back(status);
        }
    }
    for (int status : statuses) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed";
    }
    EXPECT_EQ(broken, 0) << "of " << reads << " reads";
}
