/*
 * Lays pages in a row and slides the row with a single number, _offset, from which placePages
 * derives the position of each page. Touches on a child widget come through interceptTouchEvent
 * and touches on the view through the onTouch methods; both end in handleTouch. Lifting the finger
 * picks a page, and startAutoScroll schedules stepAutoScroll to bring _offset there. _curPageIndex
 * names the target while the row still moves, and _pageBeforeScroll keeps the page the turn
 * started from, which decides whether TURNING is reported.
 */
#include "engine/ui/PageView.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace ui {

namespace {
const char* const kAutoScrollKey = "kv_pageview_autoscroll";
}

PageView* PageView::create() {
    return createWith(new PageView(), &PageView::init);
}

bool PageView::init() {
    if (!Layout::init()) {
        return false;
    }
    setClippingEnabled(true);
    setTouchEnabled(true);
    return true;
}

void PageView::addPage(Widget* page) {
    insertPage(page, static_cast<int>(_pages.size()));
}

void PageView::insertPage(Widget* page, int index) {
    // A page can be in the row only once; null and repeated pages are ignored.
    if (!page || std::find(_pages.begin(), _pages.end(), page) != _pages.end()) {
        return;
    }
    index = std::clamp(index, 0, static_cast<int>(_pages.size()));
    _pages.insert(_pages.begin() + index, page);
    page->setAnchorPoint(Vec2::ZERO);
    page->setContentSize(getContentSize());
    addChild(page);
    placePages();
}

void PageView::removePageAtIndex(int index) {
    if (index < 0 || index >= static_cast<int>(_pages.size())) {
        return;
    }
    Widget* page = _pages[index];
    // The pointer leaves _pages before removeChild, which may destroy the page.
    _pages.erase(_pages.begin() + index);
    removeChild(page, true);
    // The inner max keeps the upper bound at 0 once the row is empty, since std::clamp needs low
    // <= high. Removing the last of three pages while it is shown turns index 2 into 1.
    _curPageIndex = std::clamp(_curPageIndex, 0, std::max(0, static_cast<int>(_pages.size()) - 1));
    _offset = offsetOfPage(_curPageIndex);
    placePages();
}

void PageView::removeAllPages() {
    while (!_pages.empty()) {
        removePageAtIndex(static_cast<int>(_pages.size()) - 1);
    }
}

Widget* PageView::getPage(int index) const {
    if (index < 0 || index >= static_cast<int>(_pages.size())) {
        return nullptr;
    }
    return _pages[index];
}

std::vector<Widget*> PageView::getWidgetChildren() const {
    // Pages come first and in row order, which can differ from the order they were added as
    // children; other widgets follow.
    std::vector<Widget*> out = _pages;
    for (Widget* w : Layout::getWidgetChildren()) {
        if (std::find(_pages.begin(), _pages.end(), w) == _pages.end()) {
            out.push_back(w);
        }
    }
    return out;
}

float PageView::offsetOfPage(int index) const {
    // At width 320, page 2 is shown when page 0 stands at -640.
    return -index * getContentSize().width;
}

void PageView::placePages() {
    float w = getContentSize().width;
    for (size_t i = 0; i < _pages.size(); ++i) {
        _pages[i]->setPosition(Vec2(_offset + static_cast<float>(i) * w, 0.f));
    }
}

void PageView::onSizeChanged() {
    Layout::onSizeChanged();
    for (Widget* page : _pages) {
        page->setContentSize(getContentSize());
    }
    // Offsets are multiples of the width, so the old value no longer fits: page 2 goes from -640
    // to -960 when the width grows from 320 to 480.
    _offset = offsetOfPage(_curPageIndex);
    placePages();
}

void PageView::setCurPageIndex(int index) {
    if (_pages.empty()) {
        return;
    }
    // A turn still running would pull the row away from the new page on its next step.
    unschedule(kAutoScrollKey);
    _autoScrolling = false;
    _curPageIndex = std::clamp(index, 0, static_cast<int>(_pages.size()) - 1);
    _offset = offsetOfPage(_curPageIndex);
    placePages();
}

void PageView::scrollToPage(int index) {
    if (_pages.empty()) {
        return;
    }
    // Retargeting a running turn keeps its first starting page: going from 0 to 1 and back to 0
    // before settling reports nothing.
    if (!_autoScrolling) {
        _pageBeforeScroll = _curPageIndex;
    }
    startAutoScroll(std::clamp(index, 0, static_cast<int>(_pages.size()) - 1));
}

void PageView::startAutoScroll(int target) {
    _curPageIndex = target;
    _autoTarget = offsetOfPage(target);
    // The speed is one width per kTurnDuration, so a turn across two pages takes 0.6 s. The
    // minimum of 1 keeps the speed above zero for a view without width.
    float w = std::max(1.f, getContentSize().width);
    _autoSpeed = w / kTurnDuration;
    _autoScrolling = true;
    if (!isScheduled(kAutoScrollKey)) {
        schedule([this](float dt) { stepAutoScroll(dt); }, kAutoScrollKey);
    }
}

