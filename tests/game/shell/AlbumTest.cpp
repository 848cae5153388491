// Saving a picture into the album folder: names, folders, two saves in one second, and a
// storage place that cannot be written.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "Classes/bridge/PlatformBridge.h"
#include "engine/core/Core.h"
#include "engine/render/Image.h"
#include "tests/support/ShellFixture.h"

namespace shelltest {
namespace {

namespace fs = std::filesystem;

// Saves small one-coloured pictures through the DeviceServices singleton into a temporary storage
// folder, then compares the files found there, the log lines and the reported outcome. Most tests
// replace the time stamp function with a fixed one, which makes names predictable and lets saves
// collide on purpose. The service outlives each test, so its storage path, stamp function and log
// sink are put back in TearDown.
class AlbumTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink writes into this fixture, so it must be taken out before the fixture is
        // destroyed.
        eng::Log::setSink([this](eng::LogLevel, const std::string& l) { logLines.push_back(l); });
        services->setStoragePath(tmp.str("storage"));
        fs::create_directories(tmp.path() / "storage");
        picture.initWithColor(32, 24, 200, 40, 40, 255);
    }
    void TearDown() override {
        services->setStoragePath("");
        services->m_fTimeStamp = savedStamp;
        eng::Log::setSink(nullptr);
    }
    // Saves `image` and returns what done reported (false also when done never came).
    bool save(const eng::Image& image) {
        // Both start as false, so a callback that never comes reads as a failed save. The callback
        // refers to these locals, which is valid only while it runs before saveToAlbum returns.
        bool reported = false, result = false;
        services->saveToAlbum(
            image,
            [&](bool ok) {
                reported = true;
                result = ok;
            },
            "Mellowby");
        EXPECT_TRUE(reported) << "done must run before saveToAlbum returns";
        return reported && result;
    }
    std::vector<std::string> filesIn(const fs::path& dir) const {
        std::vector<std::string> names;
        std::error_code ec;
        // With the error code, a folder that does not exist gives an empty list instead of an
        // exception.
        for (const auto& entry : fs::directory_iterator(dir, ec)) {
            names.push_back(entry.path().filename().string());
        }
        // Directory order is unspecified, so sorting is what lets tests compare whole lists.
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::string readAll(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    int countLog(const std::string& text) const {
        // Counts lines that contain the text, not occurrences; a line holding it twice counts
        // once.
        return static_cast<int>(std::count_if(logLines.begin(), logLines.end(), [&](auto& l) {
            return l.find(text) != std::string::npos;
        }));
    }

    TempDir tmp;
    DeviceServices* services = DeviceServices::getInstance();
    // Copied while the fixture is constructed, before a test body can replace the function.
    std::function<std::string()> savedStamp = DeviceServices::getInstance()->m_fTimeStamp;
    eng::Image picture;
    std::vector<std::string> logLines;
};

TEST_F(AlbumTest, SavesAJpegNamedByTheLocalTimeIntoTheAlbumFolder) {
    ASSERT_TRUE(save(picture));
    fs::path album = tmp.path() / "storage" / "Mellowby";
    std::vector<std::string> names = filesIn(album);
    ASSERT_EQ(names.size(), 1u);
    // regex_match needs the whole name to fit, so a numbered name such as one ending in " (2).jpg"
    // would fail here.
    EXPECT_TRUE(
        std::regex_match(names[0], std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}-\d{2}-\d{2}\.jpg)")))
        << names[0];
    std::string bytes = readAll(album / names[0]);
    ASSERT_GE(bytes.size(), 2u);
    // The cast matters where char is signed: 0xFF would otherwise compare as -1.
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);  // a JPEG
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xD8);
    eng::Image back;
    ASSERT_TRUE(back.initWithFile((album / names[0]).string()));
    EXPECT_EQ(back.getWidth(), 32);
    EXPECT_EQ(back.getHeight(), 24);
    EXPECT_EQ(countLog("refreshDCIM"), 1);

    // The folder exists now; the next save adds one more picture.
    services->m_fTimeStamp = [] { return std::string("2031-01-02 03-04-05"); };
    ASSERT_TRUE(save(picture));
    EXPECT_EQ(filesIn(album).size(), 2u);
}

// The game itself never prints: the stamp goes to whoever asked for it (the program prints
// it where its user looks), the picture's path to the log.
TEST_F(AlbumTest, TheTimeStampGoesToItsSinkAndTheLogNeverToStandardOutput) {
    // The stamp is the same in both rounds, so the second save meets the first one's file and gets
    // the name ending in " (2).jpg".
    services->m_fTimeStamp = [] { return std::string("2030-05-06 07-08-09"); };
    const std::string album = tmp.str("storage") + "/Mellowby";
    std::vector<std::string> stamps;
    for (bool withSink : {false, true}) {
        SCOPED_TRACE(withSink ? "with a sink" : "without a sink");
        logLines.clear();
        if (withSink) {
            services->setStampSink([&](const std::string& stamp) { stamps.push_back(stamp); });
        }
        ::testing::internal::CaptureStdout();
        // The result is kept and asserted only after the capture has ended and the sink is gone.
        // An early return in between would leave output captured and a sink pointing at a dead
        // local.
        const bool saved = save(picture);
        const std::string printed = ::testing::internal::GetCapturedStdout();
        services->setStampSink(nullptr);
        ASSERT_TRUE(saved);
        EXPECT_EQ(printed, "");
        const std::string file = withSink ? " (2).jpg" : ".jpg";
        EXPECT_EQ(countLog("saveToAlbum " + album + "/2030-05-06 07-08-09" + file + " saved"), 1);
    }
    // One entry, because only the second round had a sink. It holds the bare stamp, without the
    // number added to the file name.
    EXPECT_EQ(stamps, std::vector<std::string>{"2030-05-06 07-08-09"});
}

