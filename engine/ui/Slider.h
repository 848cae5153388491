#pragma once
// ui::Slider: a horizontal track with a thumb that the finger drags. The position is a
// percent (0 at the left end, 100 at the right); touching anywhere on the track moves the
// thumb there. Every change made by the finger is reported as ON_PERCENTAGE_CHANGED;
// setPercent() from code reports nothing.

#include "engine/ui/Widget.h"

#include <functional>
#include <string>

namespace eng {
namespace ui {

class Slider : public Widget {
public:
    enum class EventType { ON_PERCENTAGE_CHANGED };
    using EventCallback = std::function<void(Ref*, EventType)>;

    // A slider from its track, progress and thumb pictures ("" for none).
    static Slider* create(const std::string& track = "", const std::string& progress = "",
                          const std::string& thumb = "");
    bool init() override;

    void loadBarTexture(const std::string& picture);
    void loadProgressBarTexture(const std::string& picture);
    // Thumb pictures: normal, while held, while disabled ("" falls back to normal).
    void loadSlidBallTextures(const std::string& normal, const std::string& pressed,
                              const std::string& disabled);

    // Position, clamped to 0..100; no event.
    void setPercent(int percent);
    int getPercent() const { return _percent; }
    // The one listener for percent changes (replaces the previous one).
    void addEventListener(EventCallback callback) { _eventCallback = std::move(callback); }

    // The thumb node currently shown, or null.
    Node* getThumbRenderer() const;

protected:
    Slider() = default;
    bool initWithPictures(const std::string& track, const std::string& progress,
                          const std::string& thumb);
    void pushDownEvent() override;
    void moveEvent() override;
    void onSizeChanged() override;
    void onPressStateChanged() override;
    void replacePicture(int index, const std::string& picture);
    void layoutPictures();
    void followTouch();

    // track, progress, thumb, thumbPressed, thumbDisabled
    Node* _pictures[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    int _percent = 0;
    bool _layingOut = false;
    EventCallback _eventCallback;
};

}  // namespace ui
}  // namespace eng
