#pragma once
// ui::PageView: pages side by side, one shown at a time. A horizontal swipe (beginning on a
// page's button or on the page itself) drags the pages; lifted after more than a sixth of
// the width, or after a quick flick, it turns to the neighbouring page, otherwise it springs
// back. Once a turn has settled on a new page the page view reports TURNING. A drag that
// began on a button of a page cancels that button's touch.

#include "engine/ui/Layout.h"

#include <functional>
#include <vector>

namespace eng {
namespace ui {

class PageView : public Layout {
public:
    enum class EventType { TURNING };
    using EventCallback = std::function<void(Ref*, EventType)>;

    // Distance a finger must move before the page view takes the touch over.
    static constexpr float kDragThreshold = 10.f;
    // Time a full-width page turn takes, in seconds.
    static constexpr float kTurnDuration = 0.3f;

    // An empty page view with clipping on.
    static PageView* create();
    bool init() override;

    // Appends a page; it is given the page view's size.
    void addPage(Widget* page);
    // Inserts a page before `index` (appends when past the end).
    void insertPage(Widget* page, int index);
    // Removes a page (cleanup); the current index stays in range.
    void removePageAtIndex(int index);
    void removeAllPages();
    const std::vector<Widget*>& getPages() const { return _pages; }
    // The page at `index`, or null.
    Widget* getPage(int index) const;

    // The page currently shown (or being turned to).
    int getCurPageIndex() const { return _curPageIndex; }
    // Shows `index` at once, without an event.
    void setCurPageIndex(int index);
    // Turns to `index` with an animation; reports TURNING when it settles on a new page.
    void scrollToPage(int index);
    // True while a turn or a spring-back is running.
    bool isAutoScrolling() const { return _autoScrolling; }

    // The one listener for page events (replaces the previous one).
    void addEventListener(EventCallback callback) { _eventCallback = std::move(callback); }

    std::vector<Widget*> getWidgetChildren() const override;
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void onExit() override;

protected:
    PageView() = default;
    void onSizeChanged() override;
    void handleTouch(TouchEventType type, Touch* touch, Widget* sender);
    void placePages();
    void startAutoScroll(int target);
    void stepAutoScroll(float dt);
    float offsetOfPage(int index) const;

    std::vector<Widget*> _pages;
    int _curPageIndex = 0;
    float _offset = 0.f;  // x of page 0 inside the view
    bool _tracking = false;
    bool _dragging = false;
    float _dragStartOffset = 0.f;
    float _lastMoveDx = 0.f;
    bool _autoScrolling = false;
    float _autoTarget = 0.f;
    float _autoSpeed = 0.f;
    int _pageBeforeScroll = 0;
    EventCallback _eventCallback;
};

}  // namespace ui
}  // namespace eng
