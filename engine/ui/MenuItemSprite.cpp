/*
 * Keeps up to three images as children of the item and shows at most one at a time. Each change of
 * an image or of the enabled or selected flag ends in updateShownImage, which picks the image
 * again from the current state.
 */
#include "engine/ui/MenuItemSprite.h"

namespace eng {

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled,
                                       Callback callback) {
    return createWith(new MenuItemSprite(), &MenuItemSprite::initWithImages, normal, selected,
                      disabled, std::move(callback));
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Callback callback) {
    return create(normal, selected, nullptr, std::move(callback));
}

bool MenuItemSprite::initWithImages(Node* normal, Node* selected, Node* disabled,
                                    Callback callback) {
    if (!MenuItem::init()) {
        return false;
    }
    setCallback(std::move(callback));
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

void MenuItemSprite::replaceImage(Node*& slot, Node* image) {
    // Setting the same image again must stop here, or it would be added a second time and then
    // removed as the old one.
    if (slot == image) {
        return;
    }
    if (image) {
        // Anchored at its lower-left corner and placed at the origin, the image lines up with the
        // item's own area.
        image->setAnchorPoint(Vec2::ZERO);
        image->setPosition(Vec2::ZERO);
        addChild(image);
    }
    if (slot) {
        removeChild(slot, true);
    }
    slot = image;
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(_normal, image);
    // Without a normal image the item keeps the size it had.
    if (_normal) {
        setContentSize(_normal->getContentSize());
    }
    updateShownImage();
}

void MenuItemSprite::setSelectedImage(Node* image) {
    replaceImage(_selectedImage, image);
    updateShownImage();
}

void MenuItemSprite::setDisabledImage(Node* image) {
    replaceImage(_disabled, image);
    updateShownImage();
}

void MenuItemSprite::updateShownImage() {
    Node* shown = _normal;
    // Disabled comes before selected: a disabled item without a disabled image shows the normal
    // one, even while its selected flag is set.
    if (!_enabled && _disabled) {
        shown = _disabled;
    } else if (_enabled && _selected && _selectedImage) {
        shown = _selectedImage;
    }
    for (Node* n : {_normal, _selectedImage, _disabled}) {
        if (n) {
            n->setVisible(n == shown);
        }
    }
}

void MenuItemSprite::selected() {
    // The base sets the flag that updateShownImage reads, so it has to run first.
    MenuItem::selected();
    updateShownImage();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateShownImage();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateShownImage();
}

}  // namespace eng
