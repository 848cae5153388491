#pragma once
// Label: one text in one colour, set as its TrueType font intends (shaped by HarfBuzz, so the
// font's kerning and ligatures apply, and scripts beyond Latin join as they should) and drawn
// by FreeType.
//
// Without dimensions the label is as large as its text (lines split at '\n'). With a width,
// words wrap inside it by their shaped widths (a word wider than the box is split between
// letters) and each line is
// aligned left, centred or right; with a height too, the box is fixed and the text block sits
// at its top, middle or bottom. A font that cannot be loaded is named in one log line and the
// default font is used instead, so the text never disappears.
//
// The text is rasterised at the view's pixel density, so it stays sharp on large frames.
// Setters only note what changed: the text is laid out once when its size or line count is
// asked for (or it is drawn), and rasterised once when it is drawn.

#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Node.h"
#include "engine/core/RefPtr.h"
#include "engine/render/Texture2D.h"

namespace eng {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

class Label : public Node {
public:
    // A label of `text` in the font file `fontFile` at `fontSize` units, in a box of
    // `dimensions` (Size::ZERO: as large as the text).
    static Label* createWithTTF(const std::string& text, const std::string& fontFile,
                                float fontSize, const Size& dimensions = Size::ZERO,
                                TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);

    // Sets text, font, size, box and alignment.
    virtual bool initWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                             const Size& dimensions, TextHAlignment hAlignment,
                             TextVAlignment vAlignment);

    // Replaces the text (UTF-8).
    virtual void setString(const std::string& text);
    const std::string& getString() const { return _text; }
    // The font file, found through the search paths ("" or a font that cannot be loaded: the
    // default font, with one log line for the latter).
    void setFontFile(const std::string& fontFile);
    // Letter size in units (not positive: 12).
    void setFontSize(float size);
    float getFontSize() const { return _fontSize; }
    // Colour of the letters; the node's colour and opacity multiply it.
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _textColor; }
    // Fixes the box (Size::ZERO: as large as the text).
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return _dimensions; }
    // Horizontal alignment of each line in the box.
    void setHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getHorizontalAlignment() const { return _hAlignment; }
    // Vertical place of the text block in a fixed box.
    void setVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getVerticalAlignment() const { return _vAlignment; }
    // The font file actually in use (the default font's when the asked one failed).
    const std::string& getFontFile() const { return _fontPath; }
    // Number of lines after wrapping.
    int getLineCount() const;
    // Width of the widest line as shaped, in units (never more than a fixed box's width unless
    // one letter alone is wider).
    float getTextWidth() const;

    // The font used when a label's own font cannot be loaded.
    static const std::string& getDefaultFontPath();
    // Overrides the default font (tests, other systems).
    static void setDefaultFontPath(const std::string& path);

    void draw(Renderer& renderer, const AffineTransform& transform,
              const RenderState& state) override;

protected:
    Label() = default;
    void computeContentSize() override;

private:
    struct Line {
        std::u32string text;
        double width = 0;  // in pixels
    };

    // Something that shapes the text changed: lay out and rasterise again when needed.
    void invalidate();
    // Breaks the text into lines and sizes the label, if that is not done yet.
    void layOut();
    // Draws the laid-out lines into the texture.
    void rasterise();

    std::string _text;
    std::string _fontPath;
    float _fontSize = 12.f;
    Size _dimensions;
    TextHAlignment _hAlignment = TextHAlignment::LEFT;
    TextVAlignment _vAlignment = TextVAlignment::TOP;
    Color4B _textColor = Color4B::WHITE;
    RefPtr<Texture2D> _texture;
    // The last layout: lines, the pixel size they were measured at and the picture's size.
    std::vector<Line> _lines;
    unsigned _pixelSize = 0;
    int _textureWidth = 0;
    int _textureHeight = 0;
    int _lineCount = 0;
    float _textWidth = 0.f;
    bool _laidOut = false;
    bool _rasterised = false;
};

}  // namespace eng
