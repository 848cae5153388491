/*
 * Turns a UTF-8 string into a white texture of glyph coverage and draws it tinted. Setters that
 * affect the picture only clear flags; layOut() then decodes and wraps the text and fixes the
 * sizes, and rasterise() shapes the stored lines again and copies their glyphs into the texture.
 * draw() runs both in that order, because layOut() clears the raster flag and supplies the lines
 * and sizes rasterise() reads. Labels share open faces through one library, and a face holds one
 * size at a time, so each pass sets its own size before measuring or drawing.
 */
#include "engine/render/Label.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <pixman.h>
#ifdef KV_HAVE_HARFBUZZ
#include <hb-ft.h>
#include <hb.h>
#endif

#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/View.h"
#include "engine/core/Renderer.h"

namespace eng {

namespace {

// Far above any text the game shows (a title is under 200 units at 2x).
constexpr float kMaxPixelSize = 2048.0f;

std::string& defaultFontPath() {
    static std::string path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    return path;
}

// Faces stay open for the whole run: a game uses a handful of fonts. Each face has its shaper
// font beside it, which reads the face's size as FreeType has it set.
#ifdef KV_HAVE_HARFBUZZ
using ShaperFont = hb_font_t*;
#else
// Without HarfBuzz (the browser build, until its libraries include it) letters are set one by
// one at their advances, without kerning.
using ShaperFont = FT_Face;
#endif

struct FontLibrary {
    FT_Library library = nullptr;
    std::unordered_map<std::string, FT_Face> faces;
#ifdef KV_HAVE_HARFBUZZ
    std::unordered_map<FT_Face, hb_font_t*> shapers;
#endif

    // Returns the cached face for `path`, opening it on first use; null means it cannot be used. A
    // font that fails to open is cached as null too, so a bad path is tried once, whereas a failed
    // FreeType start is attempted again on the next call.
    FT_Face face(const std::string& path) {
        if (!library && FT_Init_FreeType(&library) != 0) {
            library = nullptr;
            return nullptr;
        }
        auto it = faces.find(path);
        if (it != faces.end()) {
            return it->second;
        }
        FT_Face face = nullptr;
        if (path.empty() || FT_New_Face(library, path.c_str(), 0, &face) != 0) {
            face = nullptr;
        } else if (!face->charmap) {
            // Without a character map no letter could be turned into a glyph index, so such a font
            // counts as failed.
            FT_Done_Face(face);
            face = nullptr;
        }
        faces[path] = face;
#ifdef KV_HAVE_HARFBUZZ
        if (face) {
            hb_font_t* font = hb_ft_font_create_referenced(face);
            // HarfBuzz's FreeType fonts load glyphs unhinted by default; these flags make the
            // measured advances match the hinted glyphs that drawLine() renders.
            hb_ft_font_set_load_flags(font, FT_LOAD_DEFAULT);
            shapers[face] = font;
        }
#endif
        return face;
    }

    // Sets the face to `pixels` and tells its shaper font so.
    ShaperFont sized(FT_Face face, unsigned pixels) {
        // Width 0 means the same as the height. The size belongs to the shared face, so it holds
        // only until the next sized() call on it.
        FT_Set_Pixel_Sizes(face, 0, pixels);
#ifdef KV_HAVE_HARFBUZZ
        // The face must be a non-null one from face(), or at() throws. HarfBuzz keeps its own copy
        // of the scale, so it has to hear of the new size before anything is shaped.
        hb_font_t* font = shapers.at(face);
        hb_ft_font_changed(font);
        return font;
#else
        return face;
#endif
    }
};

// The library is never deleted, so its faces stay valid even while static objects are being
// destroyed.
FontLibrary& fonts() {
    static FontLibrary* library = new FontLibrary();
    return *library;
}

// Decodes UTF-8 into code points. A byte that cannot start a character, a sequence cut off by the
// end of the text or a bad continuation byte gives '?', and only one byte is skipped, so valid
// text behind the damage survives.
std::u32string decodeUtf8(const std::string& text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || (extra > 0 && i + extra >= text.size())) {
            out.push_back(U'?');
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead byte: 5, 4 or 3 of them for 1, 2 or 3 extra bytes.
        // For the bytes C3 A9 (hex), C3 & 1F is 3, and (3 << 6) | 29 gives E9, the letter é.
        char32_t cp = extra == 0 ? c : (c & (0x3f >> extra));
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            ok = ok && (cc >> 6) == 2;
            cp = (cp << 6) | (cc & 0x3f);
        }
        out.push_back(ok ? cp : U'?');
        i += ok ? extra + 1 : 1;
    }
    return out;
}

