#pragma once
// ImageCodec: PNG (libpng) and JPEG (libjpeg-turbo) in memory, to and from straight RGBA8.
//
// Every function reports failure through its return value and `error` (a short reason, no
// file name: the caller names the file in its one log line). Corrupt and truncated input is
// caught by the libraries' longjmp error paths and never crashes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace eng {
namespace codec {

// Which format a buffer holds, from its first bytes.
enum class Format { Unknown, Png, Jpeg };

// Guesses the format from the signature bytes.
Format detect(const uint8_t* data, size_t size);

// Reads a PNG's or JPEG's size and checks that the file is whole without decoding its pixels
// (a PNG's chunks with their checksums, a JPEG's segments and the markers in its scans): a
// picture is then decoded only when it is drawn. Fails on what the decoders would refuse for
// being cut short, damaged at a chunk or marker, or too large.
bool probe(const uint8_t* data, size_t size, int& width, int& height, std::string& error);

// Decodes a PNG of any colour type and depth into RGBA8 rows, top row first.
bool decodePng(const uint8_t* data, size_t size, std::vector<uint8_t>& rgba, int& width,
               int& height, std::string& error);

// Decodes a baseline or progressive JPEG into RGBA8 (alpha 255), top row first.
bool decodeJpeg(const uint8_t* data, size_t size, std::vector<uint8_t>& rgba, int& width,
                int& height, std::string& error);

// Encodes RGBA8 rows as a PNG; `keepAlpha` false writes RGB.
bool encodePng(const uint8_t* rgba, int width, int height, bool keepAlpha,
               std::vector<uint8_t>& out, std::string& error);

// Encodes RGBA8 rows as a JPEG at `quality` (1..100); alpha is dropped.
bool encodeJpeg(const uint8_t* rgba, int width, int height, int quality, std::vector<uint8_t>& out,
                std::string& error);

}  // namespace codec
}  // namespace eng
