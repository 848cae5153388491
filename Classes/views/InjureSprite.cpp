/*
 * Shows one injury with a picture chosen by its kind and reports changes of its treatment status
 * as events.
 */
#include "Classes/views/InjureSprite.h"

#include "Classes/events/GameEvents.h"

bool InjureSprite::init(InjureInfo* info) {
    m_iStatus = kStatusUntreated;
    m_pInjureInfo = info;
    // Without info the kind is -1, the same value getKind returns, and no position is set.
    const int kind = info != nullptr ? info->m_iKind : -1;
    const char* file = kind == INJURE_SKIN_WOUND ? "content/game/skin_2.png"
                       : kind == INJURE_GLASS    ? "content/game/glass_2.png"
                                                 : nullptr;
    if (!eng::Sprite::init()) {
        return false;
    }
    if (file != nullptr) {
        // Without its picture the injury still counts: its status goes on.
        if (eng::Texture2D* texture = eng::TextureCache::getInstance()->addImage(file)) {
            setTexture(texture);
        } else {
            eng::logWarning("InjureSprite::init: cannot load %s", file);
        }
    }
    if (info != nullptr) {
        setPosition(info->m_position);
    }
    return true;
}

void InjureSprite::setStatus(int32_t status) {
    // Setting the same status again emits nothing, so the trace holds changes only. init writes
    // the field directly, so the starting status is not reported.
    if (status == m_iStatus) {
        return;
    }
    m_iStatus = status;
    GameEvents::emit("injury_status", {{"kind", getKind()}, {"status", status}});
}