// One run of text as the font sets it: glyphs, their offsets and advances in pixels, with
// the font's kerning and ligatures applied.
struct ShapedGlyph {
    // Glyph number within the face, not a character code.
    unsigned index;
    double x;   // pen position of the glyph's origin, from the run's start
    double dy;  // raised this much above the baseline
};

struct ShapedRun {
    std::vector<ShapedGlyph> glyphs;
    double width = 0;
};

// Shapes and measures text with one face at its current size. Widths are cached by text alone, so
// an instance must not be kept across a size change; layOut() and rasterise() each make a fresh
// one right after sized().
class Shaper {
public:
#ifdef KV_HAVE_HARFBUZZ
    explicit Shaper(hb_font_t* font) : _font(font), _buffer(hb_buffer_create()) {}
    ~Shaper() {
        hb_buffer_destroy(_buffer);
    }
#else
    explicit Shaper(FT_Face font) : _font(font) {}
#endif
    Shaper(const Shaper&) = delete;
    Shaper& operator=(const Shaper&) = delete;

#ifndef KV_HAVE_HARFBUZZ
    ShapedRun shape(const std::u32string& text) {
        ShapedRun run;
        double x = 0;
        for (char32_t c : text) {
            const FT_UInt glyph = FT_Get_Char_Index(_font, c);
            run.glyphs.push_back({glyph, x, 0});
            if (FT_Load_Glyph(_font, glyph, FT_LOAD_DEFAULT) == 0) {
                // Advances are in 64ths of a pixel: 640 is 10 pixels. A glyph that fails to load
                // stays in the run but does not move the pen.
                x += _font->glyph->advance.x / 64.0;
            }
        }
        run.width = x;
        return run;
    }
#else
    ShapedRun shape(const std::u32string& text) {
        hb_buffer_clear_contents(_buffer);
        hb_buffer_add_utf32(_buffer, reinterpret_cast<const uint32_t*>(text.data()),
                            static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
        // Clearing the buffer also reset direction, script and language, so they are guessed anew
        // from the text of each run.
        hb_buffer_guess_segment_properties(_buffer);
        hb_shape(_font, _buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(_buffer, &count);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(_buffer, &count);
        ShapedRun run;
        run.glyphs.reserve(count);
        double x = 0;
        for (unsigned i = 0; i < count; ++i) {
            // After shaping, `codepoint` holds a glyph index. The offsets shift this glyph alone,
            // while the advance moves the pen for the ones after it.
            run.glyphs.push_back(
                {info[i].codepoint, x + pos[i].x_offset / 64.0, pos[i].y_offset / 64.0});
            x += pos[i].x_advance / 64.0;
        }
        run.width = x;
        return run;
    }
#endif

    // The shaped width, remembered: wrapping asks for the same words and lines again.
    double width(const std::u32string& text) {
        auto it = _widths.find(text);
        if (it != _widths.end()) {
            return it->second;
        }
        const double w = shape(text).width;
        _widths.emplace(text, w);
        return w;
    }

private:
    ShaperFont _font;
#ifdef KV_HAVE_HARFBUZZ
    hb_buffer_t* _buffer;
#endif
    std::unordered_map<std::u32string, double> _widths;
};

// Greedy word wrap of one paragraph into lines no wider than maxWidth.
template <typename Line>
void wrapParagraph(const std::u32string& paragraph, double maxWidth, Shaper& measure,
                   std::vector<Line>& lines) {
    // Spaces and tabs only separate words: a run of them becomes one space inside a line and
    // vanishes at its ends.
    std::vector<std::u32string> words;
    std::u32string word;
    for (char32_t c : paragraph) {
        if (c == U' ' || c == U'\t') {
            if (!word.empty()) {
                words.push_back(word);
                word.clear();
            }
        } else {
            word.push_back(c);
        }
    }
    if (!word.empty()) {
        words.push_back(word);
    }
    Line line;
    auto flush = [&] {
        line.width = measure.width(line.text);
        lines.push_back(line);
        line = Line();
    };
    for (const auto& w : words) {
        // The joined text is measured as a whole, since shaping may make it differ from the sum of
        // its words. With a limit of 100, words of 60 and 30 around a space of 10 just fit, and a
        // further word starts a new line.
        const std::u32string candidate = line.text.empty() ? w : line.text + U' ' + w;
        if (measure.width(candidate) <= maxWidth) {
            line.text = candidate;
            continue;
        }
        if (!line.text.empty()) {
            flush();
        }
        if (measure.width(w) <= maxWidth) {
            line.text = w;
            continue;
        }
        // Longer than the box: split between letters (at least one letter per line).
        for (char32_t c : w) {
            // A line's first letter is taken even when it is wider than the box; otherwise an
            // empty line would be emitted before it. What is left after the loop stays open, so
            // the next word may still join it.
            std::u32string longer = line.text + c;
            if (!line.text.empty() && measure.width(longer) > maxWidth) {
                flush();
                longer = std::u32string(1, c);
            }
            line.text = longer;
        }
    }
    // A paragraph without words still gives one empty line, so blank lines keep their height and
    // each call adds at least one line.
    if (!line.text.empty() || words.empty()) {
        flush();
    }
}

// Pixels per unit, from the horizontal scale alone. It is always positive, so layOut() can divide
// by it.
float pixelDensity() {
    View* view = Director::getInstance()->getView();
    const float scale = view ? view->getScaleX() : 1.f;
    return scale > 0.f ? scale : 1.f;
}

// Glyph coverage of a whole label, one byte a pixel (top row first).
struct Coverage {
    Coverage(int w, int h) : width(w), height(h), values(static_cast<size_t>(w) * h, 0) {}
    int width;
    int height;
    std::vector<uint8_t> values;
};

// Draws the shaped glyphs of one line, starting at pen position x on `baseline`.
void drawLine(FT_Face face, const ShapedRun& run, double x, int baseline, Coverage& coverage) {
    for (const ShapedGlyph& glyph : run.glyphs) {
        if (FT_Load_Glyph(face, glyph.index, FT_LOAD_RENDER) != 0) {
            continue;
        }
        const FT_GlyphSlot g = face->glyph;
        const FT_Bitmap& bm = g->bitmap;
        // Pen positions are rounded only here, so errors do not add up along the line. Rows grow
        // downwards while bitmap_top counts up from the baseline, hence the subtraction: baseline
        // 20 and top 15 put the first row at 5.
        const int ox = static_cast<int>(std::lround(x + glyph.x)) + g->bitmap_left;
        const int oy = baseline - static_cast<int>(std::lround(glyph.dy)) - g->bitmap_top;
        // The copy below reads one byte a pixel, so glyphs a font supplies as one-bit or colour
        // bitmaps are left out.
        if (bm.pixel_mode != FT_PIXEL_MODE_GRAY) {
            continue;
        }
        for (unsigned row = 0; row < bm.rows; ++row) {
            const int y = oy + static_cast<int>(row);
            if (y < 0 || y >= coverage.height) {
                continue;
            }
            const uint8_t* src = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
            for (unsigned col = 0; col < bm.width; ++col) {
                const int xx = ox + static_cast<int>(col);
                if (xx < 0 || xx >= coverage.width) {
                    continue;
                }
                uint8_t& dst = coverage.values[static_cast<size_t>(y) * coverage.width + xx];
                // Where glyphs overlap the stronger coverage wins: 200 and 100 give 200, where a
                // sum could pass 255.
                dst = std::max(dst, src[col]);
            }
        }
    }
}

// A white picture whose alpha is the coverage (premultiplied), or null when it cannot be made.
RefPtr<Texture2D> coverageTexture(const Coverage& coverage) {
    RefPtr<Texture2D> texture(new Texture2D());
    texture->release();  // the RefPtr's reference is the one left
    if (!texture->initWithSize(coverage.width, coverage.height)) {
        return nullptr;
    }
    pixman_image_t* image = texture->getPixmanImage();
    uint32_t* bits = pixman_image_get_data(image);
    // The stride comes in bytes and may exceed the visible width; divided by 4 it counts 32-bit
    // pixels.
    const int stride = pixman_image_get_stride(image) / 4;
    for (int y = 0; y < coverage.height; ++y) {
        for (int x = 0; x < coverage.width; ++x) {
            const uint32_t a = coverage.values[static_cast<size_t>(y) * coverage.width + x];
            // Premultiplied white has its alpha in all four channels: coverage 128 becomes
            // 80808080 in hex.
            bits[static_cast<size_t>(y) * stride + x] = (a << 24) | (a << 16) | (a << 8) | a;
        }
    }
    texture->markChanged();
    return texture;
}

// The face of a font file, or of the default font when that one cannot be loaded (logged).
std::string resolveFont(const std::string& fontFile) {
    const std::string full =
        fontFile.empty() ? std::string() : FileUtils::getInstance()->fullPathForFilename(fontFile);
    if (fonts().face(full)) {
        return full;
    }
    logWarning("Label: cannot load font \"%s\"; using %s", fontFile.c_str(),
               defaultFontPath().c_str());
    if (!fonts().face(defaultFontPath())) {
        logWarning("Label: the default font %s cannot be loaded either", defaultFontPath().c_str());
    }
    // Returned even when the default font failed too: layOut() then finds no face, and the label
    // has no lines and draws nothing.
    return defaultFontPath();
}

}  // namespace

const std::string& Label::getDefaultFontPath() {
    return defaultFontPath();
}

// Affects only fonts resolved from now on; a label that already fell back keeps the path it
// stored.
void Label::setDefaultFontPath(const std::string& path) {
    defaultFontPath() = path;
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment,
                            TextVAlignment vAlignment) {
    return createWith(new Label(), &Label::initWithTTF, text, fontFile, fontSize, dimensions,
                      hAlignment, vAlignment);
}

bool Label::initWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                        const Size& dimensions, TextHAlignment hAlignment,
                        TextVAlignment vAlignment) {
    if (!Node::init()) {
        return false;
    }
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _text = text;
    // Testing for "greater than zero" also sends NaN to 12. Infinity passes here and is caught in
    // layOut().
    _fontSize = fontSize > 0 ? fontSize : 12.f;
    _dimensions = dimensions;
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;
    _fontPath = resolveFont(fontFile);
    invalidate();
    return true;
}

