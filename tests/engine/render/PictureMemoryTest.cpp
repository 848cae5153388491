// Pictures from files hold memory only while they are needed: decoded when first drawn, let go
// when their screen goes (unless the next one shows them too), and their double-resolution
// pixels given back once the renderer keeps them resampled at their drawn size. Whatever was
// dropped comes back with the same pixels when it is needed again, a resize included; a file
// that cannot be decoded still says so in one line.

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <zlib.h>

#include "RenderTestSupport.h"
#include "engine/render/ImageCodec.h"

namespace {

constexpr float kScale = 1.6875f;  // a 1920 × 1080 window over the design size: the 2x set

std::vector<uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

void writeAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint32_t> pixelsOf(const eng::Image& image) {
    std::vector<uint32_t> out;
    for (int y = 0; y < image.getHeight(); ++y) {
        for (int x = 0; x < image.getWidth(); ++x) {
            out.push_back(image.getPixel(x, y));
        }
    }
    return out;
}

int largestDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.size() != b.size()) {
        return 256;
    }
    int most = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        for (int shift = 0; shift < 32; shift += 8) {
            most =
                std::max(most, std::abs(int((a[i] >> shift) & 0xff) - int((b[i] >> shift) & 0xff)));
        }
    }
    return most;
}

class PictureMemoryTest : public rt::RenderTest {
protected:
    void SetUp() override {
        rt::RenderTest::SetUp();
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kv-picture-memory-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        std::filesystem::create_directories(dir + "/res");
        std::filesystem::create_directories(dir + "/res-2x");
        for (const char* name : {"rgba.png", "palette.png", "photo.jpg"}) {
            std::filesystem::copy_file(std::string(KV_TEST_FIXTURES) + "/" + name,
                                       dir + "/res/" + name);
        }
        // A picture with its double-resolution twin, large enough for its pixels to be given
        // back: smooth colours with a see-through border.
        writeArt(dir + "/res/art.png", 210, 170);
        writeArt(dir + "/res-2x/art.png", 420, 340);
        eng::FileUtils::getInstance()->setSearchPaths({dir + "/res"});
        eng::TextureCache::getInstance()->removeAllTextures();
    }

    void TearDown() override {
        eng::TextureCache::getInstance()->removeAllTextures();
        rt::RenderTest::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    static void writeArt(const std::string& path, int w, int h) {
        std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
                p[0] = static_cast<uint8_t>(x * 255 / w);
                p[1] = static_cast<uint8_t>(y * 255 / h);
                p[2] = static_cast<uint8_t>((x + y) * 3);
                const bool border = x < w / 10 || y < h / 10 || x >= w - w / 10 || y >= h - h / 10;
                p[3] = border ? static_cast<uint8_t>((x * 7 + y * 5) % 256) : 255;
            }
        }
        eng::Image image;
        ASSERT_TRUE(image.initWithRawData(px.data(), w, h));
        ASSERT_TRUE(image.saveToFile(path, false));
    }

    // A scene of one sprite per picture file.
    static eng::Scene* sceneOf(std::initializer_list<const char*> files) {
        eng::Scene* scene = eng::Scene::create();
        for (const char* file : files) {
            if (eng::Sprite* s = eng::Sprite::create(file)) {
                scene->addChild(s);
            }
        }
        return scene;
    }

    static bool cached(const char* file) {
        return eng::TextureCache::getInstance()->getTextureForKey(file) != nullptr;
    }

    // The art drawn shrunk on an opaque ground, as a screen's picture is.
    eng::Sprite* placeArt(eng::Node* into, eng::Texture2D* texture) {
        eng::Sprite* ground =
            eng::Sprite::createWithTexture(rt::solidTexture(4, 4, 30, 60, 90, 255));
        ground->setScale(40.f);
        into->addChild(ground);
        eng::Sprite* art =
            texture ? eng::Sprite::createWithTexture(texture) : eng::Sprite::create("art.png");
        art->setScale(0.3f);
        art->setPosition(35.3f, 26.6f);
        into->addChild(art);
        return art;
    }

    std::string dir;
};

