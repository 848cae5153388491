/*
 * Shows the album's pictures as framed thumbnails on pages, with a full-screen viewer and a gated
 * delete. Once, in init, the folder is listed and a texture is fetched for each readable picture;
 * build then lays out either the pages or the empty view from these two lists, without listing the
 * album again. A tap leads through openPicture to buildViewer, which decodes the original file.
 * The index m_iOpen ties the viewer, the gate and the deletion together, so m_pictures and
 * m_thumbs must change in step. A deletion or a new screen shape throws the laid-out nodes away
 * and runs build again.
 */
#include "Classes/layers/GalleryLayer.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "Classes/DesignSpace.h"
#include "Classes/base/CoverLayer.h"
#include "Classes/base/GameText.h"
#include "Classes/base/KDAudioPlayer.h"
#include "Classes/bridge/PlatformBridge.h"
#include "Classes/events/GameEvents.h"
#include "Classes/layers/DesignLayer.h"
#include "Classes/layers/HomeLayer.h"
#include "Classes/layers/SelectLayer.h"
#include "Classes/views/ParentsGate.h"
#include "Classes/views/ParentsUi.h"
#include "engine/core/AtomicFile.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Render.h"

const char* const GalleryLayer::kDeleteDoor = "delete_picture";

namespace {

// Shared by all galleries of the process. While it is empty, cacheFolder works the folder out from
// the environment.
std::string s_cacheFolder;

const char* const kBackground = "content/bg/bg.jpg";
const char* const kBackPicture = "config/studio_ui/public/btn_back.png";
const char* const kDeletePicture = "config/studio_ui/public/btn_delete.png";
const char* const kPlayPicture = "config/studio_ui/home/home_play_1.png";
const char* const kEmptyPicture = "content/gallery/empty.png";
const char* const kHandPicture = "content/select/hand.png";
// makeThumb takes the picture's index modulo this number, so frame_0.png to frame_3.png repeat:
// picture 5 gets frame_1.png.
const int kFrameCount = 4;
// The frame picture's size, and the mat inside it where the picture sits (y up).
const eng::Size kFrameSize(300, 220);
// Measured from the frame's lower left corner. It lies 2 to the left of and 2 above the frame's
// own centre of (150, 110), so a picture put at the frame's centre would sit unevenly on the mat.
const eng::Vec2 kMatCentre(148, 112);
// kThumbWidth and kThumbHeight are exactly twice these numbers, so a larger mat needs larger
// thumbnails to stay as sharp.
const eng::Size kMatSize(244, 168);
const int kThumbQuality = 88;

// The cast to unsigned char matters: std::tolower is undefined for most negative values, and a
// byte of a UTF-8 name is negative where char is signed.
std::string lowered(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

bool hasPictureExtension(const std::string& name) {
    const std::string low = lowered(name);
    for (const char* ext : {".jpg", ".jpeg", ".png"}) {
        const size_t n = std::char_traits<char>::length(ext);
        // The strict size test asks for at least one character before the extension and keeps the
        // subtraction from wrapping below zero. CAT.JPG passes: 7 characters, n is 4, and the
        // comparison starts at position 3.
        if (low.size() > n && low.compare(low.size() - n, n, ext) == 0) {
            return true;
        }
    }
    return false;
}

// Names a thumbnail by its picture's path, size and time: a picture written again gets a new
// one, and two albums never share one.
std::string thumbnailName(const std::string& path, int64_t size, int64_t modified) {
    uint64_t hash = 1469598103934665603ull;
    const std::string key = path + "\n" + std::to_string(size) + "\n" + std::to_string(modified);
    for (unsigned char c : key) {
        // Folds the key in byte by byte, xor first and then multiply, wrapping at 64 bits as
        // unsigned arithmetic does. A change to the key or to the numbers renames the thumbnails,
        // so those already kept would no longer be found.
        hash = (hash ^ c) * 1099511628211ull;
    }
    char name[32];
    // Sixteen hex digits, the extension and the closing zero take 21 of the 32 bytes.
    std::snprintf(name, sizeof name, "%016llx.jpg", static_cast<unsigned long long>(hash));
    return name;
}

// Replaces `data` with the file's bytes, read in pieces of up to 64 KiB. fread returns 0 both at
// the end and on an error, so ferror tells the two apart; after a failed read `data` may hold part
// of the file.
bool readWhole(const std::string& path, std::vector<uint8_t>& data) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    uint8_t buffer[65536];
    size_t got = 0;
    data.clear();
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        data.insert(data.end(), buffer, buffer + got);
    }
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

// Decodes a PNG or JPEG file; `why` says what was wrong when it fails.
eng::Image* decodeFile(const std::string& path, std::string& why) {
    std::vector<uint8_t> data;
    if (!readWhole(path, data)) {
        why = "cannot be read";
        return nullptr;
    }
    std::vector<uint8_t> rgba;
    int width = 0;
    int height = 0;
    bool ok = false;
    // The format is taken from the bytes and not from the extension, so a PNG saved under a .jpg
    // name still opens.
    switch (eng::codec::detect(data.data(), data.size())) {
        case eng::codec::Format::Png:
            ok = eng::codec::decodePng(data.data(), data.size(), rgba, width, height, why);
            break;
        case eng::codec::Format::Jpeg:
            ok = eng::codec::decodeJpeg(data.data(), data.size(), rgba, width, height, why);
            break;
        case eng::codec::Format::Unknown:
            why = "is no picture";
            break;
    }
    if (!ok) {
        return nullptr;
    }
    auto* image = new eng::Image();
    image->initWithRawData(rgba.data(), width, height);
    // The caller does not own the image and must retain it to keep it beyond the current use.
    image->autorelease();
    return image;
}

// Gives back an autoreleased texture, or null when the image cannot be turned into one.
// loadPictures keeps its textures alive through the RefPtr list m_thumbs, while buildViewer hands
// its one to a sprite.
eng::Texture2D* textureOf(const eng::Image& image, float contentScale, const std::string& path) {
    auto* texture = new eng::Texture2D();
    if (!texture->initWithImage(image)) {
        delete texture;
        return nullptr;
    }
    texture->autorelease();
    texture->setContentScale(contentScale);
    // The scene dump names a picture by its file.
    texture->setPath(path);
    return texture;
}

// An unset or empty HOME gives ".", which puts the default cache under the working directory
// instead of at the root of the file system.
std::string homeFolder() {
    const char* home = std::getenv("HOME");
    return home != nullptr && *home != '\0' ? home : ".";
}

// A plain button from a picture: a touchable widget of the picture's size.
eng::ui::Widget* pictureButton(const char* picture, const std::string& name,
                               std::function<void()> onTap) {
    auto* button = eng::ui::Widget::create();
    button->setName(name);
    button->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    if (eng::Sprite* look = eng::Sprite::create(picture)) {
        button->setContentSize(look->getContentSize());
        look->setPosition(look->getContentSize().width / 2, look->getContentSize().height / 2);
        button->addChild(look);
    } else {
        eng::logWarning("GalleryLayer: no picture %s for %s", picture, name.c_str());
        // A widget without a size has no area to tap, so a missing picture still leaves a button
        // of 104 x 104.
        button->setContentSize(eng::Size(104, 104));
    }
    button->setTouchEnabled(true);
    button->addTouchEventListener([onTap](eng::Ref*, eng::ui::Widget::TouchEventType type) {
        // Only the end of a touch counts, so one tap runs onTap once; an empty function is passed
        // over.
        if (type == eng::ui::Widget::TouchEventType::ENDED && onTap) {
            onTap();
        }
    });
    return button;
}

}  // namespace

