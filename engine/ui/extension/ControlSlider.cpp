/*
 * Turns finger positions into a value, and the value into places for three child sprites. Touches
 * go through valueForTouch() to setValue(), which clamps, calls layout() and then tells the
 * handlers. New range limits end in setValue() too, so they also report VALUE_CHANGED.
 * initWithSprites() must have run before touches arrive, since the touch methods use the thumb
 * directly.
 */
#include "engine/ui/extension/ControlSlider.h"

#include "engine/render/Label.h"
#include "engine/core/Renderer.h"
#include "engine/render/Sprite.h"

#include <algorithm>

namespace eng {
namespace extension {

ControlSlider* ControlSlider::create(const std::string& trackFile, const std::string& progressFile,
                                     const std::string& thumbFile) {
    Sprite* track = Sprite::create(trackFile);
    Sprite* progress = Sprite::create(progressFile);
    Sprite* thumb = Sprite::create(thumbFile);
    if (!track || !progress || !thumb) {
        logWarning("ControlSlider: cannot build a slider from \"%s\", \"%s\", \"%s\"",
                   trackFile.c_str(), progressFile.c_str(), thumbFile.c_str());
        return nullptr;
    }
    return create(track, progress, thumb);
}

ControlSlider* ControlSlider::create(Sprite* track, Sprite* progress, Sprite* thumb) {
    return createWith(new ControlSlider(), &ControlSlider::initWithSprites, track, progress, thumb);
}

bool ControlSlider::initWithSprites(Sprite* track, Sprite* progress, Sprite* thumb) {
    if (!track || !progress || !thumb || !Control::init()) {
        return false;
    }
    _track = track;
    _progress = progress;
    _thumb = thumb;
    // Keep the uncut rectangle now: layout() narrows the sprite's own rectangle and works out each
    // new width from this copy.
    _progressRect = progress->getTextureRect();
    setContentSize(track->getContentSize());
    _track->setAnchorPoint(Vec2(0.5f, 0.5f));
    _progress->setAnchorPoint(Vec2(0.f, 0.5f));
    _thumb->setAnchorPoint(Vec2(0.5f, 0.5f));
    addChild(_track);
    addChild(_progress);
    addChild(_thumb);
    setTouchEnabled(true);
    layout();
    return true;
}

void ControlSlider::setValue(float value) {
    _value = std::clamp(value, _minimum, _maximum);
    // Sprites move first, so a handler finds the slider matching the new value. The report goes
    // out even when the clamped value equals the old one.
    layout();
    sendActionsForControlEvents(EventType::VALUE_CHANGED);
}

void ControlSlider::setMinimumValue(float value) {
    _minimum = value;
    // layout() divides by the range, so the maximum is pushed away: with a maximum of 1, a new
    // minimum of 5 gives a maximum of 6, and a value of 0 becomes 5.
    if (_minimum >= _maximum) {
        _maximum = _minimum + 1.f;
    }
    setValue(_value);
}

void ControlSlider::setMaximumValue(float value) {
    _maximum = value;
    if (_maximum <= _minimum) {
        _minimum = _maximum - 1.f;
    }
    setValue(_value);
}

void ControlSlider::layout() {
    if (!_track) {
        return;
    }
    const Size& size = getContentSize();
    // For a range of 0 to 10, a value of 2.5 gives 0.25: on a 200 wide track the thumb's centre
    // goes to x = 50, and a 180 wide progress picture starts at x = 10 and shows its left 45.
    float fraction = (_value - _minimum) / (_maximum - _minimum);
    _track->setPosition(Vec2(size.width * 0.5f, size.height * 0.5f));
    float progressLeft = (size.width - _progressRect.size.width) * 0.5f;
    _progress->setPosition(Vec2(progressLeft, size.height * 0.5f));
    Rect shown = _progressRect;
    shown.size.width = _progressRect.size.width * fraction;
    _progress->setTextureRect(shown);
    _progress->setVisible(shown.size.width > 0.f);
    _thumb->setPosition(Vec2(size.width * fraction, size.height * 0.5f));
}

bool ControlSlider::isTouchInside(Touch* touch) const {
    Vec2 local = convertToNodeSpace(touch->getLocation());
    const Size& size = getContentSize();
    const Size& thumb = _thumb->getContentSize();
    float halfThumb = thumb.width * 0.5f;
    float height = std::max(size.height, thumb.height);
    // Half a thumb is added at both ends, so the thumb can be grabbed at the minimum and maximum.
    // A 200 x 10 track with a 30 x 40 thumb takes x from -15 to 215 and y from -15 to 25.
    Rect area(-halfThumb, (size.height - height) * 0.5f, size.width + thumb.width, height);
    return area.containsPoint(local);
}

float ControlSlider::valueForTouch(Touch* touch) const {
    float width = getContentSize().width;
    float x = convertToNodeSpace(touch->getLocation()).x;
    // Touches on the overhanging half of the thumb clamp to the nearest end; a slider without
    // width gives the minimum.
    float fraction = width > 0.f ? std::clamp(x / width, 0.f, 1.f) : 0.f;
    return _minimum + fraction * (_maximum - _minimum);
}

bool ControlSlider::onTouchBegan(Touch* touch, Event*) {
    if (!_enabled || !isVisibleInTree() || !isTouchInside(touch)) {
        return false;
    }
    _selected = true;
    _thumb->setColor(Color3B::GRAY);
    setValue(valueForTouch(touch));
    return true;
}

void ControlSlider::onTouchMoved(Touch* touch, Event*) {
    if (_selected) {
        setValue(valueForTouch(touch));
    }
}

void ControlSlider::onTouchEnded(Touch* touch, Event*) {
    if (!_selected) {
        return;
    }
    _selected = false;
    _thumb->setColor(Color3B::WHITE);
    // _selected is already false here, so a handler can tell this last report from those sent
    // during the drag.
    setValue(valueForTouch(touch));
}

void ControlSlider::onTouchCancelled(Touch*, Event*) {
    _selected = false;
    _thumb->setColor(Color3B::WHITE);
}

void ControlSlider::onEnter() {
    Control::onEnter();
}

void ControlSlider::setEnabled(bool enabled) {
    Control::setEnabled(enabled);
    _thumb->setOpacity(enabled ? 255 : 128);
}

}  // namespace extension
}  // namespace eng
