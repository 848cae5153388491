// The game's words in the chosen language. Every text the child or a grown-up sees is written
// in English in the code and looked up here by that English text, so a missing translation
// shows the English words instead of nothing. The table is "config/texts.json" found through
// the search paths, so the language folder's table wins over the English one in res-normal.
// It also names the spoken clip of each sentence that has one, by the sentence as shown.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/Singleton.h"

class GameText : public eng::Singleton<GameText> {
public:
    // Settings key of the language chosen in the parents' corner ("" or absent: the locale's).
    static const char* const kLanguageKey;
    // The table's file, found through the search paths.
    static const char* const kTableFile;

    struct Language {
        const char* code;
        const char* name;  // in its own language, so a parent finds it without reading ours
    };
    // The languages the game ships texts for, English first.
    static const std::vector<Language>& languages();

    // Rereads the table for the search paths of now; a missing or broken table leaves every
    // text in English (one log line).
    void reload();
    // The text in the current language; the English text itself when the table lacks it.
    std::string tr(const std::string& english) const;
    // `text` with each "%s" replaced by `name` (see textWithName): a text is never a format.
    static std::string withName(const std::string& text, const std::string& name);
    // The clip that speaks `shown` (a text as it is on screen), else the one that speaks its
    // first line, or "" when none was made.
    std::string clipFor(const std::string& shown) const;
    // The language of the loaded table ("en" when none was found).
    const std::string& language() const { return m_language; }

    // Switches the game to `code`: stores it, rebuilds the search paths and rereads the
    // table. Screens built afterwards show the new language.
    void setLanguage(const std::string& code);
    // At launch: the stored choice, when a grown-up made one and --lang did not say otherwise.
    void applyStoredLanguage();
    // Set by the program when --lang was given: it wins over the stored choice for this run.
    static bool s_bLanguageFromCommandLine;

private:
    friend class eng::Singleton<GameText>;
    GameText() = default;
    // Search paths for the application's language code of now, plus the game's extra folders.
    static void rebuildSearchPaths();

    std::string m_language = "en";
    std::map<std::string, std::string> m_texts;
    std::map<std::string, std::string> m_clips;
};

// Shorthand for GameText::getInstance()->tr(english).
std::string tr(const std::string& english);