void GalleryLayer::setCacheFolder(const std::string& folder) {
    s_cacheFolder = folder;
}

std::string GalleryLayer::cacheFolder() {
    if (!s_cacheFolder.empty()) {
        return s_cacheFolder;
    }
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    // Only an absolute path counts, as the base-directory rules say.
    if (xdg != nullptr && xdg[0] == '/') {
        return std::string(xdg) + "/kidsvet";
    }
    return homeFolder() + "/.cache/kidsvet";
}

std::string GalleryLayer::albumFolder() {
    return DeviceServices::getInstance()->getSDCardPath() + "/" + DesignLayer::kAlbumName;
}

// Entries are sifted in a set order: dot names, then whatever is not a regular file, then other
// extensions. A subfolder is therefore skipped silently and only real files of other kinds are
// logged. stat follows links, so a link to a picture counts as one. A folder that cannot be opened
// gives an empty list.
std::vector<GalleryLayer::Picture> GalleryLayer::listPictures(const std::string& folder) {
    std::vector<Picture> pictures;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        eng::log("GalleryLayer: no album folder %s yet", folder.c_str());
        return pictures;
    }
    const std::string cache = cacheFolder();
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.empty() || name[0] == '.') {
            continue;  // ., .. and saves still being written
        }
        const std::string path = folder + "/" + name;
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            continue;
        }
        if (!hasPictureExtension(name)) {
            eng::logWarning("GalleryLayer: %s is no picture; left out", path.c_str());
            continue;
        }
        Picture picture;
        picture.path = path;
        // The seconds are widened before the multiplication, so it is done in 64 bits: 5 s and 20
        // ns give 5000000020. The nanoseconds also go into the thumbnail's name, so two writes
        // within one second can be told apart.
        picture.modified =
            static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        picture.thumbnail =
            cache + "/" + thumbnailName(path, static_cast<int64_t>(st.st_size), picture.modified);
        pictures.push_back(picture);
    }
    ::closedir(dir);
    // Newest first; the name decides between pictures of the same instant.
    std::sort(pictures.begin(), pictures.end(), [](const Picture& a, const Picture& b) {
        // readdir promises no order, so the path as second key makes the result repeatable. Of two
        // pictures with equal times, b.jpg comes before a.jpg.
        return a.modified != b.modified ? a.modified > b.modified : a.path > b.path;
    });
    return pictures;
}

