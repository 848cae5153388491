/*
 * Makes display nodes from picture names and adapts them to a size or a mirroring. createSprite
 * does the lookup and createPicture can wrap its sprite in a Scale9Sprite; fitPicture and
 * setFlipped tell the two kinds apart by dynamic_cast.
 */
#include "engine/ui/PictureLoader.h"

#include "engine/render/Label.h"
#include "engine/core/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/ui/extension/Scale9Sprite.h"

namespace eng {
namespace ui {

namespace {
// Names with a folder in them are files; a bare name may also be a loaded sprite frame.
bool looksLikeFile(const std::string& name) {
    return name.find('/') != std::string::npos;
}
}  // namespace

Sprite* PictureLoader::createSprite(const std::string& picture) {
    if (picture.empty()) {
        return nullptr;
    }
    // A name with a slash goes to Sprite::create without an existence check. A bare name is taken
    // as a sprite frame only when no such file exists.
    if (looksLikeFile(picture) || FileUtils::getInstance()->isFileExist(picture)) {
        return Sprite::create(picture);
    }
    return Sprite::createWithSpriteFrameName(picture);
}

Node* PictureLoader::createPicture(const std::string& picture, bool scale9, const Rect& capInsets) {
    if (!scale9) {
        return createSprite(picture);
    }
    Sprite* source = createSprite(picture);
    if (!source) {
        return nullptr;
    }
    return extension::Scale9Sprite::createWithSprite(source, capInsets);
}

void PictureLoader::fitPicture(Node* picture, const Size& size) {
    if (!picture) {
        return;
    }
    if (auto* box = dynamic_cast<extension::Scale9Sprite*>(picture)) {
        box->setPreferredSize(size);
        return;
    }
    // Scale is set from the unscaled size, so repeated calls do not add up: a picture 50 wide
    // fitted to 200 gets 4 each time. A side of zero keeps scale 1 instead of dividing by zero.
    Size own = pictureSize(picture);
    picture->setScaleX(own.width > 0.f ? size.width / own.width : 1.f);
    picture->setScaleY(own.height > 0.f ? size.height / own.height : 1.f);
}

void PictureLoader::setFlipped(Node* picture, bool flipX, bool flipY) {
    if (auto* sprite = dynamic_cast<Sprite*>(picture)) {
        sprite->setFlippedX(flipX);
        sprite->setFlippedY(flipY);
    } else if (auto* box = dynamic_cast<extension::Scale9Sprite*>(picture)) {
        box->setFlippedX(flipX);
        box->setFlippedY(flipY);
    }
}

Size PictureLoader::pictureSize(Node* picture) {
    return picture ? picture->getContentSize() : Size::ZERO;
}

}  // namespace ui
}  // namespace eng
