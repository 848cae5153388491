#pragma once

#include <string>
#include <vector>

#include "Classes/Depends/extend/SelectLayerBase.h"
#include "Classes/Depends/extend/TapGuard.h"
#include "Classes/base/LayerBase.h"

// The dress-up item picker: one column of the icons of one category ("decoration" or an
// outfit category) at the right edge of the screen; a tap reports (category, index). Like a
// screen, an opened picker takes no tap on its items until the finger that opened it has
// lifted and the tap guard's moment has passed: a double tap on the outfit button chooses
// nothing.
class DressSelectLayer : public SelectLayerBase, public ScreenFitting {
public:
    // Name of the picker on its parent.
    static const char* const kName;
    // Size of the picker's grid.
    static constexpr float kGridWidth = 120.0f;
    static constexpr float kGridHeight = 380.0f;

    // A picker of no category yet; null on failure.
    static DressSelectLayer* create();
    // One column, room above and below, no icon background; the grid at the right edge.
    bool init() override;

    // Where the grid's centre stands on the screen as it is now: inside the panel at the
    // right edge.
    static eng::Vec2 gridPosition();
    // The world x of the column's left edge on the screen as it is now.
    static float columnLeft();
    // Puts the grid back into the panel after the screen changed size.
    void fitScreen() override;

    // Opens the panel over `parent` with the icons of `type`; an open panel makes way first.
    void show(eng::Node* parent, const std::string& type);
    // The icons of `type`: 14 decorations, 6 of any outfit category.
    std::vector<eng::Sprite*> getData(const std::string& type);

    // "<type>/icon/<n>.png", numbered from 0.
    std::vector<eng::Sprite*> initTypeIcon(const std::string& type, int count) override;
    // Tells the trace, then the owner.
    void onGridViewClickCallBack(int tag, eng::MenuItem* item, int index) override;

    // The guard starts each time the picker opens, and stops as it goes.
    void onEnter() override;
    void onExit() override;
    // True while the items take no tap.
    bool isTapGuarded() const { return m_tapGuard.isGuarded(); }

    using SelectLayerBase::init;

protected:
    DressSelectLayer() = default;

private:
    TapGuard m_tapGuard;
};
