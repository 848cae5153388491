#pragma once
// ui::Text: a text widget — one line of its own size, or a block wrapped into a text area
// with horizontal and vertical alignment. The font is a font file found through the search
// paths; "" uses the engine's default font. It keeps one label and hands each change to it;
// the text is laid out once when its size is needed and rasterised once when drawn.

#include "engine/ui/Widget.h"

#include <string>

#include "engine/render/Label.h"

namespace eng {
namespace ui {

class Text : public Widget {
public:
    // A text widget (font "" = default font).
    static Text* create(const std::string& text = "", const std::string& fontFile = "",
                        float fontSize = 20.f);
    bool init() override;

    void setString(const std::string& text);
    const std::string& getString() const { return _text; }
    void setFontName(const std::string& fontFile);
    const std::string& getFontName() const { return _fontFile; }
    void setFontSize(float size);
    float getFontSize() const { return _fontSize; }
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _textColor; }
    // Box the text wraps into; Size::ZERO sizes the widget to the text.
    void setTextAreaSize(const Size& size);
    const Size& getTextAreaSize() const { return _area; }
    void setTextHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getTextHorizontalAlignment() const { return _hAlign; }
    void setTextVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getTextVerticalAlignment() const { return _vAlign; }
    // The label that draws the text.
    Label* getVirtualRenderer() const { return _label; }

protected:
    Text() = default;
    bool initWithText(const std::string& text, const std::string& fontFile, float fontSize);
    void onSizeChanged() override;
    void computeContentSize() override;
    // The box the label wraps into: the text area when it has both sides, else none.
    Size labelBox() const;

    Label* _label = nullptr;
    std::string _text;
    std::string _fontFile;
    float _fontSize = 20.f;
    Color4B _textColor = Color4B::WHITE;
    Size _area;
    TextHAlignment _hAlign = TextHAlignment::LEFT;
    TextVAlignment _vAlign = TextVAlignment::TOP;
};

}  // namespace ui
}  // namespace eng
