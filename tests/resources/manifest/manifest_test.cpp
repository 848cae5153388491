// Walks manifest.txt, the list of every resource the game asks for, and shows that each one is
// where the game's search paths find it and that it loads: pictures decode, layouts hold their
// widgets, armatures their bones and movements, property lists the structure the game reads,
// sounds decode and the font has its glyphs.

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <jpeglib.h>
#include <png.h>
#include <pugixml.hpp>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#ifdef KV_HAVE_MIXER
#include <SDL.h>
#include <SDL_mixer.h>
#endif

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The game's search path order with no language folder: res-normal, then audio, then fonts.
const std::vector<std::string> kSearchPaths = {"res-normal", "audio", "fonts"};

// Returns the path of the first hit in kSearchPaths order, so a name present in both res-normal
// and audio comes from res-normal. An empty string means not found, and callers test for that. A
// directory of the same name does not count as a hit.
std::string resolve(const std::string& name) {
    for (const auto& dir : kSearchPaths) {
        fs::path p = fs::path(KV_SOURCE_RESOURCE_DIR) / dir / name;
        if (fs::is_regular_file(p)) {
            return p.string();
        }
    }
    return "";
}

// Music is asked for as "x.m4a", which the mixer cannot decode; the audio layer plays the
// "x.ogg" beside that name instead, so that is the file that must be there.
std::string resolveSound(const std::string& name) {
    // The exact name is tried first. If an "x.m4a" does exist it is returned as it stands, and
    // SoundsDecode then rejects it by its extension.
    std::string found = resolve(name);
    if (found.empty() && fs::path(name).extension() == ".m4a") {
        found = resolve(fs::path(name).replace_extension(".ogg").string());
    }
    return found;
}

// Binary mode keeps the bytes unchanged, which the frame and page walkers below depend on because
// they count offsets. A file that cannot be opened gives an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Strips blanks at both ends. The "\r" is in the set so that a manifest saved with CRLF line ends
// reads the same. A string of blanks alone gives "", because b is then npos and must not reach
// substr.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    size_t e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// One line of manifest.txt, cut at its '|' signs.
struct Entry {
    std::string check;
    // What follows the name depends on check. A widget has its kind, its name and optionally an
    // enclosing widget; an armature has its inner name; a bone has its name; a movement has its
    // name and then "loops", "any" or another word.
    std::vector<std::string> fields;  // fields[0] is always the resource name
    // Counted from 1, for failure messages.
    int line;
};

// Parses the file on the first call and keeps the list for the rest of the run, so the tests share
// one copy and the reference stays valid. If the file cannot be opened the list is empty;
// ListsEveryKindOfResource then fails, while the tests that merely loop over entries find nothing
// to check.
const std::vector<Entry>& manifest() {
    static const std::vector<Entry> entries = [] {
        std::vector<Entry> out;
        std::ifstream in(std::string(KV_MANIFEST_DIR) + "/manifest.txt");
        std::string line;
        int n = 0;
        while (std::getline(in, line)) {
            // Counted before blank and '#' lines are skipped, so the number matches what an editor
            // shows.
            ++n;
            if (trim(line).empty() || trim(line)[0] == '#') {
                continue;
            }
            Entry e{"", {}, n};
            std::stringstream parts(line);
            std::string part;
            // The first non-empty part becomes check and later ones are appended to fields.
            // "widget|a.json|any|ok" gives check "widget" and fields {"a.json", "any", "ok"}. An
            // empty part in the middle is kept as an empty field, but nothing is added after a
            // trailing '|'.
            while (std::getline(parts, part, '|')) {
                (e.check.empty() ? e.check : e.fields.emplace_back()) = trim(part);
            }
            out.push_back(e);
        }
        return out;
    }();
    return entries;
}

// Returns copies in manifest order. A check name that matches no line gives an empty list, so a
// loop over it does nothing.
std::vector<Entry> entriesOf(const std::string& check) {
    std::vector<Entry> out;
    for (const auto& e : manifest()) {
        if (e.check == check) {
            out.push_back(e);
        }
    }
    return out;
}

// ---- pictures ------------------------------------------------------------------------------

struct Picture {
    int width = 0;
    int height = 0;
    // Empty means the decode succeeded; width and height are meaningful only then.
    std::string error;
};

// Uses libpng's simplified interface: the begin call reads the header, the finish call decodes the
// pixels. The whole picture is decoded, so damage beyond the header is found too.
Picture decodePng(const std::string& path) {
    Picture pic;
    png_image image;
    // libpng requires the structure to be zeroed and its version set before the begin call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        pic.error = image.message;
        return pic;
    }
    // Must come after the begin call, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which depends on it. With RGBA a 10 x 20 picture needs 10 * 20 * 4 = 800
    // bytes.
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, matching the buffer size above. No background
    // colour is needed since alpha is kept, and no colour map since the format has none.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        pic.error = image.message;
        png_image_free(&image);
        return pic;
    }
    pic.width = static_cast<int>(image.width);
    pic.height = static_cast<int>(image.height);
    return pic;
}

