#pragma once

#include <vector>

#include "Classes/Depends/sprites/KDTargetRectSprite.h"
#include "engine/core/Singleton.h"

namespace kids {

// The instrument shelf: while the child holds one instrument the others slide off so they
// cannot be grabbed by a stray finger, and slide back when it is let go. Holds a reference to
// every tool registered until it is removed.
class KDActionManager : public eng::Singleton<KDActionManager> {
public:
    ~KDActionManager();

    // Appends the tool unless it is already listed; the list keeps it alive.
    void addObject(KDTargetRectSprite* tool);
    // Drops one tool from the list (the screen that made it is going).
    void removeObject(KDTargetRectSprite* tool);
    // Drops every tool, so a finished visit's instruments are neither kept nor moved.
    void removeAllObjects();
    const std::vector<KDTargetRectSprite*>& getObjects() const { return m_vTools; }

    // Places every other listed tool at its move-out point at once.
    void moveOtnerToolOutScreen(KDTargetRectSprite* inUse);
    // Places every other listed tool back on its start location at once.
    void moveOtnerToolInScreen(KDTargetRectSprite* inUse);
    // Places every listed tool at its move-out point at once.
    void moveAllTOolOutScreen();
    // The start location shifted by one screen in the tool's move-out direction.
    eng::Vec2 getMoveOutPoint(KDTargetRectSprite* tool);
    // The same for a screen of `screen` design units; the start itself (quietly) when the
    // tool has no direction.
    static eng::Vec2 moveOutPoint(const KDTargetRectSprite* tool, const eng::Size& screen);

private:
    friend class eng::Singleton<KDActionManager>;
    KDActionManager() = default;

    std::vector<KDTargetRectSprite*> m_vTools;
};

}  // namespace kids
