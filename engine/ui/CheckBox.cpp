/*
 * Keeps a check box's five pictures in step with its selected, pressed and disabled states.
 * Loading, resizing, selecting and pressing all end in onPressStateChanged, which picks one box
 * picture and at most one tick to show. A completed tap arrives in releaseUpEvent, which flips the
 * state and then tells the listener; setSelected changes the state silently.
 */
#include "engine/ui/CheckBox.h"

#include "engine/ui/PictureLoader.h"

namespace eng {
namespace ui {

namespace {
// The order matters: replacePicture treats indices from kTick on as ticks and puts them one level
// above the boxes.
enum { kBox = 0, kBoxPressed, kBoxDisabled, kTick, kTickDisabled };
}

CheckBox* CheckBox::create(const std::string& box, const std::string& tick) {
    return createWith(new CheckBox(), &CheckBox::initWithPictures, box, tick);
}

bool CheckBox::initWithPictures(const std::string& box, const std::string& tick) {
    if (!init()) {
        return false;
    }
    loadTextures(box, "", "", tick, "");
    return true;
}

bool CheckBox::init() {
    if (!Widget::init()) {
        return false;
    }
    setTouchEnabled(true);
    return true;
}

void CheckBox::replacePicture(int index, const std::string& picture) {
    if (Node* node =
            replacePictureIn(_pictures[index], picture, kRendererZ + (index >= kTick ? 1 : 0))) {
        node->setAnchorPoint(Vec2(0.5f, 0.5f));
        PictureLoader::setFlipped(node, _flippedX, _flippedY);
    }
}

void CheckBox::loadTextures(const std::string& box, const std::string& boxPressed,
                            const std::string& boxDisabled, const std::string& tick,
                            const std::string& tickDisabled) {
    replacePicture(kBox, box);
    replacePicture(kBoxPressed, boxPressed);
    replacePicture(kBoxDisabled, boxDisabled);
    replacePicture(kTick, tick);
    replacePicture(kTickDisabled, tickDisabled);
    _layingOut = true;
    // The box decides the size and the tick does so only when there is no box; with neither, the
    // size stays as it was.
    if (_pictures[kBox]) {
        setContentSize(PictureLoader::pictureSize(_pictures[kBox]));
    } else if (_pictures[kTick]) {
        setContentSize(PictureLoader::pictureSize(_pictures[kTick]));
    }
    _layingOut = false;
    // Called directly so that new pictures are centred and shown correctly even when no size was
    // set above.
    onSizeChanged();
}

void CheckBox::onSizeChanged() {
    const Size& size = getContentSize();
    for (Node* p : _pictures) {
        if (p) {
            p->setPosition(Vec2(size.width * 0.5f, size.height * 0.5f));
        }
    }
    onPressStateChanged();
}

void CheckBox::setSelected(bool selected) {
    _selected = selected;
    onPressStateChanged();
}

// Asks the pictures rather than _selected, so a selected box without a tick picture answers false.
bool CheckBox::isTickShown() const {
    for (int i : {kTick, kTickDisabled}) {
        if (_pictures[i] && _pictures[i]->isVisible()) {
            return true;
        }
    }
    return false;
}

void CheckBox::onPressStateChanged() {
    bool disabled = showsDisabled();
    int box = kBox;
    // Special pictures are used only if loaded. A disabled, selected box with no disabled pictures
    // shows the plain box and tick, and a held one without a pressed picture keeps the plain box.
    if (disabled && _pictures[kBoxDisabled]) {
        box = kBoxDisabled;
    } else if (!disabled && _highlighted && _pictures[kBoxPressed]) {
        box = kBoxPressed;
    }
    int tick = (disabled && _pictures[kTickDisabled]) ? kTickDisabled : kTick;
    for (int i = 0; i < 5; ++i) {
        if (_pictures[i]) {
            _pictures[i]->setVisible(i == box || (_selected && i == tick));
        }
    }
}

void CheckBox::releaseUpEvent() {
    // A listener may drop the last outside reference to this box, so one is held until the method
    // ends.
    RefPtr<CheckBox> keep(this);
    Widget::releaseUpEvent();
    // Flipped before the callback, so a listener that asks isSelected() gets the new state.
    setSelected(!_selected);
    if (_eventCallback) {
        // Called through a copy, since the listener may replace _eventCallback while it is
        // running.
        EventCallback callback = _eventCallback;
        callback(this, _selected ? EventType::SELECTED : EventType::UNSELECTED);
    }
}

void CheckBox::setFlippedX(bool flipped) {
    Widget::setFlippedX(flipped);
    for (Node* p : _pictures) {
        PictureLoader::setFlipped(p, _flippedX, _flippedY);
    }
}

void CheckBox::setFlippedY(bool flipped) {
    Widget::setFlippedY(flipped);
    for (Node* p : _pictures) {
        PictureLoader::setFlipped(p, _flippedX, _flippedY);
    }
}

}  // namespace ui
}  // namespace eng