// Fits the image into the box with one scale for both sides. 1024 x 768 into 488 x 336 gives
// min(0.477, 0.4375) = 0.4375, so 448 x 336. The 1.0 leaves small pictures at their size, and the
// lower limit of 1 keeps a very long, thin one from losing its short side. An image or box without
// area gives null.
eng::Image* GalleryLayer::shrink(const eng::Image& image, int width, int height) {
    const int w = image.getWidth();
    const int h = image.getHeight();
    if (w <= 0 || h <= 0 || width <= 0 || height <= 0) {
        return nullptr;
    }
    const double scale =
        std::min(1.0, std::min(static_cast<double>(width) / w, static_cast<double>(height) / h));
    const int tw = std::max(1, static_cast<int>(w * scale + 0.5));
    const int th = std::max(1, static_cast<int>(h * scale + 0.5));
    std::vector<uint8_t> out(static_cast<size_t>(tw) * th * 4);
    const uint8_t* src = image.getData();
    // Each thumbnail pixel is the mean of the source pixels it covers.
    for (int y = 0; y < th; ++y) {
        // Each block ends where the next begins, so no source row is skipped or counted twice:
        // with 768 rows going into 336, output row 2 takes rows 4 and 5, and row 3 takes 6 to 8.
        // The products are made in 64 bits against overflow, and y0 + 1 keeps a block from being
        // empty, which would make count zero.
        const int y0 = static_cast<int>(static_cast<int64_t>(y) * h / th);
        const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<int64_t>(y + 1) * h / th));
        for (int x = 0; x < tw; ++x) {
            const int x0 = static_cast<int>(static_cast<int64_t>(x) * w / tw);
            const int x1 = std::max(x0 + 1, static_cast<int>(static_cast<int64_t>(x + 1) * w / tw));
            uint64_t sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy) {
                const uint8_t* p = src + (static_cast<size_t>(sy) * w + x0) * 4;
                for (int sx = x0; sx < x1; ++sx, p += 4) {
                    sum[0] += p[0];
                    sum[1] += p[1];
                    sum[2] += p[2];
                    sum[3] += p[3];
                }
            }
            const uint64_t count = static_cast<uint64_t>(y1 - y0) * (x1 - x0);
            uint8_t* d = out.data() + (static_cast<size_t>(y) * tw + x) * 4;
            for (int c = 0; c < 4; ++c) {
                // Adding half of count rounds to the nearest value instead of down: a sum of 7
                // over 4 pixels gives 9 / 4 = 2, where 7 / 4 would give 1.
                d[c] = static_cast<uint8_t>((sum[c] + count / 2) / count);
            }
        }
    }
    auto* small = new eng::Image();
    small->initWithRawData(out.data(), tw, th);
    small->autorelease();
    return small;
}

