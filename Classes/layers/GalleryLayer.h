// The child's gallery: the pictures saved into the album folder (by this game, another run of
// it, or copied in by a parent) as large framed thumbnails, newest first, a page at a time.
// A tap shows a picture over the whole screen; deleting one sits behind the parents' gate.
// Thumbnails are made once and kept in the user's cache folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Classes/base/LayerBase.h"
#include "Classes/views/PageDots.h"
#include "engine/core/RefPtr.h"
#include "engine/ui/UI.h"

namespace eng {
class Image;
class Texture2D;
class Sprite;
}  // namespace eng
class CoverLayer;

class GalleryLayer : public LayerBase {
public:
    // The door the parents' gate names before a picture is deleted.
    static const char* const kDeleteDoor;
    // Longest sides of a thumbnail in pixels: twice what a frame shows, for big screens.
    static constexpr int kThumbWidth = 488;
    static constexpr int kThumbHeight = 336;

    // One saved picture: its file, when it was last written, and where its thumbnail is kept.
    struct Picture {
        std::string path;
        int64_t modified = 0;  // nanoseconds since the epoch
        std::string thumbnail;
    };

    // Where thumbnails are kept: the --cache-dir folder, else $XDG_CACHE_HOME/kidsvet, else
    // ~/.cache/kidsvet. Empty restores the default.
    static void setCacheFolder(const std::string& folder);
    static std::string cacheFolder();
    // The album the design screen saves into.
    static std::string albumFolder();
    // The picture files of `folder` newest first (by modification time, whatever their names);
    // files of other kinds are left out with one log line each, hidden ones (a save still being
    // written) silently.
    static std::vector<Picture> listPictures(const std::string& folder);
    // The picture's thumbnail: from the cache when it was made before, else made from the
    // picture and kept there. Null (one log line) for a damaged picture.
    static eng::Texture2D* loadThumbnail(const Picture& picture);
    // `image` shrunk (averaging, never enlarged) to fit within width x height.
    static eng::Image* shrink(const eng::Image& image, int width, int height);

    // A new scene holding a new gallery; null if it cannot be built.
    static eng::Scene* createScene();
    KV_CREATE_FUNC(GalleryLayer)

    // Reads the album and builds the pages (tells the trace "gallery_shown").
    bool init() override;
    // Closes the picture shown, else goes home.
    bool onKeyReleased() override;
    using LayerBase::onKeyReleased;
    void onEnter() override;

    // The pictures shown, newest first.
    const std::vector<Picture>& getPictures() const { return m_pictures; }
    // Thumbnails a page holds at the screen's shape of now (6, or fewer on narrow screens).
    int getPerPage() const { return m_iColumns * m_iRows; }
    eng::ui::PageView* getPageView() const { return m_pPageView; }
    // The thumbnail of picture `index` ("gallery_thumb_N"), null when none.
    eng::ui::Widget* getThumb(int index) const;
    // The row of page dots (null with fewer than two pages) and the one lit (-1 for none).
    PageDots* getPageDots() const { return m_pPageDots; }
    int getShownPageDot() const;
    // The empty frame and its play button, shown only without pictures.
    eng::Node* getEmptyFrame() const { return m_pEmpty; }
    eng::Node* getPlayButton() const { return m_pPlay; }
    eng::Node* getBackButton() const { return m_pBack; }

    // Shows picture `index` over the whole screen ("picture_opened").
    void openPicture(int index);
    // Back to the thumbnails.
    void closePicture();
    // The picture shown full screen: its index, -1 when none; and the viewer.
    int getOpenPicture() const { return m_iOpen; }
    CoverLayer* getViewer() const { return m_pViewer; }
    // Opens the parents' gate; the right answer deletes the picture shown.
    void askToDelete();
    // Deletes the picture shown and its thumbnail ("picture_deleted"), back to the thumbnails.
    void deleteOpenPicture();

    // Back to the home screen / on to the pet selection.
    void goHome();
    void play();

protected:
    GalleryLayer() = default;
    // Pages, dots and buttons again for the new screen; the page and the picture shown stay.
    void relayout(const ScreenChange& change) override;

private:
    void loadPictures();
    void build();
    void buildPages();
    void buildEmpty();
    void buildViewer();
    eng::ui::Widget* makeThumb(int index, float scale);

    std::vector<Picture> m_pictures;
    std::vector<eng::RefPtr<eng::Texture2D>> m_thumbs;  // parallel to m_pictures; null: none
    int m_iColumns = 3;
    int m_iRows = 2;
    int m_iOpen = -1;
    eng::Node* m_pContent = nullptr;  // everything but the background, rebuilt on relayout
    eng::ui::PageView* m_pPageView = nullptr;
    PageDots* m_pPageDots = nullptr;
    eng::Node* m_pEmpty = nullptr;
    eng::Node* m_pPlay = nullptr;
    eng::Node* m_pBack = nullptr;
    CoverLayer* m_pViewer = nullptr;
};
