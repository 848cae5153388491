#pragma once
// ui::CheckBox: a box that flips its selected state when tapped (the touch began on it and
// was lifted over it) and then reports selected or unselected. Its touch listener, if any,
// hears the touch phases first.

#include "engine/ui/Widget.h"

#include <functional>
#include <string>

namespace eng {
namespace ui {

class CheckBox : public Widget {
public:
    enum class EventType { SELECTED, UNSELECTED };
    using EventCallback = std::function<void(Ref*, EventType)>;

    // A check box from its box and tick pictures; the others default to those two.
    static CheckBox* create(const std::string& box = "", const std::string& tick = "");
    bool init() override;

    // Replaces all pictures ("" for none).
    void loadTextures(const std::string& box, const std::string& boxPressed,
                      const std::string& boxDisabled, const std::string& tick,
                      const std::string& tickDisabled);

    // Sets the state without reporting it.
    void setSelected(bool selected);
    bool isSelected() const { return _selected; }
    // The one listener for selected / unselected (replaces the previous one).
    void addEventListener(EventCallback callback) { _eventCallback = std::move(callback); }

    // Whether the tick picture is currently drawn.
    bool isTickShown() const;

protected:
    CheckBox() = default;
    bool initWithPictures(const std::string& box, const std::string& tick);
    void releaseUpEvent() override;
    void onPressStateChanged() override;
    void onSizeChanged() override;
    void setFlippedX(bool flipped) override;
    void setFlippedY(bool flipped) override;
    void replacePicture(int index, const std::string& picture);

    // box, boxPressed, boxDisabled, tick, tickDisabled
    Node* _pictures[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    bool _selected = false;
    bool _layingOut = false;
    EventCallback _eventCallback;
};

}  // namespace ui
}  // namespace eng
