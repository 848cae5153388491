/*
 * Shows the grown-ups' page over a dark shade: sound and touch switches, language choice, the
 * pictures folder and the notes on privacy and licences. build creates the whole panel and ends
 * with refresh, which writes the current settings onto the buttons. A switch changes its stored
 * setting and calls refresh, so the buttons hold no state of their own. A new language needs new
 * text everywhere, so it schedules another build instead. Buttons are found by name through
 * m_buttons, which has to match the panel on screen.
 */
#include "Classes/layers/ParentsCornerLayer.h"

#include "Classes/DesignSpace.h"
#include "Classes/base/GameText.h"
#include "Classes/base/ParentsSettings.h"
#include "Classes/bridge/PlatformBridge.h"
#include "Classes/events/GameEvents.h"
#include "Classes/layers/DesignLayer.h"
#include "Classes/views/ParentsUi.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"

namespace {

const eng::Size kPanelSize(900, 600);
const float kToggleFont = 28;
const float kEasyTouchFont = 26;

}  // namespace

// Decided when compiling: Emscripten defines this macro itself, and any other compiler counts as
// desktop.
ParentsCornerLayer::Build ParentsCornerLayer::thisBuild() {
#ifdef __EMSCRIPTEN__
    return Build::Web;
#else
    return Build::Desktop;
#endif
}

// Both lists exist in either build, so a caller can ask for the other one. They are static, which
// keeps the returned reference valid for the life of the program.
const std::vector<ParentsCornerLayer::Library>& ParentsCornerLayer::libraries(Build build) {
    static const std::vector<Library> desktop = {
#ifdef KV_LINKS_SDL
        {"SDL2", "zlib"},
        {"SDL2_mixer", "zlib"},
#endif
        {"cairo", "LGPL 2.1 or MPL 1.1"},
        {"pixman", "MIT"},
        {"FreeType", "FTL"},
        {"HarfBuzz", "MIT-style"},
        {"libpng", "libpng"},
        {"libjpeg-turbo", "IJG, BSD, zlib"},
        {"pugixml", "MIT"},
        {"nlohmann/json", "MIT"},
    };
    // Built from source into the one program, so zlib and the C and C++ runtimes are in it
    // too; the page plays its sound through the browser.
    static const std::vector<Library> web = {
        {"cairo", "LGPL 2.1 or MPL 1.1"},
        {"pixman", "MIT"},
        {"FreeType", "FTL"},
        {"HarfBuzz", "MIT-style"},
        {"libpng", "libpng"},
        {"zlib", "zlib"},
        {"libjpeg-turbo", "IJG, BSD, zlib"},
        {"pugixml", "MIT"},
        {"nlohmann/json", "MIT"},
        {"emscripten", "MIT / NCSA"},
        {"musl", "MIT"},
        {"libc++, libc++abi, compiler-rt", "Apache 2.0 with LLVM exception"},
    };
    return build == Build::Web ? web : desktop;
}

std::string ParentsCornerLayer::aboutText(Build build) {
    std::string list;
    for (const Library& library : libraries(build)) {
        // The comma goes in front of each entry but the first, as in "cairo (LGPL 2.1 or MPL 1.1),
        // pixman (MIT)" when the licence text is left untranslated.
        list += (list.empty() ? "" : ", ") + std::string(library.name) + " (" +
                tr(library.licence) + ")";
    }
    return tr("Font: Quicksand (OFL 1.1). Voices: Festival with CMU SLT (free licence) and "
              "Italian lp (GPL 2+).") +
           " " + tr("Libraries:") + " " + list + ".";
}

// Without a desktop to ask there is nothing that could open a folder.
std::function<bool(const std::string&)> ParentsCornerLayer::s_fOpenFolder;

// Both the path shown on the panel and the folder that gets opened come from here, so the two
// cannot differ.
std::string ParentsCornerLayer::picturesFolder() {
    return DeviceServices::getInstance()->getSDCardPath() + "/" + DesignLayer::kAlbumName;
}

// Breaks a path into lines only after a slash. "/data/pictures/Album" is taken as "/data/",
// "pictures/" and "Album"; if the last piece no longer fits, the result is "/data/pictures/", a
// line break, then "Album". A single piece wider than the limit stays whole on its own line, and
// an empty path gives an empty string.
std::string ParentsCornerLayer::wrapFolder(const std::string& path, float fontSize, float width) {
    auto fits = [&](const std::string& line) {
        // Measured with a real label of the same font size, since letter widths vary and counting
        // characters would not do.
        eng::Label* probe = ParentsUi::makeLabel(line, fontSize, ParentsUi::ink());
        return probe->getContentSize().width <= width;
    };
    std::string out, line;
    size_t start = 0;
    while (start < path.size()) {
        // Searching from start + 1 steps over a leading slash, so the root stays with the first
        // folder name. It also makes each piece at least one character long, so the loop always
        // moves on.
        size_t end = path.find('/', start + 1);
        end = end == std::string::npos ? path.size() : end + 1;
        const std::string piece = path.substr(start, end - start);
        if (!line.empty() && !fits(line + piece)) {
            out += line + "\n";
            line.clear();
        }
        line += piece;
        start = end;
    }
    return out + line;
}