// libjpeg only knows about mgr, and the error handler casts that pointer back to JpegError. This
// works because mgr is the first member, so keep it first.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// Decodes from memory, row by row, and throws the pixels away; just the size and the fact that
// decoding got to the end matter.
Picture decodeJpeg(const std::string& path) {
    Picture pic;
    std::string data = readFile(path);
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    // libjpeg's default error_exit ends the process, which would take the whole test run with it.
    // This one jumps back to the setjmp below. The lambda captures nothing, so it can convert to
    // the plain function pointer libjpeg expects.
    err.mgr.error_exit = [](j_common_ptr c) {
        std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1);
    };
    // Returns 0 when first reached and 1 after a longjmp. It has to stand before the first libjpeg
    // call that can fail, or the handler would jump to an unset buffer.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        pic = Picture{0, 0, "not a decodable JPEG"};
        return pic;
    }
    jpeg_create_decompress(&cinfo);
    // libjpeg reads straight from this buffer, so data has to live until decompression is over.
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.data()), data.size());
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    // The output sizes are known only after jpeg_start_decompress. A row 100 pixels wide with 3
    // components takes 300 bytes.
    std::vector<unsigned char> row(cinfo.output_width * cinfo.output_components);
    // Each read moves output_scanline on by the rows delivered, which is what ends the loop.
    // jpeg_finish_decompress raises an error if rows are left unread.
    while (cinfo.output_scanline < cinfo.output_height) {
        unsigned char* rows[] = {row.data()};
        jpeg_read_scanlines(&cinfo, rows, 1);
    }
    pic.width = static_cast<int>(cinfo.output_width);
    pic.height = static_cast<int>(cinfo.output_height);
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return pic;
}

// The decoder is chosen by extension alone and the comparison is case-sensitive, so ".PNG" or
// ".jpeg" is reported as a problem.
Picture decodePicture(const std::string& path) {
    std::string ext = fs::path(path).extension().string();
    if (ext == ".png") {
        return decodePng(path);
    }
    if (ext == ".jpg") {
        return decodeJpeg(path);
    }
    return Picture{0, 0, "not a picture the game reads"};
}

// Checks one picture file; returns "" when it decodes to a non-empty picture.
std::string pictureProblem(const std::string& path) {
    // An empty path is what resolve returns for a miss, so callers can pass its result straight
    // in.
    if (path.empty()) {
        return "missing";
    }
    Picture pic = decodePicture(path);
    if (!pic.error.empty()) {
        return pic.error;
    }
    if (pic.width <= 0 || pic.height <= 0) {
        return "empty picture";
    }
    return "";
}

// ---- property lists ------------------------------------------------------------------------

// A plist value as the game's file utility reads it: dictionaries, arrays and scalars as text.
struct PValue {
    // Tells which member holds the value: dict for Dict, array for Array, and text for the rest.
    enum Kind { Dict, Array, String, Number, Bool } kind = String;
    std::map<std::string, PValue> dict;
    std::vector<PValue> array;
    // Numbers stay as written and are converted by the test that needs them. A Bool holds its tag
    // name, "true" or "false".
    std::string text;
};

// Converts a node and, by recursion, everything below it. An unknown tag or a malformed dictionary
// gives nullopt, which each level passes up, so one bad value deep inside rejects the whole list.
std::optional<PValue> readPValue(const pugi::xml_node& node) {
    PValue v;
    std::string tag = node.name();
    if (tag == "dict") {
        v.kind = PValue::Dict;
        // Takes children in pairs. The body sets k to the value node, and the loop step then moves
        // to the next key. This relies on pugixml's default parsing, which drops comments and
        // whitespace between elements.
        for (pugi::xml_node k = node.first_child(); k; k = k.next_sibling()) {
            pugi::xml_node value = k.next_sibling();
            // Rejects an element standing where a key should be, and a last key with no value
            // after it.
            if (std::string(k.name()) != "key" || !value) {
                return std::nullopt;
            }
            auto child = readPValue(value);
            if (!child) {
                return std::nullopt;
            }
            // If a key is repeated, the later value replaces the earlier one.
            v.dict[k.text().get()] = *child;
            k = value;
        }
    } else if (tag == "array") {
        v.kind = PValue::Array;
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            auto child = readPValue(c);
            if (!child) {
                return std::nullopt;
            }
            v.array.push_back(*child);
        }
    } else if (tag == "string") {
        v.text = node.text().get();
    } else if (tag == "real" || tag == "integer") {
        v.kind = PValue::Number;
        v.text = node.text().get();
    } else if (tag == "true" || tag == "false") {
        v.kind = PValue::Bool;
        v.text = tag;
    } else {
        return std::nullopt;
    }
    return v;
}

