/*
 * Keeps running actions grouped per node and steps them once per update(). A node's element holds
 * a reference to the node, and each entry holds one to its action. Removing an action marks its
 * entry and stops it at once, but the entry is erased and released only outside the stepping loop;
 * during an update this waits for the final sweep. Indices therefore stay valid and an action
 * stays alive through its own step. Pausing is a separate set of nodes, checked before a node's
 * actions are stepped.
 */
#include "engine/core/ActionManager.h"

#include <algorithm>

#include "engine/core/Action.h"
#include "engine/core/Node.h"

namespace eng {

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    removeAllActions();
}

ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = _byTarget.find(target);
    return it == _byTarget.end() ? nullptr : it->second;
}

// Passing paused = false does not resume a node that is already paused. An action already running
// on this node is left as it is, not restarted.
void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        return;
    }
    Element* e = find(target);
    if (!e) {
        e = new Element();
        e->target = target;
        target->retain();
        _elements.push_back(e);
        _byTarget[target] = e;
    }
    if (paused) {
        _paused.insert(target);
    }
    for (const Entry& en : e->actions) {
        if (en.action == action && !en.removed) {
            return;
        }
    }
    action->retain();
    e->actions.push_back(Entry{action, false, _updating});
    action->startWithTarget(target);
}

// Erases marked entries and gives up their references; the rest keep their order.
void ActionManager::compact(Element* e) {
    auto it = std::remove_if(e->actions.begin(), e->actions.end(), [](const Entry& en) {
        if (en.removed) {
            en.action->release();
            return true;
        }
        return false;
    });
    e->actions.erase(it, e->actions.end());
}

void ActionManager::dropElementIfEmpty(Element* e) {
    if (_updating) {
        return;
    }
    compact(e);
    if (!e->actions.empty()) {
        return;
    }
    _byTarget.erase(e->target);
    _elements.erase(std::find(_elements.begin(), _elements.end(), e));
    // The element leaves both containers before the node is released, since that may destroy the
    // node, and a call back into the manager must not find the deleted element.
    Node* target = e->target;
    delete e;
    target->release();
}

void ActionManager::removeAction(Action* action) {
    if (!action) {
        return;
    }
    Node* target = action->getOriginalTarget();
    Element* e = target ? find(target) : nullptr;
    if (!e) {
        // Not started through us (or already finished): search everywhere.
        for (Element* el : _elements) {
            for (const Entry& en : el->actions) {
                if (en.action == action && !en.removed) {
                    e = el;
                }
            }
        }
        if (!e) {
            return;
        }
    }
    for (Entry& en : e->actions) {
        if (en.action == action && !en.removed) {
            // Marked before stop(), so anything stop() calls here already treats the action as
            // gone.
            en.removed = true;
            action->stop();
            break;
        }
    }
    dropElementIfEmpty(e);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    removeTagged(tag, target, false);
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    removeTagged(tag, target, true);
}

void ActionManager::removeTagged(int tag, Node* target, bool all) {
    Element* e = find(target);
    if (!e) {
        return;
    }
    for (Entry& en : e->actions) {
        if (!en.removed && en.action->getTag() == tag) {
            en.removed = true;
            en.action->stop();
            if (!all) {
                break;
            }
        }
    }
    dropElementIfEmpty(e);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* e = find(target);
    if (!e) {
        return;
    }
    for (Entry& en : e->actions) {
        if (!en.removed) {
            en.removed = true;
            en.action->stop();
        }
    }
    dropElementIfEmpty(e);
}

void ActionManager::removeAllActions() {
    // A copy, because dropElementIfEmpty() erases from _elements. Every action is marked and
    // stopped before the first element is dropped.
    std::vector<Element*> all(_elements);
    for (Element* e : all) {
        for (Entry& en : e->actions) {
            if (!en.removed) {
                en.removed = true;
                en.action->stop();
            }
        }
    }
    for (Element* e : all) {
        dropElementIfEmpty(e);
    }
    if (!_updating) {
        _paused.clear();
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Element* e = find(target);
    if (!e) {
        return nullptr;
    }
    for (const Entry& en : e->actions) {
        if (!en.removed && en.action->getTag() == tag) {
            return en.action;
        }
    }
    return nullptr;
}

// Paused and freshly added actions count; entries marked for removal do not.
size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Element* e = find(target);
    if (!e) {
        return 0;
    }
    size_t n = 0;
    for (const Entry& en : e->actions) {
        if (!en.removed) {
            ++n;
        }
    }
    return n;
}

void ActionManager::forgetTarget(Node* target) {
    removeAllActionsFromTarget(target);
    // A pause mark does not go away with the node's last action, so it is cleared separately.
    _paused.erase(target);
}

void ActionManager::pauseTarget(Node* target) {
    _paused.insert(target);
}

void ActionManager::resumeTarget(Node* target) {
    _paused.erase(target);
}

bool ActionManager::isTargetPaused(const Node* target) const {
    return _paused.count(target) != 0;
}

void ActionManager::update(float dt) {
    _updating = true;
    // Elements added during the loop are appended; their actions are fresh and wait a frame.
    for (size_t i = 0; i < _elements.size(); ++i) {
        Element* e = _elements[i];
        // Checked once per node: pausing it from one of its own actions still lets the remaining
        // ones run this frame.
        if (_paused.count(e->target)) {
            continue;
        }
        for (size_t k = 0; k < e->actions.size(); ++k) {
            // Copied, because a step that adds an action to this node can reallocate the vector;
            // the entry is fetched again below for the same reason.
            Entry en = e->actions[k];
            if (en.removed || en.fresh) {
                continue;
            }
            en.action->step(dt);
            // The step may have stopped the action (or every action of the node).
            Entry& now = e->actions[k];
            if (!now.removed && now.action->isDone()) {
                now.removed = true;
                now.action->stop();
            }
        }
    }
    // Must be cleared before the sweep, or dropElementIfEmpty() would return without releasing
    // anything.
    _updating = false;
    std::vector<Element*> all(_elements);
    for (Element* e : all) {
        for (Entry& en : e->actions) {
            // Cleared for paused nodes too, so the mark does not outlast the update in which the
            // action was added.
            en.fresh = false;
        }
        dropElementIfEmpty(e);
    }
}

}  // namespace eng
