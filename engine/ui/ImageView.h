#pragma once
// ui::ImageView: one picture as a widget; its size is the picture's, unless it is a 9-slice
// box stretched to the content size.

#include "engine/ui/Widget.h"

#include <string>

namespace eng {
namespace ui {

class ImageView : public Widget {
public:
    // An image view showing `picture` ("" for none).
    static ImageView* create(const std::string& picture = "");
    bool init() override;

    // Shows another picture.
    void loadTexture(const std::string& picture);
    const std::string& getTextureName() const { return _pictureName; }
    // Stretches the picture to the content size as a 9-slice box.
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9; }
    // Stretchable middle of the picture, in its pixels.
    void setCapInsets(const Rect& insets);
    // The picture node, or null.
    Node* getRenderer() const { return _picture; }

protected:
    ImageView() = default;
    bool initWithPicture(const std::string& picture);
    void onSizeChanged() override;
    void setFlippedX(bool flipped) override;
    void setFlippedY(bool flipped) override;
    void rebuild();

    Node* _picture = nullptr;
    std::string _pictureName;
    bool _scale9 = false;
    Rect _capInsets;
    bool _layingOut = false;
};

}  // namespace ui
}  // namespace eng
