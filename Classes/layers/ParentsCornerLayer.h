// The parents' corner, behind the parents' gate on the home screen's gear: music, effects and
// the voice switched on or off on their own, the language, where the saved pictures go (with a
// button that opens that folder), and what the game keeps and does not collect.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Classes/ZOrder.h"
#include "Classes/base/CoverLayer.h"

namespace eng {
class Label;
class MenuItemSprite;
}  // namespace eng

class ParentsCornerLayer : public CoverLayer {
public:
    static constexpr int kZOrder = zorder::kParentsCorner;
    // Opens the folder it is given in the desktop's file manager (set by the program); false
    // when it could not. Unset, nothing can open a folder.
    static std::function<bool(const std::string& folder)> s_fOpenFolder;

    KV_CREATE_FUNC(ParentsCornerLayer)
    ParentsCornerLayer() = default;

    // Builds every part in the language of now.
    bool init() override;
    // The back key closes the corner, and goes no further.
    bool onKeyReleased() override;
    using CoverLayer::onKeyReleased;

    // A library linked into the program, by its own name, and its licence in English (a
    // licence with words in it has a text of its own in every language).
    struct Library {
        const char* name;
        const char* licence;
    };
    enum class Build { Desktop, Web };
    // The build this program is: the browser's or the desktop's.
    static Build thisBuild();
    // What `build` links: the desktop's program its shared libraries (SDL2 and SDL2_mixer
    // when it has the window), the browser's everything compiled into it.
    static const std::vector<Library>& libraries(Build build);
    // The about box's lines in the language of now: the font, the voices, and `build`'s
    // libraries each with its licence.
    static std::string aboutText(Build build = thisBuild());

    // The folder saved pictures go to.
    static std::string picturesFolder();
    // `path` in lines of at most `width` units at `fontSize`, each broken after a "/", never
    // inside a folder's name (a name wider than a line keeps a line of its own).
    static std::string wrapFolder(const std::string& path, float fontSize, float width);

    void toggleMusic();
    void toggleEffects();
    void toggleVoice();
    // Easy touch: near misses count, rubbing needs half the movement, any tap closes a tip.
    void toggleEasyTouch();
    // Switches the game's language and redraws the corner in it.
    void chooseLanguage(const std::string& code);
    void openPicturesFolder();

    // By name for tests and the scene dump: "corner_music", "corner_effects", "corner_voice",
    // "corner_easy_touch",
    // "corner_lang_LL", "corner_open_folder", "corner_close"; the label "corner_open_failed" is
    // shown when the folder could not be opened. The labels "corner_privacy" and
    // "corner_about" hold what the game keeps and the about box's lines.
    eng::MenuItemSprite* getButton(const std::string& name) const;
    eng::Node* getCloseButton() const { return m_pClose; }

private:
    void build();
    void refresh();

    eng::Node* m_pPanel = nullptr;
    eng::Node* m_pClose = nullptr;
    eng::Label* m_pOpenFailed = nullptr;
    std::vector<eng::MenuItemSprite*> m_buttons;
};
