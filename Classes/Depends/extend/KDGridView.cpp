/*
 * Shows an adapter's items as a scrolling grid that snaps to whole rows or columns. One listener
 * on a layer above the content receives the touches and hands them to both the menu and the scroll
 * view, so a short touch clicks an item and a longer one scrolls. Releases, paging and the wheel
 * all move through moveLockedTo(), which locks the grid until unlock() runs and reports the
 * resting offset. layoutView() must run before scrolling makes sense, since it sets the content
 * size, the lowest offset and the automatic step. Offsets run from that lowest value up to 0.
 */
#include "Classes/Depends/extend/KDGridView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"

namespace kids {

// Carries an item's index as text, because a menu item's user object must be a Ref; menuCallback()
// turns it back into a number. Sixteen characters hold a 32-bit int with its sign and terminator.
KDGridItemIndex* KDGridItemIndex::create(int index) {
    auto* text = new KDGridItemIndex();
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", index);
    text->m_strText = buffer;
    text->autorelease();
    return text;
}

KDGridView* KDGridView::create(const eng::Size& size) {
    return eng::createWith(new KDGridView(), &KDGridView::initWithSize, size);
}

KDGridView::~KDGridView() {
    // The scroll view is a child and may outlive this object for a moment.
    if (m_pScrollView != nullptr) {
        m_pScrollView->setDelegate(nullptr);
    }
}

bool KDGridView::initWithSize(const eng::Size& size) {
    if (!eng::Layer::init()) {
        return false;
    }
    setContentSize(size);
    // With the anchor in the middle, setPosition() on the grid places its centre, not its lower
    // left corner.
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(eng::Vec2(0.5f, 0.5f));

    m_pMenu = eng::Menu::create();
    m_pMenu->setPosition(eng::Vec2::ZERO);
    // The menu and, below, the scroll view give up their own listeners. Otherwise they would
    // handle a touch a second time besides the calls forwarded from TouchBegan() and its
    // companions.
    m_pMenu->removeTouchListener();

    m_pContainer = eng::Layer::create();
    m_pContainer->setContentSize(size);
    m_pScrollView = eng::extension::ScrollView::create(size, m_pContainer);
    m_pScrollView->setPosition(eng::Vec2::ZERO);
    m_pScrollView->setTouchEnabled(true);
    m_pScrollView->setDelegate(this);
    m_pScrollView->setDirection(Direction::VERTICAL);
    addChild(m_pScrollView, 1);
    m_pScrollView->removeTouchListener();

    // Lies above the scroll view (order 2 against 1), so with scene graph priority its listener is
    // asked before the content beneath.
    m_pTouchLayer = eng::Layer::create();
    m_pTouchLayer->setContentSize(size);
    m_pTouchLayer->setPosition(eng::Vec2::ZERO);
    addChild(m_pTouchLayer, 2);

    eng::EventDispatcher* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return TouchBegan(t, e); };
    listener->onTouchMoved = [this](eng::Touch* t, eng::Event* e) { TouchMoved(t, e); };
    listener->onTouchEnded = [this](eng::Touch* t, eng::Event* e) { TouchEnded(t, e); };
    listener->onTouchCancelled = [this](eng::Touch* t, eng::Event* e) { TouchCancelled(t, e); };
    dispatcher->addEventListenerWithSceneGraphPriority(listener, m_pTouchLayer);

    auto* wheel = eng::EventListenerMouse::create();
    wheel->onMouseScroll = [this](eng::EventMouse* e) { onMouseScroll(e); };
    dispatcher->addEventListenerWithSceneGraphPriority(wheel, m_pTouchLayer);

    // The menu goes inside the scrolled container, so the items travel with the content.
    m_pContainer->addChild(m_pMenu);
    return true;
}

// --- data and layout ---

void KDGridView::setAdapter(KDAdapter* adapter) {
    // Null keeps the present adapter and its items. To empty the grid, give it an adapter whose
    // count is 0.
    if (adapter == nullptr) {
        return;
    }
    m_pAdapter = adapter;
    layoutView();
}

void KDGridView::refresh() {
    // Rebuilds the items and, when there are some, returns to the start of the content; the scroll
    // position is not kept.
    layoutView();
}

