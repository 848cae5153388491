/*
 * Reads the JSON of a translation table into a language, texts and clips, leaving out what has the
 * wrong type. A translation is let in only when its placeholders match the English, so
 * textWithName() finds the same places for the name in both.
 */
#include "Classes/base/TextTable.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

std::vector<std::string> textPlaceholders(const std::string& text) {
    std::vector<std::string> found;
    // Moves on by two characters so the second half of a "%%" is not taken for a new placeholder:
    // "100%% %s" gives just "%s".
    for (size_t i = text.find('%'); i != std::string::npos; i = text.find('%', i + 2)) {
        if (i + 1 >= text.size()) {
            found.push_back("%");
            break;
        }
        if (text[i + 1] != '%') {
            found.push_back(text.substr(i, 2));
        }
    }
    return found;
}

std::string textWithName(const std::string& text, const std::string& name) {
    std::string out;
    out.reserve(text.size() + name.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // One pass handles both pairs, and the name is not scanned again, so a "%s" inside it
        // stays. "%s is 100%% well" with "Rex" becomes "Rex is 100% well"; "%d" or a last lone "%"
        // is copied unchanged.
        if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == 's' || text[i + 1] == '%')) {
            out += text[i + 1] == 's' ? name : "%";
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

TextTable readTextTable(const std::string& text, const char* file) {
    TextTable out;
    // With false as the third argument a syntax error gives a discarded value instead of an
    // exception, and the object check below rejects it.
    const nlohmann::json table = nlohmann::json::parse(text, nullptr, false);
    const auto texts = table.is_object() ? table.find("texts") : table.end();
    if (!table.is_object() || texts == table.end() || !texts->is_object()) {
        eng::logWarning("GameText: %s is not a text table; the texts stay in English", file);
        return out;
    }
    // Every member is checked for its type: a wrong one costs that member, never the launch.
    const auto language = table.find("language");
    if (language != table.end() && language->is_string()) {
        out.language = language->get<std::string>();
    } else if (language != table.end()) {
        eng::logWarning("GameText: %s: \"language\" is not a text; taken as English", file);
    }
    for (const auto& [english, translated] : texts->items()) {
        if (!translated.is_string()) {
            continue;
        }
        // The placeholder lists are compared in order: "%d %s" for "%s %d" is refused too.
        const std::string shown = translated.get<std::string>();
        // A text is never used as a format, but a wrong placeholder would still show a
        // child "%d" or drop the pet's name: such a translation gives way to the English.
        if (textPlaceholders(shown) != textPlaceholders(english)) {
            eng::logWarning(
                "GameText: %s: the translation of \"%s\" has other placeholders than the "
                "English; the English text is shown",
                file, english.c_str());
            continue;
        }
        out.texts[english] = shown;
    }
    // Clips are keyed by the text as shown, not by its English.
    const auto clips = table.find("clips");
    if (clips != table.end() && clips->is_object()) {
        for (const auto& [shown, clip] : clips->items()) {
            if (clip.is_string()) {
                out.clips[shown] = clip.get<std::string>();
            }
        }
    }
    return out;
}