// A kept thumbnail spares decoding the full picture. Its name depends on the picture's path, size
// and time, so finding the file is taken as proof that it is current. One that does not decode is
// made again and written over.
eng::Texture2D* GalleryLayer::loadThumbnail(const Picture& picture) {
    std::string why;
    struct stat st {};
    if (::stat(picture.thumbnail.c_str(), &st) == 0) {
        if (eng::Image* kept = decodeFile(picture.thumbnail, why)) {
            return textureOf(*kept, 2.0f, picture.path);
        }
        eng::log("GalleryLayer: the kept thumbnail %s %s; made again", picture.thumbnail.c_str(),
                 why.c_str());
    }
    eng::Image* full = decodeFile(picture.path, why);
    if (full == nullptr) {
        // `why` has to read as the end of a sentence. The texts decodeFile sets itself begin with
        // "is " or "cannot" and are used as they are; a decoder's own text is wrapped in "is
        // damaged (...)".
        eng::logWarning("GalleryLayer: %s %s; left out", picture.path.c_str(),
                        why.rfind("is ", 0) == 0 || why.rfind("cannot", 0) == 0
                            ? why.c_str()
                            : ("is damaged (" + why + ")").c_str());
        return nullptr;
    }
    eng::Image* small = shrink(*full, kThumbWidth, kThumbHeight);
    if (small == nullptr) {
        return nullptr;
    }
    std::vector<uint8_t> jpeg;
    const std::string folder = picture.thumbnail.substr(0, picture.thumbnail.rfind('/'));
    // The order matters: the folder must be there before the write, and || stops at the first
    // failure, so a failed encoding is not written to the cache.
    if (!DeviceServices::getInstance()->createDirectory(folder) ||
        !eng::codec::encodeJpeg(small->getData(), small->getWidth(), small->getHeight(),
                                kThumbQuality, jpeg, why) ||
        !eng::writeFileAtomically(picture.thumbnail, std::string(jpeg.begin(), jpeg.end()), &why)) {
        // Shown all the same; it is made again next time.
        eng::logWarning("GalleryLayer: cannot keep a thumbnail in %s (%s)", folder.c_str(),
                        why.c_str());
    } else {
        eng::log("GalleryLayer: made the thumbnail of %s", picture.path.c_str());
    }
    return textureOf(*small, 2.0f, picture.path);
}

eng::Scene* GalleryLayer::createScene() {
    GalleryLayer* layer = GalleryLayer::create();
    if (layer == nullptr) {
        return nullptr;
    }
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(layer);
    return scene;
}

bool GalleryLayer::init() {
    if (!LayerBase::init()) {
        return false;
    }
    if (eng::Sprite* background = eng::Sprite::create(kBackground)) {
        addChild(background, 0);
        coverScreen(background);
    }  // else the file reader has said which picture and what is wrong
    // The list has to be filled first, since build chooses between the pages and the empty view by
    // it. The thumbnails are all loaded before init returns, so a first visit with many new
    // pictures takes longest.
    loadPictures();
    build();
    GameEvents::emit("gallery_shown", {{"pictures", static_cast<int>(m_pictures.size())}});
    return true;
}

void GalleryLayer::loadPictures() {
    m_pictures.clear();
    m_thumbs.clear();
    for (const Picture& picture : listPictures(albumFolder())) {
        // A picture goes into both lists or into neither, which keeps m_thumbs[i] belonging to
        // m_pictures[i]. Indexes therefore count the pictures shown, not the files in the album.
        if (eng::Texture2D* thumb = loadThumbnail(picture)) {
            m_pictures.push_back(picture);
            m_thumbs.emplace_back(thumb);
        }
    }
}