// The layout flag and the pending size are reset together: layOut() sets a size only while one is
// pending, and computeContentSize() gets one only if the layout is stale.
void Label::invalidate() {
    _laidOut = false;
    _rasterised = false;
    markContentSizePending();
}

void Label::setString(const std::string& text) {
    // Setting the same text again costs no layout and leaves a size set by the game alone.
    if (text != _text) {
        _text = text;
        invalidate();
    }
}

void Label::setFontFile(const std::string& fontFile) {
    _fontPath = resolveFont(fontFile);
    invalidate();
}

void Label::setFontSize(float size) {
    _fontSize = size > 0 ? size : 12.f;
    invalidate();
}

void Label::setTextColor(const Color4B& color) {
    // Nothing to redo: the texture is white and the colour is applied in draw().
    _textColor = color;
}

void Label::setDimensions(float width, float height) {
    _dimensions = Size(width, height);
    invalidate();
}

void Label::setHorizontalAlignment(TextHAlignment alignment) {
    _hAlignment = alignment;
    _rasterised = false;  // the lines stay, they only move
}

void Label::setVerticalAlignment(TextVAlignment alignment) {
    _vAlignment = alignment;
    _rasterised = false;
}

int Label::getLineCount() const {
    // The layout is a cache filled on demand, so this const getter may also set the content size.
    const_cast<Label*>(this)->layOut();
    return _lineCount;
}

