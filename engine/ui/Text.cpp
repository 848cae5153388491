/*
 * Keeps a text widget's settings in step with the one label that draws them. Changes to the
 * string, font, font size or text area also mark the content size pending, so that
 * computeContentSize() can choose between the wrap box and the label's measured size. Colour and
 * alignment leave the size alone. When the size changes, onSizeChanged() recentres the label.
 */
#include "engine/ui/Text.h"

#include "engine/render/Label.h"
#include "engine/core/Renderer.h"
#include "engine/render/Sprite.h"

namespace eng {
namespace ui {

Text* Text::create(const std::string& text, const std::string& fontFile, float fontSize) {
    return createWith(new Text(), &Text::initWithText, text, fontFile, fontSize);
}

bool Text::initWithText(const std::string& text, const std::string& fontFile, float fontSize) {
    if (!init()) {
        return false;
    }
    _text = text;
    _fontFile = fontFile;
    _fontSize = fontSize;
    _label = Label::createWithTTF(_text, fontFile.empty() ? Label::getDefaultFontPath() : fontFile,
                                  _fontSize, labelBox(), _hAlign, _vAlign);
    if (!_label) {
        return false;
    }
    _label->setTextColor(_textColor);
    _label->setAnchorPoint(Vec2(0.5f, 0.5f));
    // As an own part the label survives removeAllChildrenWithCleanup(), so the setters can keep
    // using _label.
    addOwnPart(_label, kRendererZ);
    markContentSizePending();
    return true;
}

bool Text::init() {
    return Widget::init();
}

// Both sides must be positive: an area of 200 x 0 gives Size::ZERO, and the widget then takes the
// label's own size.
Size Text::labelBox() const {
    return (_area.width > 0.f && _area.height > 0.f) ? _area : Size::ZERO;
}

void Text::computeContentSize() {
    const Size box = labelBox();
    setContentSize(box.width > 0.f ? box : _label->getContentSize());
}

void Text::setString(const std::string& text) {
    _text = text;
    _label->setString(text);
    markContentSizePending();
}

void Text::setFontName(const std::string& fontFile) {
    _fontFile = fontFile;
    _label->setFontFile(fontFile.empty() ? Label::getDefaultFontPath() : fontFile);
    markContentSizePending();
}

void Text::setFontSize(float size) {
    _fontSize = size;
    _label->setFontSize(size);
    markContentSizePending();
}

void Text::setTextColor(const Color4B& color) {
    _textColor = color;
    _label->setTextColor(color);
}

void Text::setTextAreaSize(const Size& size) {
    _area = size;
    const Size box = labelBox();
    _label->setDimensions(box.width, box.height);
    markContentSizePending();
}

void Text::setTextHorizontalAlignment(TextHAlignment alignment) {
    _hAlign = alignment;
    _label->setHorizontalAlignment(alignment);
}

void Text::setTextVerticalAlignment(TextVAlignment alignment) {
    _vAlign = alignment;
    _label->setVerticalAlignment(alignment);
}

// The label is null until initWithText() has made it, hence the check. A 120 x 40 widget puts the
// label's centre at (60, 20).
void Text::onSizeChanged() {
    if (_label) {
        const Size& size = getContentSize();
        _label->setPosition(Vec2(size.width * 0.5f, size.height * 0.5f));
    }
}

}  // namespace ui
}  // namespace eng
