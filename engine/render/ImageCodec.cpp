/*
 * Turns PNG and JPEG bytes into RGBA8 pixels and back through libpng and libjpeg, and can check a
 * file's structure without decoding it. The public functions set up a state struct, call an inner
 * function that talks to the library, and then pass on the result or the error text. Library
 * errors arrive in callbacks that store the text in that state and longjmp back to the inner
 * function, which destroys the library's structs and returns false. Hence objects with destructors
 * belong in the state, owned by the outer function, and not in the frames that are jumped over.
 */
#include "engine/render/ImageCodec.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

namespace eng {
namespace codec {

namespace {

// Pictures larger than this on either side are treated as corrupt headers.
constexpr int kMaxSide = 16384;
// The largest picture the game could ever load (a 2x background is under 5 megapixels):
// checked before anything is allocated, so a tiny file cannot ask for a gigabyte.
constexpr uint64_t kMaxPixels = 4096ull * 4096ull;

// Everything that changes after setjmp lives here, outside the frame that calls setjmp, so
// nothing the error path reads is left indeterminate by longjmp.
struct DecodeState {
    const uint8_t* data = nullptr;
    size_t size = 0;
    // Read position in data; it never passes size, so size - pos cannot wrap around.
    size_t pos = 0;
    // The caller's vector, not owned here; finishDecode clears it after a failure.
    std::vector<uint8_t>* rgba = nullptr;
    // One pointer per row into rgba, valid only as long as rgba is not resized.
    std::vector<uint8_t*> rows;
    int width = 0;
    int height = 0;
    std::string error;
};

// ---- PNG -----------------------------------------------------------------------------------

void pngError(png_structp png, png_const_charp message) {
    // The error pointer is the state given to png_create_read_struct. libpng does not allow an
    // error handler to return, hence the jump.
    auto* state = static_cast<DecodeState*>(png_get_error_ptr(png));
    state->error = message ? message : "unknown PNG error";
    png_longjmp(png, 1);
}

// Replaces libpng's default handler, which prints to stderr; reader and writer share it.
void pngWarning(png_structp, png_const_charp) {}

void pngRead(png_structp png, png_bytep out, png_size_t count) {
    auto* state = static_cast<DecodeState*>(png_get_io_ptr(png));
    // With 100 bytes in all and 90 read, 10 are left, so a request for 16 fails. png_error does
    // not return, so the copy runs only when enough bytes remain.
    if (state->size - state->pos < count) {
        png_error(png, "file ends too early");
    }
    std::memcpy(out, state->data + state->pos, count);
    state->pos += count;
}

// Reads the header, checks the size, has libpng convert the layout to 8-bit RGBA, and only then
// allocates and reads the rows. On failure state->error holds the reason.
bool decodePngInto(DecodeState* state) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, state, pngError, pngWarning);
    if (!png) {
        state->error = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        state->error = "out of memory";
        return false;
    }
    // Every later libpng error comes back here through pngError, which has already stored the
    // text. The calls above report failure by returning null instead.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, state, pngRead);
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_read_info(png, info);

    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    // The side limits alone would let through 16384 × 16384, which is 268435456 pixels. The
    // product is taken in 64 bits, and 16384 × 1024, exactly the limit of 16777216, still passes.
    if (static_cast<uint64_t>(w) * h > kMaxPixels) {
        png_error(png, "picture too large");
    }
    const int colorType = png_get_color_type(png, info);
    // Expands palettes to RGB, low-bit grey to 8 bits and a tRNS chunk to a full alpha channel.
    png_set_expand(png);
    png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    // Opaque alpha is added only if the file has no transparency at all; with a tRNS chunk the
    // expansion above already makes the fourth channel.
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    }
    // Makes png_read_image run all the passes of an interlaced file; it has to be set before the
    // info is updated.
    png_set_interlace_handling(png);
    // Applies the requested conversions to info, so the row size checked next is that of the
    // output and not of the file.
    png_read_update_info(png, info);
    // The row pointers below are spaced w × 4 bytes apart, so any other row size would make libpng
    // write across rows.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) {
        png_error(png, "unsupported pixel layout");
    }

    state->width = static_cast<int>(w);
    state->height = static_cast<int>(h);
    state->rgba->assign(static_cast<size_t>(w) * h * 4, 0);
    state->rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) {
        state->rows[y] = state->rgba->data() + static_cast<size_t>(y) * w * 4;
    }
    png_read_image(png, state->rows.data());
    // Reads on to the end chunk, so a file cut off after its pixels still fails.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// Lives in encodePng's frame, so its vectors outlast a longjmp. rgb is filled only when alpha is
