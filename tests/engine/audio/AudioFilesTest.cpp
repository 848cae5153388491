/*
 * Checks how a requested sound name becomes a list of playable files, and how the length of an Ogg
 * file is read. Tests that look up names hold an AudioFixtureScope, which sets the search paths
 * and gathers log lines until it is destroyed. Expected paths are built with its static fixture(),
 * because lookups answer with full paths. The decodable and length tests need no scope: one judges
 * names alone, the other passes full paths.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/audio/Audio.h"
#include "tests/engine/audio/AudioTestSupport.h"

namespace {

using kvtest::AudioFixtureScope;

struct ResolveCase {
    const char* asked;
    const char* expected;  // fixture name, "" when nothing is playable
};

TEST(AudioFilesTest, ResolvesToTheFileOrADecodableSibling) {
    AudioFixtureScope scope;
    const ResolveCase cases[] = {
        {"sfx/beep.wav", "sfx/beep.wav"},  // exists and decodes
        {"sfx/real.mp3", "sfx/real.mp3"},  // mp3 effects play as they are
        {"sfx/beep.mp3", "sfx/beep.ogg"},  // missing: .ogg is preferred over .wav
        {"sfx/only.mp3", "sfx/only.wav"},  // missing: the .wav sibling
        {"bg/tune.m4a", "bg/tune.ogg"},    // exists but AAC: the .ogg beside it
        {"bg/quiet.m4a", ""},              // nothing of that base name
        {"sfx/none.mp3", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        // Tests the first character, so an empty expectation stays empty; joined to the fixture
        // folder it would become the folder path with a trailing slash and match nothing.
        const std::string want = *c.expected ? AudioFixtureScope::fixture(c.expected) : "";
        EXPECT_EQ(eng::AudioFiles::resolve(c.asked), want) << c.asked;
    }
}

TEST(AudioFilesTest, ListsEveryCandidateBestFirstSoACorruptFileCanFallBack) {
    AudioFixtureScope scope;
    const auto found = eng::AudioFiles::candidates("sfx/bad.mp3");
    // The damaged .mp3 is listed too, since its contents are not judged here; the caller can move
    // on to the second entry when decoding fails.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], AudioFixtureScope::fixture("sfx/bad.mp3"));
    EXPECT_EQ(found[1], AudioFixtureScope::fixture("sfx/bad.wav"));
    // An undecodable original never shows, even though the file exists.
    EXPECT_EQ(eng::AudioFiles::candidates("bg/tune.m4a"),
              std::vector<std::string>{AudioFixtureScope::fixture("bg/tune.ogg")});
}

TEST(AudioFilesTest, MissingSoundLogsOneLineNamingIt) {
    AudioFixtureScope scope;
    EXPECT_EQ(eng::AudioFiles::resolve("bg/none.m4a"), "");
    // One line for the whole lookup, not one for each extension tried.
    EXPECT_EQ(scope.lines().size(), 1u);
    EXPECT_EQ(scope.linesWith("bg/none.m4a"), 1);
}

TEST(AudioFilesTest, AacContainersAreNotDecodable) {
    // These files need not exist. The ending counts without regard to case, and a folder called
    // "dir.mp3" does not rescue the .AAC file inside it.
    for (const char* name : {"a.m4a", "dir.mp3/a.AAC", "a.mp4"}) {
        EXPECT_FALSE(eng::AudioFiles::isDecodable(name)) << name;
    }
    // The reverse case: "noext" has no ending of its own, and the .m4a of its folder must not be
    // taken for one.
    for (const char* name : {"a.ogg", "a.wav", "a.MP3", "dir.m4a/noext"}) {
        EXPECT_TRUE(eng::AudioFiles::isDecodable(name)) << name;
    }
}

TEST(AudioFilesTest, OggLengthComesFromItsHeadersAndAnythingElseHasNone) {
    const std::string tune = AudioFixtureScope::fixture("bg/tune.ogg");
    EXPECT_NEAR(eng::AudioFiles::oggSeconds(tune), 0.5, 1e-3);
    EXPECT_NEAR(eng::AudioFiles::oggSeconds(AudioFixtureScope::fixture("sfx/beep.ogg")), 0.2, 1e-3);

    // A folder of its own for the damaged copies.
    std::string pattern = testing::TempDir() + "kv_oggseconds_XXXXXX";
    // mkdtemp overwrites the six X characters in place, so it needs a writable buffer; afterwards
    // pattern holds the real folder name.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path dir = pattern;
    std::ifstream in(tune, std::ios::binary);
    // The extra parentheses around the first iterator make this a variable; without them it would
    // be parsed as a function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto write = [&dir](const char* name, const std::string& data) {
        // The stream is a temporary, closed at the end of this statement, so the data is written
        // out before the path is handed back.
        std::ofstream(dir / name, std::ios::binary) << data;
        return (dir / name).string();
    };
    // The cut file is 4 + 40 bytes followed by a bare "OggS": a second page starts at byte 44 and
    // ends after its mark, with no header fields to read. The 20-byte file is shorter than the
    // fixed 27-byte part of an Ogg page header.
    const struct {
        const char* what;
        std::string path;
    } none[] = {
        {"missing", (dir / "none.ogg").string()},
        {"a WAV file", AudioFixtureScope::fixture("sfx/beep.wav")},
        {"an MP3 file", AudioFixtureScope::fixture("sfx/real.mp3")},
        {"empty", write("empty.ogg", "")},
        {"a page without a Vorbis stream", write("page.ogg", bytes.substr(0, 20))},
        {"cut inside its last page header",
         write("cut.ogg", "OggS" + bytes.substr(4, 40) + "OggS")},
    };
    for (const auto& c : none) {
        // A negative result means that no length is known, which keeps it apart from a real length
        // of zero.
        EXPECT_LT(eng::AudioFiles::oggSeconds(c.path), 0.0) << c.what;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
