// The texts table ("config/texts.json") read into its parts, apart from the game so that it
// can be tested and fuzzed alone: {"language": "fr", "texts": {english: shown}, "clips":
// {shown: clip}}. A member of the wrong type is skipped, never thrown over.
#pragma once

#include <map>
#include <string>
#include <vector>

struct TextTable {
    std::string language = "en";
    std::map<std::string, std::string> texts;
    std::map<std::string, std::string> clips;
};

// Reads `text`; `file` names it in the log lines. Not a table: everything stays English.
// A translation whose placeholders differ from its English is left out (one log line).
TextTable readTextTable(const std::string& text, const char* file);

// The placeholders in `text` in order ("%s", "%d"...; "%%" is none).
std::vector<std::string> textPlaceholders(const std::string& text);

// `text` with each "%s" replaced by `name` and "%%" by "%"; nothing else is read from it, so a
// text is never a format.
std::string textWithName(const std::string& text, const std::string& name);
