/*
 * Exercises the shared FileUtils object against fixture folders: search path lookup, plist reading
 * and writing, folder creation and the handling of bad input. The fixture resets that object
 * around each test, because root, search paths and writable path live in it and would otherwise
 * carry over. A test sets the root and search paths first, then looks names up through them.
 * Failures are judged by two signs together: an empty result and exactly one captured log line
 * that names the file.
 */
#include <unistd.h>
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>

#include "CoreTestSupport.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fu = FileUtils::getInstance();
        // The reset comes before the root is set, so that no search path from an earlier user of
        // the shared instance can take part in a lookup.
        fu->reset();
        fu->setResourceRoot(std::string(KV_TEST_FIXTURES) + "/root");
    }
    void TearDown() override { fu->reset(); }
    FileUtils* fu = nullptr;
};

}  // namespace

TEST_F(FileUtilsTest, SearchPathsResolveInPriorityOrder) {
    struct Case {
        std::vector<std::string> paths;
        const char* name;
        const char* expected;  // contents, or nullptr for missing
    } cases[] = {
        {{"first", "second"}, "shared.txt", "from first\n"},
        {{"second", "first"}, "shared.txt", "from second\n"},
        {{"first", "second"}, "only.txt", "only second\n"},
        {{"first"}, "only.txt", nullptr},
        {{"first", "second"}, "rootonly.txt", "at root\n"},
        {{"first/", "second"}, "shared.txt", "from first\n"},
        {{"missing-folder", "second"}, "shared.txt", "from second\n"},
    };
    // The paths are tried from left to right, then the root itself. With {"first", "second"},
    // shared.txt comes from first, only.txt falls through to second and rootonly.txt falls through
    // to the root. A trailing slash or a folder that doesn't exist changes nothing for the later
    // entries.
    for (const Case& c : cases) {
        fu->setSearchPaths(c.paths);
        // A fresh capture in each round keeps the counts apart: a hit must log nothing, and a miss
        // logs one line for both lookups together.
        kvtest::LogCapture logs;
        std::string full = fu->fullPathForFilename(c.name);
        if (c.expected) {
            EXPECT_FALSE(full.empty()) << c.name;
            EXPECT_EQ(fu->getStringFromFile(c.name), c.expected) << c.name << " via " << c.paths[0];
            EXPECT_TRUE(fu->isFileExist(c.name));
            EXPECT_TRUE(logs.lines.empty());
        } else {
            EXPECT_TRUE(full.empty());
            EXPECT_FALSE(fu->isFileExist(c.name));
            // ASSERT rather than EXPECT, since the next line indexes lines[0] and would read past
            // the end of an empty vector.
            ASSERT_EQ(logs.lines.size(), 1u);
            EXPECT_NE(logs.lines[0].find(c.name), std::string::npos);
        }
    }
    fu->setSearchPaths({"first"});
    // The true argument puts the folder in front of the existing ones, so second now wins over
    // first for shared.txt.
    fu->addSearchPath("second", true);
    EXPECT_EQ(fu->getStringFromFile("shared.txt"), "from second\n");
}

// A relative root is fixed at the folder it was given in, and a resolved path resolves
// to itself, not to the root joined onto it again.
TEST_F(FileUtilsTest, RelativeRootBecomesAbsoluteAndResolvedPathsStayPut) {
    const fs::path cwd = fs::current_path();
    fs::current_path(KV_TEST_FIXTURES);
    fu->setResourceRoot("root");
    // The working folder belongs to the whole process, so it is put back before the checks. This
    // also proves the point: a root still stored as "root" would now be looked up in the wrong
    // place.
    fs::current_path(cwd);
    EXPECT_TRUE(fu->isAbsolutePath(fu->getResourceRoot())) << fu->getResourceRoot();
    fu->setSearchPaths({"first"});
    std::string full = fu->fullPathForFilename("shared.txt");
    ASSERT_FALSE(full.empty());
    EXPECT_EQ(fu->fullPathForFilename(full), full);
    EXPECT_EQ(fu->getStringFromFile(full), "from first\n");
    EXPECT_TRUE(fu->isDirectoryExist("second"));

    fu->setResourceRoot("");
    EXPECT_EQ(fu->getResourceRoot(), ".");
}