bool ParentsCornerLayer::init() {
    if (!CoverLayer::init()) {
        return false;
    }
    // Added here and not in build, so a language change does not lay a second shade over the first
    // and darken the screen.
    addChild(eng::LayerColor::create(eng::Color4B(0, 0, 0, 140), 4000, 4000));
    build();
    return true;
}

// The back key closes just this page, as the cross does.
bool ParentsCornerLayer::onKeyReleased() {
    closeLayer();
    return true;
}

// Runs once from init and again after each language change. Everything made here belongs to the
// panel, so removing the old panel clears it all before the new one goes up.
void ParentsCornerLayer::build() {
    if (m_pPanel != nullptr) {
        m_pPanel->removeFromParent();
    }
    // These pointers belong to the panel just removed. Left in the list, they would be found by
    // getButton ahead of the new buttons with the same names.
    m_buttons.clear();
    const eng::Size& box = kPanelSize;
    m_pPanel = ParentsUi::makeBox(box, eng::Vec2(SCREEN_SIZE.width / 2, SCREEN_SIZE.height / 2));
    addChild(m_pPanel, 1);
    const eng::Color4B ink = ParentsUi::ink();
    const eng::Color4B heading(79, 168, 232, 255);

    // Positions are measured from the panel's corner, not the screen's, because each node becomes
    // a child of the panel.
    auto place = [this](eng::Node* node, float x, float y) {
        node->setPosition(x, y);
        m_pPanel->addChild(node);
    };
    place(ParentsUi::makeLabel(tr("Parents' corner"), 42, eng::Color4B(232, 70, 75, 255)),
          box.width / 2, box.height - 62);

    auto* menu = eng::Menu::create();
    // At the panel's origin, so buttons and labels share one set of coordinates.
    menu->setPosition(0, 0);
    m_pPanel->addChild(menu, 2);
    auto addButton = [this, menu](const std::string& caption, const eng::Size& size, float fontSize,
                                  const std::string& name, float x, float y,
                                  std::function<void()> onTap) {
        eng::MenuItemSprite* button =
            ParentsUi::makeButton(caption, size, fontSize, name, std::move(onTap));
        button->setPosition(x, y);
        guardTap(button);
        menu->addChild(button);
        // Listed so that getButton can find it later; the closing cross is added to the menu
        // directly and is not in this list.
        m_buttons.push_back(button);
    };

    // Sound, on the left.
    const float left = 235;
    place(ParentsUi::makeLabel(tr("Sound"), 30, heading), left, 478);
    const eng::Size toggle(330, 62);
    // The four switches start with no caption; refresh at the end of build fills them in.
    addButton("", toggle, kToggleFont, "corner_music", left, 418, [this] { toggleMusic(); });
    addButton("", toggle, kToggleFont, "corner_effects", left, 346, [this] { toggleEffects(); });
    addButton("", toggle, kToggleFont, "corner_voice", left, 274, [this] { toggleVoice(); });
    // For the youngest hands, under the sound switches.
    addButton("", toggle, kEasyTouchFont, "corner_easy_touch", left, 202,
              [this] { toggleEasyTouch(); });

    // Language and pictures, on the right.
    // As wide as the box's border leaves room for, so a long name keeps its size.
    const float right = 648;
    place(ParentsUi::makeLabel(tr("Language"), 30, heading), right, 478);
    const auto& languages = GameText::languages();
    for (size_t i = 0; i < languages.size(); ++i) {
        const std::string code = languages[i].code;
        // Three columns, 142 apart, around the middle of the right half: index 0 gives x 506,
        // index 1 gives 648 and index 2 gives 790. Index 4 is again in the middle column, on the
        // lower row at y 352. The formula has places for six languages; a seventh would land on
        // the fourth.
        const float x = right + (static_cast<float>(i % 3) - 1.0f) * 142.0f;
        const float y = i < 3 ? 420.0f : 352.0f;
        addButton(languages[i].name, eng::Size(136, 58), 20, "corner_lang_" + code, x, y,
                  [this, code] { chooseLanguage(code); });
    }
    place(ParentsUi::makeLabel(tr("Saved pictures go to:"), 22, heading, 410), right, 290);
    // Wrapped at 390, a little under the 400 given to the label, so the breaks chosen at the
    // slashes are the ones that show.
    place(ParentsUi::makeLabel(wrapFolder(picturesFolder(), 17, 390), 17, ink, 400), right, 254);
    addButton(tr("Open the folder"), eng::Size(280, 62), 24, "corner_open_folder", right, 200,
              [this] { openPicturesFolder(); });
    // In the button's place once the desktop could not open the folder: tapping again would
    // not help, and the parent learns to look for it by the path above.
    m_pOpenFailed = ParentsUi::makeLabel(tr("The folder cannot be opened here."), 20,
                                         eng::Color4B(232, 70, 75, 255), 390);
    m_pOpenFailed->setName("corner_open_failed");
    m_pOpenFailed->setVisible(false);
    // Shares its place with the folder button; openPicturesFolder shows one and hides the other.
    place(m_pOpenFailed, right, 200);

    // What the game keeps and what it does not.
    eng::Label* privacy =
        ParentsUi::makeLabel(tr("This game keeps only its settings and the pictures your "
                                "child saves, on this device. It collects nothing and sends "
                                "nothing: no account, no advertising, no network."),
                             18, ink, 800);
    privacy->setName("corner_privacy");
    place(privacy, box.width / 2, 140);
    // Standing on a line clear of the box's yellow border, a longer translation grows upwards.
    eng::Label* licences =
        ParentsUi::makeLabel(aboutText(), 14, eng::Color4B(91, 95, 107, 255), 780);
    licences->setName("corner_about");
    licences->setAnchorPoint(eng::Vec2(0.5f, 0.f));
    place(licences, box.width / 2, 38);

    const char* cross = ParentsUi::kClosePicture;
    auto* close = eng::MenuItemImage::create(cross, cross, [this](eng::Ref*) { closeLayer(); });
    if (close != nullptr) {
        close->setName("corner_close");
        guardTap(close);
        close->setScale(0.7f);
        close->setPosition(box.width - 30, box.height - 30);
        menu->addChild(close);
        m_pClose = close;
    }
    // Has to come last, as it looks up the buttons made above.
    refresh();
}

