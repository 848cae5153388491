/*
 * Builds a sprite item from picture names by passing the sprites of PictureLoader to the inherited
 * initWithImages.
 */
#include "engine/ui/MenuItemImage.h"

#include "engine/render/Label.h"
#include "engine/core/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/ui/PictureLoader.h"

namespace eng {

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     const std::string& disabled, Callback callback) {
    // An empty name arrives in initWithImages as a null node, as createSprite returns null for it.
    return createWith(new MenuItemImage(), &MenuItemImage::initWithImages,
                      ui::PictureLoader::createSprite(normal),
                      ui::PictureLoader::createSprite(selected),
                      ui::PictureLoader::createSprite(disabled), std::move(callback));
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     Callback callback) {
    // The empty name leaves the disabled slot without an image.
    return create(normal, selected, "", std::move(callback));
}

}  // namespace eng