// Gives nullopt for a file that does not load or parse, has no plist element, or has an empty one.
// The result holds its own copies of the text, so it outlives the XML document.
std::optional<PValue> readPlist(const std::string& path) {
    pugi::xml_document doc;
    if (!doc.load_file(path.c_str())) {
        return std::nullopt;
    }
    pugi::xml_node root = doc.child("plist").first_child();
    if (!root) {
        return std::nullopt;
    }
    return readPValue(root);
}

// A pen colour: four decimal numbers 0-255 separated by commas, optionally in braces, as the
// game's colour parser reads them.
std::optional<std::array<int, 4>> parsePenColour(std::string text) {
    // The size test keeps a lone "{" from being treated as a pair. "{255, 0, 0, 128}" becomes
    // "255, 0, 0, 128" and ends as {255, 0, 0, 128}.
    if (text.size() > 1 && text.front() == '{' && text.back() == '}') {
        text = text.substr(1, text.size() - 2);
    }
    std::array<int, 4> rgba{};
    std::stringstream parts(text);
    std::string part;
    size_t n = 0;
    while (std::getline(parts, part, ',')) {
        part = trim(part);
        // The order matters. Testing n first stops a fifth number from being written past the
        // array, and the length and digit tests make sure std::stoi gets something it can convert.
        // Signs and decimal points fail the digit test, and "256" fails the last one.
        if (n == 4 || part.empty() || part.size() > 3 ||
            !std::all_of(part.begin(), part.end(), ::isdigit) || std::stoi(part) > 255) {
            return std::nullopt;
        }
        rgba[n++] = std::stoi(part);
    }
    // Fewer than four numbers is a failure too; missing ones are not filled in.
    if (n != 4) {
        return std::nullopt;
    }
    return rgba;
}

// ---- layouts -------------------------------------------------------------------------------

// Calls fn(widget, ancestors) for every widget of the tree, children and pages alike.
void walkWidgets(const json& w, std::vector<const json*>& ancestors,
                 const std::function<void(const json&, const std::vector<const json*>&)>& fn) {
    // The callback runs before the push, so ancestors holds just the enclosing widgets, outermost
    // first, and not the widget itself. The pop at the end restores the list for the next sibling.
    // The pointers refer into the caller's document, which must not change during the walk.
    fn(w, ancestors);
    ancestors.push_back(&w);
    for (const char* key : {"children", "pages"}) {
        if (w.contains(key) && w[key].is_array()) {
            for (const auto& child : w[key]) {
                walkWidgets(child, ancestors, fn);
            }
        }
    }
    ancestors.pop_back();
}

// Widget properties whose string value is a picture name. A picture property absent from this list
// is not checked by the layout test.
const std::vector<std::string> kPictureKeys = {
    "image",      "normal",      "pressed", "disabled",     "box",
    "boxPressed", "boxDisabled", "tick",    "tickDisabled", "backgroundImage",
    "track",      "progress",    "thumb",   "thumbPressed", "thumbDisabled"};

// ---- sounds --------------------------------------------------------------------------------

// Walks the MPEG audio frames of a file; returns the seconds of sound, or a problem.
std::string mp3Problem(const std::string& data, double& seconds) {
    size_t pos = 0;
    // An ID3v2 tag may precede the sound. Its 10-byte header ends in a size of four bytes with 7
    // useful bits each. Bytes 0, 0, 2, 1 give 2 * 128 + 1 = 257, so the first frame is expected at
    // byte 267.
    if (data.compare(0, 3, "ID3") == 0 && data.size() > 10) {
        size_t size = ((data[6] & 0x7F) << 21) | ((data[7] & 0x7F) << 14) |
                      ((data[8] & 0x7F) << 7) | (data[9] & 0x7F);
        pos = 10 + size;
    }
    // Layer III bit rates in kbit/s by header index, for MPEG-1 here and for MPEG-2 and 2.5 in
    // kRates2. Slot 0 is a filler and there is no slot 15, because both indexes are rejected
    // before the lookup.
    static const int kRates1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static const int kRates2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static const int kFreqs[] = {44100, 48000, 32000};
    size_t frames = 0;
    long samples = 0;
    long sampleRate = 0;
    // A frame header is 4 bytes. Each pass must land exactly on the next header, so a wrong length
    // or stray bytes show up as a missing frame.
    while (pos + 4 <= data.size()) {
        // An ID3v1 tag is exactly the last 128 bytes and starts with "TAG". It is not a frame, so
        // the walk stops there.
        if (data.size() - pos == 128 && data.compare(pos, 3, "TAG") == 0) {
            break;
        }
        auto b = [&](size_t i) { return static_cast<unsigned char>(data[pos + i]); };
        // A header begins with 11 set bits: the whole first byte and the top three bits of the
        // second.
        if (b(0) != 0xFF || (b(1) & 0xE0) != 0xE0) {
            return "no MPEG frame at byte " + std::to_string(pos);
        }
        int version = (b(1) >> 3) & 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
        int layer = (b(1) >> 1) & 3;    // 1: layer III
        int rateIndex = b(2) >> 4;
        int freqIndex = (b(2) >> 2) & 3;
        int padding = (b(2) >> 1) & 1;
        // Turns down reserved values and other layers. This has to precede the table lookups,
        // since frequency index 3 and rate index 15 lie outside the arrays.
        if (version == 1 || layer != 1 || rateIndex == 0 || rateIndex == 15 || freqIndex == 3) {
            return "bad MPEG layer III header at byte " + std::to_string(pos);
        }
        bool mpeg1 = version == 3;
        // MPEG-2 halves the MPEG-1 frequencies and MPEG-2.5 quarters them: 44100 becomes 22050 or
        // 11025.
        long freq = kFreqs[freqIndex] >> (mpeg1 ? 0 : (version == 2 ? 1 : 2));
        long kbps = mpeg1 ? kRates1[rateIndex] : kRates2[rateIndex];
        // Frame length in bytes, rounded down. At 128 kbit/s and 44100 Hz it is 144 * 128000 /
        // 44100 = 417, or 418 with padding. The factor is 72 for the lower versions because their
        // frames hold half the samples.
        size_t length = (mpeg1 ? 144 : 72) * kbps * 1000 / freq + padding;
        pos += length;
        samples += mpeg1 ? 1152 : 576;
        sampleRate = freq;
        ++frames;
    }
    // pos beyond the end means the last header promised more bytes than the file has. Testing for
    // no frames also keeps sampleRate from being 0 in the division below.
    if (frames == 0 || pos > data.size()) {
        return frames == 0 ? "no MPEG frames" : "last frame cut short";
    }
    // The last frame's rate is applied to the whole file. 1000 MPEG-1 frames at 44100 Hz make
    // 1152000 / 44100, about 26.1 seconds.
    seconds = static_cast<double>(samples) / static_cast<double>(sampleRate);
    return "";
}