void KDGridView::setDirection(Direction direction) {
    // The items stay where they are until the next layoutView(), so set the direction before the
    // adapter or call refresh() afterwards.
    m_pScrollView->setDirection(direction);
}

KDGridView::Direction KDGridView::getDirection() const {
    return m_pScrollView->getDirection();
}

// A step of 0 or more is kept as given, and 0 turns off snapping and the wheel. A negative one
// brings back the automatic step, which the next layoutView() works out as item size plus spacing.
void KDGridView::setAdjustStep(float step) {
    if (step >= 0.0f) {
        m_fAdjustStep = step;
        m_bAutoStep = false;
    } else {
        m_bAutoStep = true;
    }
}

void KDGridView::setBackground(eng::Node* node) {
    if (node == nullptr) {
        return;
    }
    const eng::Size& size = getContentSize();
    node->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    node->setPosition(eng::Vec2(size.width * 0.5f, size.height * 0.5f));
    addChild(node, -1);
}

void KDGridView::setScrollCallback(KDGridViewScrollCallback* listener) {
    // Null is ignored, so a listener stays in place until another one replaces it.
    if (listener != nullptr) {
        m_pScrollCallback = listener;
    }
}

// A horizontal grid fills column by column, a vertical one row by row. Index 7 is row 1, column 2
// with three rows in a horizontal grid, and row 2, column 1 with three columns in a vertical one.
// A line length of 0 gives 0 instead of a division by zero.
int KDGridView::calculateRow(int index) const {
    if (getDirection() == Direction::HORIZONTAL) {
        return m_iRows > 0 ? index % m_iRows : 0;
    }
    return m_iColumns > 0 ? index / m_iColumns : 0;
}

int KDGridView::calculateColumn(int index) const {
    if (getDirection() == Direction::HORIZONTAL) {
        return m_iRows > 0 ? index / m_iRows : 0;
    }
    return m_iColumns > 0 ? index % m_iColumns : 0;
}

