// The child's gallery on real resources: none, one and many saved pictures, pages, a damaged
// file among them, a picture full screen, deleting behind the parents' gate, kept thumbnails.
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <fstream>

#include "Classes/base/CoverLayer.h"
#include "Classes/bridge/PlatformBridge.h"
#include "Classes/events/GameEvents.h"
#include "Classes/layers/GalleryLayer.h"
#include "Classes/layers/HomeLayer.h"
#include "Classes/layers/SelectLayer.h"
#include "Classes/views/ParentsGate.h"
#include "engine/render/Render.h"
#include "tests/support/ShellFixture.h"

namespace gallerytest {
namespace {

// Writes small pictures of one colour into an album of its own, opens the gallery by tapping from
// the home screen, and compares what it shows with the files on disk, the log and the events told.
// An observer copies each game event into a list that the tests search by name. Files have to be
// written before the gallery that should show them is opened, with their age set by hand, because
// the order shown depends on it. Thumbnails go to a separate folder, so one test can count and
// repaint them.
struct Told {
    std::string event;
    GameEvents::Fields fields;
};

// Points the shared storage path and cache folder at temporary folders for the length of one test.
// The helpers that tap let time pass afterwards, so a test can look at the result at once.
class GalleryTest : public shelltest::ShellTest {
protected:
    // The album path is built from the same storage path the device services are given; the two
    // must agree, or the gallery would look elsewhere. The folder is made here so that a test can
    // save into it before the game starts.
    void SetUp() override {
        ShellTest::SetUp();
        DeviceServices::getInstance()->setStoragePath(tmp->str("pictures"));
        GalleryLayer::setCacheFolder(tmp->str("cache"));
        album = tmp->str("pictures") + "/" + "Mellowby";
        std::filesystem::create_directories(album);
        // The callback holds a pointer to this fixture, so the number returned is kept for taking
        // the observer away again.
        observer =
            GameEvents::addObserver([this](const std::string& e, const GameEvents::Fields& f) {
                told.push_back({e, f});
            });
    }
    // The observer goes first: its callback writes into this fixture's list and must not be called
    // once the fixture is gone. The two paths outlive a test and are therefore set back.
    void TearDown() override {
        GameEvents::removeObserver(observer);
        ShellTest::TearDown();
        DeviceServices::getInstance()->setStoragePath("");
        GalleryLayer::setCacheFolder("");
    }
    // A saved picture of one colour, written `age` minutes ago.
    std::string save(const std::string& name, int age, uint8_t red, int w = 192, int h = 108) {
        eng::Image image;
        image.initWithColor(w, h, red, 120, 60, 255);
        const std::string path = album + "/" + name;
        EXPECT_TRUE(image.saveToFile(path, true));
        // Sets the file's times by hand, as files written in a row would otherwise be almost
        // equally old. An age of 3 gives a time 180 s ago.
        const time_t when = time(nullptr) - age * 60;
        utimbuf times{when, when};
        utime(path.c_str(), &times);
        return path;
    }
    void writeBytes(const std::string& path, const std::string& bytes) {
        // The stream is a temporary that closes at the end of the statement, so the bytes are in
        // the file when the helper returns. Binary mode keeps them as given.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // From the home screen into the gallery, as a child taps.
    GalleryLayer* openGallery() {
        HomeLayer* home = find<HomeLayer>();
        // ASSERT works only in functions that return nothing, so the failure is added by hand and
        // nullptr returned for the caller to check.
        if (home == nullptr || home->getGalleryItem() == nullptr) {
            ADD_FAILURE() << "no gallery button on the home screen";
            return nullptr;
        }
        // Waits until the home screen takes taps, but for 120 frames at most, so a guard that
        // stays up cannot hang the test.
        for (int i = 0; i < 120 && home->isTapGuarded(); ++i) {
            driver->stepFrame();
        }
        driver->tap(shelltest::worldCentre(home->getGalleryItem()));
        driver->advance(0.2f);
        return find<GalleryLayer>();
    }
    void tapNode(eng::Node* node) {
        // Lets callers pass the result of a lookup unchecked: a missing node fails here and is not
        // tapped.
        ASSERT_NE(node, nullptr);
        driver->tap(shelltest::worldCentre(node));
        driver->advance(0.2f);
    }
    // The file each thumbnail shows, in the order shown.
    static std::vector<std::string> shownFiles(GalleryLayer* g) {
        // Walks the thumbnails until an index has none. One without its picture adds an empty
        // string, so the others keep their places and the comparison shows which one is wrong.
        std::vector<std::string> files;
        for (int i = 0; g->getThumb(i) != nullptr; ++i) {
            auto* picture =
                dynamic_cast<eng::Sprite*>(g->getThumb(i)->getChildByName("gallery_thumb_picture"));
            files.push_back(picture != nullptr ? picture->getTexture()->getPath() : "");
        }
        return files;
    }
    // Returns copies in the order told, so a test can index the fields freely without changing the
    // record.
    std::vector<Told> events(const std::string& name) const {
        std::vector<Told> out;
        std::copy_if(told.begin(), told.end(), std::back_inserter(out),
                     [&](const Told& t) { return t.event == name; });
        return out;
    }
    // Taps the first answer that is right, or the first that is wrong, as asked. It waits out the
    // gate's tap guard before choosing.
    void answerGate(bool right) {
        ParentsGate* gate = ParentsGate::current();
        ASSERT_NE(gate, nullptr);
        for (int i = 0; i < 120 && gate->isTapGuarded(); ++i) {
            driver->stepFrame();
        }
        for (int i = 0; i < 3; ++i) {
            // Comparing the two truth values serves both cases. With 7 expected and the answers 5,
            // 7 and 9, false taps the 5 and true taps the 7.
            if ((gate->getAnswers()[i] == gate->getExpectedAnswer()) == right) {
                tapNode(gate->getAnswerButton(i));
                return;
            }
        }
        FAIL() << "no such answer";
    }

    std::string album;
    // Grows for the whole test unless cleared, so later rounds read the last entry or count on
    // from the earlier ones.
    std::vector<Told> told;
    int observer = 0;
};

TEST_F(GalleryTest, WithNoPicturesAnEmptyFrameAndAPulsingPlayButtonLeadToAVisit) {
    launch(1136, 640);
    GalleryLayer* g = openGallery();
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(events("gallery_shown").size(), 1u);
    EXPECT_EQ(events("gallery_shown")[0].fields["pictures"], 0);
    EXPECT_EQ(g->getPageView(), nullptr);
    ASSERT_NE(g->getEmptyFrame(), nullptr);
    ASSERT_NE(g->getPlayButton(), nullptr);
    // It pulses: not the same size a quarter of a second later.
    const float before = g->getPlayButton()->getScale();
    driver->advance(0.25f);
    EXPECT_NE(g->getPlayButton()->getScale(), before);
    tapNode(g->getPlayButton());
    EXPECT_NE(find<SelectLayer>(), nullptr);
}

TEST_F(GalleryTest, PicturesShowNewestFirstSixAPageWhateverTheirNames) {
    // The page count rounds up at six a page: 30 pictures fill 5 pages, and 7 need a second page
    // for the last one.
    struct Case {
        int pictures;
        float width, height;
        int pages;
    } cases[] = {{1, 1136, 640, 1}, {30, 1136, 640, 5}, {30, 800, 1280, 5}, {7, 2048, 1536, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pictures) + " pictures at " + std::to_string(c.width));
        // Each case starts from an empty album. Otherwise the 7 pictures of the last case would
        // overwrite seven of the 30 before them and leave 23 too many.
        std::filesystem::remove_all(album);
        std::filesystem::create_directories(album);
        told.clear();
        // Names that sort against their age, in both of the album's naming styles.
        std::vector<std::string> newestFirst;
        for (int i = 0; i < c.pictures; ++i) {
            const std::string name = i % 2 == 0
                                         ? "2026-01-01 10-00-" + std::to_string(10 + i) + ".jpg"
                                         : "copied " + std::to_string(i) + ".png";
            // The age grows with i, so the paths are collected newest first and can be compared
            // directly with what is shown. The red value ends at 29 * 8 = 232 and still fits a
            // byte.
            newestFirst.push_back(save(name, i + 1, static_cast<uint8_t>(i * 8)));
        }
        launch(c.width, c.height);
        GalleryLayer* g = openGallery();
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(events("gallery_shown").back().fields["pictures"], c.pictures);
        EXPECT_EQ(shownFiles(g), newestFirst);
        ASSERT_NE(g->getPageView(), nullptr);
        EXPECT_EQ(g->getPerPage(), 6);
        EXPECT_EQ(static_cast<int>(g->getPageView()->getPages().size()), c.pages);
        // The dots must be missing when there is just one page.
        EXPECT_EQ(g->getPageDots() != nullptr, c.pages > 1);
        if (c.pages > 1) {
            EXPECT_EQ(g->getShownPageDot(), 0);
            // A swipe to the left turns to the next page and lights its dot.
            const eng::Vec2 from = shelltest::worldCentre(g->getPageView()) + eng::Vec2(200, 0);
            // The finger goes from 200 right of the middle to 200 left of it, in eight moves of 50
            // with a frame after each, so the page view sees a drag and not a jump.
            driver->touchDown(from);
            driver->stepFrame();
            for (int i = 1; i <= 8; ++i) {
                driver->touchMove(from - eng::Vec2(50.0f * i, 0));
                driver->stepFrame();
            }
            driver->touchUp(from - eng::Vec2(400, 0));
            driver->advance(0.6f);
            EXPECT_EQ(g->getPageView()->getCurPageIndex(), 1);
            EXPECT_EQ(g->getShownPageDot(), 1);
            EXPECT_EQ(g->getViewer(), nullptr);  // a swipe is no tap on a picture
        }
    }
}

TEST_F(GalleryTest, ADamagedOrForeignFileIsLeftOutWithOneLogLineEach) {
    const std::string newest = save("b.jpg", 1, 200);
    const std::string oldest = save("a.jpg", 3, 100);
    // Opens with the marker bytes of a JPEG and goes on as text, so neither the name nor the
    // beginning gives the file away.
    writeBytes(album + "/broken.jpg", std::string("\xFF\xD8\xFF\xE0 not really a picture", 24));
    writeBytes(album + "/renamed.png", "plain text");
    writeBytes(album + "/notes.txt", "grown-ups' notes");
    writeBytes(album + "/.2026-01-01 10-00-00.partial.jpg", "still being written");
    launch(1136, 640);
    GalleryLayer* g = openGallery();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(shownFiles(g), (std::vector<std::string>{newest, oldest}));
    EXPECT_EQ(events("gallery_shown").back().fields["pictures"], 2);
    for (const char* name : {"broken.jpg", "renamed.png", "notes.txt"}) {
        EXPECT_EQ(countLog(name), 1) << name;
    }
    // A file still being written, with a dot before its name, is passed over without a log line,
    // unlike the three above.
    EXPECT_EQ(countLog("partial"), 0);
}

TEST_F(GalleryTest, APictureOpensFullScreenAndTheBackButtonOrKeyLeavesIt) {
    save("older.jpg", 5, 40);
    const std::string newest = save("newer.jpg", 1, 220, 1136, 640);
    launch(1136, 640);
    GalleryLayer* g = openGallery();
    ASSERT_NE(g, nullptr);
    for (bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "back key" : "back button");
        tapNode(g->getThumb(0));
        ASSERT_NE(g->getViewer(), nullptr);
        EXPECT_EQ(g->getOpenPicture(), 0);
        // The events are not cleared between the rounds, so the second opening brings the count to
        // 2.
        ASSERT_EQ(events("picture_opened").size(), byKey ? 2u : 1u);
        EXPECT_EQ(events("picture_opened").back().fields["path"], newest);
        // The whole picture over half the screen, clear of the buttons that leave it.
        auto* picture =
            dynamic_cast<eng::Sprite*>(g->getViewer()->getChildByName("gallery_picture"));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->getTexture()->getPath(), newest);
        const eng::Rect box = picture->getBoundingBox();
        EXPECT_GT(box.size.width * box.size.height, 0.5f * 1136 * 640);
        // 1136 by 640 is a ratio of 1.775, so the picture may be scaled but not stretched: at 800
        // wide it has to be about 451 high.
        EXPECT_NEAR(box.size.width / box.size.height, 1136.0f / 640.0f, 0.01f);
        for (const char* button : {"gallery_viewer_back", "gallery_viewer_delete"}) {
            // Picture and buttons are children of the same viewer, so their boxes can be compared
            // without converting them.
            EXPECT_FALSE(
                box.intersectsRect(g->getViewer()->getChildByName(button)->getBoundingBox()))
                << button;
        }
        if (byKey) {
            driver->pressBack();
            driver->advance(0.2f);
        } else {
            tapNode(g->getViewer()->getChildByName("gallery_viewer_back"));
        }
        // The viewer must be gone while the same gallery object is still there, so leaving a
        // picture neither closes nor rebuilds the gallery.
        EXPECT_EQ(g->getViewer(), nullptr);
        EXPECT_EQ(find<GalleryLayer>(), g);
    }
    // Without a picture open, back goes home.
    driver->pressBack();
    driver->advance(0.2f);
    EXPECT_NE(find<HomeLayer>(), nullptr);
}

