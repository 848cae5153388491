#pragma once

#include "engine/core/Core.h"

namespace eng {
class MenuItem;
}

namespace kids {

// The data source of a KDGridView: how many items there are, the nominal size of one, and
// the tappable item for an index.
class KDAdapter : public eng::Ref {
public:
    ~KDAdapter() override = default;

    // Number of items.
    virtual int getCount() = 0;
    virtual bool isEmpty() = 0;
    // Nominal size of one item in design units; the grid's content size and snap step use it.
    virtual float getItemWidth() = 0;
    virtual float getItemHeight() = 0;
    // A new tappable item for `index`, or null (the grid then leaves a hole). `reuse` and
    // `parent` are hints an adapter may ignore.
    virtual eng::MenuItem* getView(int index, eng::MenuItem* reuse, eng::Node* parent) = 0;
};

}  // namespace kids
