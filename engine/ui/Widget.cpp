/*
 * Carries a touch from claim to report and looks after a widget's internal pictures. Unless the
 * gate refuses it, each phase is first shown to the widget ancestors through propagateTouchEvent()
 * and then handed to an overridable hook, whose default tells the listener. _highlighted,
 * _touchTakenByContainer and _touchRefused carry state between phases and decide whether lifting
 * the finger counts as a release or a cancel. Pictures are ordinary children that are also
 * recorded in _ownParts, which is how bulk removal tells them apart.
 */
#include "engine/ui/Widget.h"

#include <algorithm>

#include "engine/ui/PictureLoader.h"

namespace eng {
namespace ui {

Widget* Widget::create() {
    return createWith(new Widget(), &Widget::init);
}

bool Widget::init() {
    if (!Node::init()) {
        return false;
    }
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

void Widget::addTouchEventListener(TouchCallback callback) {
    _touchCallback = std::move(callback);
}

void Widget::setTouchEnabled(bool enabled) {
    _touchEnabled = enabled;
    updateListenerRegistration();
}

void Widget::setEnabled(bool enabled) {
    if (_enabled == enabled) {
        return;
    }
    _enabled = enabled;
    // Cleared directly instead of through setHighlighted(), so onPressStateChanged() runs once for
    // the whole change. A touch under way will then end as cancelled.
    if (!enabled) {
        _highlighted = false;
    }
    onPressStateChanged();
}

void Widget::setBright(bool bright) {
    if (_bright == bright) {
        return;
    }
    _bright = bright;
    onPressStateChanged();
}

void Widget::setSwallowTouches(bool swallow) {
    _swallowTouches = swallow;
    _touchListener.setSwallowTouches(swallow);
}

void Widget::setHighlighted(bool highlighted) {
    if (_highlighted == highlighted) {
        return;
    }
    _highlighted = highlighted;
    onPressStateChanged();
}

void Widget::updateListenerRegistration() {
    if (_touchEnabled && isRunning()) {
        _touchListener.activate(this);
    } else {
        _touchListener.deactivate();
    }
}

void Widget::onEnter() {
    // The base call comes first here and in onExit(), because updateListenerRegistration() reads
    // isRunning() and needs the new state.
    Node::onEnter();
    updateListenerRegistration();
}

void Widget::onExit() {
    _highlighted = false;
    Node::onExit();
    updateListenerRegistration();
}

// onSizeChanged() runs even when the size is the same as before, so an override that sets the size
// again re-enters here and needs its own guard.
void Widget::setContentSize(const Size& size) {
    Node::setContentSize(size);
    onSizeChanged();
}

bool Widget::hitTest(const Vec2& worldPoint) const {
    // Testing in node space makes the rectangle follow the widget's position, scale and rotation.
    Vec2 local = convertToNodeSpace(worldPoint);
    const Size& size = getContentSize();
    return local.x >= 0.f && local.y >= 0.f && local.x <= size.width && local.y <= size.height;
}

// Tests every clipping ancestor, not just the nearest: a point can lie inside a clipping panel
// while the scroll view around that panel cuts it off.
bool Widget::isClippingParentContainsPoint(const Vec2& worldPoint) const {
    for (Node* n = getParent(); n; n = n->getParent()) {
        auto* w = dynamic_cast<Widget*>(n);
        if (w && w->isClippingEnabled() && !w->hitTest(worldPoint)) {
            return false;
        }
    }
    return true;
}

bool Widget::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->getParent()) {
        if (!n->isVisible()) {
            return false;
        }
    }
    return true;
}

Widget* Widget::getWidgetParent() const {
    for (Node* n = getParent(); n; n = n->getParent()) {
        if (auto* w = dynamic_cast<Widget*>(n)) {
            return w;
        }
    }
    return nullptr;
}

std::vector<Widget*> Widget::getWidgetChildren() const {
    std::vector<Widget*> out;
    for (Node* child : getChildren()) {
        if (auto* w = dynamic_cast<Widget*>(child)) {
            out.push_back(w);
        }
    }
    return out;
}

void Widget::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    propagateTouchEvent(type, sender, touch);
}

// Climbs one widget at a time: the default interceptTouchEvent() of the parent calls this again
// with the same sender. An override that does not pass the event on ends the climb there.
void Widget::propagateTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    if (Widget* parent = getWidgetParent()) {
        parent->interceptTouchEvent(type, sender, touch);
    }
}

// The flag stops later moves from restoring the highlight and makes onTouchEnded() choose
// cancelUpEvent() even with the finger over the widget. It lasts until the next touch is accepted
// in onTouchBegan().
void Widget::cancelTouchByContainer() {
    _touchTakenByContainer = true;
    setHighlighted(false);
}

void Widget::setFlippedX(bool flipped) {
    _flippedX = flipped;
}
void Widget::setFlippedY(bool flipped) {
    _flippedY = flipped;
}

