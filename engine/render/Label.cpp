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

std::string& defaultFontPath() {
    static std::string path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    return path;
}

// Faces stay open for the whole run: a game uses a handful of fonts.
struct FontLibrary {
    FT_Library library = nullptr;
    std::unordered_map<std::string, FT_Face> faces;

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

struct Line {
    std::u32string text;
    double width = 0;
};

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
            a = _face->glyph->advance.x / 64.0;
        }
        _advances[c] = a;
        return a;
    }

    double kerning(char32_t left, char32_t right) const {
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
void wrapParagraph(const std::u32string& paragraph, double maxWidth, Measure& measure,
                   std::vector<Line>& lines) {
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
            if (!line.text.empty() && measure.width(longer) > maxWidth) {
                flush();
                longer = std::u32string(1, c);
            }
            line.text = longer;
        }
    }
    if (!line.text.empty() || words.empty()) {
        flush();
    }
}

float pixelDensity() {
    View* view = Director::getInstance()->getOpenGLView();
    const float scale = view ? view->getScaleX() : 1.f;
    return scale > 0.f ? scale : 1.f;
}

}  // namespace

const std::string& Label::getDefaultFontPath() {
    return defaultFontPath();
}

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
    _fontSize = fontSize > 0 ? fontSize : 12.f;
    _dimensions = dimensions;
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;
    const std::string full =
        fontFile.empty() ? std::string() : FileUtils::getInstance()->fullPathForFilename(fontFile);
    if (fonts().face(full)) {
        _fontPath = full;
    } else {
        logWarning("Label: cannot load font \"%s\"; using %s", fontFile.c_str(),
                   defaultFontPath().c_str());
        _fontPath = defaultFontPath();
        if (!fonts().face(_fontPath)) {
            logWarning("Label: the default font %s cannot be loaded either", _fontPath.c_str());
        }
    }
    layout();
    return true;
}

void Label::setString(const std::string& text) {
    if (text != _text) {
        _text = text;
        layout();
    }
}

void Label::setTextColor(const Color4B& color) {
    _textColor = color;
}

void Label::setDimensions(float width, float height) {
    _dimensions = Size(width, height);
    layout();
}

void Label::setHorizontalAlignment(TextHAlignment alignment) {
    _hAlignment = alignment;
    layout();
}

void Label::setVerticalAlignment(TextVAlignment alignment) {
    _vAlignment = alignment;
    layout();
}

void Label::layout() {
    _texture.reset();
    _lineCount = 0;
    FT_Face face = fonts().face(_fontPath);
    if (!face) {
        setContentSize(_dimensions);
        return;
    }
    const float density = pixelDensity();
    // Bounded before the conversion: a size from a bad file must not overflow FT_UInt.
    const float wanted = _fontSize * density;
    const auto px = static_cast<FT_UInt>(
        std::isfinite(wanted) ? std::clamp(std::round(wanted), 1.0f, kMaxPixelSize) : 1.0f);
    FT_Set_Pixel_Sizes(face, 0, px);
    const double lineHeight = face->size->metrics.height / 64.0;
    const double ascender = face->size->metrics.ascender / 64.0;
    const double maxWidth = _dimensions.width > 0 ? _dimensions.width * density : 1e30;

    Measure measure(face);
    std::vector<Line> lines;
    const std::u32string text = decodeUtf8(_text);
    size_t start = 0;
    while (true) {
        const size_t end = text.find(U'\n', start);
        wrapParagraph(text.substr(start, end == std::u32string::npos ? end : end - start), maxWidth,
                      measure, lines);
        if (end == std::u32string::npos) {
            break;
        }
        start = end + 1;
    }
    _lineCount = static_cast<int>(lines.size());

    double textWidth = 0;
    for (const auto& line : lines) {
        textWidth = std::max(textWidth, line.width);
    }
    const double textHeight = lines.size() * lineHeight;
    const float width = _dimensions.width > 0 ? _dimensions.width
                                              : static_cast<float>(std::ceil(textWidth) / density);
    const float height = _dimensions.height > 0
                             ? _dimensions.height
                             : static_cast<float>(std::ceil(textHeight) / density);
    setContentSize(Size(width, height));
    const int texW = std::max(1, static_cast<int>(std::ceil(width * density)));
    const int texH = std::max(1, static_cast<int>(std::ceil(height * density)));

    double top = 0;
    if (_vAlignment == TextVAlignment::CENTER) {
        top = (texH - textHeight) * 0.5;
    } else if (_vAlignment == TextVAlignment::BOTTOM) {
        top = texH - textHeight;
    }
    std::vector<uint8_t> coverage(static_cast<size_t>(texW) * texH, 0);
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        double x = 0;
        if (_hAlignment == TextHAlignment::CENTER) {
            x = (texW - line.width) * 0.5;
        } else if (_hAlignment == TextHAlignment::RIGHT) {
            x = texW - line.width;
        }
        const int baseline = static_cast<int>(std::lround(top + i * lineHeight + ascender));
        char32_t prev = 0;
        for (char32_t c : line.text) {
            x += measure.kerning(prev, c);
            prev = c;
            if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) {
                continue;
            }
            const FT_GlyphSlot g = face->glyph;
            const FT_Bitmap& bm = g->bitmap;
            const int ox = static_cast<int>(std::lround(x)) + g->bitmap_left;
            const int oy = baseline - g->bitmap_top;
            if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
                for (unsigned row = 0; row < bm.rows; ++row) {
                    const int y = oy + static_cast<int>(row);
                    if (y < 0 || y >= texH) {
                        continue;
                    }
                    const uint8_t* src = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
                    for (unsigned col = 0; col < bm.width; ++col) {
                        const int xx = ox + static_cast<int>(col);
                        if (xx < 0 || xx >= texW) {
                            continue;
                        }
                        uint8_t& dst = coverage[static_cast<size_t>(y) * texW + xx];
                        dst = std::max(dst, src[col]);
                    }
                }
            }
            x += g->advance.x / 64.0;
        }
    }

    auto* texture = new Texture2D();
    if (texture->initWithSize(texW, texH)) {
        pixman_image_t* image = texture->getPixmanImage();
        uint32_t* bits = pixman_image_get_data(image);
        const int stride = pixman_image_get_stride(image) / 4;
        for (int y = 0; y < texH; ++y) {
            for (int x = 0; x < texW; ++x) {
                const uint32_t a = coverage[static_cast<size_t>(y) * texW + x];
                bits[static_cast<size_t>(y) * stride + x] = (a << 24) | (a << 16) | (a << 8) | a;
            }
        }
        texture->markChanged();
        _texture = texture;
    }
    texture->release();
}

void Label::draw(Renderer& renderer, const AffineTransform& transform, const RenderState& state) {
    if (!_texture || _lineCount == 0) {
        return;
    }
    const float alpha = _textColor.a * std::min(1.f, std::max(0.f, state.opacity));
    if (alpha < 0.5f) {
        return;
    }
    const Color4B color(static_cast<uint8_t>(_textColor.r * state.color.r / 255),
                        static_cast<uint8_t>(_textColor.g * state.color.g / 255),
                        static_cast<uint8_t>(_textColor.b * state.color.b / 255),
                        static_cast<uint8_t>(alpha + 0.5f));
    renderer.drawTexture(
        *_texture, Rect(0, 0, float(_texture->getPixelsWide()), float(_texture->getPixelsHigh())),
        Rect(Vec2::ZERO, getContentSize()), transform, color, QuadOptions());
}

}  // namespace eng