// Checks the Ogg pages of a Vorbis file; returns the seconds of sound, or a problem.
std::string oggProblem(const std::string& data, double& seconds) {
    size_t pos = 0;
    long rate = 0;
    int64_t lastGranule = 0;
    bool ended = false;
    while (pos < data.size()) {
        // The fixed part of a page header is 27 bytes; the table of segment sizes follows it.
        if (data.compare(pos, 4, "OggS") != 0 || pos + 27 > data.size()) {
            return "no Ogg page at byte " + std::to_string(pos);
        }
        auto b = [&](size_t i) { return static_cast<unsigned char>(data[pos + i]); };
        int segments = b(26);
        if (pos + 27 + segments > data.size()) {
            return "Ogg page cut short";
        }
        // The body length is the sum of the segment sizes, so a table of 255, 255, 10 means 520
        // bytes.
        size_t body = 0;
        for (int i = 0; i < segments; ++i) {
            body += b(27 + i);
        }
        size_t start = pos + 27 + segments;
        if (pos == 0) {
            if (data.compare(start, 7, "\x01vorbis") != 0) {
                return "first Ogg packet is not a Vorbis identification header";
            }
            // The first page carries the identification header: 7 bytes of marker, 4 of version, 1
            // of channels, then the sample rate with its lowest byte first. Bytes 44 AC 00 00 in
            // hex give 44100.
            for (int i = 0; i < 4; ++i) {
                rate |= static_cast<long>(static_cast<unsigned char>(data[start + 12 + i]))
                        << (8 * i);
            }
        }
        // The granule position sits in bytes 6 to 13, lowest byte first, hence the loop from the
        // top down. For Vorbis it counts the samples finished by the end of the page.
        int64_t granule = 0;
        for (int i = 7; i >= 0; --i) {
            granule = (granule << 8) | b(6 + i);
        }
        // A page on which no packet finishes carries -1, and taking the maximum ignores it.
        lastGranule = std::max(lastGranule, granule);
        // Bit 4 of the flags marks the end of the stream. It is overwritten on each page, so what
        // remains after the loop is the last page's flag.
        ended = (b(5) & 4) != 0;
        pos = start + body;
    }
    // pos overshoots the size when the last page's body is cut short. An empty file also ends
    // here, since ended was not set.
    if (pos != data.size() || !ended) {
        return "Ogg stream does not end cleanly";
    }
    if (rate <= 0) {
        return "no sample rate";
    }
    seconds = static_cast<double>(lastGranule) / static_cast<double>(rate);
    return "";
}

