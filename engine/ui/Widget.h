#pragma once
// ui::Widget: the base of every widget a layout file builds (docs/layout-format.md).
//
// A widget is a node with a rectangle (its content size, origin at its bottom-left corner)
// that can take touches. When touch-enabled it registers its own one-by-one listener while
// it is in the running scene, claims touches that begin inside its rectangle (and inside
// every clipping ancestor), and reports began / moved / ended / cancelled to one listener
// together with itself as the sender. "Ended" comes only when the finger is lifted over the
// widget; lifted elsewhere, or taken over by a scrolling ancestor, the widget reports
// "cancelled". Every claimed touch is also shown to the widget's ancestors
// (interceptTouchEvent), which is how page and scroll views turn a drag that began on a
// button into a scroll.
//
// Internal pictures (a button's states, a panel's background) are ordinary children at a
// very low z-order; getWidgetChildren() lists only the widget children. They are the widget's
// own parts: removeAllChildren() leaves them in place, and the widget holds a reference to
// each, so taking one out of the tree by hand never leaves the widget a dangling pointer.

#include "engine/core/Core.h"
#include "engine/core/OwnTouchListener.h"

#include <functional>
#include <string>
#include <vector>

namespace eng {
namespace ui {

class Widget : public Node {
public:
    enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };
    using TouchCallback = std::function<void(Ref*, TouchEventType)>;

    // z-order of internal pictures, below anything a game or a layout adds.
    static constexpr int kRendererZ = -100000;

    // A plain widget that only groups children.
    static Widget* create();
    bool init() override;

    // The one listener for this widget's touch events (replaces the previous one).
    void addTouchEventListener(TouchCallback callback);
    // Whether the widget takes touches.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }
    // A disabled widget takes no touches and shows its disabled look.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }
    // A widget that is not bright shows its disabled look but still works.
    virtual void setBright(bool bright);
    bool isBright() const { return _bright; }
    // World location of the last touch phase the widget saw.
    const Vec2& getTouchLocation() const { return _touchLocation; }
    // True while a claimed touch is over the widget.
    bool isHighlighted() const { return _highlighted; }
    // Asked as a touch begins on the widget: false takes that touch and ignores it to its end
    // (no highlight, no events), so a tap the owner is not ready for presses nothing beneath.
    void setTouchGate(std::function<bool()> gate) { _touchGate = std::move(gate); }
    // Whether a claimed touch stops there (default true).
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return _swallowTouches; }

    // How a layout that fits the screen placed this widget, so that it can follow the screen
    // when that changes size: a fitting root remembers the visible size it was fitted to, its
    // direct children whether they move by a share of the surplus (dock: 0 the left or bottom
    // edge, 0.5 centred, 1 the right or top edge) or stretch over the screen.
    struct ScreenFit {
        enum class Kind { None, Root, Moves, Stretches };
        Kind kind = Kind::None;
        Vec2 dock;
        Size fittedTo;
    };
    void setScreenFit(const ScreenFit& fit) { _screenFit = fit; }
    const ScreenFit& getScreenFit() const { return _screenFit; }

    // True if `worldPoint` lies inside this widget's rectangle (edges included).
    virtual bool hitTest(const Vec2& worldPoint) const;
    // True if no clipping ancestor cuts `worldPoint` away.
    bool isClippingParentContainsPoint(const Vec2& worldPoint) const;
    // Whether this widget clips its children (panels, page and scroll views).
    virtual bool isClippingEnabled() const { return false; }

    // The nearest ancestor that is a widget, or null.
    Widget* getWidgetParent() const;
    // Widget children in child order, as the name lookup walks them.
    virtual std::vector<Widget*> getWidgetChildren() const;

    // An ancestor sees every phase of a touch claimed by `sender` below it. The default
    // passes it on to its own widget parent.
    virtual void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch);
    // Called by a scrolling ancestor that takes over the current touch: the widget drops its
    // highlight and will report cancelled when the touch ends.
    virtual void cancelTouchByContainer();

    // Mirrors the widget's own pictures.
    virtual void setFlippedX(bool flipped);
    virtual void setFlippedY(bool flipped);
    bool isFlippedX() const { return _flippedX; }
    bool isFlippedY() const { return _flippedY; }

    // Touch handlers of the widget's own listener; public so owners and tests can drive them.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

    void onEnter() override;
    void onExit() override;

    // Content size changes go through here so widgets can lay out their pictures.
    void setContentSize(const Size& size) override;
    // Removes every child but the widget's own parts.
    void removeAllChildrenWithCleanup(bool cleanup) override;

protected:
    // Removes the picture in `slot` and puts a new one from `picture` there (none when the
    // name is empty or cannot be loaded); returns what the slot holds now.
    Node* replacePictureIn(Node*& slot, const std::string& picture, int z);
    // Adds `part` (may be null) as one of the widget's own parts at `z`.
    void addOwnPart(Node* part, int z);
    // Takes an own part out of the tree and drops the widget's reference (null: nothing).
    void removeOwnPart(Node* part);
    bool isOwnPart(const Node* node) const;
    Widget() = default;

    // Hooks for subclasses; the defaults report the touch events.
    virtual void pushDownEvent();
    virtual void moveEvent();
    virtual void releaseUpEvent();
    virtual void cancelUpEvent();
    // The look changed: normal, pressed (highlighted) or disabled.
    virtual void onPressStateChanged() {}
    // The content size changed.
    virtual void onSizeChanged() {}

    void setHighlighted(bool highlighted);
    void reportTouch(TouchEventType type);
    void propagateTouchEvent(TouchEventType type, Widget* sender, Touch* touch);
    // True if the widget and all its ancestors are visible.
    bool isVisibleInTree() const;
    // Whether the widget shows its disabled look.
    bool showsDisabled() const { return !_enabled || !_bright; }

    void updateListenerRegistration();

    bool _touchEnabled = false;
    bool _enabled = true;
    bool _bright = true;
    bool _highlighted = false;
    bool _swallowTouches = true;
    bool _flippedX = false;
    bool _flippedY = false;
    bool _touchTakenByContainer = false;
    bool _touchRefused = false;  // the touch under way began shut out by the gate
    std::function<bool()> _touchGate;
    Vec2 _touchLocation;  // world location of the last touch phase seen
    OwnTouchListener _touchListener;
    TouchCallback _touchCallback;

private:
    std::vector<RefPtr<Node>> _ownParts;
    ScreenFit _screenFit;
};

}  // namespace ui
}  // namespace eng
