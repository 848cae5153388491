/*
 * Keeps up to three pictures and an optional title label as the widget's own parts, and shows one
 * picture at a time. Changes to pictures, size or title text end in layoutPictures, which settles
 * the content size, centres the parts and then calls onPressStateChanged to set visibility and
 * scale. Picture names, flips and title settings are stored apart from the nodes, so the nodes can
 * be thrown away and built again.
 */
#include "engine/ui/Button.h"

#include "engine/render/Label.h"
#include "engine/core/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/ui/PictureLoader.h"

namespace eng {
namespace ui {

namespace {
// Indices into _pictures and _pictureNames, and also the values getShownState returns, so the
// order must stay.
enum { kNormal = 0, kPressed = 1, kDisabled = 2 };
}

Button* Button::create(const std::string& normal, const std::string& pressed,
                       const std::string& disabled) {
    return createWith(new Button(), &Button::initWithPictures, normal, pressed, disabled);
}

bool Button::initWithPictures(const std::string& normal, const std::string& pressed,
                              const std::string& disabled) {
    if (!init()) {
        return false;
    }
    loadTextures(normal, pressed, disabled);
    return true;
}

bool Button::init() {
    if (!Widget::init()) {
        return false;
    }
    setTouchEnabled(true);
    return true;
}

void Button::loadTextures(const std::string& normal, const std::string& pressed,
                          const std::string& disabled) {
    replacePicture(kNormal, normal);
    replacePicture(kPressed, pressed);
    replacePicture(kDisabled, disabled);
    layoutPictures();
}

void Button::loadTextureNormal(const std::string& picture) {
    replacePicture(kNormal, picture);
    layoutPictures();
}

void Button::loadTexturePressed(const std::string& picture) {
    replacePicture(kPressed, picture);
    layoutPictures();
}

void Button::loadTextureDisabled(const std::string& picture) {
    replacePicture(kDisabled, picture);
    layoutPictures();
}

// Swaps one picture without laying out: callers run layoutPictures afterwards, once for a whole
// batch. The name is stored even when no picture results, so a later rebuild tries it again.
void Button::replacePicture(int index, const std::string& picture) {
    removeOwnPart(_pictures[index]);
    _pictures[index] = nullptr;
    _pictureNames[index] = picture;
    if (picture.empty()) {
        return;
    }
    _pictures[index] = PictureLoader::createPicture(picture, _scale9, _capInsets);
    if (_pictures[index]) {
        _pictures[index]->setAnchorPoint(Vec2(0.5f, 0.5f));
        addOwnPart(_pictures[index], kRendererZ);
        PictureLoader::setFlipped(_pictures[index], _flippedX, _flippedY);
    }
}

void Button::setScale9Enabled(bool enabled) {
    if (_scale9 == enabled) {
        return;
    }
    _scale9 = enabled;
    // Turning 9-slice on keeps the present size for the pictures to stretch to; turning it off
    // lets the normal picture set the size again.
    _sizeFromPicture = !enabled;
    for (int i = 0; i < 3; ++i) {
        // Passes a copy because replacePicture assigns to _pictureNames[i] while its parameter is
        // still in use.
        replacePicture(i, std::string(_pictureNames[i]));
    }
    layoutPictures();
}

void Button::setCapInsets(const Rect& insets) {
    _capInsets = insets;
    if (_scale9) {
        for (int i = 0; i < 3; ++i) {
            replacePicture(i, std::string(_pictureNames[i]));
        }
        layoutPictures();
    }
}

// A resize from outside ends sizing by picture, so later normal pictures leave the size alone.
// _layingOut screens out the resize layoutPictures makes itself, which would otherwise clear the
// flag and recurse.
void Button::onSizeChanged() {
    if (_layingOut) {
        return;
    }
    _sizeFromPicture = false;
    layoutPictures();
}

void Button::layoutPictures() {
    _layingOut = true;
    // A width of zero or less takes the picture's size even when _sizeFromPicture is false, as for
    // a 9-slice button not yet sized.
    if (_pictures[kNormal] && (_sizeFromPicture || getContentSize().width <= 0.f)) {
        setContentSize(PictureLoader::pictureSize(_pictures[kNormal]));
    }
    const Size& size = getContentSize();
    for (Node* p : _pictures) {
        if (!p) {
            continue;
        }
        p->setPosition(Vec2(size.width * 0.5f, size.height * 0.5f));
        if (_scale9) {
            PictureLoader::fitPicture(p, size);
        }
    }
    if (_title) {
        _title->setPosition(Vec2(size.width * 0.5f, size.height * 0.5f));
    }
    _layingOut = false;
    // Freshly made pictures have not been given their visibility or press scale yet, so this must
    // follow every layout.
    onPressStateChanged();
}

// Disabled wins over highlighted.
int Button::getShownState() const {
    if (showsDisabled()) {
        return kDisabled;
    }
    return _highlighted ? kPressed : kNormal;
}

Node* Button::getCurrentRenderer() const {
    int state = getShownState();
    return _pictures[state] ? _pictures[state] : _pictures[kNormal];
}

void Button::onPressStateChanged() {
    Node* shown = getCurrentRenderer();
    // At 1.1 a picture 100 wide is drawn 110 wide, while the content size stays 100.
    float feedback = (_highlighted && !showsDisabled()) ? _pressedScale : 1.f;
    for (Node* p : _pictures) {
        if (p) {
            p->setVisible(p == shown);
            p->setScale(feedback);
        }
    }
    if (_title) {
        _title->setScale(feedback);
    }
}

void Button::setFlippedX(bool flipped) {
    Widget::setFlippedX(flipped);
    for (Node* p : _pictures) {
        PictureLoader::setFlipped(p, _flippedX, _flippedY);
    }
}

void Button::setFlippedY(bool flipped) {
    Widget::setFlippedY(flipped);
    for (Node* p : _pictures) {
        PictureLoader::setFlipped(p, _flippedX, _flippedY);
    }
}

void Button::setTitleText(const std::string& text) {
    _titleText = text;
    rebuildTitle();
}

void Button::setTitleFontName(const std::string& fontFile) {
    _titleFont = fontFile;
    rebuildTitle();
}

void Button::setTitleFontSize(float size) {
    _titleFontSize = size;
    rebuildTitle();
}

void Button::setTitleColor(const Color3B& color) {
    _titleColor = color;
    if (_title) {
        _title->setTextColor(Color4B(color, 255));
    }
}

// Also the way a caption is removed: the old label goes first, and empty text stops there.
void Button::rebuildTitle() {
    removeOwnPart(_title);
    _title = nullptr;
    if (_titleText.empty()) {
        return;
    }
    const std::string& font = _titleFont.empty() ? Label::getDefaultFontPath() : _titleFont;
    _title = Label::createWithTTF(_titleText, font, _titleFontSize);
    if (!_title) {
        return;
    }
    _title->setTextColor(Color4B(_titleColor, 255));
    _title->setAnchorPoint(Vec2(0.5f, 0.5f));
    addOwnPart(_title, kRendererZ + 10);
    layoutPictures();
}

}  // namespace ui
}  // namespace eng
