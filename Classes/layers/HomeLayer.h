#pragma once

#include "Classes/layers/HomeLayerBase.h"

namespace eng {
class NodeGrid;
class MenuItem;
}  // namespace eng

// The game's home screen: background under a lens, the play button with its turning halo,
// the gallery of saved pictures, and the more-games, sound and settings buttons of
// "config/home.json".
class HomeLayer : public HomeLayerBase {
public:
    // Music of the front screens.
    // The home screen's layout; without it the game cannot start.
    static const char* const kLayoutFile;
    static const char* const kMusic;

    // A new scene holding a new home screen; null if the screen cannot be built.
    static eng::Scene* createScene();
    KV_CREATE_FUNC(HomeLayer)
    ~HomeLayer() override;

    // Layout, background, lens, halo and play button.
    bool init() override;
    // Replaces the running scene with the pet selection.
    void gotoNextScene();
    // The base's handling, then the click sound of the more-games, sound and settings buttons.
    void onUIButtonClicked(eng::Ref* sender, eng::ui::Widget::TouchEventType type) override;

    // Back-key registration, the news pop-up on the very first entry, the music.
    void onEnter() override;
    // Back-key removal.
    void onExit() override;

    // Whether the next entry is the first since start-up (a new process starts with true).
    static bool isFirstEntry();
    static void setFirstEntry(bool first);

    eng::NodeGrid* getLensGrid() const { return m_pLensGrid; }
    eng::Sprite* getHalo() const { return m_pHalo; }
    eng::MenuItem* getPlayItem() const { return m_pPlayItem; }
    eng::MenuItem* getGalleryItem() const { return m_pGalleryItem; }
    // Replaces the running scene with the child's gallery.
    void openGallery();

protected:
    HomeLayer() = default;
    // The base's relayout, then the background and its lens for the new screen.
    void relayout(const ScreenChange& change) override;
    // (Re)starts the lens in the screen's top-right corner.
    void startLens();
    // The play item: the pet selection at once, then "ui/button_play.mp3".
    void onPlay();

    eng::NodeGrid* m_pLensGrid = nullptr;
    eng::Sprite* m_pHalo = nullptr;
    eng::MenuItem* m_pPlayItem = nullptr;
    eng::MenuItem* m_pGalleryItem = nullptr;
};