// dropped; otherwise rows points straight into the caller's pixels.
struct PngWriteState {
    std::vector<uint8_t>* out = nullptr;
    std::vector<uint8_t> rgb;
    std::vector<const uint8_t*> rows;
    std::string error;
};

void pngWriteError(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngWriteState*>(png_get_error_ptr(png));
    state->error = message ? message : "unknown PNG error";
    png_longjmp(png, 1);
}

void pngWrite(png_structp png, png_bytep data, png_size_t count) {
    auto* state = static_cast<PngWriteState*>(png_get_io_ptr(png));
    // libpng hands over its output in pieces, so each one is appended; encodePng empties the
    // vector beforehand.
    state->out->insert(state->out->end(), data, data + count);
}

// Nothing to flush, as the output goes to memory; passing a function keeps libpng from using its
// default, which expects a FILE.
void pngFlush(png_structp) {}

bool encodePngFrom(PngWriteState* state, const uint8_t* rgba, int width, int height,
                   bool keepAlpha) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, state, pngWriteError, pngWarning);
    if (!png) {
        state->error = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        state->error = "out of memory";
        return false;
    }
    // Later errors land here with the text stored; bytes already written stay in the output until
    // encodePng clears it.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, state, pngWrite, pngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 keepAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 3);  // screenshots: fast beats small
    png_write_info(png, info);
    state->rows.resize(static_cast<size_t>(height));
    if (keepAlpha) {
        for (int y = 0; y < height; ++y) {
            state->rows[y] = rgba + static_cast<size_t>(y) * width * 4;
        }
    } else {
        // Sized once before the row pointers are taken, as growing it later would leave them
        // dangling.
        state->rgb.resize(static_cast<size_t>(width) * height * 3);
        for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) {
            // Copies three of every four bytes: pixel 2 goes from bytes 8 to 10 of rgba to bytes 6
            // to 8 of rgb.
            std::memcpy(&state->rgb[i * 3], &rgba[i * 4], 3);
        }
        for (int y = 0; y < height; ++y) {
            state->rows[y] = state->rgb.data() + static_cast<size_t>(y) * width * 3;
        }
    }
    // The cast only satisfies the signature, which lacks const; libpng copies each row before
    // filtering it.
    png_write_image(png, const_cast<png_bytepp>(state->rows.data()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// ---- JPEG ----------------------------------------------------------------------------------

struct JpegError {
    // Has to stay the first member: the library keeps a pointer to pub, and jpegErrorExit casts it
    // back to the whole struct.
    jpeg_error_mgr pub;
    jmp_buf jump;
    std::string* error;
};

[[noreturn]] void jpegErrorExit(j_common_ptr cinfo) {
    // Formats the message into the caller's string before jumping, because the library's own data
    // is destroyed after the jump. error_exit must not return.
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    char buffer[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, buffer);
    *err->error = buffer;
    std::longjmp(err->jump, 1);
}

// A warning while decoding means damaged data (most often a truncated file, which the library
// would otherwise pad with grey): fail instead of showing a broken picture.
void jpegEmitMessage(j_common_ptr cinfo, int level) {
    // Negative levels are warnings; zero and above are trace messages, which are ignored.
    if (level < 0) {
        jpegErrorExit(cinfo);
    }
}

// Keeps the library from printing to stderr; errors are reported through the error string.
void jpegSilence(j_common_ptr) {}

// Follows the library's fixed order: create, set the source, read the header, choose the output
// format, start, read rows, finish, destroy. Each way out destroys cinfo.
bool decodeJpegInto(DecodeState* state) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = jpegErrorExit;
    err.pub.emit_message = jpegEmitMessage;
    err.pub.output_message = jpegSilence;
    err.error = &state->error;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, state->data, static_cast<unsigned long>(state->size));
    jpeg_read_header(&cinfo, TRUE);
    // Tested right after the header, before the decoder starts and the pixel buffer is allocated.
    if (cinfo.image_width == 0 || cinfo.image_height == 0 ||
        cinfo.image_width > static_cast<JDIMENSION>(kMaxSide) ||
        cinfo.image_height > static_cast<JDIMENSION>(kMaxSide) ||
        static_cast<uint64_t>(cinfo.image_width) * cinfo.image_height > kMaxPixels) {
        state->error = "picture size out of range";
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // A libjpeg-turbo colour space that writes four bytes per pixel with opaque alpha. Reading the
    // header sets the default output format, so this has to come after it and before the start.
    cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    state->width = static_cast<int>(cinfo.output_width);
    state->height = static_cast<int>(cinfo.output_height);
    state->rgba->assign(static_cast<size_t>(state->width) * state->height * 4, 0);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = state->rgba->data() + static_cast<size_t>(cinfo.output_scanline) *
                                                 static_cast<size_t>(state->width) * 4;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// buffer is allocated by the library with malloc, and encodeJpeg has to free it whether or not
// encoding worked.
struct JpegWriteState {
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::string error;
};

bool encodeJpegFrom(JpegWriteState* state, const uint8_t* rgba, int width, int height,
                    int quality) {
    jpeg_compress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = jpegErrorExit;
    err.pub.output_message = jpegSilence;
    err.error = &state->error;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    // A null buffer with size 0 makes the library allocate one and grow it as needed.
    jpeg_mem_dest(&cinfo, &state->buffer, &state->size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_RGBA;  // the fourth byte is skipped: JPEG has no alpha
    // The defaults depend on in_color_space, so that is set before; the quality comes after, or
    // the defaults would overwrite it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgba) +
                       static_cast<size_t>(cinfo.next_scanline) * static_cast<size_t>(width) * 4;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Writes out what is still pending and stores the final buffer and size in the state, so
    // neither may be used earlier.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

}  // namespace

// Goes by the leading bytes alone, so a wrongly named file is still recognised. Null data or too
// few bytes give Unknown.
Format detect(const uint8_t* data, size_t size) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (data && size >= 8 && std::memcmp(data, kPng, 8) == 0) {
        return Format::Png;
    }
    if (data && size >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff) {
        return Format::Jpeg;
    }
    return Format::Unknown;
}

namespace {

// The caller must make sure four bytes are readable; 00 00 01 00 gives 256.
uint32_t bigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// The same limits as the decoders use. 8192 × 4096 fails although each side fits, since its
// 33554432 pixels exceed the maximum.
bool sizeInRange(uint64_t w, uint64_t h, std::string& error) {
    if (w == 0 || h == 0 || w > uint64_t(kMaxSide) || h > uint64_t(kMaxSide) ||
        w * h > kMaxPixels) {
        error = "picture size out of range";
        return false;
    }
    return true;
}

// Walks the chunks from the header to the end chunk and compares each checksum, without inflating
// the pixel data. Width and height are stored as soon as the header is read, so they may be set
// even when a later chunk fails; only the return value counts.
bool probePng(const uint8_t* data, size_t size, int& width, int& height, std::string& error) {
    // Skips the signature, which detect has already matched, so size is at least 8 here.
    size_t pos = 8;
    bool header = false, pixels = false;
    while (true) {
        // A chunk has 12 bytes besides its data: length, type and checksum, 4 each.
        if (size - pos < 12) {
            error = "file ends too early";
            return false;
        }
        const uint32_t length = bigEndian32(data + pos);
        const uint8_t* type = data + pos + 4;
        // Written as a subtraction so that a huge length cannot overflow: with 60 bytes left, a
        // length of 50 fails because only 48 can be data.
        if (length > size - pos - 12) {
            error = "file ends too early";
            return false;
        }
        // The checksum covers the type and the data but not the length field, hence the start at
        // type and the extra 4.
        const uint32_t crc =
            static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), type, static_cast<uInt>(length) + 4));
        if (crc != bigEndian32(type + 4 + length)) {
            error = "a chunk's checksum does not match (damaged data)";
            return false;
        }
        if (!header) {
            // The header has to be the first chunk, and its 13 bytes of data begin with width and
            // height.
            if (std::memcmp(type, "IHDR", 4) != 0 || length < 13) {
                error = "no picture header";
                return false;
            }
            header = true;
            const uint32_t w = bigEndian32(type + 4);
            const uint32_t h = bigEndian32(type + 8);
            if (!sizeInRange(w, h, error)) {
                return false;
            }
            width = static_cast<int>(w);
            height = static_cast<int>(h);
        }
        pixels = pixels || std::memcmp(type, "IDAT", 4) == 0;
        // A header with 13 data bytes moves pos from 8 to 8 + 12 + 13 = 33, the start of the next
        // chunk.
        pos += 12 + size_t(length);
        // The walk ends at this chunk, so bytes after it are not looked at.
        if (std::memcmp(type, "IEND", 4) == 0) {
            if (!pixels) {
                error = "no pixel data";
            }
            return pixels;
        }
    }
}