TEST_F(GalleryTest, DeletingAPictureNeedsTheRightAnswerAtTheGate) {
    for (bool right : {false, true}) {
        SCOPED_TRACE(right ? "right answer" : "wrong answer");
        const std::string kept = save("kept.jpg", 9, 30);
        // One minute old against nine, so this is the newest picture and the one behind thumbnail
        // 0, which is opened below.
        const std::string chosen = save("chosen.jpg", 1, 230);
        launch(1136, 640);
        GalleryLayer* g = openGallery();
        ASSERT_NE(g, nullptr);
        tapNode(g->getThumb(0));
        ASSERT_NE(g->getViewer(), nullptr);
        // Forgets the earlier sounds, the tap on the thumbnail among them, so the list checked
        // next holds what the bin caused.
        audio->clearCalls();
        tapNode(g->getViewer()->getChildByName("gallery_viewer_delete"));
        EXPECT_EQ(effects(), std::vector<std::string>{"ui/button_common.mp3"})
            << "the bin is heard";
        ASSERT_NE(ParentsGate::current(), nullptr);
        EXPECT_EQ(ParentsGate::current()->getDoor(), GalleryLayer::kDeleteDoor);
        answerGate(right);
        driver->advance(0.2f);
        // The file itself is checked, not just the screen: it must be gone after the right answer
        // and still there after the wrong one.
        EXPECT_EQ(std::filesystem::exists(chosen), !right);
        EXPECT_TRUE(std::filesystem::exists(kept));
        EXPECT_EQ(events("picture_deleted").size(), right ? 1u : 0u);
        if (right) {
            EXPECT_EQ(events("picture_deleted")[0].fields["path"], chosen);
            EXPECT_EQ(g->getViewer(), nullptr);
            EXPECT_EQ(shownFiles(g), std::vector<std::string>{kept});
        } else {
            // The child is back on the picture, which stays.
            EXPECT_NE(g->getViewer(), nullptr);
            EXPECT_EQ(shownFiles(g), (std::vector<std::string>{chosen, kept}));
        }
        // The wrong answer leaves both files behind, so the album is emptied before the next
        // round.
        std::filesystem::remove_all(album);
        std::filesystem::create_directories(album);
    }
}