#ifdef KV_HAVE_MIXER
// The real decoder the game plays through, without a sound card.
class Mixer {
public:
    Mixer() {
        // SDL picks its audio driver during SDL_Init, so the variable must be set first. The 1
        // replaces a value already in the environment.
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        ok_ = SDL_Init(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0;
    }
    ~Mixer() {
        // The device is closed only if it was opened; the two quit calls below run either way.
        if (ok_) {
            Mix_CloseAudio();
        }
        Mix_Quit();
        SDL_Quit();
    }
    bool ok() const { return ok_; }
    // The bytes of PCM the mixer decodes an effect into (0 when it cannot).
    static uint32_t effectBytes(const std::string& path) {
        // Needs an open device, since the mixer converts the effect to the device's format while
        // loading. Call it only while a Mixer with ok() true is alive; the same goes for
        // musicLoads.
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        uint32_t n = chunk ? chunk->alen : 0;
        if (chunk) {
            Mix_FreeChunk(chunk);
        }
        return n;
    }
    static bool musicLoads(const std::string& path) {
        // Opens the music without playing it, so this shows that the mixer accepts the file, not
        // that it plays through to the end.
        Mix_Music* music = Mix_LoadMUS(path.c_str());
        if (music) {
            Mix_FreeMusic(music);
        }
        return music != nullptr;
    }

private:
    bool ok_ = false;
};
#endif

// Puts each entry on its own indented line, so a single failure message can list every bad
// resource.
std::string join(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) {
        out += "\n  " + l;
    }
    return out;
}

// ---- tests ---------------------------------------------------------------------------------

TEST(ResourceManifest, ListsEveryKindOfResource) {
    // Works in both directions. The first loop catches a kind with no lines, whose test would
    // otherwise pass with nothing checked. The second catches a misspelt check, which entriesOf
    // would silently pass over. A new kind has to be added to both lists.
    std::set<std::string> checks;
    for (const auto& e : manifest()) {
        checks.insert(e.check);
    }
    for (const char* c : {"picture", "sound", "music", "layout", "widget", "armature", "bone",
                          "movement", "pens", "particle", "font"}) {
        EXPECT_TRUE(checks.count(c)) << "manifest.txt has no '" << c << "' lines";
    }
    std::set<std::string> known = {"picture", "sound",    "music", "layout",   "widget", "armature",
                                   "bone",    "movement", "pens",  "particle", "font"};
    for (const auto& e : manifest()) {
        EXPECT_TRUE(known.count(e.check)) << "line " << e.line << ": unknown check " << e.check;
        EXPECT_FALSE(e.fields.empty() || e.fields[0].empty()) << "line " << e.line;
    }
}

TEST(ResourceManifest, EveryNameIsFoundThroughTheSearchPaths) {
    std::vector<std::string> missing;
    for (const auto& e : manifest()) {
        if (e.check == "widget" || e.check == "bone" || e.check == "movement") {
            continue;  // parts of a file checked below
        }
        bool sound = e.check == "sound" || e.check == "music";
        // Only sounds get the ".m4a" to ".ogg" fallback; other names must exist exactly as listed.
        if ((sound ? resolveSound(e.fields[0]) : resolve(e.fields[0])).empty()) {
            missing.push_back(e.check + " " + e.fields[0]);
        }
    }
    EXPECT_TRUE(missing.empty()) << missing.size() << " resources missing:" << join(missing);
}

TEST(ResourceManifest, PicturesDecode) {
    std::vector<std::string> bad;
    for (const auto& e : entriesOf("picture")) {
        std::string path = resolve(e.fields[0]);
        if (path.empty()) {
            continue;  // reported as missing above
        }
        std::string problem = pictureProblem(path);
        if (!problem.empty()) {
            bad.push_back(e.fields[0] + ": " + problem);
        }
    }
    EXPECT_TRUE(bad.empty()) << join(bad);
}