TEST_F(PictureMemoryTest, AScreenThatWentTakesThePicturesOnlyItShowed) {
    eng::Director* director = eng::Director::getInstance();
    director->runWithScene(sceneOf({"rgba.png", "palette.png"}));
    director->step(1.f / 60);
    ASSERT_TRUE(cached("rgba.png"));
    ASSERT_TRUE(cached("palette.png"));

    // The next screen shows the palette again and a photo.
    director->replaceScene(sceneOf({"palette.png", "photo.jpg"}));
    director->step(1.f / 60);
    EXPECT_FALSE(cached("rgba.png"));
    EXPECT_TRUE(cached("palette.png"));
    EXPECT_TRUE(cached("photo.jpg"));

    // A screen pushed over keeps the one below (it comes back), and popping it lets its own go.
    director->pushScene(sceneOf({"rgba.png"}));
    director->step(1.f / 60);
    EXPECT_TRUE(cached("photo.jpg"));
    director->popScene();
    director->step(1.f / 60);
    EXPECT_FALSE(cached("rgba.png"));
    EXPECT_TRUE(cached("photo.jpg"));
}

TEST_F(PictureMemoryTest, APictureIsDecodedWhenFirstNeededAndAgainWithTheSamePixelsAfterADrop) {
    eng::Texture2D* texture = eng::TextureCache::getInstance()->addImage("rgba.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 4);
    EXPECT_EQ(texture->getPixelsHigh(), 2);
    EXPECT_FALSE(texture->hasPixels());  // its size is known, its pixels not decoded yet

    eng::Image* first = texture->newImage();
    ASSERT_TRUE(texture->hasPixels());
    const bool opaque = texture->isOpaque();
    const uint32_t generation = texture->getGeneration();
    ASSERT_TRUE(texture->dropPixels());
    EXPECT_FALSE(texture->hasPixels());
    EXPECT_EQ(texture->getPixelsWide(), 4);  // what layouts measure stays
    EXPECT_EQ(texture->isOpaque(), opaque);
    EXPECT_FALSE(texture->hasPixels());  // known without decoding again

    eng::Image* again = texture->newImage();
    EXPECT_EQ(pixelsOf(*again), pixelsOf(*first));
    EXPECT_EQ(texture->getGeneration(), generation);  // the same picture: nothing to redo
    first->release();
    again->release();

    // A picture drawn into is no longer its file's: it keeps its pixels.
    texture->clear(eng::Color4B(1, 2, 3, 255));
    EXPECT_FALSE(texture->dropPixels());
    EXPECT_TRUE(texture->hasPixels());
    EXPECT_TRUE(logLines.empty());
}

TEST_F(PictureMemoryTest, KeptResampledPicturesLetTheirSourceGoAndAResizeDrawsAsAFreshStart) {
    setUpFrame(120, 90, kScale);
    eng::Sprite* art = placeArt(root, nullptr);
    eng::Texture2D* texture = art->getTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getContentScale(), 2.f);  // the double-resolution twin
    EXPECT_FALSE(texture->hasPixels());
    draw();
    draw();  // the second frame keeps the picture resampled
    const std::vector<uint32_t> before = pixelsOf(*frame);
    EXPECT_TRUE(texture->hasPixels());

    // Frames go by (a still screen, or one where something small moves): the source goes.
    eng::Sprite* mover = eng::Sprite::createWithTexture(rt::solidTexture(2, 2, 250, 250, 0, 255));
    mover->setPosition(5.f, 5.f);
    root->addChild(mover);
    for (int i = 0; i < 400 && texture->hasPixels(); ++i) {
        mover->setPositionX(5.f + float(i % 3));
        draw();
    }
    EXPECT_FALSE(texture->hasPixels());
    mover->removeFromParent();
    draw();
    EXPECT_FALSE(texture->hasPixels());  // drawn from what was kept
    EXPECT_LE(largestDifference(pixelsOf(*frame), before), 1);

    // A resize: every placement is new, the source is decoded again and drawn as a fresh
    // renderer with a freshly read picture draws it.
    eng::View* view = eng::Director::getInstance()->getView();
    view->setFrameSize(150.f, 100.f);
    view->setDesignResolutionSize(150.f / 1.9f, 100.f / 1.9f, eng::ResolutionPolicy::NO_BORDER);
    renderer.setFrameFromView();
    draw();
    draw();
    EXPECT_TRUE(texture->hasPixels());
    const std::vector<uint32_t> resized = pixelsOf(*frame);

    eng::Texture2D* fresh = new eng::Texture2D();
    ASSERT_TRUE(fresh->initWithFile(texture->getPath(), texture->getPixelsWide(),
                                    texture->getPixelsHigh()));
    fresh->setContentScale(2.f);
    fresh->autorelease();
    eng::Node* other = eng::Node::create();
    placeArt(other, fresh);
    eng::CairoRenderer start;
    start.setFrameFromView();
    start.setClearColor(eng::Color4B(0, 0, 0, 255));
    start.renderScene(other);
    eng::Image* want = start.readFrame();
    EXPECT_LE(largestDifference(resized, pixelsOf(*want)), 1);
    want->release();
    EXPECT_TRUE(logLines.empty());
}

