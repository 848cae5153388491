#pragma once

#include "engine/core/Core.h"

namespace kids {

class KDBaseSprite;

// Hears the four phases of a touch claimed by a KDBaseSprite. The touch is null for a cancel
// the sprite raises itself.
class KDSpriteTouchDelegate {
public:
    virtual void itemTouchDidBegan(KDBaseSprite* /*sprite*/, eng::Touch* /*touch*/) {}
    virtual void itemTouchDidMoved(KDBaseSprite* /*sprite*/, eng::Touch* /*touch*/) {}
    virtual void itemTouchDidEnded(KDBaseSprite* /*sprite*/, eng::Touch* /*touch*/) {}
    virtual void itemTouchDidCancel(KDBaseSprite* /*sprite*/, eng::Touch* /*touch*/) {}

protected:
    // Listeners are never deleted through this interface.
    ~KDSpriteTouchDelegate() = default;
};

}  // namespace kids