// Reads the page number before the old nodes go, because the page view goes with them. The
// pointers are cleared since only one of the two branches below sets its own again, and the others
// would dangle. The viewer is a child of the layer itself, not of m_pContent, so it stays up
// through a rebuild.
void GalleryLayer::build() {
    const int page = m_pPageView != nullptr ? m_pPageView->getCurPageIndex() : 0;
    if (m_pContent != nullptr) {
        m_pContent->removeFromParent();
    }
    m_pPageView = nullptr;
    m_pPageDots = nullptr;
    m_pEmpty = nullptr;
    m_pPlay = nullptr;
    m_pContent = eng::Node::create();
    addChild(m_pContent, 100);

    const float w = SCREEN_SIZE.width;
    const float h = SCREEN_SIZE.height;
    // The title on a cream board, clear of the bunting behind it.
    eng::Label* title = ParentsUi::makeLabel(tr("My pictures"), 46, eng::Color4B(232, 70, 75, 255));
    title->setName("gallery_title");
    // Wide enough that the box's corner paws keep clear of the letters.
    const float boardWidth = std::max(340.0f, title->getContentSize().width + 150);
    eng::Node* board = ParentsUi::makeBox(eng::Size(boardWidth, 96), eng::Vec2(w / 2, h - 62));
    board->setName("gallery_title_board");
    m_pContent->addChild(board);
    title->setPosition(w / 2, h - 60);
    m_pContent->addChild(title);

    m_pBack = pictureButton(kBackPicture, "gallery_back", [this] { goHome(); });
    m_pBack->setPosition(76, h - 70);
    m_pContent->addChild(m_pBack, 10);

    if (m_pictures.empty()) {
        buildEmpty();
    } else {
        buildPages();
        if (m_pPageView != nullptr && page > 0) {
            // A deletion can empty the last page: with 7 pictures and page index 1 shown, 6 remain
            // on a single page, and min(1, 0) leads to index 0.
            m_pPageView->setCurPageIndex(
                std::min(page, static_cast<int>(m_pPageView->getPages().size()) - 1));
            if (m_pPageDots != nullptr) {
                m_pPageDots->showPage();
            }
        }
    }
}

eng::ui::Widget* GalleryLayer::makeThumb(int index, float scale) {
    auto* thumb = eng::ui::Widget::create();
    thumb->setName("gallery_thumb_" + std::to_string(index));
    thumb->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    thumb->setContentSize(kFrameSize);
    thumb->setScale(scale);
    const std::string framePicture =
        "content/gallery/frame_" + std::to_string(index % kFrameCount) + ".png";
    if (eng::Sprite* frame = eng::Sprite::create(framePicture)) {
        frame->setPosition(kFrameSize.width / 2, kFrameSize.height / 2);
        thumb->addChild(frame, 0);
    }
    if (eng::Sprite* picture = eng::Sprite::createWithTexture(m_thumbs[index].get())) {
        picture->setName("gallery_thumb_picture");
        const eng::Size& size = picture->getContentSize();
        // The smaller ratio keeps the whole picture inside the mat, with room left over in one
        // direction when the shapes differ. There is no upper limit, so a small picture is
        // enlarged: a size of 122 x 84 gets scale 2.
        picture->setScale(std::min(kMatSize.width / size.width, kMatSize.height / size.height));
        picture->setPosition(kMatCentre);
        thumb->addChild(picture, 1);
    }
    thumb->setTouchEnabled(true);
    // Not swallowed, so a swipe that begins on a picture still turns the page.
    thumb->setSwallowTouches(false);
    // The listener holds the index the picture had when the page was built. A deletion moves the
    // later pictures down by one, so the thumbnails must be built anew afterwards, not reused.
    thumb->addTouchEventListener([this, index](eng::Ref*, eng::ui::Widget::TouchEventType type) {
        if (type == eng::ui::Widget::TouchEventType::ENDED) {
            openPicture(index);
        }
    });
    return thumb;
}

