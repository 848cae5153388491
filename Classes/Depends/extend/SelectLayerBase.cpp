/*
 * Builds a layer holding one vertical grid fed by one adapter and turns taps on the grid into
 * category and index reports. Data goes in two steps: initTypeIcon loads a category's pictures and
 * remembers its name, then refreshData hands pictures and name to the adapter and has the grid lay
 * itself out again. Both need init to have succeeded first, since it creates the grid and the
 * adapter.
 */
#include "Classes/Depends/extend/SelectLayerBase.h"

#include <cstdio>

#include "Classes/DesignSpace.h"
#include "engine/render/Render.h"

SelectLayerBase::SelectLayerBase()
    : m_fLeftMargin(CFValue(15)),
      m_fTopMargin(CFValue(15)),
      m_fBottomMargin(CFValue(15)),
      m_fHorizontalSpace(CFValue(15)),
      m_fVerticalSpace(CFValue(20)) {}

bool SelectLayerBase::init(eng::Size gridSize) {
    if (!eng::Layer::init()) {
        return false;
    }
    m_pAdapter = kids::IAPAdapter::create({}, "");
    m_pGridView = kids::KDGridView::create(gridSize);
    if (m_pAdapter == nullptr || m_pGridView == nullptr) {
        return false;
    }
    // The grid lays itself out inside setAdapter, so margins, spacing, direction and counts must
    // be in place before that call. Values changed later show only after another refresh.
    m_pGridView->m_fLeftMargin = m_fLeftMargin;
    m_pGridView->m_fTopMargin = m_fTopMargin;
    m_pGridView->m_fBottomMargin = m_fBottomMargin;
    m_pGridView->m_fHorizontalSpace = m_fHorizontalSpace;
    m_pGridView->m_fVerticalSpace = m_fVerticalSpace;
    m_pGridView->setDirection(kids::KDGridView::Direction::VERTICAL);
    m_pGridView->m_iColumns = m_iColumns;
    m_pGridView->m_iRows = m_iRows;
    m_pGridView->setAdapter(m_pAdapter);
    m_pGridView->setPosition(
        CFVec2FromBottomLeft(SCREEN_SIZE.width * 0.5f, SCREEN_SIZE.height * 0.5f));
    addChild(m_pGridView, 1);
    m_pGridView->setItemClickCall([this](int tag, eng::MenuItem* item, int index) {
        onGridViewClickCallBack(tag, item, index);
    });
    return true;
}

void SelectLayerBase::refreshData(const std::vector<eng::Sprite*>& sprites) {
    m_pAdapter->setData(sprites, m_strTypeName);
    m_pGridView->refresh();
}

void SelectLayerBase::refresh() {
    m_pGridView->refresh();
}

std::vector<eng::Sprite*> SelectLayerBase::initTypeIcon(const std::string& type, int count) {
    m_strTypeName = type;
    std::vector<eng::Sprite*> icons;
    for (int i = 0; i < count; ++i) {
        char number[24];
        // File numbers start at 1 while list positions start at 0: for type "a", i = 0 loads
        // "icon_a_1.png".
        std::snprintf(number, sizeof number, "_%d.png", i + 1);
        const std::string file = "icon_" + type + number;
        eng::Sprite* icon = eng::Sprite::create(file);
        if (icon == nullptr) {
            eng::logWarning("SelectLayerBase::initTypeIcon: no icon %s", file.c_str());
            // The null keeps later icons at their own positions, so entry 2 still belongs to
            // picture 3.
            icons.push_back(nullptr);
            continue;
        }
        if (m_strIconBg.size() > 4) {
            if (eng::Sprite* bg = eng::Sprite::create(m_strIconBg)) {
                const eng::Size& s = bg->getContentSize();
                icon->setPosition(eng::Vec2(s.width * 0.5f, s.height * 0.5f));
                bg->addChild(icon);
                icons.push_back(bg);
                continue;
            }
            eng::logWarning("SelectLayerBase::initTypeIcon: no icon background %s",
                            m_strIconBg.c_str());
        }
        // Reached without a background name, or when the background failed to load; the bare icon
        // then stands in.
        icons.push_back(icon);
    }
    return icons;
}

void SelectLayerBase::onGridViewClickCallBack(int /*tag*/, eng::MenuItem* /*item*/, int index) {
    if (m_selectCallback) {
        // The local copy keeps the running function alive if it reassigns m_selectCallback. The
        // category comes from the adapter because m_strTypeName already changes in initTypeIcon,
        // before the new icons are handed over.
        auto callback = m_selectCallback;
        callback(m_pAdapter->getTypeName(), index);
    }
}