void PageView::stepAutoScroll(float dt) {
    float gap = _autoTarget - _offset;
    float step = _autoSpeed * dt;
    if (std::fabs(gap) <= step) {
        // Landing on the exact target is what lets the comparison below detect the end.
        _offset = _autoTarget;
    } else {
        _offset += gap > 0.f ? step : -step;
    }
    placePages();
    if (_offset != _autoTarget) {
        return;
    }
    _autoScrolling = false;
    unschedule(kAutoScrollKey);
    if (_curPageIndex != _pageBeforeScroll) {
        _pageBeforeScroll = _curPageIndex;
        if (_eventCallback) {
            // The listener may replace the callback or release the view while it runs, so a copy
            // is called and the view is held.
            RefPtr<PageView> keep(this);
            EventCallback callback = _eventCallback;
            callback(this, EventType::TURNING);
        }
    }
}

void PageView::handleTouch(TouchEventType type, Touch* touch, Widget* sender) {
    float x = touch->getLocation().x;
    switch (type) {
        case TouchEventType::BEGAN:
            // A finger that catches a running turn leaves _pageBeforeScroll alone, so the turn is
            // still reported if it is completed after the touch.
            if (!_autoScrolling) {
                _pageBeforeScroll = _curPageIndex;
            }
            unschedule(kAutoScrollKey);
            _autoScrolling = false;
            _tracking = true;
            _dragging = false;
            _dragStartOffset = _offset;
            _lastMoveDx = 0.f;
            break;
        case TouchEventType::MOVED: {
            if (!_tracking || _pages.empty()) {
                return;
            }
            // From where the finger went down, as the dispatcher keeps it (a resize carries it).
            float dx = x - touch->getStartLocation().x;
            // Small movements stay with the sender as a possible tap. Past the threshold its touch
            // is cancelled, once per drag.
            if (!_dragging && std::fabs(dx) > kDragThreshold) {
                _dragging = true;
                if (sender) {
                    sender->cancelTouchByContainer();
                }
            }
            if (!_dragging) {
                return;
            }
            _lastMoveDx = touch->getDelta().x;
            float wanted = _dragStartOffset + dx;
            // Three pages of width 320 give a range of -640 to 0: a wanted 60 becomes 30, and -700
            // becomes -670.
            float minOffset = offsetOfPage(static_cast<int>(_pages.size()) - 1);
            // Past either end the pages follow the finger at half speed.
            if (wanted > 0.f) {
                wanted *= 0.5f;
            } else if (wanted < minOffset) {
                wanted = minOffset + (wanted - minOffset) * 0.5f;
            }
            _offset = wanted;
            placePages();
            break;
        }
        case TouchEventType::ENDED:
        case TouchEventType::CANCELED: {
            if (!_tracking) {
                return;
            }
            _tracking = false;
            if (_pages.empty()) {
                return;
            }
            int target = _curPageIndex;
            if (_dragging) {
                // Measured from the current page's resting place. At width 320 a sixth is about
                // 53, so -60 turns to the next page, while -20 does so only if the last move was
                // more than 15 to the left. The clamp below makes the row spring back at either
                // end.
                float moved = _offset - offsetOfPage(_curPageIndex);
                float w = getContentSize().width;
                bool flick = std::fabs(_lastMoveDx) > 15.f;
                if (moved < -w / 6.f || (flick && _lastMoveDx < 0.f && moved < 0.f)) {
                    target = _curPageIndex + 1;
                } else if (moved > w / 6.f || (flick && _lastMoveDx > 0.f && moved > 0.f)) {
                    target = _curPageIndex - 1;
                }
                target = std::clamp(target, 0, static_cast<int>(_pages.size()) - 1);
            }
            _dragging = false;
            // This also resumes a turn that was caught and released without a drag, as
            // _curPageIndex still names its target.
            if (_offset != offsetOfPage(target)) {
                startAutoScroll(target);
            }
            break;
        }
    }
}

void PageView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    RefPtr<PageView> keep(this);
    handleTouch(type, touch, sender);
    Layout::interceptTouchEvent(type, sender, touch);
}

bool PageView::onTouchBegan(Touch* touch, Event* event) {
    if (!Layout::onTouchBegan(touch, event)) {
        return false;
    }
    handleTouch(TouchEventType::BEGAN, touch, nullptr);
    return true;
}

void PageView::onTouchMoved(Touch* touch, Event* event) {
    Layout::onTouchMoved(touch, event);
    handleTouch(TouchEventType::MOVED, touch, nullptr);
}

void PageView::onTouchEnded(Touch* touch, Event* event) {
    // handleTouch uses members after the base call, during which the view could lose its last
    // owner.
    RefPtr<PageView> keep(this);
    Layout::onTouchEnded(touch, event);
    handleTouch(TouchEventType::ENDED, touch, nullptr);
}

void PageView::onTouchCancelled(Touch* touch, Event* event) {
    RefPtr<PageView> keep(this);
    Layout::onTouchCancelled(touch, event);
    handleTouch(TouchEventType::CANCELED, touch, nullptr);
}

void PageView::onExit() {
    // An end phase arriving after this finds _tracking false and starts no turn.
    _tracking = false;
    _dragging = false;
    Layout::onExit();
}

}  // namespace ui
}  // namespace eng
