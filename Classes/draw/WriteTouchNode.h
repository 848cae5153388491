// The drawing canvas with its own finger: a swallowing single-touch listener on the node claims
// every touch that reaches it (widgets drawn above the canvas are asked first) and draws with it.
// A touch taken away, or the window losing focus, ends the stroke where it was.
#pragma once

#include "Classes/draw/WriteNode.h"

class WriteTouchNode : public WriteNode {
public:
    // A canvas of `size` units at `density` pixels per unit that listens to touches; null on
    // failure.
    static WriteTouchNode* create(const eng::Size& size, float density = 1.f);
    using WriteNode::init;
    // WriteNode's set-up, then the touch listener.
    bool init(const eng::Size& size) override;

    using WriteNode::touchBegan;
    using WriteNode::touchCancelled;
    using WriteNode::touchEnded;
    using WriteNode::touchMoved;
    // The engine's touch phases, passed on with the touch's world locations. Began claims
    // every touch.
    virtual bool touchBegan(eng::Touch* touch, eng::Event* event);
    virtual void touchMoved(eng::Touch* touch, eng::Event* event);
    virtual void touchEnded(eng::Touch* touch, eng::Event* event);
    virtual void touchCancelled(eng::Touch* touch, eng::Event* event);

    // Starts and stops listening for the window losing focus.
    void onEnter() override;
    void onExit() override;

protected:
    WriteTouchNode() = default;
};
