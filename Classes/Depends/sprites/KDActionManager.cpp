/*
 * Keeps a list of tools and places them on or off the screen by setting their positions at once.
 * Each listed tool is retained once, when added, and released when removed. Off-screen places are
 * worked out from a tool's start location, not its current one, so repeated moves don't add up and
 * moving back in restores the start location.
 */
#include "Classes/Depends/sprites/KDActionManager.h"

#include <algorithm>

#include "Classes/DesignSpace.h"

namespace kids {

KDActionManager::~KDActionManager() {
    // The process is ending; the engine may already be gone, so the tools are not released.
    m_vTools.clear();
}

void KDActionManager::addObject(KDTargetRectSprite* tool) {
    // Refusing duplicates keeps one retain per entry, which the single release in removeObject
    // relies on.
    if (tool == nullptr || std::find(m_vTools.begin(), m_vTools.end(), tool) != m_vTools.end()) {
        return;
    }
    tool->retain();
    m_vTools.push_back(tool);
}

void KDActionManager::removeObject(KDTargetRectSprite* tool) {
    auto it = std::find(m_vTools.begin(), m_vTools.end(), tool);
    if (it != m_vTools.end()) {
        // The entry goes first, because the release may destroy the tool and the list must not
        // keep a dead pointer.
        m_vTools.erase(it);
        tool->release();
    }
}

void KDActionManager::removeAllObjects() {
    // The list is emptied before any release, so a removeObject call made during one can't disturb
    // this loop.
    auto tools = std::move(m_vTools);
    m_vTools.clear();
    for (auto* tool : tools) {
        tool->release();
    }
}

void KDActionManager::moveOtnerToolOutScreen(KDTargetRectSprite* inUse) {
    for (auto* tool : m_vTools) {
        // The list holds no null, so passing null for inUse moves every tool.
        if (tool != inUse) {
            tool->setPosition(getMoveOutPoint(tool));
        }
    }
}

void KDActionManager::moveOtnerToolInScreen(KDTargetRectSprite* inUse) {
    for (auto* tool : m_vTools) {
        if (tool != inUse) {
            tool->setPosition(tool->getStartLocation());
        }
    }
}

void KDActionManager::moveAllTOolOutScreen() {
    for (auto* tool : m_vTools) {
        tool->setPosition(getMoveOutPoint(tool));
    }
}

// Shifts by one full screen size along one axis: with a start of (100, 200), a width of 1000 and
// direction 1, the result is (-900, 200). An unknown direction leaves the tool at its start.
eng::Vec2 KDActionManager::moveOutPoint(const KDTargetRectSprite* tool, const eng::Size& screen) {
    const eng::Vec2 start = tool->getStartLocation();
    switch (tool->m_moveOutDirection) {
        case 1:
            return start + eng::Vec2(-screen.width, 0.0f);
        case 2:
            return start + eng::Vec2(screen.width, 0.0f);
        case 3:
            return start + eng::Vec2(0.0f, screen.height);
        case 4:
            return start + eng::Vec2(0.0f, -screen.height);
        default:
            return start;
    }
}

// Uses the same shifts with SCREEN_SIZE, but an unknown direction is logged and gives (0, 0)
// instead of the start.
eng::Vec2 KDActionManager::getMoveOutPoint(KDTargetRectSprite* tool) {
    eng::Vec2 start = tool->getStartLocation();
    switch (tool->m_moveOutDirection) {
        case 1:
            return start + eng::Vec2(-SCREEN_SIZE.width, 0.0f);
        case 2:
            return start + eng::Vec2(SCREEN_SIZE.width, 0.0f);
        case 3:
            return start + eng::Vec2(0.0f, SCREEN_SIZE.height);
        case 4:
            return start + eng::Vec2(0.0f, -SCREEN_SIZE.height);
        default:
            eng::log("action dirction not define");
            return eng::Vec2(0.0f, 0.0f);
    }
}

}  // namespace kids