// Runs in two passes: the layouts are parsed, checked and stored by name, then each widget line is
// looked up in its stored layout.
TEST(ResourceManifest, LayoutsHoldTheirWidgetsWithTheirKinds) {
    std::map<std::string, json> layouts;
    for (const auto& e : entriesOf("layout")) {
        std::string path = resolve(e.fields[0]);
        if (path.empty()) {
            ADD_FAILURE() << e.fields[0] << " missing";
            continue;
        }
        // With exceptions switched off, bad JSON comes back as a discarded value that the next
        // line can report.
        json doc = json::parse(readFile(path), nullptr, false);
        ASSERT_FALSE(doc.is_discarded()) << e.fields[0] << " is not valid JSON";
        // A missing "format" reads as 0 and fails as well.
        EXPECT_EQ(doc.value("format", 0), 1) << e.fields[0];
        ASSERT_TRUE(doc.contains("root") && doc["root"].is_object()) << e.fields[0];
        // Every picture and font the layout names must be there too.
        std::vector<const json*> stack;
        walkWidgets(doc["root"], stack, [&](const json& w, const std::vector<const json*>&) {
            for (const auto& key : kPictureKeys) {
                if (w.contains(key) && w[key].is_string()) {
                    std::string problem = pictureProblem(resolve(w[key].get<std::string>()));
                    EXPECT_EQ(problem, "")
                        << e.fields[0] << ": widget " << w.value("name", std::string()) << " "
                        << key << " " << w[key];
                }
            }
            for (const char* key : {"font", "titleFont"}) {
                if (w.contains(key) && w[key].is_string()) {
                    EXPECT_NE(resolve(w[key].get<std::string>()), "")
                        << e.fields[0] << ": font " << w[key];
                }
            }
        });
        layouts[e.fields[0]] = doc;
    }
    for (const auto& e : entriesOf("widget")) {
        ASSERT_GE(e.fields.size(), 3u) << "line " << e.line;
        auto it = layouts.find(e.fields[0]);
        if (it == layouts.end()) {
            continue;  // the layout itself failed above
        }
        const std::string& kind = e.fields[1];
        const std::string& name = e.fields[2];
        // An optional fourth field names a widget that must enclose this one.
        std::string within = e.fields.size() > 3 ? e.fields[3] : "";
        int found = 0;
        std::vector<const json*> stack;
        walkWidgets(
            it->second["root"], stack, [&](const json& w, const std::vector<const json*>& up) {
                if (w.value("name", std::string()) != name) {
                    return;
                }
                ++found;
                if (kind != "any") {
                    EXPECT_EQ(w.value("kind", std::string()), kind) << e.fields[0] << ": " << name;
                }
                if (!within.empty()) {
                    // Looks at the whole chain of ancestors, so the enclosing widget need not be
                    // the direct parent.
                    bool inside = std::any_of(up.begin(), up.end(), [&](const json* a) {
                        return a->value("name", std::string()) == within;
                    });
                    EXPECT_TRUE(inside)
                        << e.fields[0] << ": " << name << " is not inside " << within;
                }
            });
        // Zero means the widget is missing. Two or more means the name is ambiguous, which fails
        // even if each match has the right kind.
        EXPECT_EQ(found, 1) << e.fields[0] << " should hold exactly one widget named " << name;
    }
}

// Parses each armature file first and keeps it, then checks the bone and movement lines against
// the stored files. Lines whose armature is not among them are skipped, as the failure was
// reported in the first pass or by the manifest's own checks.
TEST(ResourceManifest, ArmaturesHaveTheirBonesMovementsAndPictures) {
    std::map<std::string, json> files;
    for (const auto& e : entriesOf("armature")) {
        ASSERT_GE(e.fields.size(), 2u) << "line " << e.line;
        std::string path = resolve(e.fields[0]);
        if (path.empty()) {
            ADD_FAILURE() << e.fields[0] << " missing";
            continue;
        }
        json doc = json::parse(readFile(path), nullptr, false);
        ASSERT_FALSE(doc.is_discarded()) << e.fields[0] << " is not valid JSON";
        EXPECT_EQ(doc.value("format", 0), 1) << e.fields[0];
        EXPECT_EQ(doc.value("armature", std::string()), e.fields[1]) << e.fields[0];
        ASSERT_TRUE(doc.contains("bones") && doc["bones"].is_array()) << e.fields[0];
        // An armature's pictures are looked for relative to its own folder, not through the search
        // paths.
        fs::path dir = fs::path(path).parent_path();
        for (const auto& image : doc.value("images", json::array())) {
            fs::path picture = dir / image.get<std::string>();
            std::string problem =
                fs::is_regular_file(picture) ? pictureProblem(picture.string()) : "missing";
            EXPECT_EQ(problem, "") << e.fields[0] << ": picture " << image;
        }
        files[e.fields[0]] = doc;
    }
    // Returns a pointer into list, or null if no item has the name. The list must therefore
    // outlive the result.
    auto named = [](const json& list, const std::string& name) -> const json* {
        for (const auto& item : list) {
            if (item.value("name", std::string()) == name) {
                return &item;
            }
        }
        return nullptr;
    };
    for (const auto& e : entriesOf("bone")) {
        auto it = files.find(e.fields.at(0));
        if (it != files.end()) {
            EXPECT_NE(named(it->second["bones"], e.fields.at(1)), nullptr)
                << e.fields[0] << " has no bone '" << e.fields[1] << "'";
        }
    }
    for (const auto& e : entriesOf("movement")) {
        ASSERT_GE(e.fields.size(), 3u) << "line " << e.line;
        auto it = files.find(e.fields[0]);
        if (it == files.end()) {
            continue;
        }
        // A static empty array stands in when a file has no movements. As both choices are
        // existing objects, moves refers to one of them without a copy, and the pointer from named
        // stays valid.
        static const json kNone = json::array();
        const json& moves = it->second.contains("movements") ? it->second["movements"] : kNone;
        const json* move = named(moves, e.fields[1]);
        if (move == nullptr) {
            ADD_FAILURE() << e.fields[0] << " has no movement '" << e.fields[1] << "'";
            continue;
        }
        EXPECT_GE(move->value("frames", 0), 1) << e.fields[0] << ": " << e.fields[1];
        // "loops" requires loop to be true; another word requires it to be false, and a missing
        // "loop" counts as false. "any" skips the test.
        if (e.fields[2] != "any") {
            // The game waits for an ending movement's completion; a loop would never report it.
            EXPECT_EQ(move->value("loop", false), e.fields[2] == "loops")
                << e.fields[0] << ": movement " << e.fields[1] << " must " << e.fields[2];
        }
    }
}

