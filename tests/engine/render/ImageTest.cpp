// Codecs: known pixels of small files, round trips, and broken files that must fail cleanly.

#include <cstdio>
#include <fstream>
#include <iterator>

#include "RenderTestSupport.h"

using rt::Rgba;

namespace {

class ImageTest : public rt::RenderTest {};

TEST_F(ImageTest, DecodesEveryColourTypeToStraightRgba) {
    struct Case {
        const char* file;
        int width, height, x, y;
        Rgba want;
    };
    // Colours must come back straight, not multiplied by alpha. For {10, 20, 30, 128} multiplied
    // values would be about 5, 10 and 15, and blue would then miss the tolerance of 6 used below.
    // The rows with alpha 0 also check that a fully transparent pixel keeps its colour.
    const Case cases[] = {
        {"rgba.png", 4, 2, 0, 0, {255, 0, 0, 255}},
        {"rgba.png", 4, 2, 3, 0, {255, 255, 255, 0}},
        {"rgba.png", 4, 2, 0, 1, {10, 20, 30, 128}},
        {"palette.png", 2, 2, 0, 0, {255, 255, 0, 0}},
        {"palette.png", 2, 2, 1, 0, {0, 0, 255, 255}},
        {"gray16.png", 2, 1, 1, 0, {255, 255, 255, 255}},
        {"photo.jpg", 16, 8, 2, 4, {255, 0, 0, 255}},
        {"photo.jpg", 16, 8, 13, 4, {0, 0, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(c.x) + "," +
                     std::to_string(c.y));
        eng::Image image;
        ASSERT_TRUE(image.initWithFile(c.file));
        EXPECT_EQ(image.getWidth(), c.width);
        EXPECT_EQ(image.getHeight(), c.height);
        const Rgba got = rt::unpack(image.getPixel(c.x, c.y));
        // The tolerance is there for the JPEG rows, whose compression does not keep exact values.
        EXPECT_TRUE(rt::near(got, c.want, 6)) << rt::str(got);
    }
    EXPECT_TRUE(logLines.empty());
}

TEST_F(ImageTest, BrokenFilesFailWithOneLineNamingThem) {
    const char* broken[] = {"bad_empty.png",
                            "bad_text.png",
                            "bad_truncated.png",
                            "bad_signature_only.png",
                            "bad_crc.png",
                            "bad_huge.png",
                            "bad_truncated.jpg",
                            "bad_header_only.jpg",
                            "bad_garbled.jpg",
                            "bad_too_many_pixels.png",
                            "bad_too_many_pixels.jpg"};
    for (const char* name : broken) {
        SCOPED_TRACE(name);
        // Cleared on each pass because the cache and sprite attempts at the end of the loop load
        // the same broken file and may log too. The single line is therefore checked before those
        // attempts.
        logLines.clear();
        eng::Image image;
        EXPECT_FALSE(image.initWithFile(name));
        EXPECT_FALSE(image.isValid());
        EXPECT_EQ(image.getData(), nullptr);
        ASSERT_EQ(logLines.size(), 1u);
        EXPECT_NE(logLines[0].find(name), std::string::npos) << logLines[0];
        // Nothing else breaks on the way up: no texture, no sprite.
        EXPECT_EQ(eng::TextureCache::getInstance()->addImage(name), nullptr);
        EXPECT_EQ(eng::Sprite::create(name), nullptr);
    }
}

TEST_F(ImageTest, PngRoundTripKeepsEveryByteAndJpegDropsAlpha) {
    eng::Image source;
    ASSERT_TRUE(source.initWithFile("rgba.png"));
    const std::string png = "roundtrip.png";
    const std::string jpg = "roundtrip.jpg";
    ASSERT_TRUE(source.saveToFile(png, false));
    eng::Image back;
    ASSERT_TRUE(back.initWithFile(png));
    // Must stop the test on a mismatch: std::equal below takes its length from source alone and
    // would read past the end of a shorter back.
    ASSERT_EQ(back.getDataLen(), source.getDataLen());
    EXPECT_TRUE(
        std::equal(source.getData(), source.getData() + source.getDataLen(), back.getData()));

    eng::Image photo;
    ASSERT_TRUE(photo.initWithFile("photo.jpg"));
    // Four bytes a pixel, so byte 3 is the alpha of the first one. The loop below visits bytes 3,
    // 7, 11 and so on and expects 255 in each.
    photo.getData()[3] = 7;  // any alpha is dropped by JPEG
    ASSERT_TRUE(photo.saveToFile(jpg, true, 90));
    eng::Image jpeg;
    ASSERT_TRUE(jpeg.initWithFile(jpg));
    EXPECT_EQ(jpeg.getWidth(), photo.getWidth());
    EXPECT_EQ(jpeg.getHeight(), photo.getHeight());
    for (size_t i = 3; i < jpeg.getDataLen(); i += 4) {
        ASSERT_EQ(jpeg.getData()[i], 255);
    }
    // Wider than the 6 used for decoding alone, since these pixels have been through JPEG
    // compression twice.
    EXPECT_TRUE(rt::near(rt::unpack(jpeg.getPixel(1, 1)), {255, 0, 0, 255}, 12));
    std::remove(png.c_str());
    std::remove(jpg.c_str());

    // Lower quality gives a smaller file.
    ASSERT_TRUE(photo.saveToFile("q10.jpg", true, 10));
    ASSERT_TRUE(photo.saveToFile("q100.jpg", true, 100));
    // Opening at the end makes tellg() give the file size without a seek.
    std::ifstream low("q10.jpg", std::ios::binary | std::ios::ate);
    std::ifstream high("q100.jpg", std::ios::binary | std::ios::ate);
    EXPECT_LT(low.tellg(), high.tellg());
    std::remove("q10.jpg");
    std::remove("q100.jpg");
}

TEST_F(ImageTest, FlipRowsTurnsThePictureUpsideDown) {
    eng::Image image;
    ASSERT_TRUE(image.initWithFile("rgba.png"));
    // Both pixels are read first because flipRows() changes the image in place. The picture has
    // two rows, so the flip swaps them, and column 1 must stay column 1.
    const uint32_t top = image.getPixel(1, 0);
    const uint32_t bottom = image.getPixel(1, 1);
    image.flipRows();
    EXPECT_EQ(image.getPixel(1, 0), bottom);
    EXPECT_EQ(image.getPixel(1, 1), top);
}

TEST_F(ImageTest, SavingAnEmptyImageOrIntoAMissingFolderFails) {
    eng::Image empty;
    EXPECT_FALSE(empty.saveToFile("nothing.png"));
    eng::Image image;
    ASSERT_TRUE(image.initWithFile("rgba.png"));
    // Drops whatever the empty image logged, so the count below covers the missing folder alone.
    logLines.clear();
    EXPECT_FALSE(image.saveToFile("no-such-folder/x.png"));
    EXPECT_EQ(logLines.size(), 1u);
}

}  // namespace