void GalleryLayer::buildPages() {
    const float w = SCREEN_SIZE.width;
    const float h = SCREEN_SIZE.height;
    // The pages sit between the title and the dots; a tall screen holds two columns of three.
    const eng::Rect area(24, 92, w - 48, h - 92 - 132);
    // On a 768 x 1024 screen the area is 720 x 800, and 800 > 792 gives two columns of three; 1024
    // x 768 gives 976 x 544 and three columns of two. Both hold six, so turning the screen leaves
    // each picture on its page.
    const bool tall = area.size.height > area.size.width * 1.1f;
    m_iColumns = tall ? 2 : 3;
    m_iRows = tall ? 3 : 2;
    const float cellW = area.size.width / m_iColumns;
    const float cellH = area.size.height / m_iRows;
    // Leaves 24 across and 20 down free in each cell. On the 768 x 1024 screen a cell is 360 x
    // 266.7, so the limits are 336 / 300 = 1.12 and 246.7 / 220 = 1.121, and 1.12 is taken.
    const float scale =
        std::min(1.5f, std::min((cellW - 24) / kFrameSize.width, (cellH - 20) / kFrameSize.height));

    m_pPageView = eng::ui::PageView::create();
    m_pPageView->setName("gallery_pages");
    m_pPageView->setContentSize(area.size);
    m_pPageView->setPosition(area.origin);
    m_pContent->addChild(m_pPageView, 1);
    const int perPage = getPerPage();
    const int count = static_cast<int>(m_pictures.size());
    for (int first = 0; first < count; first += perPage) {
        auto* page = eng::ui::Layout::create();
        page->setName("gallery_page_" + std::to_string(first / perPage + 1));
        m_pPageView->addPage(page);
        for (int i = first; i < std::min(count, first + perPage); ++i) {
            const int column = (i - first) % m_iColumns;
            const int row = (i - first) / m_iColumns;
            eng::ui::Widget* thumb = makeThumb(i, scale);
            // A slight tilt each, like pictures pinned on a wall.
            thumb->setRotation(static_cast<float>((i % 3) - 1) * 2.0f);
            // y points up, so rows are measured down from the top of the area. With three columns,
            // picture 8 on the page that starts at 6 gets column 2 and row 0, the top right cell.
            thumb->setPosition(cellW * (column + 0.5f), area.size.height - cellH * (row + 0.5f));
            page->addChild(thumb);
        }
    }
    m_pPageView->addEventListener([this](eng::Ref*, eng::ui::PageView::EventType) {
        // The listener is set before the dots are made, and a single page has none, hence the
        // test.
        if (m_pPageDots != nullptr) {
            m_pPageDots->showPage();
        }
    });
    m_pPageDots = PageDots::create(m_pPageView, "gallery_page_dot_", "GalleryLayer");
    if (m_pPageDots == nullptr) {
        return;
    }
    m_pPageDots->setName("gallery_page_dots");
    m_pPageDots->setPosition(w / 2, 48);
    m_pContent->addChild(m_pPageDots, 2);
}

int GalleryLayer::getShownPageDot() const {
    return m_pPageDots != nullptr ? m_pPageDots->getShownDot() : -1;
}

void GalleryLayer::buildEmpty() {
    const float w = SCREEN_SIZE.width;
    const float h = SCREEN_SIZE.height;
    // The frame with the play button under it, as one group between the title and the floor.
    const float playSize = 230 * 0.62f;
    const float room = h - 120 - 40;
    const float scale = std::min(1.3f, (room - playSize - 30) / 340.0f);
    // With h = 768 the room is 608 and the scale (608 - 142.6 - 30) / 340 = 1.28, so the group
    // fills the room from y 40 up to 648. On a taller screen 1.3 caps the scale and the group is
    // centred in the room.
    const float group = 340 * scale + 30 + playSize;
    const float top = 40 + room / 2 + group / 2;
    m_pEmpty = eng::Sprite::create(kEmptyPicture);
    if (m_pEmpty == nullptr) {
        eng::logWarning("GalleryLayer: no picture %s", kEmptyPicture);
        // A bare node takes the picture's place, so the lines below and getEmptyFrame still have
        // one to work with.
        m_pEmpty = eng::Node::create();
    }
    m_pEmpty->setName("gallery_empty");
    m_pEmpty->setScale(scale);
    m_pEmpty->setPosition(w / 2, top - 170 * scale);
    m_pEmpty->setRotation(-2.0f);
    m_pContent->addChild(m_pEmpty, 1);

    // Nothing saved yet: the way to the first picture is a visit, so the play button pulses.
    const float playY = top - group + playSize / 2;
    auto* button = pictureButton(kPlayPicture, "gallery_play", [this] { play(); });
    button->setScale(0.62f);
    button->setPosition(w / 2, playY);
    // Both steps aim at absolute scales and the second ends at the resting 0.62, so the pulse
    // repeats without a jump or a slow drift in size.
    button->runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::ScaleTo::create(0.5f, 0.7f), eng::ScaleTo::create(0.5f, 0.62f), nullptr)));
    m_pContent->addChild(button, 3);
    m_pPlay = button;
    if (eng::Sprite* hand = eng::Sprite::create(kHandPicture)) {
        hand->setName("gallery_hint");
        const eng::Vec2 at(w / 2 + 150, playY);
        hand->setPosition(at);
        hand->runAction(eng::RepeatForever::create(
            eng::Sequence::create(eng::MoveTo::create(0.5f, at + eng::Vec2(-30, 0)),
                                  eng::MoveTo::create(0.5f, at), nullptr)));
        m_pContent->addChild(hand, 4);
    }
}

