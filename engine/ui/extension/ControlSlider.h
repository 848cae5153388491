#pragma once
// extension::ControlSlider: a horizontal slider made of a track, a progress picture filled
// from the left up to the thumb, and a thumb. Its value lies in [minimum, maximum] and is
// clamped there; every setValue — by a finger or from code — reports VALUE_CHANGED, so an
// owner follows the thumb while it moves.
//
// It listens to touches itself (swallowing) while in the running scene: a touch that begins
// on the slider moves the thumb to the finger and the thumb follows while the finger moves.

#include "engine/ui/extension/Control.h"

#include <string>

#include "engine/render/Sprite.h"

namespace eng {
namespace extension {

class ControlSlider : public Control {
public:
    // A slider from three picture files; null (logged) when one cannot be loaded.
    static ControlSlider* create(const std::string& trackFile, const std::string& progressFile,
                                 const std::string& thumbFile);
    // A slider from three sprites (they become its children).
    static ControlSlider* create(Sprite* track, Sprite* progress, Sprite* thumb);
    bool initWithSprites(Sprite* track, Sprite* progress, Sprite* thumb);

    // Sets the value, clamped to the range, and reports VALUE_CHANGED.
    void setValue(float value);
    float getValue() const { return _value; }
    // Lowest value; the maximum moves above it if needed; the value is clamped again.
    void setMinimumValue(float value);
    float getMinimumValue() const { return _minimum; }
    // Highest value; the minimum moves below it if needed; the value is clamped again.
    void setMaximumValue(float value);
    float getMaximumValue() const { return _maximum; }

    Sprite* getBackgroundSprite() const { return _track; }
    Sprite* getProgressSprite() const { return _progress; }
    Sprite* getThumbSprite() const { return _thumb; }

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void onEnter() override;
    void setEnabled(bool enabled) override;

protected:
    ControlSlider() = default;
    bool isTouchInside(Touch* touch) const override;
    void layout();
    float valueForTouch(Touch* touch) const;

    Sprite* _track = nullptr;
    Sprite* _progress = nullptr;
    Sprite* _thumb = nullptr;
    Rect _progressRect;  // the progress picture's full rectangle in its texture
    float _value = 0.f;
    float _minimum = 0.f;
    float _maximum = 1.f;
};

}  // namespace extension
}  // namespace eng
