/*
 * Drives the app without a display for the dress-up tests: it starts the app in a headless driver,
 * opens screens, taps and drags, and gathers what the tests check. SetUp points settings,
 * pictures, logs, audio and game events at per-test stores, and TearDown detaches them again. In
 * between, a test calls launch first, since the opening and picking helpers use the driver it
 * makes. Time moves only when the driver steps or advances, so the helpers wait out tap guards by
 * running frames. The functions at the end turn world points and image pixels into values a test
 * can compare.
 */
#include <unistd.h>
#include "tests/game/dress/DressFixture.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "Classes/Depends/extend/KDDialog.h"
#include "Classes/bridge/PlatformBridge.h"
#include "Classes/events/GameEvents.h"
#include "Classes/layers/DesignLayer.h"
#include "Classes/layers/DressLayer.h"
#include "Classes/layers/HomeLayer.h"
#include "Classes/layers/SelectLayer.h"
#include "Classes/views/DressSelectLayer.h"
#include "Classes/views/PenSelectLayer.h"
#include "engine/render/CairoRenderer.h"
#include "engine/render/Render.h"
#include "engine/ui/Helper.h"
#include "engine/ui/MenuItem.h"

#ifndef KV_DRESS_SCREENSHOT_DIR
// Used only when the build sets no directory; being relative, it resolves against the working
// directory of the test run.
#define KV_DRESS_SCREENSHOT_DIR "screenshots"
#endif