// Walks the marker segments and steps through each scan's coded data up to the end marker, without
// decoding. As in probePng, the sides may be set although the result is false.
bool probeJpeg(const uint8_t* data, size_t size, int& width, int& height, std::string& error) {
    // Skips the two bytes of the start marker, which detect has already matched.
    size_t pos = 2;
    bool frame = false, scan = false;
    while (true) {
        // The next marker (fill bytes may stand before it).
        if (pos >= size || data[pos] != 0xff) {
            error = scan || pos >= size ? "file ends too early" : "damaged marker";
            return false;
        }
        while (pos < size && data[pos] == 0xff) {
            ++pos;
        }
        if (pos >= size) {
            error = "file ends too early";
            return false;
        }
        const uint8_t marker = data[pos++];
        if (marker == 0xd9) {  // end of picture
            if (!frame || !scan) {
                error = "no picture data";
            }
            return frame && scan;
        }
        // These markers carry no length field, so none of them can start a segment here.
        if (marker == 0x00 || marker == 0xd8 || (marker >= 0xd0 && marker <= 0xd7) ||
            marker == 0x01) {
            error = "damaged marker";
            return false;
        }
        if (size - pos < 2) {
            error = "file ends too early";
            return false;
        }
        // The length is big-endian and counts its own two bytes, so less than 2 is impossible.
        const size_t length = (size_t(data[pos]) << 8) | data[pos + 1];
        if (length < 2 || length > size - pos) {
            error = length < 2 ? "damaged marker" : "file ends too early";
            return false;
        }
        // Frame headers use 0xc0 to 0xcf except for 0xc4, 0xc8 and 0xcc, which have other
        // meanings.
        const bool sof =
            marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (sof) {
            if (length < 7) {
                error = "damaged frame header";
                return false;
            }
            // After the length (2 bytes) and the sample precision (1) come height, then width; 04
            // 38 reads as 1080. That is why at least 7 bytes are needed.
            const uint32_t h = (uint32_t(data[pos + 3]) << 8) | data[pos + 4];
            const uint32_t w = (uint32_t(data[pos + 5]) << 8) | data[pos + 6];
            if (!sizeInRange(w, h, error)) {
                return false;
            }
            width = static_cast<int>(w);
            height = static_cast<int>(h);
            frame = true;
        }
        // Lands on the next marker or, after a scan header, on the first byte of coded data.
        pos += length;
        if (marker != 0xda) {
            continue;
        }
        // The scan's coded data: a 0xff in it is a stuffed zero, a restart marker or the marker
        // that ends the scan; anything else is damage.
        if (!frame) {
            error = "scan before the frame header";
            return false;
        }
        scan = true;
        while (pos < size) {
            if (data[pos] != 0xff) {
                ++pos;
                continue;
            }
            size_t next = pos + 1;
            while (next < size && data[next] == 0xff) {
                ++next;
            }
            // Only 0xff bytes are left. pos stays on the first of them, and the outer loop then
            // reports that the file ends too early.
            if (next >= size) {
                break;
            }
            const uint8_t m = data[next];
            if (m == 0x00 || (m >= 0xd0 && m <= 0xd7)) {
                pos = next + 1;
                continue;
            }
            // Markers that may follow a scan: end of picture, tables, another scan, restart
            // interval, application data and comments. Further scans occur in progressive files.
            const bool known = m == 0xd9 || m == 0xc4 || m == 0xda || m == 0xdb || m == 0xdd ||
                               (m >= 0xe0 && m <= 0xef) || m == 0xfe;
            if (!known) {
                error = "damaged data in a scan";
                return false;
            }
            // Leaves pos on the 0xff, so the outer loop reads this marker as the next segment.
            break;
        }
    }
}

}  // namespace

