/*
 * Keeps the items in an array of their own, in list order, and works out each item's position from
 * it. Inserting or removing an item, a new margin, a new gravity and a size change end in
 * refreshView, which first sizes the inner container and then places the items one after another.
 * The items are children of the inner container, so they move with it when the list scrolls.
 */
#include "engine/ui/ListView.h"

#include <algorithm>

namespace eng {
namespace ui {

ListView* ListView::create() {
    return createWith(new ListView(), &ListView::init);
}

bool ListView::init() {
    return ScrollView::init();
}

void ListView::pushBackCustomItem(Widget* item) {
    insertCustomItem(item, static_cast<int>(_items.size()));
}

void ListView::insertCustomItem(Widget* item, int index) {
    // A null item, or one already in the list, is ignored, so a widget is held at most once and
    // getIndex has a single answer.
    if (!item || getIndex(item) >= 0) {
        return;
    }
    // An index out of range goes to the nearer end: with 3 items, 10 becomes 3 and -1 becomes 0.
    index = std::clamp(index, 0, static_cast<int>(_items.size()));
    _items.insert(_items.begin() + index, item);
    _inner->addChild(item);
    refreshView();
}

void ListView::removeItem(int index) {
    Widget* item = getItem(index);
    if (!item) {
        return;
    }
    // The pointer leaves the array first, since removal with cleanup may free the item and
    // refreshView reads every pointer still held.
    _items.erase(_items.begin() + index);
    _inner->removeChild(item, true);
    refreshView();
}

void ListView::removeAllItems() {
    while (!_items.empty()) {
        removeItem(static_cast<int>(_items.size()) - 1);
    }
}

Widget* ListView::getItem(int index) const {
    if (index < 0 || index >= static_cast<int>(_items.size())) {
        return nullptr;
    }
    return _items[index];
}

int ListView::getIndex(const Widget* item) const {
    auto it = std::find(_items.begin(), _items.end(), item);
    return it == _items.end() ? -1 : static_cast<int>(it - _items.begin());
}

void ListView::setItemsMargin(float margin) {
    _margin = margin;
    refreshView();
}

void ListView::setGravity(Gravity gravity) {
    _gravity = gravity;
    refreshView();
}

std::vector<Widget*> ListView::getWidgetChildren() const {
    // The items come first, in list order; the base's widgets follow, minus the items, so no item
    // is listed twice.
    std::vector<Widget*> out = _items;
    for (Widget* w : ScrollView::getWidgetChildren()) {
        if (getIndex(w) < 0) {
            out.push_back(w);
        }
    }
    return out;
}

void ListView::onSizeChanged() {
    ScrollView::onSizeChanged();
    refreshView();
}

void ListView::refreshView() {
    if (!_inner) {
        return;
    }
    const Size& view = getContentSize();
    bool horizontal = _direction == Direction::HORIZONTAL;
    float total = 0.f;
    for (size_t i = 0; i < _items.size(); ++i) {
        Size s = _items[i]->getBoundingBox().size;
        // The margin counts only between items: three items 50 high with a margin of 10 need 170.
        total += (horizontal ? s.width : s.height) + (i > 0 ? _margin : 0.f);
    }
    // Along the list the inner container is at least as long as the view; across it, it matches
    // the view.
    Size inner = horizontal ? Size(std::max(total, view.width), view.height)
                            : Size(view.width, std::max(total, view.height));
    Vec2 keep = _inner->getPosition();
    bool sizeChanged = inner.width != _inner->getContentSize().width ||
                       inner.height != _inner->getContentSize().height;
    if (sizeChanged) {
        setInnerContainerSize(inner);
    } else {
        _inner->setPosition(keep);
    }
    // A vertical list fills downwards from the top edge: with an inner height of 300 and a margin
    // of 10, items 50 high get their bottoms at 250 and 190.
    float cursor = horizontal ? 0.f : inner.height;
    for (Widget* item : _items) {
        Rect box = item->getBoundingBox();
        // The layout computes the box's lower-left corner, but setPosition places the anchor, so
        // this distance is added back at the end.
        Vec2 anchorOffset = item->getPosition() - box.origin;  // anchor inside its box
        float x = 0.f, y = 0.f;
        if (horizontal) {
            x = cursor;
            switch (_gravity) {
                case Gravity::TOP:
                    y = inner.height - box.size.height;
                    break;
                case Gravity::BOTTOM:
                    y = 0.f;
                    break;
                default:
                    y = (inner.height - box.size.height) * 0.5f;
            }
            cursor += box.size.width + _margin;
        } else {
            cursor -= box.size.height;
            y = cursor;
            switch (_gravity) {
                case Gravity::LEFT:
                    x = 0.f;
                    break;
                case Gravity::RIGHT:
                    x = inner.width - box.size.width;
                    break;
                // A gravity meant for the other direction, such as TOP in a vertical list, also
                // centres the item.
                default:
                    x = (inner.width - box.size.width) * 0.5f;
            }
            cursor -= _margin;
        }
        item->setPosition(Vec2(x, y) + anchorOffset);
    }
}

}  // namespace ui
}  // namespace eng
