/*
 * Holds a picker's pictures and wraps each in a menu item when the grid asks for it. Null entries
 * are kept, so an index here matches the index in the caller's list. The same sprite objects serve
 * every layout, so getView() has to free a sprite from its previous parent before it can show it
 * again.
 */
#include "Classes/Depends/extend/IAPAdapter.h"

#include "engine/render/Render.h"
#include "engine/ui/MenuItemSprite.h"

namespace kids {

IAPAdapter* IAPAdapter::create(const std::vector<eng::Sprite*>& sprites,
                               const std::string& typeName) {
    return eng::createWith(new IAPAdapter(), &IAPAdapter::initWithData, sprites, typeName);
}

bool IAPAdapter::initWithData(const std::vector<eng::Sprite*>& sprites,
                              const std::string& typeName) {
    setData(sprites, typeName);
    return true;
}

void IAPAdapter::setData(const std::vector<eng::Sprite*>& sprites, const std::string& typeName) {
    m_vSprites.clear();
    m_vSprites.reserve(sprites.size());
    for (eng::Sprite* sprite : sprites) {
        // Each entry is a counted reference, so a picture survives the removal of the menu item
        // that showed it.
        m_vSprites.emplace_back(sprite);
    }
    m_strTypeName = typeName;
}

eng::Sprite* IAPAdapter::getSprite(int index) const {
    // A negative index has to be refused before the cast, which would turn -1 into a huge
    // position.
    if (index < 0 || index >= static_cast<int>(m_vSprites.size())) {
        return nullptr;
    }
    return m_vSprites[static_cast<size_t>(index)].get();
}

int IAPAdapter::getCount() {
    return static_cast<int>(m_vSprites.size());
}

bool IAPAdapter::isEmpty() {
    return m_vSprites.empty();
}

float IAPAdapter::getItemWidth() {
    return kItemWidth;
}

float IAPAdapter::getItemHeight() {
    return kItemHeight;
}

eng::MenuItem* IAPAdapter::getView(int index, eng::MenuItem* /*reuse*/, eng::Node* /*parent*/) {
    eng::Sprite* sprite = getSprite(index);
    if (sprite == nullptr) {
        return nullptr;
    }
    // A new layout reuses the pictures: take each off the item it showed on before.
    if (eng::Node* owner = sprite->getParent()) {
        auto* oldItem = dynamic_cast<eng::MenuItemSprite*>(owner);
        if (oldItem != nullptr && oldItem->getNormalImage() == sprite) {
            oldItem->setNormalImage(nullptr);
        } else {
            // No cleanup is asked for, as the sprite goes straight onto a new item.
            sprite->removeFromParentAndCleanup(false);
        }
    }
    return eng::MenuItemSprite::create(sprite, nullptr, nullptr, nullptr);
}

}  // namespace kids
