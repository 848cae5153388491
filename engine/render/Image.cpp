/*
 * Holds one RGBA8 picture and moves it between files, memory and the codec functions. Loading
 * reads the whole file into memory, picks the decoder by the leading bytes and takes over the
 * result only on success; saving picks the encoder by the file extension instead. The methods that
 * fill the picture set the buffer and both sides together, so that the buffer holds width × height
 * × 4 bytes, which the row and pixel methods rely on.
 */
#include "engine/render/Image.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/render/ImageCodec.h"

namespace eng {

namespace {

// Compares only what follows the last dot, in lower case: "shot.v2.JPG" gives "jpg" and matches,
// while a path without a dot does not.
bool hasJpegExtension(const std::string& path) {
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos) {
        return false;
    }
    std::string ext = path.substr(dot + 1);
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == "jpg" || ext == "jpeg";
}

}  // namespace

bool Image::initWithFile(const std::string& path) {
    const std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty()) {
        return false;  // FileUtils has already said which file is missing
    }
    std::ifstream in(full, std::ios::binary);
    if (!in) {
        logWarning("Image: cannot open %s", full.c_str());
        return false;
    }
    // An empty file gives size 0, which ends in the "file is empty" message further on.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    return initWithImageData(bytes.data(), bytes.size(), full);
}

bool Image::probeFile(const std::string& path, int& width, int& height) {
    const std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty()) {
        return false;  // FileUtils has already said which file is missing
    }
    std::ifstream in(full, std::ios::binary);
    if (!in) {
        logWarning("Image: cannot open %s", full.c_str());
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    std::string error;
    // The bytes are dropped on return; only the two sides reach the caller.
    if (!codec::probe(bytes.data(), bytes.size(), width, height, error)) {
        logWarning("Image: cannot decode %s: %s", full.c_str(), error.c_str());
        return false;
    }
    return true;
}

bool Image::initWithImageData(const uint8_t* data, size_t size, const std::string& name) {
    // Decoding goes into locals, so a failure leaves the members as they were.
    std::vector<uint8_t> pixels;
    int w = 0;
    int h = 0;
    std::string error;
    bool ok = false;
    switch (codec::detect(data, size)) {
        case codec::Format::Png:
            ok = codec::decodePng(data, size, pixels, w, h, error);
            break;
        case codec::Format::Jpeg:
            ok = codec::decodeJpeg(data, size, pixels, w, h, error);
            break;
        case codec::Format::Unknown:
            error = size == 0 ? "file is empty" : "neither PNG nor JPEG";
            break;
    }
    if (!ok) {
        logWarning("Image: cannot decode %s: %s", name.c_str(), error.c_str());
        return false;
    }
    // Swapping takes over the decoded buffer without copying it; the previous pixels go away with
    // the local.
    _data.swap(pixels);
    _width = w;
    _height = h;
    return true;
}

std::vector<uint8_t> Image::releaseData() {
    std::vector<uint8_t> data;
    // The swap leaves _data empty, and with both sides at 0 isValid() turns false as well.
    data.swap(_data);
    _width = _height = 0;
    return data;
}

bool Image::initWithRawData(const uint8_t* rgba, int width, int height) {
    if (!rgba || width <= 0 || height <= 0) {
        return false;
    }
    // The cast makes the product size_t: 32768 × 16384 × 4 is 2147483648, one more than a 32-bit
    // int can hold.
    _data.assign(rgba, rgba + static_cast<size_t>(width) * height * 4);
    _width = width;
    _height = height;
    return true;
}

bool Image::initWithColor(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    if (width <= 0 || height <= 0) {
        return false;
    }
    _width = width;
    _height = height;
    _data.resize(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < _data.size(); i += 4) {
        _data[i] = r;
        _data[i + 1] = g;
        _data[i + 2] = b;
        _data[i + 3] = a;
    }
    return true;
}

bool Image::saveToFile(const std::string& path, bool isToRGB, int jpegQuality) const {
    if (!isValid()) {
        logWarning("Image: nothing to save to %s", path.c_str());
        return false;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    // Encoding finishes in memory before the file is opened, so a failed encode does not truncate
    // an existing file.
    const bool ok =
        hasJpegExtension(path)
            ? codec::encodeJpeg(_data.data(), _width, _height, jpegQuality, bytes, error)
            : codec::encodePng(_data.data(), _width, _height, !isToRGB, bytes, error);
    if (!ok) {
        logWarning("Image: cannot encode %s: %s", path.c_str(), error.c_str());
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so the check below also catches late write errors as
    // well as a failed open.
    out.close();
    if (!out) {
        logWarning("Image: cannot write %s", path.c_str());
        return false;
    }
    return true;
}

void Image::flipRows() {
    const size_t stride = static_cast<size_t>(_width) * 4;
    std::vector<uint8_t> tmp(stride);
    // With 5 rows this swaps 0 with 4 and 1 with 3 and leaves row 2 alone; with none, bottom
    // starts at -1 and nothing runs.
    for (int top = 0, bottom = _height - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = _data.data() + top * stride;
        uint8_t* b = _data.data() + bottom * stride;
        std::memcpy(tmp.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, tmp.data(), stride);
    }
}

uint32_t Image::getPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) {
        return 0;
    }
    // Pixel (1, 2) of a picture 4 wide starts at byte (2 × 4 + 1) × 4 = 36.
    const uint8_t* p = _data.data() + (static_cast<size_t>(y) * _width + x) * 4;
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

}  // namespace eng