void Widget::reportTouch(TouchEventType type) {
    if (_touchCallback) {
        // The callback may drop the last reference to this widget.
        TouchCallback callback = _touchCallback;
        // Calling the copy keeps the running function alive even if the callback replaces the
        // listener.
        callback(this, type);
    }
}

bool Widget::onTouchBegan(Touch* touch, Event*) {
    if (!_touchEnabled || !_enabled || !isVisibleInTree()) {
        return false;
    }
    Vec2 p = touch->getLocation();
    if (!hitTest(p) || !isClippingParentContainsPoint(p)) {
        return false;
    }
    // The gate, the ancestors and the listener all run code from outside this class that may
    // release the widget, so it is held until the handler returns.
    RefPtr<Widget> keep(this);
    _touchLocation = p;
    _touchTakenByContainer = false;
    // Asked only after the hit tests, so a touch that misses never reaches the gate. With no gate
    // set, nothing is refused.
    _touchRefused = _touchGate && !_touchGate();
    if (_touchRefused) {
        return true;
    }
    setHighlighted(true);
    propagateTouchEvent(TouchEventType::BEGAN, this, touch);
    pushDownEvent();
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event*) {
    if (_touchRefused) {
        return;
    }
    RefPtr<Widget> keep(this);
    _touchLocation = touch->getLocation();
    if (!_touchTakenByContainer) {
        Vec2 p = touch->getLocation();
        // Sliding off the widget drops the highlight and sliding back restores it, so leaving the
        // rectangle for a moment does not cost the release.
        setHighlighted(_enabled && hitTest(p) && isClippingParentContainsPoint(p));
    }
    // Still sent after a container has taken the touch, so that container keeps receiving the
    // moves. The widget's own moveEvent() goes on as well.
    propagateTouchEvent(TouchEventType::MOVED, this, touch);
    moveEvent();
}

void Widget::onTouchEnded(Touch* touch, Event*) {
    if (_touchRefused) {
        _touchRefused = false;
        return;
    }
    RefPtr<Widget> keep(this);
    _touchLocation = touch->getLocation();
    propagateTouchEvent(TouchEventType::ENDED, this, touch);
    // Read after the ancestors have seen the end, since one may take the touch over at that
    // moment, and before the highlight is cleared below. The point is not tested again: the
    // highlight left by the last began or move decides.
    bool over = _highlighted && !_touchTakenByContainer && _enabled;
    setHighlighted(false);
    if (over) {
        releaseUpEvent();
    } else {
        cancelUpEvent();
    }
}

void Widget::onTouchCancelled(Touch* touch, Event*) {
    if (_touchRefused) {
        _touchRefused = false;
        return;
    }
    RefPtr<Widget> keep(this);
    propagateTouchEvent(TouchEventType::CANCELED, this, touch);
    setHighlighted(false);
    cancelUpEvent();
}

void Widget::pushDownEvent() {
    reportTouch(TouchEventType::BEGAN);
}
void Widget::moveEvent() {
    reportTouch(TouchEventType::MOVED);
}
void Widget::releaseUpEvent() {
    reportTouch(TouchEventType::ENDED);
}
void Widget::cancelUpEvent() {
    reportTouch(TouchEventType::CANCELED);
}

Node* Widget::replacePictureIn(Node*& slot, const std::string& picture, int z) {
    removeOwnPart(slot);
    // Emptied before loading, so an empty name leaves null in the slot instead of the removed
    // picture.
    slot = nullptr;
    if (!picture.empty()) {
        slot = PictureLoader::createPicture(picture, false, Rect::ZERO);
        addOwnPart(slot, z);
    }
    return slot;
}

void Widget::addOwnPart(Node* part, int z) {
    if (!part) {
        return;
    }
    _ownParts.emplace_back(part);
    addChild(part, z);
}

void Widget::removeOwnPart(Node* part) {
    if (!part) {
        return;
    }
    // Keeps the part alive until the function ends, as both the tree and _ownParts give up their
    // references here.
    RefPtr<Node> keep(part);
    removeChild(part, true);
    _ownParts.erase(std::remove_if(_ownParts.begin(), _ownParts.end(),
                                   [part](const RefPtr<Node>& p) { return p.get() == part; }),
                    _ownParts.end());
}

bool Widget::isOwnPart(const Node* node) const {
    return std::any_of(_ownParts.begin(), _ownParts.end(),
                       [node](const RefPtr<Node>& p) { return p.get() == node; });
}

void Widget::removeAllChildrenWithCleanup(bool cleanup) {
    // Last first, as the node does; exit hooks may change the list, so work from a copy.
    std::vector<RefPtr<Node>> others;
    for (Node* child : getChildren()) {
        // Own parts are skipped because subclasses hold plain pointers to them and expect them to
        // stay in the tree.
        if (!isOwnPart(child)) {
            others.emplace_back(child);
        }
    }
    for (auto it = others.rbegin(); it != others.rend(); ++it) {
        removeChild(it->get(), cleanup);
    }
}

}  // namespace ui
}  // namespace eng