void KDGridView::layoutView() {
    if (m_bLocked) {
        // A snap of the old content would carry the new one off to the old target.
        stopActionByTag(kTagUnlock);
        m_pScrollView->unscheduleAllCallbacks();
        // With its action stopped, unlock() will not run for this move, so the flags are cleared
        // here. A lock left on would make the grid ignore touches.
        m_bMoving = false;
        m_bWheeling = false;
        m_bLocked = false;
    }
    m_pMenu->removeAllChildrenWithCleanup(true);
    if (m_pContainer == nullptr || !m_pAdapter) {
        return;
    }
    const int count = m_pAdapter->getCount();
    if (count <= 0) {
        return;
    }
    const bool horizontal = getDirection() == Direction::HORIZONTAL;
    const int perLine = horizontal ? m_iRows : m_iColumns;
    if (perLine <= 0) {
        eng::log("KDGridView::layoutView: %s is %d, nothing laid out",
                 horizontal ? "m_iRows" : "m_iColumns", perLine);
        return;
    }
    const float w = m_pAdapter->getItemWidth();
    const float h = m_pAdapter->getItemHeight();
    const eng::Size& size = getContentSize();
    // Rounds up, so a partly filled last line counts: 7 items at 3 per line give 2 + 1 = 3 lines.
    const int lines = count / perLine + (count % perLine != 0 ? 1 : 0);

    if (horizontal) {
        eng::log("col:%d", lines);
        // Spacing lies between the lines only, hence lines - 1. Three columns of 120 with spacing
        // 10 and margins of 5 make 5 + 360 + 20 + 5 = 390; in a view 300 wide the lowest offset is
        // -90 and the grid can scroll.
        const float contentWidth = m_fLeftMargin + static_cast<float>(lines) * w +
                                   m_fHorizontalSpace * static_cast<float>(lines - 1) +
                                   m_fRightMargin;
        if (m_bAutoStep) {
            m_fAdjustStep = m_fHorizontalSpace + w;
        }
        m_pContainer->setContentSize(eng::Size(contentWidth, size.height));
        m_fMinOffsetX = size.width - contentWidth;
        m_bCanScroll = m_fMinOffsetX < 0.0f;
        m_pScrollView->setContentOffset(eng::Vec2::ZERO, false);
    } else {
        const float contentHeight = m_fTopMargin + static_cast<float>(lines) * h +
                                    m_fVerticalSpace * static_cast<float>(lines - 1) +
                                    m_fBottomMargin;
        if (m_bAutoStep) {
            m_fAdjustStep = m_fVerticalSpace + h;
        }
        m_pContainer->setContentSize(eng::Size(size.width, contentHeight));
        // Offset 0 shows the bottom of the content, the lowest offset its top. With rows of 95, no
        // spacing or margins and a view 285 high, four rows give -95. Two rows give +95, which
        // lifts the short content to the top of the view and leaves nothing to scroll.
        m_fMinOffsetY = size.height - contentHeight;
        m_bCanScroll = m_fMinOffsetY < 0.0f;
        // The top of the content in view.
        m_pScrollView->setContentOffset(eng::Vec2(0.0f, m_fMinOffsetY), false);
    }

    // Read after the container got its new size, because rows are placed downwards from its top
    // edge.
    const float containerHeight = m_pContainer->getContentSize().height;
    for (int i = 0; i < count; ++i) {
        eng::MenuItem* item = m_pAdapter->getView(i, nullptr, m_pMenu);
        // A missing item leaves its cell empty; the ones after it keep the places their own
        // indices give them.
        if (item == nullptr) {
            continue;
        }
        item->setCallback([this](eng::Ref* sender) { menuCallback(sender); });
        item->setTouchGate(m_fItemGate);
        // The position worked out below is the item's top left corner.
        item->setAnchorPoint(eng::Vec2(0.0f, 1.0f));
        item->setUserObject(KDGridItemIndex::create(i));
        const float row = static_cast<float>(calculateRow(i));
        const float column = static_cast<float>(calculateColumn(i));
        // Cells are spaced by the item's own box, while the content size came from the adapter's
        // nominal one. An adapter must return items of its nominal size for the two to agree. With
        // 120 x 95 items, no spacing or margins and a container 285 high, row 2, column 1 lands at
        // (120, 95).
        const eng::Size box = item->getBoundingBox().size;
        const eng::Vec2 position(
            m_fLeftMargin + column * box.width + m_fHorizontalSpace * column,
            (containerHeight - m_fTopMargin) - row * box.height - m_fVerticalSpace * row);
        eng::log("x:%f,y:%f", position.x, position.y);
        item->setPosition(position);
        m_pMenu->addChild(item);
    }

    // Gives the listener the starting offset of the new content although nothing was scrolled.
    if (m_pScrollCallback != nullptr) {
        const eng::Vec2 offset = m_pScrollView->getContentOffset();
        m_pScrollCallback->onGridViewScrollEnded(offset.x, offset.y);
    }
}

// --- offsets ---

float KDGridView::getAxisOffset() const {
    const eng::Vec2 offset = m_pScrollView->getContentOffset();
    switch (getDirection()) {
        case Direction::HORIZONTAL:
            return offset.x;
        case Direction::VERTICAL:
            return offset.y;
        default:
            return 0.0f;
    }
}

// Lowest resting offset on the scrolling axis. It is positive when the content is shorter than the
// view, so code that uses it as a lower bound has to allow for that.
float KDGridView::getMinAxisOffset() const {
    return getDirection() == Direction::HORIZONTAL ? m_fMinOffsetX : m_fMinOffsetY;
}

float KDGridView::axisDistance(eng::Touch* touch) const {
    const eng::Vec2 now = touch->getLocation();
    return getDirection() == Direction::HORIZONTAL ? now.x - m_touchStartPoint.x
                                                   : now.y - m_touchStartPoint.y;
}

void KDGridView::setAxisOffset(float offset) {
    eng::Vec2 p = m_pScrollView->getContentOffset();
    if (getDirection() == Direction::HORIZONTAL) {
        p.x = offset;
    } else {
        p.y = offset;
    }
    m_pScrollView->setContentOffset(p, false);
}