float Label::getTextWidth() const {
    const_cast<Label*>(this)->layOut();
    return _textWidth;
}

void Label::computeContentSize() {
    layOut();
}

void Label::layOut() {
    if (_laidOut) {
        return;
    }
    // Set before the work, so a nested call returns at once and a missing font is not looked up
    // again until something changes.
    _laidOut = true;
    _rasterised = false;
    _lines.clear();
    _lineCount = 0;
    _textWidth = 0.f;
    _pixelSize = 0;
    FT_Face face = fonts().face(_fontPath);
    if (!face) {
        // Without a face the label still takes up its box, while the empty line list keeps
        // rasterise() from making a texture.
        setContentSize(_dimensions);
        return;
    }
    const float density = pixelDensity();
    // Bounded before the conversion: a size from a bad file must not overflow FT_UInt.
    const float wanted = _fontSize * density;
    // Size 24 at density 2 gives 48 pixels. NaN and infinity become 1, since clamping alone would
    // let NaN through to the cast.
    _pixelSize = static_cast<FT_UInt>(
        std::isfinite(wanted) ? std::clamp(std::round(wanted), 1.0f, kMaxPixelSize) : 1.0f);
    Shaper measure(fonts().sized(face, _pixelSize));
    const double lineHeight = face->size->metrics.height / 64.0;
    // Measured in pixels like the shaped widths; 1e30 stands for no limit, so only '\n' breaks
    // lines.
    const double maxWidth = _dimensions.width > 0 ? _dimensions.width * density : 1e30;

    const std::u32string text = decodeUtf8(_text);
    size_t start = 0;
    while (true) {
        const size_t end = text.find(U'\n', start);
        // Each '\n' ends a paragraph, and a trailing one leaves an empty last paragraph: "a\n"
        // makes two lines, and an empty text makes one.
        wrapParagraph(text.substr(start, end == std::u32string::npos ? end : end - start), maxWidth,
                      measure, _lines);
        if (end == std::u32string::npos) {
            break;
        }
        start = end + 1;
    }
    _lineCount = static_cast<int>(_lines.size());

    double textWidth = 0;
    for (const auto& line : _lines) {
        textWidth = std::max(textWidth, line.width);
    }
    _textWidth = static_cast<float>(textWidth / density);
    const double textHeight = _lines.size() * lineHeight;
    // Rounded up to whole pixels before going back to units, so the texture fits the text: 101.3
    // pixels at density 2 become 102, or 51 units.
    const float width = _dimensions.width > 0 ? _dimensions.width
                                              : static_cast<float>(std::ceil(textWidth) / density);
    const float height = _dimensions.height > 0
                             ? _dimensions.height
                             : static_cast<float>(std::ceil(textHeight) / density);
    // Only a size still to be worked out: one the game set since the last change stays.
    if (isContentSizePending()) {
        setContentSize(Size(width, height));
    }
    // At least one pixel each way, because an empty text has no width.
    _textureWidth = std::max(1, static_cast<int>(std::ceil(width * density)));
    _textureHeight = std::max(1, static_cast<int>(std::ceil(height * density)));
}