TEST_F(FileUtilsTest, NestedPlistBecomesValueMaps) {
    fu->setResourceRoot(KV_TEST_FIXTURES);
    fu->setSearchPaths({"plists"});
    ValueMap m = fu->getValueMapFromFile("nested.plist");
    EXPECT_EQ(m["name"].asString(), "pens");
    EXPECT_EQ(m["count"].getType(), Value::Type::INTEGER);
    EXPECT_EQ(m["count"].asInt(), 3);
    EXPECT_FLOAT_EQ(m["scale"].asFloat(), 0.75f);
    EXPECT_TRUE(m["enabled"].asBool());
    EXPECT_FALSE(m["hidden"].asBool());
    EXPECT_EQ(m["hidden"].getType(), Value::Type::BOOLEAN);
    const ValueVector& pens = m["pens"].asValueVector();
    ASSERT_EQ(pens.size(), 2u);
    // The vector is const, so its maps are read with at(); operator[] may insert and isn't
    // available on a const map.
    EXPECT_EQ(pens[0].asValueMap().at("color").asString(), "{255,0,0,255}");
    EXPECT_EQ(pens[0].asValueMap().at("size").asInt(), 12);
    EXPECT_EQ(pens[1].asValueMap().at("tags").asValueVector()[1].asString(), "blue");
    EXPECT_EQ(m["empty"].getType(), Value::Type::MAP);

    ValueVector v = fu->getValueVectorFromFile("list.plist");
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[1].asString(), "two");
    EXPECT_DOUBLE_EQ(v[2].asValueVector()[0].asDouble(), 3.5);

    // Written and read back gives the same map.
    std::string out = (std::filesystem::temp_directory_path() /
                       ("kv_roundtrip_" + std::to_string(::getpid()) + ".plist"))
                          .string();
    ASSERT_TRUE(fu->writeValueMapToFile(m, out));
    EXPECT_EQ(fu->getValueMapFromFile(out), m);
    fu->removeFile(out);
}

TEST_F(FileUtilsTest, MalformedPlistsGiveEmptyAndOneLine) {
    fu->setResourceRoot(KV_TEST_FIXTURES);
    fu->setSearchPaths({"plists"});
    // Four ways to fail: broken markup, a key without a value, a well-formed file whose top level
    // is an array instead of a map, and no file at all.
    for (const char* name :
         {"malformed.plist", "dangling-key.plist", "list.plist", "absent.plist"}) {
        kvtest::LogCapture logs;
        EXPECT_TRUE(fu->getValueMapFromFile(name).empty()) << name;
        ASSERT_EQ(logs.lines.size(), 1u) << name;
        EXPECT_NE(logs.lines[0].find(name), std::string::npos) << logs.lines[0];
    }
}

TEST_F(FileUtilsTest, WritableFolderAndDirectories) {
    const auto root =
        std::filesystem::temp_directory_path() / ("kv_fileutils_" + std::to_string(::getpid()));
    std::string dir = (root / "a/b").string();
    // Clears what an earlier run with the same process id may have left; otherwise the first check
    // could find the folder already there.
    std::filesystem::remove_all(root);
    EXPECT_FALSE(fu->isDirectoryExist(dir));
    // Both levels, a and b, are made by the one call. Writing a file does not do the same: the
    // later write into no/such/dir fails.
    EXPECT_TRUE(fu->createDirectory(dir));
    EXPECT_TRUE(fu->isDirectoryExist(dir));
    fu->setWritablePath(dir);
    EXPECT_EQ(fu->getWritablePath(), dir + "/");
    EXPECT_TRUE(fu->writeToFile("hello", fu->getWritablePath() + "x.txt"));
    EXPECT_EQ(fu->getStringFromFile(dir + "/x.txt"), "hello");
    EXPECT_FALSE(fu->writeToFile("x", dir + "/no/such/dir/file"));
    std::filesystem::remove_all(root);
}

// Numbers beyond what an int holds saturate instead of wrapping into nonsense.
TEST_F(FileUtilsTest, PlistNumbersOutOfRangeSaturate) {
    struct Case {
        const char* element;
        int expected;
    } cases[] = {
        {"<integer>99999999999</integer>", INT_MAX},
        {"<integer>-99999999999</integer>", INT_MIN},
        {"<integer>42</integer>", 42},
        {"<real>1e300</real>", INT_MAX},
        {"<real>-1e300</real>", INT_MIN},
        {"<real>1e999</real>", INT_MAX},
        {"<real>nan</real>", 0},
        {"<string>99999999999</string>", INT_MAX},
        {"<string>-7</string>", -7},
    };
    // 99999999999 lies above INT_MAX (2147483647) and is clamped to it, whether written as an
    // integer or as a string. 1e999 is too large even for a double and still ends at INT_MAX,
    // while nan has no nearest int and gives 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        std::string xml = std::string("<plist><dict><key>n</key>") + c.element + "</dict></plist>";
        ValueMap m = fu->getValueMapFromString(xml, "numbers.plist");
        // Checked before m["n"], which would insert a default value for a missing key and could
        // let the nan case pass with its 0.
        ASSERT_EQ(m.count("n"), 1u);
        EXPECT_EQ(m["n"].asInt(), c.expected);
    }
}

// A damaged file may nest without end; it is refused with one line instead of exhausting the stack.
TEST_F(FileUtilsTest, AbsurdlyDeepPlistIsRefusedWithOneLine) {
    // Every array is closed again below, so the markup is balanced and depth is the only reason to
    // refuse it.
    const int depth = 200000;
    std::string xml = "<plist><dict><key>k</key>";
    for (int i = 0; i < depth; ++i) {
        xml += "<array>";
    }
    for (int i = 0; i < depth; ++i) {
        xml += "</array>";
    }
    xml += "</dict></plist>";
    kvtest::LogCapture logs;
    // The text comes from memory; "deep.plist" is just the label that the log line must carry.
    EXPECT_TRUE(fu->getValueMapFromString(xml, "deep.plist").empty());
    ASSERT_EQ(logs.lines.size(), 1u);
    EXPECT_NE(logs.lines[0].find("deep.plist"), std::string::npos) << logs.lines[0];
}