// Reads each value afresh from the settings and the current language, so it can be called after
// any change. A button that is not found is skipped.
void ParentsCornerLayer::refresh() {
    auto state = [](bool on) { return on ? tr("on") : tr("off"); };
    struct Toggle {
        const char* name;
        const char* what;
        bool on;
        float fontSize;
    };
    const Toggle toggles[] = {
        {"corner_music", "Music", ParentsSettings::musicOn(), kToggleFont},
        {"corner_effects", "Effects", ParentsSettings::effectsOn(), kToggleFont},
        {"corner_voice", "Voice", ParentsSettings::voiceOn(), kToggleFont},
        {"corner_easy_touch", "Easy touch", ParentsSettings::easyTouchOn(), kEasyTouchFont},
    };
    for (const Toggle& t : toggles) {
        if (eng::MenuItemSprite* button = getButton(t.name)) {
            // With untranslated text, the music switch reads "Music: on" or "Music: off".
            ParentsUi::setCaption(button, tr(t.what) + tr(": ") + state(t.on), t.fontSize);
            ParentsUi::setLit(button, t.on);
        }
    }
    const std::string current = GameText::getInstance()->language();
    for (const auto& language : GameText::languages()) {
        if (eng::MenuItemSprite* button = getButton(std::string("corner_lang_") + language.code)) {
            ParentsUi::setChosen(button, current == language.code);
        }
    }
}

eng::MenuItemSprite* ParentsCornerLayer::getButton(const std::string& name) const {
    for (eng::MenuItemSprite* button : m_buttons) {
        if (button->getName() == name) {
            return button;
        }
    }
    return nullptr;
}

// Flips the stored value, not what the button shows, then redraws from the store. The three
// switches below work the same way.
void ParentsCornerLayer::toggleMusic() {
    ParentsSettings::setMusicOn(!ParentsSettings::musicOn());
    refresh();
}

void ParentsCornerLayer::toggleEffects() {
    ParentsSettings::setEffectsOn(!ParentsSettings::effectsOn());
    refresh();
}

void ParentsCornerLayer::toggleVoice() {
    ParentsSettings::setVoiceOn(!ParentsSettings::voiceOn());
    refresh();
}

void ParentsCornerLayer::toggleEasyTouch() {
    ParentsSettings::setEasyTouchOn(!ParentsSettings::easyTouchOn());
    refresh();
}

void ParentsCornerLayer::chooseLanguage(const std::string& code) {
    // Tapping the language already in use causes neither an event nor a rebuild.
    if (code == GameText::getInstance()->language()) {
        return;
    }
    // Set before the rebuild is scheduled, because build takes its texts through tr and must find
    // the new language in place.
    GameText::getInstance()->setLanguage(code);
    GameEvents::emit("setting_changed", {{"setting", "language"}, {"value", code}});
    // Rebuilt after this tap has been handled: the tapped button belongs to the old panel.
    scheduleOnce([this](float) { build(); }, 0.0f, "rebuildCorner");
}

void ParentsCornerLayer::openPicturesFolder() {
    const std::string folder = picturesFolder();
    // Asked for before opening, as the folder may not exist until a first picture is saved.
    DeviceServices::getInstance()->createDirectory(folder);
    // An empty s_fOpenFolder counts as a failure and is not called, since calling an empty
    // std::function throws.
    const bool opened = s_fOpenFolder && s_fOpenFolder(folder);
    // Sent for success and failure alike, with the outcome in the event.
    GameEvents::emit("pictures_folder_opened", {{"path", folder}, {"success", opened}});
    m_pOpenFailed->setVisible(!opened);
    if (eng::MenuItemSprite* button = getButton("corner_open_folder")) {
        // After a failure the button stays hidden until the panel is built again, for instance by
        // a change of language.
        button->setVisible(opened);
    }
}