bool probe(const uint8_t* data, size_t size, int& width, int& height, std::string& error) {
    switch (detect(data, size)) {
        case Format::Png:
            return probePng(data, size, width, height, error);
        case Format::Jpeg:
            return probeJpeg(data, size, width, height, error);
        case Format::Unknown:
            break;
    }
    error = size == 0 ? "file is empty" : "neither PNG nor JPEG";
    return false;
}

// Hands a decoder's result to the caller: the size on success, the reason and no pixels on
// failure.
static bool finishDecode(bool ok, const DecodeState& state, std::vector<uint8_t>& rgba, int& width,
                         int& height, std::string& error) {
    if (!ok) {
        // Decoding may have stopped with some rows filled, so the partial pixels are dropped.
        // width and height keep the caller's values.
        rgba.clear();
        error = state.error;
        return false;
    }
    width = state.width;
    height = state.height;
    return true;
}

bool decodePng(const uint8_t* data, size_t size, std::vector<uint8_t>& rgba, int& width,
               int& height, std::string& error) {
    DecodeState state;
    state.data = data;
    // Null data counts as empty, so the first read fails with an ordinary error instead of reading
    // through null.
    state.size = data ? size : 0;
    state.rgba = &rgba;
    // The state is passed by reference and read inside finishDecode, after decoding has run, so
    // the order in which the arguments are evaluated does not matter.
    return finishDecode(decodePngInto(&state), state, rgba, width, height, error);
}

