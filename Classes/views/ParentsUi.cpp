/*
 * Builds boxes, labels and pill buttons from stretchable pictures, and restyles finished buttons.
 * makeButton() joins two pills, for the normal and the pressed state, with one caption that lies
 * over both. setCaption() finds that caption again by its node name, while setLit() and
 * setChosen() work on the two pictures and leave the caption alone. There is no shared state: what
 * a button looks like is held in its own child nodes.
 */
#include "Classes/views/ParentsUi.h"

#include <algorithm>

#include "engine/render/Render.h"
#include "engine/ui/UI.h"

namespace ParentsUi {

const char* const kFont = "config/studio_fonts/GROBOLD.ttf";
const char* const kBoxPicture = "config/studio_ui/popup/popup_bg.png";
const char* const kButtonPicture = "dialog_btn.png";
const char* const kClosePicture = "config/studio_ui/popup/btn_no.png";
const char* const kOtherChoicePicture = "config/studio_ui/popup/pill_other.png";

namespace {
const char* const kCaptionName = "caption";
const char* const kOtherName = "other_choice";
// The pill's rounded ends must not stretch.
const eng::Rect kButtonInsets(45, 0, 110, 90);
const eng::Rect kBoxInsets(60, 60, 480, 260);

eng::Node* pill(const eng::Size& size, const char* file = kButtonPicture) {
    auto* picture = eng::extension::Scale9Sprite::create(file, kButtonInsets);
    if (picture == nullptr) {
        auto* plain = eng::Node::create();
        plain->setContentSize(size);
        return plain;
    }
    // The picture is stretched to the asked size, with the insets deciding which part gives way.
    // The other-choice picture goes through the same insets, so it needs matching rounded ends.
    picture->setPreferredSize(size);
    return picture;
}

// A caption keeps clear of the pill's rounded ends: a long one ("Português" in a language
// button) is set smaller until it fits on one line between them, down to a size still easy
// to read; past that it wraps.
void fitCaption(eng::Label* label, float fontSize, const eng::Size& size) {
    const float room = captionRoom(size);
    float fitted = fontSize;
    // Wrapping is switched off first so that getTextWidth() measures the whole caption as one
    // line.
    label->setDimensions(0, 0);
    label->setFontSize(fitted);
    // The floor is 70 percent of the asked size. At 52 on a 140 by 96 pill the room is 72.8 and
    // the size falls by 1 at a time to 37, then to 36.4, where std::max stops it.
    const float minimum = fontSize * 0.7f;
    while (label->getTextWidth() > room && fitted > minimum) {
        fitted = std::max(minimum, fitted - 1.0f);
        label->setFontSize(fitted);
    }
    // The width limit comes back last: a caption still too wide at the floor now wraps, with its
    // height left free.
    label->setDimensions(room, 0);
}
}  // namespace

float captionRoom(const eng::Size& size) {
    // Each end takes 35 percent of the height, so 140 by 96 leaves 140 - 67.2 = 72.8. The width
    // must exceed 0.7 of the height for any room to remain.
    return size.width - size.height * 0.7f;
}

eng::Color4B ink() {
    return eng::Color4B(74, 59, 92, 255);
}

eng::Node* makeBox(const eng::Size& size, const eng::Vec2& centre) {
    eng::Node* box = eng::extension::Scale9Sprite::create(kBoxPicture, kBoxInsets);
    if (box != nullptr) {
        static_cast<eng::extension::Scale9Sprite*>(box)->setPreferredSize(size);
    } else {
        eng::logWarning("ParentsUi: no box picture %s", kBoxPicture);
        box = eng::Node::create();
        box->setContentSize(size);
    }
    // Set for both branches, so that `centre` means the middle of the plain node as well.
    box->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    box->setPosition(centre);
    return box;
}

eng::Label* makeLabel(const std::string& text, float fontSize, const eng::Color4B& colour,
                      float width) {
    eng::Label* label =
        eng::Label::createWithTTF(text, kFont, fontSize, eng::Size(width, 0),
                                  eng::TextHAlignment::CENTER, eng::TextVAlignment::CENTER);
    label->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    label->setTextColor(colour);
    return label;
}

eng::MenuItemSprite* makeButton(const std::string& caption, const eng::Size& size, float fontSize,
                                const std::string& name, std::function<void()> onTap) {
    eng::Node* pressed = pill(size);
    pressed->setScale(0.94f);
    // Scaling to 0.94 frees 6 percent; moving by half of that keeps the pressed pill centred. At a
    // width of 140 the shift is 4.2.
    pressed->setPosition(size.width * 0.03f, size.height * 0.03f);
    auto* item =
        eng::MenuItemSprite::create(pill(size), pressed, [onTap = std::move(onTap)](eng::Ref*) {
            // An empty `onTap` is allowed and makes a button that does nothing.
            if (onTap) {
                onTap();
            }
        });
    item->setName(name);
    item->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    eng::Label* label = makeLabel(caption, fontSize, eng::Color4B(255, 255, 255, 255));
    fitCaption(label, fontSize, size);
    label->setName(kCaptionName);
    label->setPosition(size.width * 0.5f, size.height * 0.52f);
    // The caption belongs to the item and not to a pill, so it shows in both states and does not
    // fade with setLit().
    item->addChild(label, 10);
    return item;
}

void setCaption(eng::MenuItemSprite* button, const std::string& caption, float fontSize) {
    if (auto* label = dynamic_cast<eng::Label*>(button->getChildByName(kCaptionName))) {
        label->setString(caption);
        // Fitting starts again from `fontSize`, not from the current size, so a short caption
        // grows back after a long one.
        fitCaption(label, fontSize, button->getContentSize());
    }
}

void setLit(eng::MenuItemSprite* button, bool on) {
    // Faded rather than darkened: a dark pill on the cream box reads as the chosen one.
    for (eng::Node* image : {button->getNormalImage(), button->getSelectedImage()}) {
        if (image != nullptr) {
            // The opacity must reach the picture's children too, such as the overlay that
            // setChosen() adds.
            image->setCascadeOpacityEnabled(true);
            image->setOpacity(on ? 255 : 120);
        }
    }
}

void setChosen(eng::MenuItemSprite* button, bool chosen) {
    for (eng::Node* image : {button->getNormalImage(), button->getSelectedImage()}) {
        if (image == nullptr) {
            continue;
        }
        // Undoes any fading left by setLit().
        image->setOpacity(255);
        eng::Node* other = image->getChildByName(kOtherName);
        // The overlay is made the first time a button is not chosen, and covers the green pill at
        // the same size. Later calls only show or hide it, so repeated switching adds no nodes.
        if (other == nullptr && !chosen) {
            const eng::Size& size = image->getContentSize();
            other = pill(size, kOtherChoicePicture);
            other->setName(kOtherName);
            other->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
            other->setPosition(size.width * 0.5f, size.height * 0.5f);
            image->addChild(other);
        }
        if (other != nullptr) {
            other->setVisible(!chosen);
        }
    }
}

}  // namespace ParentsUi
