/*
 * Sets a scene up to fill the visible size as it is at init, positioned by its bottom-left corner.
 */
#include "engine/core/Scene.h"

#include "engine/core/Director.h"

namespace eng {

bool Scene::init() {
    if (!Node::init()) {
        return false;
    }
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

}  // namespace eng
