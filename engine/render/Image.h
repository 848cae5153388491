#pragma once
// Image: a picture in memory as straight (not premultiplied) RGBA8, top row first.
//
// Loads PNG and JPEG through ImageCodec, saves PNG or JPEG by the file's extension. A missing,
// truncated or corrupt file gives one log line naming it and leaves the image empty.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace eng {

class Image : public Ref {
public:
    Image() = default;

    // Loads a PNG or JPEG found through the search paths (or an absolute path).
    [[nodiscard]] bool initWithFile(const std::string& path);
    // The size of the PNG or JPEG at `path` (resolved), its file checked whole without decoding
    // the pixels; false plus one log line naming it when it is missing, cut short or damaged.
    [[nodiscard]] static bool probeFile(const std::string& path, int& width, int& height);
    // Decodes a PNG or JPEG held in memory; `name` only labels the log line on failure.
    [[nodiscard]] bool initWithImageData(const uint8_t* data, size_t size,
                                         const std::string& name = "memory");
    // Copies width × height RGBA8 pixels, top row first.
    bool initWithRawData(const uint8_t* rgba, int width, int height);
    // Makes a width × height picture filled with one straight-alpha colour.
    bool initWithColor(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

    // Writes the picture: ".jpg"/".jpeg" as JPEG at `jpegQuality` (alpha dropped), anything
    // else as PNG (RGB when `isToRGB`, else RGBA). False plus one log line on failure.
    [[nodiscard]] bool saveToFile(const std::string& path, bool isToRGB = true,
                                  int jpegQuality = 90) const;

    // Mirrors the picture top-bottom (turns a bottom-first picture into a top-first one).
    void flipRows();

    // Width in pixels (0 when empty).
    int getWidth() const { return _width; }
    // Height in pixels (0 when empty).
    int getHeight() const { return _height; }
    // The RGBA8 bytes, row after row from the top, or nullptr when empty.
    uint8_t* getData() { return _data.empty() ? nullptr : _data.data(); }
    const uint8_t* getData() const { return _data.empty() ? nullptr : _data.data(); }
    // Hands the RGBA8 bytes over (no copy), leaving the image empty.
    std::vector<uint8_t> releaseData();
    // Number of bytes of getData().
    size_t getDataLen() const { return _data.size(); }
    // True once a picture is held.
    bool isValid() const { return _width > 0 && _height > 0; }
    // The pixel at (x, y), y counted from the top, as 0xRRGGBBAA; 0 outside the picture.
    uint32_t getPixel(int x, int y) const;

private:
    std::vector<uint8_t> _data;
    int _width = 0;
    int _height = 0;
};

}  // namespace eng