TEST_F(GalleryTest, ThumbnailsAreMadeOnceAndKeptInTheCacheFolder) {
    const std::string first = save("first.jpg", 2, 10);
    save("second.jpg", 1, 20);
    launch(1136, 640);
    ASSERT_NE(openGallery(), nullptr);
    std::vector<std::filesystem::path> kept;
    for (const auto& entry : std::filesystem::directory_iterator(tmp->str("cache"))) {
        kept.push_back(entry.path());
    }
    // One cached file for each of the two pictures.
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(countLog("made the thumbnail"), 2);
    // Every kept thumbnail painted over: a gallery opened again shows the paint, so it read
    // them instead of making them again.
    eng::Image paint;
    paint.initWithColor(40, 30, 255, 0, 255, 255);
    for (const auto& path : kept) {
        ASSERT_TRUE(paint.saveToFile(path.string(), true));
    }
    // openGallery starts at the home screen, so the open gallery has to be left first.
    tapNode(find<GalleryLayer>()->getBackButton());
    GalleryLayer* again = openGallery();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(countLog("made the thumbnail"), 2);
    for (int i = 0; i < 2; ++i) {
        auto* picture =
            dynamic_cast<eng::Sprite*>(again->getThumb(i)->getChildByName("gallery_thumb_picture"));
        ASSERT_NE(picture, nullptr);
        // The RefPtr takes a reference of its own, and release gives back the one newImage came
        // with, so the image goes away together with the pointer.
        eng::RefPtr<eng::Image> pixels(picture->getTexture()->newImage());
        pixels->release();
        // The middle of the 40 by 30 paint. Painted pixels have red 255 and green 0, while the
        // saved pictures have red 10 or 20 and green 120, so a thumbnail made afresh would fail
        // both checks.
        const uint32_t rgba = pixels->getPixel(20, 15);
        EXPECT_GT(rgba >> 24, 200u) << i;          // red
        EXPECT_LT((rgba >> 16) & 0xFF, 60u) << i;  // no green
    }
    // A picture written again is a new picture: its thumbnail is made anew.
    save("first.jpg", 0, 10);
    tapNode(again->getBackButton());
    ASSERT_NE(openGallery(), nullptr);
    // Name and colour are as before and only the file's time has moved from two minutes ago to
    // now. The count is for this path alone: one line from the first opening and one from this.
    EXPECT_EQ(countLog("made the thumbnail of " + first), 2);
}

}  // namespace
}  // namespace gallerytest
