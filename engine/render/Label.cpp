/*
 * Turns a string into a white texture of letters and draws it tinted. Changes to text, font, size
 * or box clear two flags; layOut then decodes the UTF-8, wraps it into measured lines and settles
 * the label's size, and rasterise draws those lines into a coverage map that becomes the texture.
 * draw runs whichever step is outdated, in that order. Open faces are shared by the labels, and a
 * face holds one pixel size at a time, so both steps set the size before using it. Layout works in
 * pixels and converts to units at the end.
 */
#include "engine/render/Label.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/View.h"
#include "engine/render/Renderer.h"

namespace eng {

namespace {

// Far above any text the game shows (a title is under 200 units at 2x).
constexpr float kMaxPixelSize = 2048.0f;

// Handed out by reference so that setDefaultFontPath can assign through it.
std::string& defaultFontPath() {
    static std::string path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    return path;
}

// Faces stay open for the whole run: a game uses a handful of fonts.
struct FontLibrary {
    FT_Library library = nullptr;
    // A path that failed stays here with a null face, so it is tried once and not on each lookup.
    std::unordered_map<std::string, FT_Face> faces;

    FT_Face face(const std::string& path) {
        // FreeType starts on first use. If that fails nothing is cached, so a later call tries
        // again.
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
            // Without a character map, characters cannot be looked up as glyphs, so the face
            // counts as failed.
            FT_Done_Face(face);
            face = nullptr;
        }
        faces[path] = face;
        return face;
    }
};

FontLibrary& fonts() {
    static FontLibrary* library = new FontLibrary();
    return *library;
}

// Malformed input gives '?' and decoding goes on. For the bytes C3 A9, extra is 1; C3 masked with
// 0x1f leaves 3, and 3 << 6 joined with the low six bits of A9 (0x29) gives U+00E9.
std::u32string decodeUtf8(const std::string& text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // A stray continuation byte, or a lead byte whose sequence runs past the end of the text.
        if (extra < 0 || (extra > 0 && i + extra >= text.size())) {
            out.push_back(U'?');
            ++i;
            continue;
        }
        char32_t cp = extra == 0 ? c : (c & (0x3f >> extra));
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            ok = ok && (cc >> 6) == 2;
            cp = (cp << 6) | (cc & 0x3f);
        }
        out.push_back(ok ? cp : U'?');
        // After a bad sequence step one byte, so that a valid character beginning inside it is
        // still read.
        i += ok ? extra + 1 : 1;
    }
    return out;
}

// Measures text in pixels at the face's current size. The cached advances hold for that size
// alone, so create a Measure after FT_Set_Pixel_Sizes and do not keep it across a size change.
class Measure {
public:
    explicit Measure(FT_Face face) : _face(face) {}

    double advance(char32_t c) {
        auto it = _advances.find(c);
        if (it != _advances.end()) {
            return it->second;
        }
        double a = 0;
        if (FT_Load_Char(_face, c, FT_LOAD_DEFAULT) == 0) {
            // FreeType counts advances in 1/64 pixel: 640 is 10 pixels. A glyph that cannot be
            // loaded is cached as 0 wide.
            a = _face->glyph->advance.x / 64.0;
        }
        _advances[c] = a;
        return a;
    }

    double kerning(char32_t left, char32_t right) const {
        // left is 0 for the first character of a line, which has no pair to kern.
        if (!FT_HAS_KERNING(_face) || left == 0) {
            return 0;
        }
        FT_Vector k;
        if (FT_Get_Kerning(_face, FT_Get_Char_Index(_face, left), FT_Get_Char_Index(_face, right),
                           FT_KERNING_DEFAULT, &k) != 0) {
            return 0;
        }
        return k.x / 64.0;
    }

    // Takes the same pen steps as drawLine, kerning and then advance, so alignment based on this
    // width fits what is drawn.
    double width(const std::u32string& s) {
        double w = 0;
        char32_t prev = 0;
        for (char32_t c : s) {
            w += kerning(prev, c) + advance(c);
            prev = c;
        }
        return w;
    }

private:
    FT_Face _face;
    std::unordered_map<char32_t, double> _advances;
};