TEST_F(PictureMemoryTest, AWholeFileThatCannotBeDecodedSaysSoOnceAndDrawsNothing) {
    // Damaged compressed data under a correct checksum: the file looks whole until decoded.
    std::vector<uint8_t> png = readAll(dir + "/res/art.png");
    const auto idat = std::search(png.begin(), png.end(), std::begin("IDAT"), std::end("IDAT") - 1);
    ASSERT_NE(idat, png.end());
    const size_t type = static_cast<size_t>(idat - png.begin());
    const size_t length = (size_t(png[type - 4]) << 24) | (size_t(png[type - 3]) << 16) |
                          (size_t(png[type - 2]) << 8) | png[type - 1];
    for (size_t i = type + 6; i < type + 4 + length; i += 3) {
        png[i] ^= 0x5a;
    }
    const uint32_t crc = static_cast<uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), &png[type], static_cast<uInt>(length + 4)));
    for (int k = 0; k < 4; ++k) {
        png[type + 4 + length + k] = static_cast<uint8_t>(crc >> (24 - 8 * k));
    }
    writeAll(dir + "/res/damaged.png", png);

    eng::Sprite* sprite = eng::Sprite::create("damaged.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize().width, 210.f);  // laid out at its size
    EXPECT_TRUE(logLines.empty());
    sprite->setPosition(32.f, 24.f);
    root->addChild(sprite);
    for (int i = 0; i < 3; ++i) {
        sprite->setRotation(float(i));
        draw();
    }
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_NE(logLines[0].find("damaged.png"), std::string::npos) << logLines[0];
    EXPECT_TRUE(rt::near(at(32.f, 24.f), {0, 0, 0, 255}, 0));  // the clear colour shows
}

TEST_F(PictureMemoryTest, TheSizeReadWithoutDecodingIsTheDecodedSize) {
    for (const char* name : {"rgba.png", "palette.png", "gray16.png", "photo.jpg"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> bytes = readAll(std::string(KV_TEST_FIXTURES) + "/" + name);
        int w = 0, h = 0;
        std::string error;
        ASSERT_TRUE(eng::codec::probe(bytes.data(), bytes.size(), w, h, error)) << error;
        eng::Image image;
        ASSERT_TRUE(image.initWithFile(std::string(KV_TEST_FIXTURES) + "/" + name));
        EXPECT_EQ(w, image.getWidth());
        EXPECT_EQ(h, image.getHeight());
    }
}

}  // namespace
