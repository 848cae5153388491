// Opening a folder on the desktop: the address handed over, and a missing opener reported
// as a failure rather than lost.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/platform/sdl/SdlDesktop.h"

namespace fs = std::filesystem;

namespace {

// The expected addresses are what the opener has to receive. Every byte that cannot stand in an
// address becomes a percent sign and two hex digits, so a space is %20 and the two UTF-8 bytes of
// ë are %C3%AB. The percent sign itself turns into %25, or it would read as the start of an
// escape; slashes stay.
TEST(SdlDesktopTest, FileUrlsEscapeWhatAnAddressCannotHold) {
    struct Case {
        const char* path;
        const char* url;
    };
    const Case cases[] = {
        {"/home/ann/Pictures/Mellowby", "file:///home/ann/Pictures/Mellowby"},
        {"/home/ann/My Pictures", "file:///home/ann/My%20Pictures"},
        {"/tmp/100%#1?x", "file:///tmp/100%25%231%3Fx"},
        {"/home/zoë/Bilder", "file:///home/zo%C3%AB/Bilder"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(eng::fileUrl(c.path), c.url);
    }
}

class OpenFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so it needs a writable string, and
        // the folder's path is read back from that same string.
        std::string pattern = (fs::temp_directory_path() / "kv-desktop-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        const char* path = std::getenv("PATH");
        savedPath = path ? path : "";
        setenv("PATH", dir.c_str(), 1);  // only this folder's programs
    }
    void TearDown() override {
        // The environment belongs to the whole process, so tests that run later would otherwise
        // search the folder removed below.
        setenv("PATH", savedPath.c_str(), 1);
        fs::remove_all(dir);
    }
    fs::path dir;
    std::string savedPath;
};

TEST_F(OpenFolderTest, WithoutAnOpenerItFailsAndSaysWhy) {
    std::string why;
    EXPECT_FALSE(eng::openFolder("/home/ann/Pictures", &why));
    EXPECT_NE(why.find("xdg-open"), std::string::npos) << why;
}

TEST_F(OpenFolderTest, TheOpenerGetsTheFoldersAddress) {
    const fs::path opener = dir / "xdg-open";
    const fs::path received = dir / "received";
    {
        // The script writes to a .part file and renames it, so the received file appears only once
        // its content is complete. The block closes the stream, and so flushes the script, before
        // it is made executable.
        std::ofstream script(opener);
        script << "#!/bin/sh\nprintf '%s' \"$1\" > '" << received.string() << ".part'\nmv '"
               << received.string() << ".part' '" << received.string() << "'\n";
    }
    fs::permissions(opener, fs::perms::owner_all);
    setenv("PATH", (dir.string() + ":/bin:/usr/bin").c_str(), 1);  // sh and mv for the script
    std::string why;
    ASSERT_TRUE(eng::openFolder("/home/ann/My Pictures", &why)) << why;
    // The opener runs on its own, without the game waiting for it.
    for (int i = 0; i < 200 && !fs::exists(received); ++i) {
        // At most 200 waits of 25 ms, five seconds in all. If the file never appears, the line
        // read below is empty and the comparison fails.
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    std::ifstream in(received);
    std::string url;
    std::getline(in, url);
    EXPECT_EQ(url, "file:///home/ann/My%20Pictures");
}

}  // namespace