namespace dresstest {

// Converts the middle of the node's own content box, so the position and scale of its ancestors
// are already in the result. The node must not be null.
eng::Vec2 worldCentre(const eng::Node* node) {
    const eng::Size& s = node->getContentSize();
    return node->convertToWorldSpace(eng::Vec2(s.width * 0.5f, s.height * 0.5f));
}

void DressTest::SetUp() {
    static std::atomic<int> s_counter{0};
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    // Process id, clock stamp and counter together keep directories apart, both between test
    // processes running at once and between tests within one process.
    tmpDir =
        fs::temp_directory_path() / ("kv_dress_" + std::to_string(::getpid()) + "_" +
                                     std::to_string(stamp) + "_" + std::to_string(s_counter++));
    fs::create_directories(tmpDir / "pictures");
    // This sink and the event observer below capture this fixture, so both must be detached in
    // TearDown before it is destroyed.
    eng::Log::setSink([this](eng::LogLevel, const std::string& line) { logLines.push_back(line); });
    eng::FileUtils::getInstance()->setResourceRoot(KV_SOURCE_RESOURCE_DIR);
    eng::UserDefault::getInstance()->setFilePath((tmpDir / "settings.json").string());
    DeviceServices::getInstance()->setStoragePath((tmpDir / "pictures").string());
    audio = eng::RecordingAudio::install();
    HomeLayer::setFirstEntry(false);
    eventObserver =
        GameEvents::addObserver([this](const std::string& name, const GameEvents::Fields& f) {
            events.push_back({name, f});
        });
}

// The director is reset first, while the driver and app still exist, and the app goes before the
// observer and log sink, so events and lines from its shutdown are still recorded.
void DressTest::TearDown() {
    eng::Director::getInstance()->reset();
    driver.reset();
    app.reset();
    GameEvents::removeObserver(eventObserver);
    DeviceServices::getInstance()->setStoragePath("");
    eng::Log::setSink(nullptr);
    eng::AudioEngine::setInstance(nullptr);
    std::error_code ec;
    // A directory without owner write permission can't have its entries deleted, so rights are
    // added back to tmpDir first. Errors land in ec and don't fail the test.
    fs::permissions(tmpDir, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(tmpDir, ec);
}

// May be called again within a test for another frame size or language: the old scenes and app are
// dropped before the new driver is built. The language is set before the launch, so the first
// screen already sees it.
void DressTest::launch(float frameWidth, float frameHeight, const std::string& language) {
    eng::Director::getInstance()->reset();
    app.reset();
    frame = eng::Size(frameWidth, frameHeight);
    driver = std::make_unique<eng::HeadlessDriver>(frameWidth, frameHeight);
    app = std::make_unique<AppDelegate>();
    app->setCurrentLanguageCode(language);
    ASSERT_TRUE(driver->launch(*app));
}

DressLayer* DressTest::openDress(ModelName model) {
    DressLayer* dress = DressLayer::create("config/dressup.json", model);
    // EXPECT with a manual return, because googletest's ASSERT macros only work in functions
    // returning void.
    EXPECT_NE(dress, nullptr);
    if (dress == nullptr) {
        return nullptr;
    }
    eng::Director::getInstance()->replaceScene(dress->createScene());
    driver->stepFrames(2);
    EXPECT_EQ(screen<DressLayer>(), dress);
    driver->advance(LayerBase::kTapGuardSeconds + 0.1f);  // a new screen's buttons wait a moment
    // Drops the sounds of opening the screen, so a test sees only those its own actions cause.
    audio->reset();
    return dress;
}

// Reaches the design screen through the photo button, as a player would. Returns null if either
// screen failed to open, so callers should check.
DesignLayer* DressTest::openDesign(ModelName model) {
    DressLayer* dress = openDress(model);
    if (dress == nullptr) {
        return nullptr;
    }
    tapWidget(dress->getUIRoot(), "public_btn_photo");
    driver->stepFrames(2);
    DesignLayer* design = screen<DesignLayer>();
    EXPECT_NE(design, nullptr);
    driver->advance(LayerBase::kTapGuardSeconds + 0.1f);
    audio->reset();
    return design;
}

void DressTest::tapWidget(eng::Node* root, const std::string& name) {
    auto* widget = eng::ui::Helper::seekWidgetByName(dynamic_cast<eng::ui::Widget*>(root), name);
    ASSERT_NE(widget, nullptr) << name;
    driver->tap(worldCentre(widget));
}

// The wait is capped at 120 frames, so a guard that never ends can't hang the test; the tap is
// then sent anyway.
void DressTest::answer(kids::KDDialog* dialog, const std::string& button) {
    ASSERT_NE(dialog, nullptr);
    auto* widget =
        eng::ui::Helper::seekWidgetByName<eng::ui::Button>(dialog->getStudioRoot(), button);
    ASSERT_NE(widget, nullptr) << button;
    // A child reads the message before answering: the buttons take taps once its guard is over.
    for (int i = 0; i < 120 && dialog->isTapGuarded(); ++i) {
        driver->stepFrame();
    }
    driver->tap(worldCentre(widget));
    driver->advance(0.6f);  // the pop-out
}

namespace {

// The menu item showing index `index` of a grid, or null.
eng::MenuItem* gridItem(eng::Node* grid, int index, const std::vector<eng::MenuItem*>& items) {
    (void)grid;
    // Matches the tag's text, not the position in the list, so index 3 finds the item tagged "3".
    // Items without such a tag are skipped.
    for (eng::MenuItem* item : items) {
        auto* tag = dynamic_cast<kids::KDGridItemIndex*>(item->getUserObject());
        if (tag != nullptr && tag->getText() == std::to_string(index)) {
            return item;
        }
    }
    return nullptr;
}

// Scrolls `grid` until item `index` is in sight, then taps it.
void tapGridItem(eng::HeadlessDriver& driver, kids::KDGridView* grid, int index,
                 const std::function<std::vector<eng::MenuItem*>()>& items) {
    ASSERT_NE(grid, nullptr);
    const eng::Size& size = grid->getContentSize();
    const eng::Vec2 bottomLeft = grid->convertToWorldSpace(eng::Vec2(0, 0));
    const eng::Rect view(bottomLeft, size);
    for (int attempt = 0; attempt < 16; ++attempt) {
        // The list is fetched anew on each attempt, so no item pointer is kept across a drag.
        eng::MenuItem* item = gridItem(grid, index, items());
        ASSERT_NE(item, nullptr) << "no grid item " << index;
        const eng::Vec2 centre = worldCentre(item);
        const float margin = item->getContentSize().height * 0.5f;
        // The item counts as in sight when 30% of its height on both sides of its centre is inside
        // the view: at height 100, the centre must be 30 or more from either edge.
        if (centre.y - margin * 0.6f >= view.getMinY() &&
            centre.y + margin * 0.6f <= view.getMaxY()) {
            driver.tap(centre);
            return;
        }
        // The content follows the finger: drag the item towards the middle of the view.
        const float midY = view.getMidY();
        float dy = midY - centre.y;
        // Limits a drag to 80% of the view height so that both ends stay inside it. With a view
        // from 200 to 800 and an item at -900, dy drops from 1400 to 480 and the finger goes from
        // 260 to 740.
        dy = std::max(-size.height * 0.8f, std::min(size.height * 0.8f, dy));
        const eng::Vec2 from(view.getMidX(), midY - dy * 0.5f);
        driver.drag(from, from + eng::Vec2(0, dy), 12);
        driver.advance(1.0f);  // the snap to whole rows
    }
    FAIL() << "grid item " << index << " never came into sight";
}

}  // namespace

// Needs a picker that is already open, unlike pickPen, which taps the button itself.
void DressTest::pickDressItem(DressLayer* dress, int index) {
    ASSERT_NE(dress, nullptr);
    DressSelectLayer* picker = dress->getSelectLayer();
    ASSERT_NE(picker, nullptr) << "no picker open";
    for (int i = 0; i < 120 && picker->isTapGuarded(); ++i) {
        driver->stepFrame();
    }
    kids::KDGridView* grid = picker->getGridView();
    tapGridItem(*driver, grid, index, [this, grid] { return all<eng::MenuItem>(grid); });
    driver->stepFrame();
}

void DressTest::pickPen(DesignLayer* design, const std::string& button, int index) {
    ASSERT_NE(design, nullptr);
    tapWidget(design->getUIRoot(), button);
    driver->advance(0.2f);
    PenSelectLayer* picker = design->getPenSelectLayer();
    ASSERT_NE(picker, nullptr);
    // The picker object may exist without being shown; having a parent is what proves it was added
    // to the screen.
    ASSERT_NE(picker->getParent(), nullptr) << "the pen picker did not open";
    for (int i = 0; i < 120 && picker->isTapGuarded(); ++i) {
        driver->stepFrame();
    }
    kids::KDGridView* grid = picker->getGridView();
    tapGridItem(*driver, grid, index, [this, grid] { return all<eng::MenuItem>(grid); });
    driver->stepFrame();
}

// Counts matching lines, not occurrences: a line holding the text twice adds one.
int DressTest::countLog(const std::string& text) const {
    return static_cast<int>(std::count_if(logLines.begin(), logLines.end(), [&](auto& line) {
        return line.find(text) != std::string::npos;
    }));
}

std::vector<Event> DressTest::eventsNamed(const std::string& name) const {
    std::vector<Event> out;
    for (const Event& e : events) {
        if (e.name == name) {
            out.push_back(e);
        }
    }
    return out;
}

// Draws the running scene as it stands, without stepping the driver, so no animation moves on.
eng::Image* DressTest::grab() {
    eng::CairoRenderer renderer;
    renderer.setFrameFromView();
    renderer.renderScene(eng::Director::getInstance()->getRunningScene());
    return renderer.readFrame();
}

std::string DressTest::sizeTag() const {
    return std::to_string(static_cast<int>(frame.width)) + "x" +
           std::to_string(static_cast<int>(frame.height));
}

void DressTest::shoot(const std::string& name) {
    std::error_code ec;
    fs::create_directories(KV_DRESS_SCREENSHOT_DIR, ec);
    const std::string path =
        std::string(KV_DRESS_SCREENSHOT_DIR) + "/" + name + "_" + sizeTag() + ".png";
    ASSERT_TRUE(driver->screenshot(path)) << path;
}

std::vector<fs::path> DressTest::albumFiles() const {
    std::vector<fs::path> files;
    std::error_code ec;
    // With an error code passed in, a missing album directory gives an empty list instead of
    // throwing.
    for (const auto& entry : fs::directory_iterator(albumDir(), ec)) {
        files.push_back(entry.path());
    }
    // Directory iteration has no set order, so sorting keeps results repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

Pixel pixelAt(const eng::Image& image, int x, int y) {
    // The top byte comes first: 0xFF8000C0 gives 255, 128, 0, 192.
    uint32_t v = image.getPixel(x, y);
    return {static_cast<int>(v >> 24), static_cast<int>((v >> 16) & 0xff),
            static_cast<int>((v >> 8) & 0xff), static_cast<int>(v & 0xff)};
}

// The largest difference in one channel, ignoring alpha: (10, 20, 30) against (12, 15, 30) gives
// 5.
int colourDistance(const Pixel& p, const Pixel& q) {
    return std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
}

// World y grows upwards and picture rows grow downwards, hence the flip. On a 960x640 screen with
// a 1920x1280 picture the scale is 2, so (100, 50) becomes (200, 1180). The scale comes from the
// width alone, so the picture must have the screen's proportions.
eng::Vec2 toPicture(const eng::Vec2& world, const eng::Image& picture) {
    const eng::Size screen = eng::Director::getInstance()->getVisibleSize();
    const float scale = static_cast<float>(picture.getWidth()) / screen.width;
    return eng::Vec2(world.x * scale, static_cast<float>(picture.getHeight()) - world.y * scale);
}

}  // namespace dresstest