// Greedy word wrap of one paragraph into lines no wider than maxWidth.
template <typename Line>
void wrapParagraph(const std::u32string& paragraph, double maxWidth, Measure& measure,
                   std::vector<Line>& lines) {
    // Label::Line is private and cannot be named here, so its type is deduced from the vector.
    // Runs of spaces and tabs only separate words: "a   b" is laid out as "a b".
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
        const std::u32string candidate = line.text.empty() ? w : line.text + U' ' + w;
        // The whole candidate is measured, since a join adds a space and kerning. With a limit of
        // 100, a space of 5 and words of 40, 50 and 30, the first two make 95; the third would
        // make 130 and starts a new line.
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
            std::u32string longer = line.text + c;
            // line is empty when this loop starts. The empty test puts at least one letter on each
            // line even if the box is narrower than it. The last piece stays open, so the next
            // word may join it.
            if (!line.text.empty() && measure.width(longer) > maxWidth) {
                flush();
                longer = std::u32string(1, c);
            }
            line.text = longer;
        }
    }
    // A paragraph without words still yields one empty line: blank lines keep their height, and
    // empty text counts as one line.
    if (!line.text.empty() || words.empty()) {
        flush();
    }
}

// Pixels per unit, from the view's horizontal scale alone. The result is positive, because layOut
// divides by it.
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

// Draws the glyphs of one line, starting at pen position x on `baseline`.
void drawLine(FT_Face face, Measure& measure, const std::u32string& text, double x, int baseline,
              Coverage& coverage) {
    char32_t prev = 0;
    for (char32_t c : text) {
        x += measure.kerning(prev, c);
        prev = c;
        // Skipped without moving the pen, which matches the zero width Measure gives such a glyph.
        if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) {
            continue;
        }
        const FT_GlyphSlot g = face->glyph;
        const FT_Bitmap& bm = g->bitmap;
        // The pen keeps its fraction and is rounded just for placing, so errors do not add up:
        // advances of 7.4 put glyphs at 0, 7 and 15.
        const int ox = static_cast<int>(std::lround(x)) + g->bitmap_left;
        // bitmap_top counts upwards from the baseline while y grows downwards: baseline 20 and top
        // 14 start the glyph at row 6.
        const int oy = baseline - g->bitmap_top;
        // Bitmaps in another pixel mode add no coverage, but the pen still advances past them.
        if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
            for (unsigned row = 0; row < bm.rows; ++row) {
                const int y = oy + static_cast<int>(row);
                // Glyphs may hang over the edge, and text may be larger than a fixed box; the
                // parts outside are cut off here and in the column test.
                if (y < 0 || y >= coverage.height) {
                    continue;
                }
                // pitch is in bytes, may exceed the width and may be negative, hence the signed
                // offset.
                const uint8_t* src = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
                for (unsigned col = 0; col < bm.width; ++col) {
                    const int xx = ox + static_cast<int>(col);
                    if (xx < 0 || xx >= coverage.width) {
                        continue;
                    }
                    uint8_t& dst = coverage.values[static_cast<size_t>(y) * coverage.width + xx];
                    // The larger value wins, so the empty corner of one glyph's bitmap does not
                    // erase a neighbour it overlaps.
                    dst = std::max(dst, src[col]);
                }
            }
        }
        x += g->advance.x / 64.0;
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
    // The stride comes in bytes and may include padding; the index below counts 32-bit pixels.
    const int stride = pixman_image_get_stride(image) / 4;
    for (int y = 0; y < coverage.height; ++y) {
        for (int x = 0; x < coverage.width; ++x) {
            const uint32_t a = coverage.values[static_cast<size_t>(y) * coverage.width + x];
            // In premultiplied white each colour channel equals alpha: coverage 0x80 gives
            // 0x80808080.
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
    // Returned even if it failed to load. The label then has no face, and layOut and rasterise
    // handle that case.
    return defaultFontPath();
}

}  // namespace

const std::string& Label::getDefaultFontPath() {
    return defaultFontPath();
}

// Affects fonts resolved from now on; a label keeps the path it already stored. The new path is
// not tried here.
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
    // The comparison is also false for NaN, which therefore becomes 12.
    _fontSize = fontSize > 0 ? fontSize : 12.f;
    _dimensions = dimensions;
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;
    _fontPath = resolveFont(fontFile);
    invalidate();
    return true;
}

// Clears both flags and marks the size pending, so that layOut may replace it. Each change that
// can move a line break or resize the box must come through here.
void Label::invalidate() {
    _laidOut = false;
    _rasterised = false;
    markContentSizePending();
}

void Label::setString(const std::string& text) {
    // Setting the same text again keeps the existing layout and texture.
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
    // Nothing to redo: the texture is white and the colour is applied in draw.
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
    // Lines and texture size do not depend on this, so the layout stays valid.
    _rasterised = false;
}

int Label::getLineCount() const {
    // Layout is a cache filled on demand, so this const getter may run it and set the label's
    // size. The count is 0 without a usable font.
    const_cast<Label*>(this)->layOut();
    return _lineCount;
}

void Label::computeContentSize() {
    layOut();
}

