/*
 * Keeps one picture node in step with a name, a 9-slice flag and cap insets. A change that affects
 * the picture goes through rebuild(), which replaces the node, while a mere size change only moves
 * and fits the existing one in onSizeChanged().
 */
#include "engine/ui/ImageView.h"

#include "engine/ui/PictureLoader.h"

namespace eng {
namespace ui {

ImageView* ImageView::create(const std::string& picture) {
    return createWith(new ImageView(), &ImageView::initWithPicture, picture);
}

bool ImageView::init() {
    return Widget::init();
}

bool ImageView::initWithPicture(const std::string& picture) {
    if (!init()) {
        return false;
    }
    loadTexture(picture);
    return true;
}

void ImageView::loadTexture(const std::string& picture) {
    _pictureName = picture;
    rebuild();
}

void ImageView::setScale9Enabled(bool enabled) {
    if (_scale9 != enabled) {
        _scale9 = enabled;
        rebuild();
    }
}

void ImageView::setCapInsets(const Rect& insets) {
    _capInsets = insets;
    if (_scale9) {
        rebuild();
    }
}

void ImageView::rebuild() {
    removeOwnPart(_picture);
    // Cleared before loading, so an empty name or a failed load leaves null, which onSizeChanged()
    // takes as nothing to lay out.
    _picture = nullptr;
    if (_pictureName.empty()) {
        return;
    }
    _picture = PictureLoader::createPicture(_pictureName, _scale9, _capInsets);
    if (!_picture) {
        return;
    }
    _picture->setAnchorPoint(Vec2(0.5f, 0.5f));
    addOwnPart(_picture, kRendererZ);
    PictureLoader::setFlipped(_picture, _flippedX, _flippedY);
    // A plain picture dictates the content size; a 9-slice box takes it only while it has no
    // width, so a box already set to 200 wide stays 200.
    if (!_scale9 || getContentSize().width <= 0.f) {
        _layingOut = true;
        setContentSize(PictureLoader::pictureSize(_picture));
        _layingOut = false;
    }
    onSizeChanged();
}

void ImageView::onSizeChanged() {
    if (!_picture) {
        return;
    }
    const Size& size = getContentSize();
    _picture->setPosition(Vec2(size.width * 0.5f, size.height * 0.5f));
    if (_scale9) {
        PictureLoader::fitPicture(_picture, size);
    }
}

void ImageView::setFlippedX(bool flipped) {
    Widget::setFlippedX(flipped);
    PictureLoader::setFlipped(_picture, _flippedX, _flippedY);
}

void ImageView::setFlippedY(bool flipped) {
    Widget::setFlippedY(flipped);
    PictureLoader::setFlipped(_picture, _flippedX, _flippedY);
}

}  // namespace ui
}  // namespace eng
