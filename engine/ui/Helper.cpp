/*
 * Finds a widget in a tree by recursing child by child, so the cost grows with the number of
 * widgets visited before a match.
 */
#include "engine/ui/Helper.h"

namespace eng {
namespace ui {

Widget* Helper::seekWidgetByName(Widget* root, const std::string& name) {
    if (!root) {
        return nullptr;
    }
    if (root->getName() == name) {
        return root;
    }
    // A match deep inside an earlier child wins over a shallower one in a later sibling.
    for (Widget* child : root->getWidgetChildren()) {
        if (Widget* found = seekWidgetByName(child, name)) {
            return found;
        }
    }
    return nullptr;
}

Widget* Helper::seekWidgetByTag(Widget* root, int tag) {
    if (!root) {
        return nullptr;
    }
    if (root->getTag() == tag) {
        return root;
    }
    for (Widget* child : root->getWidgetChildren()) {
        if (Widget* found = seekWidgetByTag(child, tag)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace ui
}  // namespace eng
