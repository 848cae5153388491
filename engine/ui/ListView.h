#pragma once
// ui::ListView: a scroll view whose items are laid out one after another — from the top down
// (vertical) or from the left (horizontal) — with a gap between them. The inner container
// grows to fit the items.

#include "engine/ui/ScrollView.h"

#include <vector>

namespace eng {
namespace ui {

class ListView : public ScrollView {
public:
    // Across the list: where an item narrower (or lower) than the list sits.
    enum class Gravity { LEFT, RIGHT, CENTER_HORIZONTAL, TOP, BOTTOM, CENTER_VERTICAL };

    // An empty vertical list.
    static ListView* create();
    bool init() override;

    // Appends an item and lays the list out.
    void pushBackCustomItem(Widget* item);
    // Inserts an item before `index`.
    void insertCustomItem(Widget* item, int index);
    // Removes the item at `index` (cleanup).
    void removeItem(int index);
    void removeAllItems();
    const std::vector<Widget*>& getItems() const { return _items; }
    // The item at `index`, or null.
    Widget* getItem(int index) const;
    // Index of `item`, or -1.
    int getIndex(const Widget* item) const;

    // Gap between two items.
    void setItemsMargin(float margin);
    float getItemsMargin() const { return _margin; }
    void setGravity(Gravity gravity);
    // Lays the items out again (after an item changed size).
    void refreshView();

    std::vector<Widget*> getWidgetChildren() const override;

protected:
    ListView() = default;
    void onSizeChanged() override;

    std::vector<Widget*> _items;
    float _margin = 0.f;
    Gravity _gravity = Gravity::CENTER_HORIZONTAL;
};

}  // namespace ui
}  // namespace eng