TEST_F(AlbumTest, TwoSavesInTheSameSecondKeepBothPictures) {
    services->m_fTimeStamp = [] { return std::string("2030-05-06 07-08-09"); };
    ASSERT_TRUE(save(picture));
    fs::path album = tmp.path() / "storage" / "Mellowby";
    std::string first = readAll(album / "2030-05-06 07-08-09.jpg");
    ASSERT_FALSE(first.empty());

    eng::Image other;
    // Another colour gives other bytes, so overwriting the first picture would show in the
    // comparison at the end.
    other.initWithColor(32, 24, 20, 40, 220, 255);
    ASSERT_TRUE(save(other));
    ASSERT_TRUE(save(other));
    // A space sorts before a dot, which puts the numbered names ahead of the plain one.
    EXPECT_EQ(filesIn(album),
              (std::vector<std::string>{"2030-05-06 07-08-09 (2).jpg",
                                        "2030-05-06 07-08-09 (3).jpg", "2030-05-06 07-08-09.jpg"}));
    EXPECT_EQ(readAll(album / "2030-05-06 07-08-09.jpg"), first);  // untouched
}

// Games sharing one pictures folder and saving in the same second each keep their picture,
// and no temporary is left behind.
TEST_F(AlbumTest, GamesSavingAtOnceIntoOneFolderKeepEveryPicture) {
    // Set before the forks, so each child inherits the same stamp and they all want the same file
    // name.
    services->m_fTimeStamp = [] { return std::string("2030-05-06 07-08-09"); };
    fs::path album = tmp.path() / "storage" / "Mellowby";
    // The folder is there beforehand, so the children compete for file names and not over creating
    // it.
    fs::create_directories(album);
    constexpr int kGames = 8;
    std::vector<pid_t> games;
    for (int g = 0; g < kGames; ++g) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            eng::Image own;
            // The red value tells the games apart: 0, 30, 60 and so on up to 210 for the eighth,
            // which still fits a byte.
            own.initWithColor(32, 24, static_cast<uint8_t>(30 * g), 40, 40, 255);
            // Stays false if the callback never comes. The exit status is the child's only way to
            // report, and _exit ends it without running TearDown, destructors or the rest of the
            // tests in the copied process.
            bool ok = false;
            services->saveToAlbum(
                own, [&](bool saved) { ok = saved; }, "Mellowby");
            ::_exit(ok ? 0 : 1);
        }
        games.push_back(pid);
    }
    for (pid_t pid : games) {
        int status = 0;
        // Every child must have ended before the folder is listed, or a save still under way would
        // be counted wrongly.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save reported failure";
    }
    std::vector<std::string> names = filesIn(album);
    ASSERT_EQ(names.size(), static_cast<size_t>(kGames)) << ::testing::PrintToString(names);
    std::vector<uint32_t> reds;
    for (const std::string& n : names) {
        // Pictures begin with the year's 2, while temporaries begin with a dot.
        EXPECT_EQ(n.front(), '2') << "a temporary was left: " << n;
        eng::Image back;
        ASSERT_TRUE(back.initWithFile((album / n).string())) << n;
        // Red is in the top byte of the pixel. The middle of the picture is sampled.
        reds.push_back(back.getPixel(16, 12) >> 24);
    }
    // Which game got which name is up to chance, so the colours are compared in sorted order.
    std::sort(reds.begin(), reds.end());
    for (int g = 0; g < kGames; ++g) {
        // JPEG changes colours slightly. A tolerance of 6 allows for that and is far below the
        // step of 30: the fourth game may read 84 to 96, never a neighbour's 60 or 120.
        EXPECT_NEAR(static_cast<int>(reds[g]), 30 * g, 6) << "every game's own picture";
    }
}