void KDGridView::moveLockedTo(float target, float seconds) {
    // Shared by snapping, paging and the wheel. While the lock is on, new touches are claimed but
    // ignored and paging calls return at once. The lock ends by the grid's own timed action, even
    // when `seconds` is 0.
    m_bLocked = true;
    // The view's inertia or spring-back would fight the move.
    m_pScrollView->unscheduleAllCallbacks();
    const eng::Vec2 to =
        getDirection() == Direction::HORIZONTAL ? eng::Vec2(target, 0.0f) : eng::Vec2(0.0f, target);
    m_pScrollView->setContentOffsetInDuration(to, seconds);
    m_bMoving = true;
    m_moveTarget = to;
    // A wheel turn may arrive during the move before it; that move's unlock would otherwise fire
    // in the middle of this one.
    stopActionByTag(kTagUnlock);
    eng::Action* unlockLater = eng::Sequence::create(
        eng::DelayTime::create(seconds), eng::CallFunc::create([this]() { unlock(); }), nullptr);
    unlockLater->setTag(kTagUnlock);
    runAction(unlockLater);
}

// Offset 0 or above is the left edge of a horizontal grid, but in a vertical one it is the end
// with the last row.
bool KDGridView::isNearToLeftTopSide() const {
    return getAxisOffset() >= 0.0f;
}

// The lowest offset is the right edge of a horizontal grid and the first row of a vertical one.
bool KDGridView::isNearToRightBottomSide() const {
    return getAxisOffset() <= getMinAxisOffset();
}

// --- snapping, paging, the wheel ---

void KDGridView::adjustScrollView(float delta) {
    // `delta` is how far the content moved during the touch. Its remainder beyond whole steps
    // decides: under half a step goes back, half or more goes on. With step 100, a move of -130
    // leaves -30 and returns to -100, while -170 leaves -70 and continues to -200. This lands on a
    // line as long as the touch started on one.
    const float step = m_fAdjustStep;
    if (!(step > 0.0f)) {
        return;
    }
    const Direction direction = getDirection();
    if (direction != Direction::HORIZONTAL && direction != Direction::VERTICAL) {
        return;
    }
    float r = delta - std::trunc(delta / step) * step;
    const float current = getAxisOffset();
    float target = 0.0f;
    if (std::floor(std::fabs(r) / step + 0.5f) != 0.0f) {
        r = r > 0.0f ? step - r : -(step - std::fabs(r));
        target = current + r;
    } else {
        target = current - r;
    }
    // Never past either end: a blank band would stay until the next touch.
    target = std::clamp(target, std::min(getMinAxisOffset(), 0.0f), 0.0f);
    // The time grows with the distance, one second per full step: a correction of 30 with step 100
    // takes 0.3 s, and half a step, the longest, 0.5 s.
    moveLockedTo(target, std::fabs(target - current) / step);
}

void KDGridView::unlock() {
    if (m_bMoving) {
        // The view's animation may be a frame short of its end: finish it exactly.
        m_bMoving = false;
        m_pScrollView->setContentOffset(m_moveTarget, false);
    }
    // The flags are cleared before the listener is called, so it can start the next move from
    // inside its callback.
    m_bLocked = false;
    m_bWheeling = false;
    if (m_pScrollCallback != nullptr) {
        const eng::Vec2 offset = m_pScrollView->getContentOffset();
        m_pScrollCallback->onGridViewScrollEnded(offset.x, offset.y);
    }
}

void KDGridView::resetLock() {
    // Drops a pending move without finishing it or telling the listener. A touch in progress is
    // forgotten too, and its remaining events are ignored.
    stopActionByTag(kTagUnlock);
    m_bMoving = false;
    m_bLocked = false;
    m_bWheeling = false;
    m_bMenuTouched = false;
    m_bTouchTracking = false;
}

void KDGridView::moveNextStep() {
    if (m_bLocked) {
        return;
    }
    const float offset = getAxisOffset();
    const float lowest = getMinAxisOffset();
    if (offset <= lowest) {
        return;
    }
    // Lowers the offset, towards later columns or, in a vertical grid, towards the first row.
    // Stops at the end: from -50 with step 100 and lowest -90 it goes to -90, not -150.
    moveLockedTo(std::max(offset - m_fAdjustStep, lowest), kPageSeconds);
}

void KDGridView::movePreStep() {
    if (m_bLocked) {
        return;
    }
    const float offset = getAxisOffset();
    if (offset >= 0.0f) {
        return;
    }
    // The opposite way, with 0 as the limit: from -50 with step 100 it goes to 0.
    moveLockedTo(std::min(offset + m_fAdjustStep, 0.0f), kPageSeconds);
}