TEST(ResourceManifest, PenTableHas24ParseableDistinctColoursPerKind) {
    for (const auto& e : entriesOf("pens")) {
        std::string path = resolve(e.fields[0]);
        ASSERT_NE(path, "") << e.fields[0];
        auto root = readPlist(path);
        ASSERT_TRUE(root && root->kind == PValue::Dict) << e.fields[0] << " is no plist dictionary";
        for (const char* kind : {"chalk", "bicolor", "watercolour", "highlighters"}) {
            auto it = root->dict.find(kind);
            ASSERT_NE(it, root->dict.end()) << "no pen kind " << kind;
            ASSERT_EQ(it->second.kind, PValue::Array) << kind;
            ASSERT_EQ(it->second.array.size(), 24u) << kind << ": one entry per picker icon";
            // A set keeps equal colours once, so its size is the number of distinct pens. Alpha is
            // part of the comparison: two pens differing only there count as two.
            std::set<std::array<int, 4>> pens;
            for (size_t i = 0; i < it->second.array.size(); ++i) {
                const PValue& entry = it->second.array[i];
                ASSERT_EQ(entry.kind, PValue::Dict) << kind << " entry " << i;
                for (const char* key : {"pen", "stroke"}) {
                    auto c = entry.dict.find(key);
                    ASSERT_TRUE(c != entry.dict.end() && c->second.kind == PValue::String)
                        << kind << " entry " << i << " has no " << key << " string";
                    auto rgba = parsePenColour(c->second.text);
                    ASSERT_TRUE(rgba) << kind << " entry " << i << " " << key << " '"
                                      << c->second.text << "' is not r,g,b,a";
                    // Stroke colours must parse, but they may repeat and may be fully transparent.
                    if (std::string(key) == "pen") {
                        EXPECT_GT((*rgba)[3], 0) << kind << " entry " << i << " is invisible";
                        pens.insert(*rgba);
                    }
                }
            }
            EXPECT_EQ(pens.size(), 24u) << kind << ": the 24 pens should differ";
        }
    }
}

TEST(ResourceManifest, ParticleFilesAreCompleteAndEnd) {
    // The particle format (docs/particles.md) defaults what a file leaves out, so a misspelt key
    // would silently fall back: ours spell out every setting.
    const std::vector<std::string> numbers = {"format",
                                              "totalParticles",
                                              "emissionRate",
                                              "duration",
                                              "life",
                                              "lifeVariance",
                                              "speed",
                                              "speedVariance",
                                              "angle",
                                              "angleVariance",
                                              "gravityX",
                                              "gravityY",
                                              "sourcePositionX",
                                              "sourcePositionY",
                                              "positionVarianceX",
                                              "positionVarianceY",
                                              "startSize",
                                              "startSizeVariance",
                                              "endSize",
                                              "endSizeVariance",
                                              "startSpin",
                                              "startSpinVariance",
                                              "endSpin",
                                              "endSpinVariance"};
    const std::vector<std::string> colours = {"startColor", "startColorVariance", "endColor",
                                              "endColorVariance"};
    for (const auto& e : entriesOf("particle")) {
        std::string path = resolve(e.fields[0]);
        ASSERT_NE(path, "") << e.fields[0];
        auto root = readPlist(path);
        ASSERT_TRUE(root && root->kind == PValue::Dict) << e.fields[0] << " is no plist dictionary";
        // Filled with every key in numbers before it is read, so the lookups by name further down
        // find real values rather than the 0 that operator[] would insert.
        std::map<std::string, double> v;
        for (const auto& key : numbers) {
            auto it = root->dict.find(key);
            ASSERT_TRUE(it != root->dict.end() && it->second.kind == PValue::Number)
                << e.fields[0] << " lacks the number " << key;
            v[key] = std::stod(it->second.text);
        }
        for (const auto& key : colours) {
            auto it = root->dict.find(key);
            ASSERT_TRUE(it != root->dict.end() && it->second.kind == PValue::Array &&
                        it->second.array.size() == 4)
                << e.fields[0] << " lacks the colour " << key;
            // Components are fractions from 0 to 1, unlike the pens' 0 to 255, and the variances
            // must keep to the same range.
            for (const auto& c : it->second.array) {
                ASSERT_EQ(c.kind, PValue::Number) << e.fields[0] << ": " << key;
                EXPECT_GE(std::stod(c.text), 0.0) << e.fields[0] << ": " << key;
                EXPECT_LE(std::stod(c.text), 1.0) << e.fields[0] << ": " << key;
            }
        }
        EXPECT_EQ(v["format"], 1.0) << e.fields[0];
        // The game lets the effect remove itself when finished: it must stop emitting.
        EXPECT_GT(v["duration"], 0.0) << e.fields[0];
        EXPECT_GE(v["totalParticles"], 1.0) << e.fields[0];
        EXPECT_GT(v["emissionRate"], 0.0) << e.fields[0];
        EXPECT_GT(v["life"], 0.0) << e.fields[0];
        auto blend = root->dict.find("blend");
        ASSERT_TRUE(blend != root->dict.end()) << e.fields[0];
        EXPECT_TRUE(blend->second.text == "normal" || blend->second.text == "additive");
        auto tex = root->dict.find("texture");
        ASSERT_TRUE(tex != root->dict.end() && !tex->second.text.empty()) << e.fields[0];
        // Like the engine: next to the particle file first, then through the search paths.
        fs::path beside = fs::path(path).parent_path() / tex->second.text;
        // If neither place has the file, resolve gives "" and pictureProblem reports "missing".
        std::string texture =
            fs::is_regular_file(beside) ? beside.string() : resolve(tex->second.text);
        EXPECT_EQ(pictureProblem(texture), "") << e.fields[0] << ": texture " << tex->second.text;
    }
}

