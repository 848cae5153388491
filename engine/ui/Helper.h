#pragma once
// ui::Helper: finding widgets in a layout tree.

#include "engine/ui/Widget.h"

#include <string>

namespace eng {
namespace ui {

class Helper {
public:
    // Depth-first search by name: `root` itself first, then each widget child's subtree in
    // child order (a page view's pages, a scroll view's items); the first match wins. Null
    // when `root` is null or nothing has that name.
    static Widget* seekWidgetByName(Widget* root, const std::string& name);

    // The same search, typed: null when the first widget with that name is not a T
    // (seekWidgetByName<ui::Button>(root, "public_btn_back")).
    template <typename T>
    static T* seekWidgetByName(Widget* root, const std::string& name) {
        return dynamic_cast<T*>(seekWidgetByName(root, name));
    }

    // Depth-first search by tag, in the same order.
    static Widget* seekWidgetByTag(Widget* root, int tag);
};

}  // namespace ui
}  // namespace eng