void KDGridView::onMouseScroll(eng::EventMouse* event) {
    if (!isVisibleInTree() || !m_bScrollEnable) {
        return;
    }
    const eng::Vec2 local = m_pTouchLayer->convertToNodeSpace(event->getLocation());
    const eng::Size& size = m_pTouchLayer->getContentSize();
    if (!eng::Rect(0.0f, 0.0f, size.width, size.height).containsPoint(local)) {
        return;
    }
    // The grid under the pointer takes the turn, whether it can use it or not.
    event->stopPropagation();
    const Direction direction = getDirection();
    const float step = m_fAdjustStep;
    // A wheel turn is dropped during a touch and during a snap or page move, but accepted while an
    // earlier wheel move is still running.
    if (!m_bCanScroll || !(step > 0.0f) || m_bTouchTracking || (m_bLocked && !m_bWheeling) ||
        (direction != Direction::HORIZONTAL && direction != Direction::VERTICAL)) {
        return;
    }
    const bool horizontal = direction == Direction::HORIZONTAL;
    // A vertical wheel also scrolls a horizontal list; a tilt counts there when given.
    float notches = event->getScrollY();
    if (horizontal && event->getScrollX() != 0.0f) {
        notches = -event->getScrollX();
    }
    if (notches == 0.0f) {
        return;
    }
    const float lowest = getMinAxisOffset();
    // During a wheel move the next turn counts from that move's target, not from the offset on the
    // way there, so quick turns add up to whole steps.
    const float base = m_bWheeling ? m_fWheelTarget : getAxisOffset();
    float target = 0.0f;
    if (horizontal) {
        // Whole columns from the left edge (offset 0); turning away shows earlier columns.
        const float k = std::round(-base / step);
        target = -(k - notches) * step;
    } else {
        // Whole rows from the top (the lowest offset); turning away shows earlier rows.
        const float k = std::round((base - lowest) / step);
        // With lowest -300 and step 100, the top row is k = 0; a turn of -1 gives -300 + 100 =
        // -200, one row further down. The horizontal case counts from 0 instead: at -100, k is 1
        // and the same turn gives -200.
        target = lowest + (k - notches) * step;
    }
    target = std::clamp(target, lowest, 0.0f);
    // Already at that end: returning here avoids a lock and an end report for a move that goes
    // nowhere.
    if (target == getAxisOffset() && !m_bWheeling) {
        return;
    }
    m_bWheeling = true;
    m_fWheelTarget = target;
    moveLockedTo(target, kWheelSeconds);
}

// --- touches ---

bool KDGridView::isVisibleInTree() const {
    // A node's own flag says nothing about its parents, so a grid inside a hidden panel is found
    // by walking up.
    for (const eng::Node* n = this; n != nullptr; n = n->getParent()) {
        if (!n->isVisible()) {
            return false;
        }
    }
    return true;
}

bool KDGridView::TouchBegan(eng::Touch* touch, eng::Event* event) {
    if (!isVisibleInTree()) {
        return false;
    }
    const eng::Vec2 local = m_pTouchLayer->convertToNodeSpace(touch->getLocation());
    const eng::Size& size = m_pTouchLayer->getContentSize();
    if (!eng::Rect(0.0f, 0.0f, size.width, size.height).containsPoint(local)) {
        return false;
    }
    eng::RefPtr<KDGridView> keep(this);
    m_touchStartPoint = touch->getLocation();
    m_fStartOffset = getAxisOffset();
    // A touch that begins during a move is claimed, so nothing beneath gets it, but it is marked
    // as not tracked and its later events have no effect.
    m_bTouchTracking = !m_bLocked;
    if (!m_bLocked) {
        m_bMenuTouched = m_pMenu->onTouchBegan(touch, event);
        if (m_bScrollEnable) {
            m_pScrollView->onTouchBegan(touch, event);
        }
    }
    return true;
}

void KDGridView::TouchMoved(eng::Touch* touch, eng::Event* event) {
    if (m_bLocked || !m_bTouchTracking) {
        return;
    }
    eng::RefPtr<KDGridView> keep(this);
    if (!m_bScrollEnable) {
        m_pMenu->onTouchMoved(touch, event);
        return;
    }
    const float distance = axisDistance(touch);
    m_pScrollView->onTouchMoved(touch, event);
    // Past the tap distance the touch belongs to scrolling. The menu is released for good:
    // bringing the finger back does not revive the click.
    if (m_bMenuTouched && std::fabs(distance) > kTapDistance) {
        m_pMenu->onTouchCancelled(touch, event);
        m_bMenuTouched = false;
    } else if (m_bMenuTouched) {
        m_pMenu->onTouchMoved(touch, event);
    }
}

