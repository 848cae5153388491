// Text set as the game's font intends: kerning from the font's positioning table narrows the
// pairs it names, and every text of the game, in every language, wraps inside its box by the
// same shaped widths it is drawn with.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/engine/render/RenderTestSupport.h"

namespace {

const std::string kGameFont = KV_SOURCE_RESOURCE_DIR "/res-normal/config/studio_fonts/GROBOLD.ttf";

class TextShapingTest : public rt::RenderTest {
protected:
    float widthOf(const std::string& text, float size = 100.f, float boxWidth = 0.f) {
        eng::Label* label =
            eng::Label::createWithTTF(text, kGameFont, size, eng::Size(boxWidth, 0));
        EXPECT_EQ(label->getFontFile(), kGameFont);
        return label->getTextWidth();
    }
};

TEST_F(TextShapingTest, KernedPairsAreSetCloserThanTheirLettersApart) {
    struct Case {
        const char* pair;
        bool kerned;
    };
    const Case cases[] = {{"AV", true}, {"To", true}, {"HH", false}, {"nn", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pair);
        const std::string pair = c.pair;
        const float apart = widthOf(pair.substr(0, 1)) + widthOf(pair.substr(1, 1));
        const float together = widthOf(pair);
        if (c.kerned) {
            // At 100 units a kerned pair loses whole units, far beyond any rounding.
            EXPECT_LT(together, apart - 2.f);
        } else {
            EXPECT_NEAR(together, apart, 0.5f);
        }
    }
}

TEST_F(TextShapingTest, EveryTextFitsItsBoxInEveryLanguage) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(KV_SOURCE_RESOURCE_DIR)) {
        const std::filesystem::path texts = entry.path() / "config" / "texts.json";
        if (entry.path().filename().string().rfind("res-normal", 0) == 0 &&
            std::filesystem::exists(texts)) {
            files.push_back(texts);
        }
    }
    ASSERT_GE(files.size(), 6u);
    for (const auto& file : files) {
        std::ifstream in(file);
        const nlohmann::json texts = nlohmann::json::parse(in, nullptr, false);
        ASSERT_TRUE(texts.is_object() && texts["texts"].is_object()) << file;
        for (const auto& [english, shown] : texts["texts"].items()) {
            const std::string text = shown.get<std::string>();
            SCOPED_TRACE(file.parent_path().parent_path().filename().string() + ": " + text);
            const int paragraphs = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
            // A box exactly as wide as the text keeps every paragraph on one line: wrapping
            // measures what drawing sets.
            eng::Label* natural = eng::Label::createWithTTF(text, kGameFont, 24);
            const float width = natural->getContentSize().width;
            eng::Label* snug = eng::Label::createWithTTF(text, kGameFont, 24, eng::Size(width, 0));
            EXPECT_EQ(snug->getLineCount(), paragraphs);
            // A narrow box: every line fits inside it.
            eng::Label* narrow = eng::Label::createWithTTF(text, kGameFont, 24, eng::Size(160, 0));
            EXPECT_LE(narrow->getTextWidth(), 160.f);
            EXPECT_GE(narrow->getLineCount(), paragraphs);
        }
        eng::AutoreleasePool::getInstance()->clear();
    }
}

}  // namespace
