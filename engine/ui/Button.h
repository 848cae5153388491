#pragma once
// ui::Button: a widget with normal, pressed and disabled pictures and an optional title.
// While held it shows the pressed picture drawn slightly larger (the press feedback); the
// widget's own scale is left alone. It reports touches like every widget: ended only for a
// touch that began on it and is lifted over it.

#include "engine/ui/Widget.h"

#include <string>

#include "engine/render/Label.h"

namespace eng {
namespace ui {

class Button : public Widget {
public:
    // A button from up to three pictures ("" for none; missing ones fall back to normal).
    static Button* create(const std::string& normal = "", const std::string& pressed = "",
                          const std::string& disabled = "");
    bool init() override;

    // Replaces all three pictures.
    void loadTextures(const std::string& normal, const std::string& pressed,
                      const std::string& disabled);
    void loadTextureNormal(const std::string& picture);
    void loadTexturePressed(const std::string& picture);
    void loadTextureDisabled(const std::string& picture);

    // Stretches the pictures to the content size as 9-slice boxes.
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9; }
    // Stretchable middle of the pictures, in their pixels.
    void setCapInsets(const Rect& insets);

    // How much larger the pictures are drawn while pressed (1: no feedback; default 1.1).
    void setPressedScale(float scale) { _pressedScale = scale; }
    float getPressedScale() const { return _pressedScale; }

    // Caption in the middle of the button.
    void setTitleText(const std::string& text);
    const std::string& getTitleText() const { return _titleText; }
    void setTitleFontName(const std::string& fontFile);
    const std::string& getTitleFontName() const { return _titleFont; }
    void setTitleFontSize(float size);
    float getTitleFontSize() const { return _titleFontSize; }
    void setTitleColor(const Color3B& color);
    const Color3B& getTitleColor() const { return _titleColor; }
    // The caption's label, or null when there is no caption.
    Label* getTitleRenderer() const { return _title; }

    // The picture currently shown (normal, pressed or disabled), or null.
    Node* getCurrentRenderer() const;
    // Which picture is shown: 0 normal, 1 pressed, 2 disabled.
    int getShownState() const;

protected:
    Button() = default;
    bool initWithPictures(const std::string& normal, const std::string& pressed,
                          const std::string& disabled);
    void onPressStateChanged() override;
    void onSizeChanged() override;
    void setFlippedX(bool flipped) override;
    void setFlippedY(bool flipped) override;

    void replacePicture(int index, const std::string& picture);
    void layoutPictures();
    void rebuildTitle();

    Node* _pictures[3] = {nullptr, nullptr, nullptr};
    std::string _pictureNames[3];
    bool _scale9 = false;
    Rect _capInsets;
    float _pressedScale = 1.1f;
    bool _sizeFromPicture = true;
    bool _layingOut = false;

    Label* _title = nullptr;
    std::string _titleText;
    std::string _titleFont;
    float _titleFontSize = 24.f;
    Color3B _titleColor = Color3B::WHITE;
};

}  // namespace ui
}  // namespace eng
