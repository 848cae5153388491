#include "engine/ui/Text.h"

#include "engine/render/Label.h"
#include "engine/render/Renderer.h"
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
    rebuild();
    return true;
}

bool Text::init() {
    return Widget::init();
}

void Text::setString(const std::string& text) {
    _text = text;
    if (_label) {
        _label->setString(text);
        if (_area.width <= 0.f) {
            _layingOut = true;
            setContentSize(_label->getContentSize());
            _layingOut = false;
        }
        onSizeChanged();
    } else {
        rebuild();
    }
}

void Text::setFontName(const std::string& fontFile) {
    _fontFile = fontFile;
    rebuild();
}

void Text::setFontSize(float size) {
    _fontSize = size;
    rebuild();
}

void Text::setTextColor(const Color4B& color) {
    _textColor = color;
    if (_label) {
        _label->setTextColor(color);
    }
}

void Text::setTextAreaSize(const Size& size) {
    _area = size;
    rebuild();
}

void Text::setTextHorizontalAlignment(TextHAlignment alignment) {
    _hAlign = static_cast<int>(alignment);
    rebuild();
}

void Text::setTextVerticalAlignment(TextVAlignment alignment) {
    _vAlign = static_cast<int>(alignment);
    rebuild();
}

void Text::rebuild() {
    removeOwnPart(_label);
    _label = nullptr;
    const std::string& font = _fontFile.empty() ? Label::getDefaultFontPath() : _fontFile;
    Size box = (_area.width > 0.f && _area.height > 0.f) ? _area : Size::ZERO;
    _label = Label::createWithTTF(_text, font, _fontSize, box, static_cast<TextHAlignment>(_hAlign),
                                  static_cast<TextVAlignment>(_vAlign));
    if (!_label) {
        return;
    }
    _label->setTextColor(_textColor);
    _label->setAnchorPoint(Vec2(0.5f, 0.5f));
    addOwnPart(_label, kRendererZ);
    _layingOut = true;
    setContentSize(box.width > 0.f ? box : _label->getContentSize());
    _layingOut = false;
    onSizeChanged();
}

void Text::onSizeChanged() {
    if (_label) {
        const Size& size = getContentSize();
        _label->setPosition(Vec2(size.width * 0.5f, size.height * 0.5f));
    }
}

}  // namespace ui
}  // namespace eng
