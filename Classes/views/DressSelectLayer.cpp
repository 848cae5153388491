/*
 * Fills a one-column grid with a category's numbered icons and reports the one tapped. show works
 * in a fixed order: it clears the parent's earlier picker, leaves its own old parent, unlocks the
 * grid, loads the icons and then joins the new parent. Entering and leaving the scene arms and
 * disarms the tap guard whose gate init gave to the grid.
 */
#include "Classes/views/DressSelectLayer.h"

#include <cstdio>

#include "Classes/DesignSpace.h"
#include "Classes/ZOrder.h"
#include "Classes/events/GameEvents.h"
#include "engine/render/Render.h"

const char* const DressSelectLayer::kName = "selectLayer";

DressSelectLayer* DressSelectLayer::create() {
    // The cast picks the init without arguments; the class also brings in the base's overloads, so
    // the bare name would be ambiguous.
    return eng::createWith(new DressSelectLayer(),
                           static_cast<bool (DressSelectLayer::*)()>(&DressSelectLayer::init));
}

bool DressSelectLayer::init() {
    // These are set first so that they are in place while the base class's init runs.
    m_iColumns = 1;
    m_fBottomMargin = 220;
    m_fTopMargin = 25;
    m_strIconBg = "";
    if (!SelectLayerBase::init(eng::Size(kGridWidth, kGridHeight))) {
        return false;
    }
    m_pGridView->setPosition(gridPosition());
    // The items are made as the picker is filled, each with this gate.
    m_pGridView->setItemTouchGate(m_tapGuard.gate());
    return true;
}

void DressSelectLayer::onEnter() {
    SelectLayerBase::onEnter();
    m_tapGuard.arm(this);
}

void DressSelectLayer::onExit() {
    m_tapGuard.disarm(this);
    SelectLayerBase::onExit();
}

eng::Vec2 DressSelectLayer::gridPosition() {
    // On a 960 by 640 screen this is (740, 296), and columnLeft is then 740 - 60 = 680.
    return eng::Vec2(SCREEN_SIZE.width - 220, SCREEN_SIZE.height / 2 - 24);
}

float DressSelectLayer::columnLeft() {
    return gridPosition().x - kGridWidth / 2;
}

void DressSelectLayer::fitScreen() {
    setPosition(eng::Vec2::ZERO);
    if (m_pGridView != nullptr) {
        m_pGridView->setPosition(gridPosition());
    }
}

void DressSelectLayer::show(eng::Node* parent, const std::string& type) {
    if (parent == nullptr) {
        eng::log("DressSelectLayer::show: no parent for %s", type.c_str());
        return;
    }
    // Showing the same picker again would otherwise free it on the way.
    eng::RefPtr<DressSelectLayer> keep(this);
    if (eng::Node* old = parent->getChildByName(kName)) {
        old->removeFromParentAndCleanup(true);
    }
    // If this picker already hung on the same parent under its name, the step above has removed it
    // and this one is skipped; it matters when the picker comes from another parent.
    if (getParent() != nullptr) {
        removeFromParentAndCleanup(true);
    }
    // Taken off a screen during a snap, the grid lost the snap's delayed unlock.
    m_pGridView->resetLock();
    setName(kName);
    refreshData(getData(type));
    parent->addChild(this, zorder::kLayout);
}

std::vector<eng::Sprite*> DressSelectLayer::getData(const std::string& type) {
    const int count = type == "decoration" ? 14 : 6;
    return initTypeIcon(type, count);
}

std::vector<eng::Sprite*> DressSelectLayer::initTypeIcon(const std::string& type, int count) {
    m_strTypeName = type;
    std::vector<eng::Sprite*> icons;
    for (int i = 0; i < count; ++i) {
        char number[24];
        std::snprintf(number, sizeof number, "%d.png", i);
        const std::string file = type + "/icon/" + number;
        eng::Sprite* icon = eng::Sprite::create(file);
        if (icon == nullptr) {
            eng::logWarning("DressSelectLayer::initTypeIcon: no icon %s", file.c_str());
        }
        // A missing icon is kept as null so that the later ones hold their numbers: without 2.png,
        // index 3 is still 3.png.
        icons.push_back(icon);
    }
    return icons;
}

void DressSelectLayer::onGridViewClickCallBack(int tag, eng::MenuItem* item, int index) {
    GameEvents::emit("item_picked", {{"category", m_pAdapter->getTypeName()}, {"index", index}});
    SelectLayerBase::onGridViewClickCallBack(tag, item, index);
}