void KDGridView::TouchEnded(eng::Touch* touch, eng::Event* event) {
    // A touch that began during a snap ends as it began: ignored.
    if (m_bLocked || !m_bTouchTracking) {
        m_bTouchTracking = false;
        return;
    }
    // A tapped item's callback may remove the grid's picker: stay alive until the end.
    eng::RefPtr<KDGridView> keep(this);
    m_bTouchTracking = false;
    if (m_bScrollEnable) {
        m_pScrollView->onTouchEnded(touch, event);
    }
    const float distance = axisDistance(touch);
    eng::log("distance:%f", distance);
    // With scrolling off, distance does not matter and the menu itself decides whether the release
    // is a click.
    if (!m_bScrollEnable || std::fabs(distance) < kTapDistance) {
        if (m_bMenuTouched) {
            m_bMenuTouched = false;
            m_pMenu->onTouchEnded(touch, event);
            eng::log("excute menu click!");
        }
        return;
    }
    if (m_bMenuTouched) {
        m_pMenu->onTouchCancelled(touch, event);
        m_bMenuTouched = false;
        eng::log("cancel menu click!");
    }
    const float endOffset = getAxisOffset();
    // Snaps only from within the range; a release past either end is left to the scroll view's own
    // spring-back.
    if (m_bCanScroll && endOffset >= getMinAxisOffset() && endOffset <= 0.0f) {
        adjustScrollView(endOffset - m_fStartOffset);
    }
    eng::log("m_EndOffset:%f", endOffset);
}

// Ends like a release but without a click: the menu is told of the cancel whatever the distance
// was.
void KDGridView::TouchCancelled(eng::Touch* touch, eng::Event* event) {
    if (!m_bTouchTracking) {
        return;
    }
    eng::RefPtr<KDGridView> keep(this);
    m_bTouchTracking = false;
    if (m_bScrollEnable) {
        m_pScrollView->onTouchCancelled(touch, event);
        const float endOffset = getAxisOffset();
        const float lowest = getMinAxisOffset();
        if (m_bCanScroll && endOffset >= lowest && endOffset <= 0.0f) {
            adjustScrollView(endOffset - m_fStartOffset);
        } else if (!m_bCanScroll) {
            // Content shorter than the view rests with its first row at the top (left).
            setAxisOffset(getDirection() == Direction::HORIZONTAL ? 0.0f : m_fMinOffsetY);
        } else {
            // Pulled past an end, the content is put back on it at once, without an animation or a
            // lock.
            setAxisOffset(endOffset >= 0.0f ? 0.0f : lowest);
        }
    }
    if (m_bMenuTouched) {
        m_pMenu->onTouchCancelled(touch, event);
        m_bMenuTouched = false;
    }
}

void KDGridView::scrollViewDidScroll(eng::extension::ScrollView* view) {
    if (m_pScrollCallback != nullptr) {
        const eng::Vec2 offset = view->getContentOffset();
        m_pScrollCallback->onGridViewScrolling(offset.x, offset.y);
    }
}

void KDGridView::scrollViewDidZoom(eng::extension::ScrollView* /*view*/) {}

void KDGridView::menuCallback(eng::Ref* sender) {
    auto* item = dynamic_cast<eng::MenuItem*>(sender);
    if (item == nullptr || !m_itemClickCallback) {
        return;
    }
    auto* text = dynamic_cast<KDGridItemIndex*>(item->getUserObject());
    // An item without an index object reports -1.
    const int index = text != nullptr ? std::atoi(text->getText().c_str()) : -1;
    if (!m_pAdapter || m_pAdapter->getCount() <= 0) {
        return;
    }
    // The callback may drop the grid or replace the stored callback, so the grid is held and a
    // copy is called. The grid's own tag goes along, so one callback can serve several grids.
    eng::RefPtr<KDGridView> keep(this);
    ItemClickCallback callback = m_itemClickCallback;
    callback(getTag(), item, index);
}

}  // namespace kids
