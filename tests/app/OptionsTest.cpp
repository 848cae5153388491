/*
 * Checks how a command line becomes options, which arguments are refused, and what the usage text
 * says. The parsing tests pass plain string lists to parseOptions and read back a status, an
 * options struct and an error text, so no program is started. Good and bad input sit in two
 * tables, one row per command line, and a new rule is covered by adding a row. The usage tests
 * work on the text from usageText alone, first its flag names and then its layout.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/Options.h"

namespace {

using kv::Options;
using kv::ParsedOptions;
using kv::parseOptions;

TEST(Options, DefaultsWithoutArguments) {
    ParsedOptions p = parseOptions({});
    ASSERT_EQ(p.status, ParsedOptions::Status::Run);
    EXPECT_EQ(p.options.frameWidth, 1136);
    EXPECT_EQ(p.options.frameHeight, 640);
    EXPECT_FALSE(p.options.fullscreen);
    EXPECT_FALSE(p.options.headless);
    EXPECT_FALSE(p.options.seedSet);
    EXPECT_FALSE(p.options.languageSet);
    EXPECT_FALSE(p.options.verbose);
}

TEST(Options, GoodFlags) {
    struct Case {
        std::vector<std::string> args;
        std::function<bool(const Options&)> check;
    };
    // Rows mix "--flag value" and "--flag=value", since both spellings must work. "DE" comes back
    // as "de", and an empty language still counts as given. 4294967295 is the largest 32-bit
    // unsigned seed.
    const std::vector<Case> cases = {
        {{"--frame", "1920x1080"},
         [](auto& o) { return o.frameWidth == 1920 && o.frameHeight == 1080; }},
        {{"--frame=800X600"}, [](auto& o) { return o.frameWidth == 800 && o.frameHeight == 600; }},
        {{"--fullscreen"}, [](auto& o) { return o.fullscreen; }},
        {{"--headless", "--verbose"}, [](auto& o) { return o.headless && o.verbose; }},
        {{"--lang", "DE"}, [](auto& o) { return o.languageSet && o.language == "de"; }},
        {{"--lang="}, [](auto& o) { return o.languageSet && o.language.empty(); }},
        {{"--seed", "0"}, [](auto& o) { return o.seedSet && o.seed == 0u; }},
        {{"--seed", "5"}, [](auto& o) { return o.seedSet && o.seed == 5u; }},
        {{"--seed=4294967295"}, [](auto& o) { return o.seedSet && o.seed == 4294967295u; }},
        {{"--script", "a.script", "--trace", "t.jsonl"},
         [](auto& o) { return o.script == "a.script" && o.trace == "t.jsonl"; }},
        {{"--screenshot-dir", "shots", "--pictures-dir=pics", "--config-dir", "cfg"},
         [](auto& o) {
             return o.screenshotDir == "shots" && o.picturesDir == "pics" && o.configDir == "cfg";
         }},
        {{"--resources", "Resources"}, [](auto& o) { return o.resources == "Resources"; }},
        {{}, [](auto& o) { return o.present == "auto"; }},
        {{"--present=surface"}, [](auto& o) { return o.present == "surface"; }},
        // A later flag wins over an earlier one.
        {{"--frame", "10x10", "--frame", "20x30"},
         [](auto& o) { return o.frameWidth == 20 && o.frameHeight == 30; }},
    };
    // The row's arguments are joined for the failure message because one row is empty and has no
    // first argument to print.
    for (const Case& c : cases) {
        std::string line;
        for (const auto& a : c.args) {
            line += a + " ";
        }
        ParsedOptions p = parseOptions(c.args);
        ASSERT_EQ(p.status, ParsedOptions::Status::Run) << line << p.error;
        EXPECT_TRUE(c.check(p.options)) << line;
    }
}

TEST(Options, BadFlagsSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        std::string mentions;
    };
    // The mentioned text is searched for as a substring, so the rest of the message may change
    // freely. 4294967296 is one past the largest seed accepted in the good table, and "--bogus=1"
    // must be reported without its value.
    const std::vector<Case> cases = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"--bogus=1"}, "unknown option --bogus"},
        {{"-x"}, "unknown option -x"},
        {{"play"}, "unexpected argument play"},
        {{"--frame"}, "--frame needs a value"},
        {{"--frame", "1136"}, "--frame"},
        {{"--frame", "0x640"}, "--frame"},
        {{"--frame", "-5x640"}, "--frame"},
        {{"--frame", "1136x640x2"}, "--frame"},
        {{"--frame", "99999x640"}, "--frame"},
        {{"--seed", "-1"}, "--seed"},
        {{"--present", "gpu"}, "--present"},
        {{"--seed", "4294967296"}, "--seed"},
        {{"--seed", "12abc"}, "--seed"},
        {{"--seed"}, "--seed needs a value"},
        {{"--lang", "english"}, "--lang"},
        {{"--lang", "e1"}, "--lang"},
        {{"--script", ""}, "--script"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--trace"}, "--trace needs a value"},
    };
    for (const Case& c : cases) {
        ParsedOptions p = parseOptions(c.args);
        // Printing the first argument needs every row to hold at least one.
        ASSERT_EQ(p.status, ParsedOptions::Status::Error) << c.args[0];
        EXPECT_NE(p.error.find(c.mentions), std::string::npos) << p.error;
    }
}

TEST(Options, HelpWinsEvenAfterOtherFlags) {
    EXPECT_EQ(parseOptions({"--help"}).status, ParsedOptions::Status::Help);
    EXPECT_EQ(parseOptions({"--headless", "-h"}).status, ParsedOptions::Status::Help);
}

TEST(Options, UsageNamesEveryFlag) {
    std::string usage = kv::usageText("kidsvet");
    // The list is kept by hand, so a new flag is checked here only after it is added.
    for (const char* flag : {"--frame", "--fullscreen", "--lang", "--headless", "--seed",
                             "--script", "--trace", "--screenshot-dir", "--pictures-dir",
                             "--config-dir", "--resources", "--verbose", "--help"}) {
        EXPECT_NE(usage.find(flag), std::string::npos) << flag;
    }
}

// The flags' help reads as one column: each flag line starts its help at the same place, and
// a second line of help starts there too.
TEST(Options, UsageHelpFormsOneColumn) {
    std::istringstream usage(kv::usageText("kidsvet"));
    std::string line;
    size_t column = 0;
    int flagLines = 0;
    while (std::getline(usage, line)) {
        SCOPED_TRACE(line);
        // A search backwards limited to position 0 is a prefix test. Lines before the first flag
        // are skipped, while later ones without a flag must match the column.
        if (line.rfind("  --", 0) != 0) {
            if (flagLines > 0) {
                // a continuation: indented to the help's column
                ASSERT_NE(column, 0u);
                EXPECT_EQ(line.find_first_not_of(' '), column);
            }
            continue;
        }
        // The search starts after the two leading spaces and stops at the next double space, so
        // single spaces inside a flag's value name do not end it. In "  --seed N  text" the gap is
        // at 10 and the help at 12.
        const size_t gap = line.find("  ", 2);
        ASSERT_NE(gap, std::string::npos);
        const size_t help = line.find_first_not_of(' ', gap);
        // The first flag line sets the column that the others are held to.
        if (column == 0) {
            column = help;
        }
        EXPECT_EQ(help, column);
        ++flagLines;
    }
    // Without this, a usage text with no flag lines would pass unchecked.
    EXPECT_GT(flagLines, 0);
}

}  // namespace