void Label::layOut() {
    if (_laidOut) {
        return;
    }
    // Set before the work, so the early return without a face also counts as done.
    _laidOut = true;
    _rasterised = false;
    _lines.clear();
    _lineCount = 0;
    _pixelSize = 0;
    FT_Face face = fonts().face(_fontPath);
    if (!face) {
        setContentSize(_dimensions);
        return;
    }
    // Read here and not in rasterise, which reuses the pixel and texture sizes derived from it, so
    // both steps agree even if the view's scale changes in between.
    const float density = pixelDensity();
    // Bounded before the conversion: a size from a bad file must not overflow FT_UInt.
    const float wanted = _fontSize * density;
    // Size 12 at density 1.5 gives 18 pixels. NaN and infinity give 1, since clamp does not handle
    // NaN.
    _pixelSize = static_cast<FT_UInt>(
        std::isfinite(wanted) ? std::clamp(std::round(wanted), 1.0f, kMaxPixelSize) : 1.0f);
    FT_Set_Pixel_Sizes(face, 0, _pixelSize);
    const double lineHeight = face->size->metrics.height / 64.0;
    // No width means no wrapping: the limit is larger than any real line.
    const double maxWidth = _dimensions.width > 0 ? _dimensions.width * density : 1e30;

    Measure measure(face);
    const std::u32string text = decodeUtf8(_text);
    size_t start = 0;
    // Each '\n' ends a paragraph, so "a\n\nb" gives three lines and a trailing '\n' adds an empty
    // one.
    while (true) {
        const size_t end = text.find(U'\n', start);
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
    const double textHeight = _lines.size() * lineHeight;
    // Rounded up in whole pixels before conversion: 100.3 pixels at density 2 become 101, or 50.5
    // units.
    const float width = _dimensions.width > 0 ? _dimensions.width
                                              : static_cast<float>(std::ceil(textWidth) / density);
    const float height = _dimensions.height > 0
                             ? _dimensions.height
                             : static_cast<float>(std::ceil(textHeight) / density);
    // Only a size still to be worked out: one the game set since the last change stays.
    if (isContentSizePending()) {
        setContentSize(Size(width, height));
    }
    // Derived from the computed size, not from one the game set; draw stretches the picture to the
    // latter. At least 1, so empty text still gives a valid size.
    _textureWidth = std::max(1, static_cast<int>(std::ceil(width * density)));
    _textureHeight = std::max(1, static_cast<int>(std::ceil(height * density)));
}

void Label::rasterise() {
    // Set first, so a failure is not retried on each frame but waits for the next change.
    _rasterised = true;
    _texture.reset();
    FT_Face face = fonts().face(_fontPath);
    if (!face || _lines.empty()) {
        return;
    }
    // Faces are shared between labels: set this label's size again.
    FT_Set_Pixel_Sizes(face, 0, _pixelSize);
    const double lineHeight = face->size->metrics.height / 64.0;
    const double ascender = face->size->metrics.ascender / 64.0;
    const int texW = _textureWidth;
    const int texH = _textureHeight;
    const double textHeight = _lines.size() * lineHeight;
    Measure measure(face);

    double top = 0;
    // For a texture 100 high and text 40 high, top is 30 centred and 60 at the bottom. Text taller
    // than the box makes it negative, and drawLine clips the rows above.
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
        // Computed from top for each line, so rounding does not build up: top 30, line height 20
        // and ascender 15 put the second baseline at 65.
        const int baseline = static_cast<int>(std::lround(top + i * lineHeight + ascender));
        drawLine(face, measure, line.text, x, baseline, coverage);
    }

    _texture = coverageTexture(coverage);
}

void Label::draw(Renderer& renderer, const AffineTransform& transform, const RenderState& state) {
    // Must run before the flag is tested, because a new layout clears _rasterised.
    layOut();
    if (!_rasterised) {
        rasterise();
    }
    if (!_texture || _lineCount == 0) {
        return;
    }
    // Opacity is held to 0..1 first. Below 0.5 the alpha would round to 0, so there is nothing to
    // draw.
    const float alpha = _textColor.a * std::min(1.f, std::max(0.f, state.opacity));
    if (alpha < 0.5f) {
        return;
    }
    // A channel of 255 leaves the other factor unchanged; 128 with 128 gives 64.
    const Color4B color(static_cast<uint8_t>(_textColor.r * state.color.r / 255),
                        static_cast<uint8_t>(_textColor.g * state.color.g / 255),
                        static_cast<uint8_t>(_textColor.b * state.color.b / 255),
                        static_cast<uint8_t>(alpha + 0.5f));
    // The source rectangle is in texture pixels and the target in units, which undoes the density
    // scaling.
    renderer.drawTexture(
        *_texture, Rect(0, 0, float(_texture->getPixelsWide()), float(_texture->getPixelsHigh())),
        Rect(Vec2::ZERO, getContentSize()), transform, color, QuadOptions());
}

}  // namespace eng
