#pragma once
// MenuItemSprite: a menu item shown by up to three nodes — normal, selected (while the finger
// rests on it) and disabled. Missing selected or disabled images fall back to the normal one.

#include "engine/ui/MenuItem.h"

namespace eng {

class MenuItemSprite : public MenuItem {
public:
    // An item from its images (any nodes; null for none).
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, Callback callback);
    // The same without a disabled image.
    static MenuItemSprite* create(Node* normal, Node* selected, Callback callback = nullptr);

    // Replaces an image; the item's size follows the normal image.
    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return _normal; }
    Node* getSelectedImage() const { return _selectedImage; }
    Node* getDisabledImage() const { return _disabled; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    MenuItemSprite() = default;
    bool initWithImages(Node* normal, Node* selected, Node* disabled, Callback callback);
    void replaceImage(Node*& slot, Node* image);
    void updateShownImage();

    Node* _normal = nullptr;
    Node* _selectedImage = nullptr;
    Node* _disabled = nullptr;
};

}  // namespace eng
