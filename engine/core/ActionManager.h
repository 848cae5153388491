// Runs the actions of every node. Actions are kept per target, in the order they were
// started; a target can be paused and resumed. Actions started while the manager is
// stepping first run on the next frame.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace eng {

class Action;
class Node;

class ActionManager {
public:
    ActionManager();
    ~ActionManager();

    // Starts action on target (retains both while the action runs).
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    // First running action of target with tag, or null.
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    // Drops the target's actions and its paused mark (when the node is destroyed).
    void forgetTarget(Node* target);
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    // Steps every action of every unpaused target by dt.
    void update(float dt);

private:
    struct Entry {
        Action* action = nullptr;
        bool removed = false;
        bool fresh = false;
    };
    struct Element {
        Node* target = nullptr;
        std::vector<Entry> actions;
    };
    Element* find(const Node* target) const;
    void compact(Element* e);
    void dropElementIfEmpty(Element* e);
    // Stops the first (or every) running action of target with this tag.
    void removeTagged(int tag, Node* target, bool all);

    std::vector<Element*> _elements;
    std::unordered_map<const Node*, Element*> _byTarget;
    std::unordered_set<const Node*> _paused;
    bool _updating = false;
};

}  // namespace eng