void Label::rasterise() {
    // Set even if no texture results, so a failure is not repeated on each draw; the next change
    // clears it.
    _rasterised = true;
    _texture.reset();
    FT_Face face = fonts().face(_fontPath);
    if (!face || _lines.empty()) {
        return;
    }
    // Faces are shared between labels: set this label's size again.
    Shaper shaper(fonts().sized(face, _pixelSize));
    const double lineHeight = face->size->metrics.height / 64.0;
    const double ascender = face->size->metrics.ascender / 64.0;
    const int texW = _textureWidth;
    const int texH = _textureHeight;
    const double textHeight = _lines.size() * lineHeight;

    // A box 100 pixels high with 60 of text starts at 20 when centred and at 40 at the bottom.
    // Text taller than the box makes `top` negative there, and drawLine() clips what falls
    // outside.
    double top = 0;
    if (_vAlignment == TextVAlignment::CENTER) {
        top = (texH - textHeight) * 0.5;
    } else if (_vAlignment == TextVAlignment::BOTTOM) {
        top = texH - textHeight;
    }
    Coverage coverage(texW, texH);
    for (size_t i = 0; i < _lines.size(); ++i) {
        const Line& line = _lines[i];
        double x = 0;
        if (_hAlignment == TextHAlignment::CENTER) {
            x = (texW - line.width) * 0.5;
        } else if (_hAlignment == TextHAlignment::RIGHT) {
            x = texW - line.width;
        }
        // Computed from the line number and rounded once, so fractional heights do not drift:
        // height 18.5 and ascender 15 give baselines 15, 34 and 52.
        const int baseline = static_cast<int>(std::lround(top + i * lineHeight + ascender));
        drawLine(face, shaper.shape(line.text), x, baseline, coverage);
    }

    _texture = coverageTexture(coverage);
}

void Label::draw(Renderer& renderer, const AffineTransform& transform, const RenderState& state) {
    layOut();
    if (!_rasterised) {
        rasterise();
    }
    if (!_texture || _lineCount == 0) {
        return;
    }
    // Below 0.5 the alpha would round to 0, so the draw is skipped. Clamping the opacity keeps the
    // later cast to a byte in range.
    const float alpha = _textColor.a * std::min(1.f, std::max(0.f, state.opacity));
    if (alpha < 0.5f) {
        return;
    }
    const Color4B color(static_cast<uint8_t>(_textColor.r * state.color.r / 255),
                        static_cast<uint8_t>(_textColor.g * state.color.g / 255),
                        static_cast<uint8_t>(_textColor.b * state.color.b / 255),
                        static_cast<uint8_t>(alpha + 0.5f));
    // The source is the whole texture in pixels, the target the content size in units, which the
    // game may have set apart from the text's own size.
    renderer.drawTexture(
        *_texture, Rect(0, 0, float(_texture->getPixelsWide()), float(_texture->getPixelsHigh())),
        Rect(Vec2::ZERO, getContentSize()), transform, color, QuadOptions());
}

}  // namespace eng
