#pragma once
// PictureLoader: turns a picture name of a layout file into a node. A name is first looked up
// as a loaded sprite frame, then as a file through the search paths; a missing picture gives
// one log line and null.

#include "engine/core/Core.h"

#include <string>

namespace eng {

class Sprite;

namespace ui {

class PictureLoader {
public:
    // A sprite showing `picture`, or null (logged) when it cannot be found. "" gives null
    // without a log line.
    static Sprite* createSprite(const std::string& picture);
    // A sprite, or a 9-slice box with `capInsets` (zero rectangle: centre third) when `scale9`.
    static Node* createPicture(const std::string& picture, bool scale9, const Rect& capInsets);
    // Makes `picture` cover `size`: a 9-slice box is resized, a sprite is scaled.
    static void fitPicture(Node* picture, const Size& size);
    // Mirrors a sprite or a 9-slice box.
    static void setFlipped(Node* picture, bool flipX, bool flipY);
    // The picture's own size (before any scaling).
    static Size pictureSize(Node* picture);
};

}  // namespace ui
}  // namespace eng