// Unfinished pictures of games that were killed go at start; a save in progress elsewhere
// and every picture, old names too, stay.
TEST_F(AlbumTest, UnfinishedPicturesOfKilledGamesAreRemovedAtStart) {
    fs::path album = tmp.path() / "storage" / "Mellowby";
    fs::create_directories(album);
    // A child that ends at once supplies a process id that really existed and no longer runs.
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) {
        ::_exit(0);
    }
    // Until it is waited for, an ended child remains as a zombie and its id still counts as
    // existing.
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string dead = ".picture.jpg." + std::to_string(gone) + ".aB3dE5.tmp";
    // Carries this test's own id, so its owner is running and the file must stay.
    const std::string live = ".picture.jpg." + std::to_string(::getpid()) + ".Zz9yX8.tmp";
    const std::string oldKind = ".2026-03-04 05:06:07.partial.jpg";
    const std::string oldPicture = "2026-03-04 05:06:07.jpg";
    // This local hides the fixture's image of the same name.
    const std::string picture = "2027-01-01 01-40-28.jpg";
    for (const std::string& n : {dead, live, oldKind, oldPicture, picture}) {
        std::ofstream(album / n) << "bytes";
    }
    // This name holds no process id, so its age is set back an hour to make it look abandoned.
    fs::last_write_time(album / oldKind, fs::file_time_type::clock::now() - std::chrono::hours(1));
    services->removeStaleTemporaries("Mellowby");
    EXPECT_EQ(filesIn(album), (std::vector<std::string>{live, oldPicture, picture}));
    // The two are the dead process's temporary and the old kind of partial file.
    EXPECT_EQ(countLog("removed 2 unfinished picture(s)"), 1);
}

TEST_F(AlbumTest, AStoragePlaceThatCannotBeWrittenReportsFailureAndLeavesNothing) {
    struct {
        const char* what;
        std::function<void(const fs::path&)> prepare;  // given the storage folder
    } cases[] = {
        {"storage path is a file",
         [](const fs::path& storage) {
             // The folder has to go first, since a file cannot be opened for writing where a
             // directory stands.
             fs::remove_all(storage);
             std::ofstream(storage) << "not a folder";
         }},
        {"album folder is a file",
         [](const fs::path& storage) { std::ofstream(storage / "Mellowby") << "not a folder"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path storage = tmp.path() / "storage";
        // The first case leaves a plain file at this path, so the place is cleared and rebuilt for
        // each case.
        fs::remove_all(storage);
        fs::create_directories(storage);
        c.prepare(storage);
        // Listed after prepare(), so the file standing in for the album folder belongs to the
        // expected content. When storage itself is a file there is nothing to list.
        std::vector<std::string> before =
            fs::is_directory(storage) ? filesIn(storage) : std::vector<std::string>{};
        logLines.clear();
        EXPECT_FALSE(save(picture));
        EXPECT_EQ(countLog("refreshDCIM"), 1);  // the rescan is still asked for
        if (fs::is_directory(storage)) {
            EXPECT_EQ(filesIn(storage), before);
        }
    }
}

// The observer hears each save once, before `done`, with the picture's path and outcome.
TEST_F(AlbumTest, SaveObserverHearsEverySaveOnceBeforeDone) {
    services->m_fTimeStamp = [] { return std::string("2030-05-06 07-08-09"); };
    std::vector<std::string> heard;
    int handle = services->addSaveObserver([&](const std::string& path, bool ok) {
        heard.push_back(path + (ok ? " saved" : " failed"));
    });
    fs::path album = tmp.path() / "storage" / "Mellowby";
    bool doneAfterObserver = false;
    // Called directly instead of through save(), because the number of calls heard has to be read
    // at the moment done runs.
    services->saveToAlbum(
        picture, [&](bool) { doneAfterObserver = heard.size() == 1; }, "Mellowby");
    EXPECT_TRUE(doneAfterObserver);
    eng::Image empty;
    EXPECT_FALSE(save(empty));
    // A failed save is reported with the path it was meant for. That is the " (2)" name, as the
    // first save already holds the plain one.
    EXPECT_EQ(heard, (std::vector<std::string>{
                         (album / "2030-05-06 07-08-09.jpg").string() + " saved",
                         (album / "2030-05-06 07-08-09 (2).jpg").string() + " failed"}));

    services->removeSaveObserver(handle);
    heard.clear();
    ASSERT_TRUE(save(picture));
    EXPECT_TRUE(heard.empty());

    // Removing itself while being told is safe and final.
    int calls = 0, self = 0;
    // The handle is known only after this call returns, so the lambda captures the variable by
    // reference and reads it when a save happens.
    self = services->addSaveObserver([&](const std::string&, bool) {
        ++calls;
        services->removeSaveObserver(self);
    });
    ASSERT_TRUE(save(picture));
    ASSERT_TRUE(save(picture));
    EXPECT_EQ(calls, 1);
}

TEST_F(AlbumTest, APictureThatCannotBeEncodedLeavesNoFileBehind) {
    eng::Image empty;  // nothing to encode
    EXPECT_FALSE(save(empty));
    fs::path album = tmp.path() / "storage" / "Mellowby";
    // The album folder is made even when the picture fails; only the file must be absent.
    EXPECT_TRUE(fs::is_directory(album));
    EXPECT_TRUE(filesIn(album).empty());
}

TEST_F(AlbumTest, StorageDefaultsToThePicturesFolder) {
    services->setStoragePath("");
    std::string path = services->getSDCardPath();
    // The default depends on the machine, so nothing more than its presence is checked.
    EXPECT_FALSE(path.empty());
    services->setStoragePath(tmp.str("elsewhere"));
    EXPECT_EQ(services->getSDCardPath(), tmp.str("elsewhere"));
}

}  // namespace
}  // namespace shelltest
