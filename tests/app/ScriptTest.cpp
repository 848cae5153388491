/*
 * Feeds script text to kv::parseScript and checks what comes back: the ok flag, the error text and
 * the command list. Two tables drive most of it, one of lines that must parse and one of lines
 * that must be refused, and each row is parsed by a call of its own. The other two tests take
 * whole texts, where comments, blank lines and a missing final newline matter. A script is taken
 * whole or not at all.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Script.h"

namespace {

using Kind = kv::ScriptCommand::Kind;

TEST(Script, EveryCommand) {
    struct Case {
        std::string line;
        Kind kind;
        std::vector<double> numbers;
        std::string name;
    };
    // Numbers are compared exactly as doubles, so a float literal here must be a value that a
    // float holds without rounding. 1.5f and 0.5f are such values; 0.1f would widen to a double
    // other than 0.1.
    const std::vector<Case> cases = {
        {"tap 480 320", Kind::Tap, {480, 320}, ""},
        {"tap -1.5 2e2", Kind::Tap, {-1.5f, 200}, ""},
        {"tap home_btn_play", Kind::Tap, {}, "home_btn_play"},
        {"tap select_2", Kind::Tap, {}, "select_2"},
        {"resize 800 1280", Kind::Resize, {800, 1280}, ""},
        {"drag 10 20 300 40 12", Kind::Drag, {10, 20, 300, 40, 12}, ""},
        {"down 1 2", Kind::Down, {1, 2}, ""},
        {"move 3 4", Kind::Move, {3, 4}, ""},
        {"up 5 6", Kind::Up, {5, 6}, ""},
        {"wait 0.5", Kind::Wait, {0.5f}, ""},
        {"wait 0", Kind::Wait, {0}, ""},
        {"back", Kind::Back, {}, ""},
        {"background", Kind::Background, {}, ""},
        {"foreground", Kind::Foreground, {}, ""},
        {"shot home-1.v2_x", Kind::Shot, {}, "home-1.v2_x"},
    };
    for (const Case& c : cases) {
        kv::ParsedScript s = kv::parseScript(c.line + "\n", "t.script");
        ASSERT_TRUE(s.ok) << c.line << ": " << s.error;
        // An assertion, since commands[0] is read below and must exist.
        ASSERT_EQ(s.commands.size(), 1u) << c.line;
        EXPECT_EQ(s.commands[0].kind, c.kind) << c.line;
        EXPECT_EQ(s.commands[0].numbers, c.numbers) << c.line;
        EXPECT_EQ(s.commands[0].name, c.name) << c.line;
        EXPECT_EQ(s.commands[0].line, 1);
    }
}

TEST(Script, CommentsBlankLinesAndLineNumbers) {
    const std::string text =
        "# a tour\n"
        "\n"
        "   \t\n"
        "tap 1 2   # the play button\r\n"
        "  wait 1\n"
        "#shot hidden\n"
        "shot end";  // no newline at the end
    kv::ParsedScript s = kv::parseScript(text, "t.script");
    ASSERT_TRUE(s.ok) << s.error;
    ASSERT_EQ(s.commands.size(), 3u);
    EXPECT_EQ(s.commands[0].kind, Kind::Tap);
    EXPECT_EQ(s.commands[0].line, 4);
    EXPECT_EQ(s.commands[1].kind, Kind::Wait);
    EXPECT_EQ(s.commands[1].line, 5);
    EXPECT_EQ(s.commands[2].name, "end");
    EXPECT_EQ(s.commands[2].line, 7);
}

TEST(Script, EmptyScriptIsFine) {
    kv::ParsedScript s = kv::parseScript("", "t.script");
    EXPECT_TRUE(s.ok);
    EXPECT_TRUE(s.commands.empty());
}

TEST(Script, MalformedLineGivesFileLineAndReason) {
    struct Case {
        std::string line;
        std::string mentions;
    };
    // Each mention is only a part of the message, so the wording around it may change. 'tap one 2'
    // has two words and complains of the number, while 'tap 12' has a lone word that is not
    // accepted as a name, so the answer shows both forms.
    const std::vector<Case> cases = {
        {"jump 1 2", "unknown command 'jump'"},
        {"TAP 1 2", "unknown command 'TAP'"},
        {"tap 1", "expected 'tap X Y'"},
        {"tap 1 2 3", "expected 'tap X Y'"},
        {"tap one 2", "'one' is not a number"},
        {"tap 12", "expected 'tap X Y' or 'tap NAME'"},
        {"tap a/b", "expected 'tap X Y' or 'tap NAME'"},
        {"resize 800", "expected 'resize W H'"},
        {"resize 0 640", "resize takes whole pixels from 1 to 16384"},
        {"resize 800.5 640", "resize takes whole pixels from 1 to 16384"},
        {"resize 800 99999", "resize takes whole pixels from 1 to 16384"},
        {"tap 1 2x", "'2x' is not a number"},
        {"tap nan 2", "not a number"},
        {"tap inf 2", "not a number"},
        {"tap 1e9 2", "out of range"},
        {"drag 1 2 3 4", "expected 'drag X1 Y1 X2 Y2 STEPS'"},
        {"drag 1 2 3 4 0", "STEPS"},
        {"drag 1 2 3 4 2.5", "STEPS"},
        {"down", "expected 'down X Y'"},
        {"move 1", "expected 'move X Y'"},
        {"up 1 2 3", "expected 'up X Y'"},
        {"wait", "expected 'wait SECONDS'"},
        {"wait -1", "wait takes"},
        {"wait 99999", "wait takes"},
        {"back now", "expected 'back'"},
        {"background 1", "expected 'background'"},
        {"foreground x", "expected 'foreground'"},
        {"shot", "expected 'shot NAME'"},
        {"shot a b", "expected 'shot NAME'"},
        {"shot ../escape", "bad shot name"},
        {"shot a/b", "bad shot name"},
        {"shot .hidden", "bad shot name"},
    };
    for (const Case& c : cases) {
        // The bad line is the third; the good lines before it must not hide the number.
        kv::ParsedScript s =
            kv::parseScript("# start\ntap 1 2\n" + c.line + "\nwait 1\n", "my.script");
        ASSERT_FALSE(s.ok) << c.line;
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(s.error.rfind("my.script:3: ", 0), 0u) << s.error;
        EXPECT_NE(s.error.find(c.mentions), std::string::npos) << s.error;
        EXPECT_TRUE(s.commands.empty());
    }
}

}  // namespace