// Looks on page after page, since a thumbnail is a child of its page and not of the page view
// itself. The name must match the one makeThumb gives. An index without a picture gives null.
eng::ui::Widget* GalleryLayer::getThumb(int index) const {
    if (m_pPageView == nullptr) {
        return nullptr;
    }
    const std::string name = "gallery_thumb_" + std::to_string(index);
    for (eng::ui::Widget* page : m_pPageView->getPages()) {
        if (auto* thumb = dynamic_cast<eng::ui::Widget*>(page->getChildByName(name))) {
            return thumb;
        }
    }
    return nullptr;
}

// An open viewer blocks a second one. buildViewer takes its picture from m_iOpen and reports
// failure by setting it to -1, so the index is set before the call and checked after it; the sound
// and the event follow only once the picture is up.
void GalleryLayer::openPicture(int index) {
    if (index < 0 || index >= static_cast<int>(m_pictures.size()) || m_pViewer != nullptr) {
        return;
    }
    m_iOpen = index;
    buildViewer();
    if (m_iOpen < 0) {
        return;  // the picture went bad since its thumbnail was made
    }
    KDAudioPlayer::getInstance()->playEffect("ui/button_common.mp3");
    GameEvents::emit("picture_opened", {{"path", m_pictures[index].path}});
}

void GalleryLayer::buildViewer() {
    if (m_pViewer != nullptr) {
        // On a relayout the old viewer goes but its picture stays open. The callback would set
        // m_iOpen to -1, which is used as an index just below, so it is taken off before the
        // removal.
        m_pViewer->m_fCloseCallback = nullptr;
        m_pViewer->removeFromParent();
        m_pViewer = nullptr;
    }
    const Picture& shown = m_pictures[static_cast<size_t>(m_iOpen)];
    std::string why;
    eng::Image* image = decodeFile(shown.path, why);
    eng::Texture2D* texture = image != nullptr ? textureOf(*image, 1.0f, shown.path) : nullptr;
    if (texture == nullptr) {
        eng::logWarning("GalleryLayer: %s %s; not shown", shown.path.c_str(), why.c_str());
        // On a relayout the old viewer is already gone at this point, so the child is back at the
        // thumbnails.
        m_iOpen = -1;
        return;
    }
    const float w = SCREEN_SIZE.width;
    const float h = SCREEN_SIZE.height;
    CoverLayer* viewer = CoverLayer::create();
    viewer->setName("gallery_viewer");
    viewer->addChild(eng::LayerColor::create(eng::Color4B(40, 30, 56, 245), w, h));
    eng::Sprite* picture = eng::Sprite::createWithTexture(texture);
    picture->setName("gallery_picture");
    const eng::Size& size = picture->getContentSize();
    // As large as the screen allows, with a white border like a printed photo, leaving the
    // corners' buttons room beside it or above and below it, whichever shows it larger.
    const float beside = std::min((w - 300) / size.width, (h - 60) / size.height);
    const float above = std::min((w - 60) / size.width, (h - 300) / size.height);
    // A 1024 x 768 picture on a screen of the same size gets beside = min(0.707, 0.922) = 0.707
    // and above = min(0.941, 0.609) = 0.609, so it is shown at 0.707 with the buttons at its
    // sides.
    const float scale = std::max(beside, above);
    picture->setScale(scale);
    picture->setPosition(w / 2, h / 2);
    auto* border = eng::LayerColor::create(eng::Color4B(255, 255, 255, 255),
                                           size.width * scale + 20, size.height * scale + 20);
    // A LayerColor is placed by its lower left corner, unlike the centred sprite, so half its size
    // is taken off. The extra 20 shows as a border of 10 on each side.
    border->setPosition(w / 2 - border->getContentSize().width / 2,
                        h / 2 - border->getContentSize().height / 2);
    viewer->addChild(border, 1);
    viewer->addChild(picture, 2);

    auto* back = pictureButton(kBackPicture, "gallery_viewer_back", [this] { closePicture(); });
    back->setPosition(76, h - 70);
    viewer->addChild(back, 3);
    auto* bin = pictureButton(kDeletePicture, "gallery_viewer_delete", [this] { askToDelete(); });
    bin->setPosition(w - 80, 78);
    viewer->addChild(bin, 3);
    // Clearing both lets openPicture accept the next tap and keeps relayout from bringing the
    // viewer back.
    viewer->m_fCloseCallback = [this](CoverLayer*) {
        m_pViewer = nullptr;
        m_iOpen = -1;
    };
    addChild(viewer, 1000);
    m_pViewer = viewer;
}