TEST(ResourceManifest, SoundsDecode) {
#ifdef KV_HAVE_MIXER
    // Declared outside the loop so that the device stays open for all the decoding below.
    Mixer mixer;
    EXPECT_TRUE(mixer.ok()) << "the mixer did not open on the dummy driver";
#endif
    std::vector<std::string> bad;
    for (const auto& e : manifest()) {
        if (e.check != "sound" && e.check != "music") {
            continue;
        }
        std::string path = resolveSound(e.fields[0]);
        if (path.empty()) {
            continue;  // reported as missing above
        }
        std::string data = readFile(path);
        double seconds = 0.0;
        std::string ext = fs::path(path).extension().string();
        // The format is judged by the extension of the file found, not of the name asked for, so
        // an "x.m4a" entry served by "x.ogg" goes to oggProblem.
        std::string problem = ext == ".mp3"   ? mp3Problem(data, seconds)
                              : ext == ".ogg" ? oggProblem(data, seconds)
                                              : "not a format the mixer decodes";
        // The length is tested only when the walk succeeded, because seconds is not set otherwise.
        // An effect must last more than 0.02 s and at most 4 s; music must last from 15 to 90 s,
        // both ends included.
        if (problem.empty() && e.check == "sound" && (seconds <= 0.02 || seconds > 4.0)) {
            problem = "an effect should be short, this one lasts " + std::to_string(seconds) + " s";
        }
        if (problem.empty() && e.check == "music" && (seconds < 15.0 || seconds > 90.0)) {
            problem = "a music loop of " + std::to_string(seconds) + " s";
        }
#ifdef KV_HAVE_MIXER
        // The real decoder runs only on files that passed so far. If the device did not open, the
        // expectation above has already failed and the structural checks still go on.
        if (problem.empty() && mixer.ok()) {
            if (e.check == "sound" && Mixer::effectBytes(path) == 0) {
                problem = std::string("the mixer cannot decode it: ") + Mix_GetError();
            }
            if (e.check == "music" && !Mixer::musicLoads(path)) {
                problem = std::string("the mixer cannot play it: ") + Mix_GetError();
            }
        }
#endif
        if (!problem.empty()) {
            bad.push_back(e.fields[0] + ": " + problem);
        }
    }
    EXPECT_TRUE(bad.empty()) << join(bad);
}

TEST(ResourceManifest, FontLoadsWithTheGlyphsOfTheGameTextsAndShipsItsLicence) {
    FT_Library ft;
    ASSERT_EQ(FT_Init_FreeType(&ft), 0);
    for (const auto& e : entriesOf("font")) {
        std::string path = resolve(e.fields[0]);
        ASSERT_NE(path, "") << e.fields[0];
        FT_Face face;
        ASSERT_EQ(FT_New_Face(ft, path.c_str(), 0, &face), 0) << e.fields[0] << " does not load";
        // Every character of the doctor's and the dialogs' English texts.
        const std::string text =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 !?,.'-";
        for (char c : text) {
            // FreeType returns glyph index 0 for a character the font does not have.
            EXPECT_NE(FT_Get_Char_Index(face, static_cast<FT_ULong>(c)), 0u)
                << e.fields[0] << " has no glyph for '" << c << "'";
        }
        // Each face is released before the library that owns it is closed after the loop.
        FT_Done_Face(face);
        // The licence sits beside the font under its stem: "Foo.ttf" needs "Foo-LICENSE.txt" in
        // the same folder.
        fs::path licence =
            fs::path(path).parent_path() / (fs::path(path).stem().string() + "-LICENSE.txt");
        ASSERT_TRUE(fs::is_regular_file(licence)) << "no licence beside " << e.fields[0];
        EXPECT_NE(readFile(licence.string()).find("Open Font License"), std::string::npos);
    }
    FT_Done_FreeType(ft);
}

}  // namespace
