/*
 * Translates by exact lookup: the English sentence is the key in one map, and the sentence as
 * shown is the key to its voice clip in another. Both maps are refilled by reload(), which reads
 * whichever table the current search paths reach, so a change of language has to set the
 * application's code and rebuild the paths before it reloads. Static initialisation here also
 * installs tr() as the dialogs' translator.
 */
#include "Classes/base/GameText.h"

#include "Classes/Depends/extend/KDDialog.h"
#include "Classes/Localization.h"
#include "Classes/base/TextTable.h"
#include "engine/core/Core.h"

const char* const GameText::kLanguageKey = "language";
const char* const GameText::kTableFile = "config/texts.json";
bool GameText::s_bLanguageFromCommandLine = false;

namespace {
// Dialogs show their words in the game's language from the first one on.
[[maybe_unused]] const bool kDialogsTranslate =
    (kids::KDDialog::setTranslator([](const std::string& english) { return tr(english); }), true);
}  // namespace

const std::vector<GameText::Language>& GameText::languages() {
    static const std::vector<Language> list = {
        {"en", "English"}, {"fr", "Français"}, {"de", "Deutsch"},
        {"es", "Español"}, {"it", "Italiano"}, {"pt", "Português"},
    };
    return list;
}

void GameText::reload() {
    // Emptied before the file is looked for, so a missing table leaves no words of the previous
    // language behind.
    m_texts.clear();
    m_clips.clear();
    m_language = "en";
    auto* files = eng::FileUtils::getInstance();
    if (!files->isFileExist(kTableFile)) {
        eng::logWarning("GameText: no %s; the texts stay in English", kTableFile);
        return;
    }
    TextTable table = readTextTable(files->getStringFromFile(kTableFile), kTableFile);
    m_language = std::move(table.language);
    m_texts = std::move(table.texts);
    m_clips = std::move(table.clips);
}

std::string GameText::withName(const std::string& text, const std::string& name) {
    return textWithName(text, name);
}

std::string GameText::tr(const std::string& english) const {
    auto it = m_texts.find(english);
    return it != m_texts.end() ? it->second : english;
}

std::string GameText::clipFor(const std::string& shown) const {
    auto it = m_clips.find(shown);
    if (it == m_clips.end()) {
        // A message whose first line is a spoken sentence and whose next ones name a place
        // (a folder) speaks that first line.
        const size_t end = shown.find('\n');
        // For "Saved!\nPictures" without a clip of its own, the newline is at 6 and "Saved!" is
        // looked up instead. A text without a newline gets no second try.
        it = end != std::string::npos ? m_clips.find(shown.substr(0, end)) : m_clips.end();
    }
    return it != m_clips.end() ? it->second : std::string();
}

void GameText::rebuildSearchPaths() {
    // This starts the list from scratch, so the two extra folders have to be added again after it.
    Localization::getInstance()->_initSearchPath();
    auto* files = eng::FileUtils::getInstance();
    files->addSearchPath("audio");
    files->addSearchPath("fonts");
}

void GameText::setLanguage(const std::string& code) {
    auto* settings = eng::UserDefault::getInstance();
    settings->setStringForKey(kLanguageKey, code);
    // A file that cannot be written is logged there; the choice still holds for this run.
    static_cast<void>(settings->flush());
    if (eng::Application* app = eng::Application::getInstance()) {
        app->setCurrentLanguageCode(code);
    }
    rebuildSearchPaths();
    reload();
}

void GameText::applyStoredLanguage() {
    const std::string stored = eng::UserDefault::getInstance()->getStringForKey(kLanguageKey);
    eng::Application* app = eng::Application::getInstance();
    // The paths are rebuilt only when the stored code differs from the application's, but reload()
    // below runs in every case, because the maps are empty until it has run once.
    if (!stored.empty() && !s_bLanguageFromCommandLine && app != nullptr &&
        app->getCurrentLanguageCode() != stored) {
        app->setCurrentLanguageCode(stored);
        rebuildSearchPaths();
    }
    reload();
}

std::string tr(const std::string& english) {
    return GameText::getInstance()->tr(english);
}