void GalleryLayer::closePicture() {
    if (m_pViewer == nullptr) {
        return;
    }
    KDAudioPlayer::getInstance()->playEffect("ui/button_previous.mp3");
    m_pViewer->closeLayer();
}

void GalleryLayer::askToDelete() {
    if (m_pViewer == nullptr || ParentsGate::current() != nullptr) {
        return;
    }
    // The bin answers at once, as every button that opens the gate does.
    KDAudioPlayer::getInstance()->playEffect("ui/button_common.mp3");
    // The path is copied into the callback, since an index alone would not tell whether it still
    // means the same picture when the answer comes.
    const std::string path = m_pictures[static_cast<size_t>(m_iOpen)].path;
    ParentsGate::show(this, kDeleteDoor, [this, path] {
        // Still the same picture: the gate covers the viewer, nothing else can change it.
        if (m_iOpen >= 0 && m_pictures[static_cast<size_t>(m_iOpen)].path == path) {
            deleteOpenPicture();
        }
    });
}

void GalleryLayer::deleteOpenPicture() {
    if (m_iOpen < 0) {
        return;
    }
    // The index and the picture are copied because closing the viewer sets m_iOpen to -1 and the
    // erase below destroys the entry.
    const int index = m_iOpen;
    const Picture gone = m_pictures[static_cast<size_t>(index)];
    // The file goes first: if that fails, the viewer, the lists and the thumbnail all stay as they
    // were.
    if (std::remove(gone.path.c_str()) != 0) {
        eng::logWarning("GalleryLayer: cannot delete %s", gone.path.c_str());
        return;
    }
    // The result is not checked, because a thumbnail may not have been kept at all.
    std::remove(gone.thumbnail.c_str());
    eng::log("GalleryLayer: deleted %s", gone.path.c_str());
    GameEvents::emit("picture_deleted", {{"path", gone.path}});
    if (m_pViewer != nullptr) {
        m_pViewer->closeLayer();  // forgets the open picture
    }
    m_iOpen = -1;
    m_pictures.erase(m_pictures.begin() + index);
    m_thumbs.erase(m_thumbs.begin() + index);
    // The tap that passed the gate is still being handled; the pages go after it.
    scheduleOnce([this](float) { build(); }, 0.0f, "galleryRebuild");
}

// The back key acts on whatever lies on top: the gate, then the viewer, then the gallery, so one
// press goes back one step.
bool GalleryLayer::onKeyReleased() {
    if (ParentsGate::current() != nullptr) {
        return false;  // the gate answers the back key itself
    }
    if (m_pViewer != nullptr) {
        closePicture();
    } else {
        goHome();
    }
    return true;
}

// Runs each time the layer comes on stage, not once as init does, so the music is asked for again
// on a return.
void GalleryLayer::onEnter() {
    LayerBase::onEnter();
    KDAudioPlayer::getInstance()->playBackGroundMusic(HomeLayer::kMusic);
}

void GalleryLayer::goHome() {
    KDAudioPlayer::getInstance()->playEffect("ui/button_previous.mp3");
    if (eng::Scene* home = HomeLayer::createScene()) {
        eng::Director::getInstance()->replaceScene(home);
    }  // else its layout's reader has said what is wrong; the gallery stays
}

void GalleryLayer::play() {
    KDAudioPlayer::getInstance()->playEffect("ui/button_play.mp3");
    SelectLayer* select = SelectLayer::create();
    if (select == nullptr) {
        return;  // its layout's reader has said what is wrong; the gallery stays
    }
    eng::Director::getInstance()->replaceScene(select->createScene());
}

// The lists are kept, so of the album's files only the open picture is read again. The viewer is
// rebuilt separately because build does not touch it.
void GalleryLayer::relayout(const ScreenChange& change) {
    LayerBase::relayout(change);
    // Everything is placed from the screen's edges: built again for the new one.
    build();
    if (m_iOpen >= 0) {
        buildViewer();
    }
}
