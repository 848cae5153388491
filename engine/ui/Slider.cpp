/*
 * Shows a percentage as a stretched progress picture and a thumb, and lets the finger change it.
 * Touch events reach followTouch(), which turns the touch position into a percent, stores it
 * through setPercent() and then tells the listener. Changes of percent, size or pictures lead to
 * layoutPictures(), which places everything anew and lets onPressStateChanged() pick the visible
 * thumb.
 */
#include "engine/ui/Slider.h"

#include "engine/ui/PictureLoader.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace ui {

namespace {
// Indices into _pictures that also set the drawing order, as replacePicture() adds them to
// kRendererZ: the progress lies over the track and the thumbs over both.
enum { kTrack = 0, kProgress, kThumb, kThumbPressed, kThumbDisabled };
}

Slider* Slider::create(const std::string& track, const std::string& progress,
                       const std::string& thumb) {
    return createWith(new Slider(), &Slider::initWithPictures, track, progress, thumb);
}

bool Slider::initWithPictures(const std::string& track, const std::string& progress,
                              const std::string& thumb) {
    if (!init()) {
        return false;
    }
    loadBarTexture(track);
    loadProgressBarTexture(progress);
    loadSlidBallTextures(thumb, "", "");
    return true;
}

bool Slider::init() {
    if (!Widget::init()) {
        return false;
    }
    setTouchEnabled(true);
    return true;
}

void Slider::replacePicture(int index, const std::string& picture) {
    replacePictureIn(_pictures[index], picture, kRendererZ + index);
}

void Slider::loadBarTexture(const std::string& picture) {
    replacePicture(kTrack, picture);
    if (_pictures[kTrack]) {
        // The slider takes the size of its track picture. The flag keeps onSizeChanged() from
        // laying out in the middle of this, since the call below does so in any case, even when
        // there is no track.
        _layingOut = true;
        setContentSize(PictureLoader::pictureSize(_pictures[kTrack]));
        _layingOut = false;
    }
    layoutPictures();
}

void Slider::loadProgressBarTexture(const std::string& picture) {
    replacePicture(kProgress, picture);
    layoutPictures();
}

void Slider::loadSlidBallTextures(const std::string& normal, const std::string& pressed,
                                  const std::string& disabled) {
    replacePicture(kThumb, normal);
    replacePicture(kThumbPressed, pressed);
    replacePicture(kThumbDisabled, disabled);
    layoutPictures();
}

void Slider::setPercent(int percent) {
    _percent = std::clamp(percent, 0, 100);
    layoutPictures();
}

// Disabled wins over pressed. A state without a picture of its own falls back to the normal thumb,
// which may itself be null.
Node* Slider::getThumbRenderer() const {
    int index = kThumb;
    if (showsDisabled() && _pictures[kThumbDisabled]) {
        index = kThumbDisabled;
    } else if (_highlighted && _pictures[kThumbPressed]) {
        index = kThumbPressed;
    }
    return _pictures[index];
}

void Slider::onSizeChanged() {
    if (!_layingOut) {
        layoutPictures();
    }
}

void Slider::onPressStateChanged() {
    Node* shown = getThumbRenderer();
    for (int i : {kThumb, kThumbPressed, kThumbDisabled}) {
        if (_pictures[i]) {
            _pictures[i]->setVisible(_pictures[i] == shown);
        }
    }
}

void Slider::layoutPictures() {
    const Size& size = getContentSize();
    float x = size.width * (_percent / 100.f);
    if (Node* track = _pictures[kTrack]) {
        track->setAnchorPoint(Vec2(0.5f, 0.5f));
        track->setPosition(Vec2(size.width * 0.5f, size.height * 0.5f));
    }
    if (Node* progress = _pictures[kProgress]) {
        // Anchored at its left edge, so that scaling makes it grow to the right. With slider and
        // picture both 200 wide, 25 percent gives a scale of 0.25 and puts the thumb at x = 50.
        progress->setAnchorPoint(Vec2(0.f, 0.5f));
        Size own = PictureLoader::pictureSize(progress);
        progress->setPosition(Vec2((size.width - own.width) * 0.5f, size.height * 0.5f));
        progress->setScaleX(own.width > 0.f ? (_percent / 100.f) * size.width / own.width : 0.f);
    }
    for (int i : {kThumb, kThumbPressed, kThumbDisabled}) {
        if (_pictures[i]) {
            _pictures[i]->setAnchorPoint(Vec2(0.5f, 0.5f));
            _pictures[i]->setPosition(Vec2(x, size.height * 0.5f));
        }
    }
    // Newly loaded thumbs need their visibility set too, or several would show at once.
    onPressStateChanged();
}

void Slider::followTouch() {
    float width = getContentSize().width;
    if (width <= 0.f) {
        return;
    }
    float local = convertToNodeSpace(_touchLocation).x;
    // A touch at 50 on a slider 200 wide gives 25. Positions beyond either end are clamped, so a
    // finger dragged past the track holds the thumb at 0 or 100.
    int percent = std::clamp(static_cast<int>(std::lround(local / width * 100.f)), 0, 100);
    // Movement within the same whole percent ends here, so the listener hears only of real
    // changes.
    if (percent == _percent) {
        return;
    }
    setPercent(percent);
    if (_eventCallback) {
        // The new percent is already stored when the listener runs. The reference and the copied
        // callback keep both valid if it releases the slider or replaces itself.
        RefPtr<Slider> keep(this);
        EventCallback callback = _eventCallback;
        callback(this, EventType::ON_PERCENTAGE_CHANGED);
    }
}

void Slider::pushDownEvent() {
    Widget::pushDownEvent();
    followTouch();
}

void Slider::moveEvent() {
    Widget::moveEvent();
    followTouch();
}

}  // namespace ui
}  // namespace eng
