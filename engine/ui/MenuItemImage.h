#pragma once
// MenuItemImage: a MenuItemSprite whose images are sprites made from picture files (or sprite
// frame names). A missing picture gives one log line and no image.

#include "engine/ui/MenuItemSprite.h"

#include <string>

namespace eng {

class MenuItemImage : public MenuItemSprite {
public:
    // An item from up to three pictures ("" for none).
    static MenuItemImage* create(const std::string& normal, const std::string& selected,
                                 const std::string& disabled, Callback callback);
    // The same without a disabled picture.
    static MenuItemImage* create(const std::string& normal, const std::string& selected,
                                 Callback callback = nullptr);

protected:
    MenuItemImage() = default;
};

}  // namespace eng