bool decodeJpeg(const uint8_t* data, size_t size, std::vector<uint8_t>& rgba, int& width,
                int& height, std::string& error) {
    if (!data || size < 4) {
        error = "file ends too early";
        return false;
    }
    DecodeState state;
    state.data = data;
    state.size = size;
    state.rgba = &rgba;
    return finishDecode(decodeJpegInto(&state), state, rgba, width, height, error);
}

bool encodePng(const uint8_t* rgba, int width, int height, bool keepAlpha,
               std::vector<uint8_t>& out, std::string& error) {
    if (!rgba || width <= 0 || height <= 0) {
        error = "empty picture";
        return false;
    }
    PngWriteState state;
    out.clear();
    state.out = &out;
    if (!encodePngFrom(&state, rgba, width, height, keepAlpha)) {
        // pngWrite may already have appended part of a file before the error.
        out.clear();
        error = state.error;
        return false;
    }
    return true;
}

bool encodeJpeg(const uint8_t* rgba, int width, int height, int quality, std::vector<uint8_t>& out,
                std::string& error) {
    if (!rgba || width <= 0 || height <= 0) {
        error = "empty picture";
        return false;
    }
    // Out-of-range values are clamped, not refused: 0 becomes 1 and 250 becomes 100.
    if (quality < 1)
        quality = 1;
    if (quality > 100)
        quality = 100;
    JpegWriteState state;
    const bool ok = encodeJpegFrom(&state, rgba, width, height, quality);
    if (ok) {
        out.assign(state.buffer, state.buffer + state.size);
    } else {
        error = state.error;
        out.clear();
    }
    // Runs after the copy into out and on failure too; free accepts null if nothing was allocated.
    std::free(state.buffer);
    return ok;
}

}  // namespace codec
}  // namespace eng
