#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Classes/Depends/extend/IAPAdapter.h"
#include "Classes/Depends/extend/KDGridView.h"
#include "engine/core/Core.h"

namespace eng {
class MenuItem;
class Sprite;
}  // namespace eng

// A picker layer: one vertical KDGridView over one IAPAdapter, reporting the picked item's
// category and index through m_selectCallback.
class SelectLayerBase : public eng::Layer {
public:
    // Builds the grid of `gridSize` from the layout fields below, centred on the screen.
    virtual bool init(eng::Size gridSize);
    // Gives the adapter these icons (of m_strTypeName) and lays the grid out again.
    virtual void refreshData(const std::vector<eng::Sprite*>& sprites);
    // Lays the grid out again.
    virtual void refresh();
    // The `count` icons of category `type`: "icon_<type>_<n>.png" from 1, each on a
    // m_strIconBg background when that name is longer than 4 characters. A missing picture
    // leaves a hole in the list.
    virtual std::vector<eng::Sprite*> initTypeIcon(const std::string& type, int count);
    // The grid's click callback: m_selectCallback with the adapter's category and `index`.
    virtual void onGridViewClickCallBack(int tag, eng::MenuItem* item, int index);

    using eng::Layer::init;

    kids::KDGridView* getGridView() const { return m_pGridView; }
    kids::IAPAdapter* getAdapter() const { return m_pAdapter; }
    const std::string& getTypeName() const { return m_strTypeName; }

    // Called with (category, index) when an item is picked; assigned by the owner.
    std::function<void(const std::string& type, int index)> m_selectCallback;

protected:
    SelectLayerBase();

    kids::KDGridView* m_pGridView = nullptr;
    kids::IAPAdapter* m_pAdapter = nullptr;
    float m_fLeftMargin;
    float m_fTopMargin;
    float m_fBottomMargin;
    float m_fHorizontalSpace;
    float m_fVerticalSpace;
    int m_iColumns = 4;
    int m_iRows = 3;
    std::string m_strTypeName;
    std::string m_strIconBg = "icon_bg.png";
};
