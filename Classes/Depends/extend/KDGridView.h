#pragma once

#include <functional>
#include <string>

#include "Classes/Depends/extend/KDAdapter.h"
#include "engine/core/Core.h"
#include "engine/ui/extension/ScrollView.h"
#include "engine/ui/extension/ScrollViewDelegate.h"

namespace eng {
class Menu;
class MenuItem;
}  // namespace eng

namespace kids {

// Hears where a KDGridView's content is: while it scrolls, and once it has come to rest.
class KDGridViewScrollCallback {
public:
    virtual ~KDGridViewScrollCallback() = default;
    // Every scroll step of the view (a drag, inertia, an animation frame).
    virtual void onGridViewScrolling(float offsetX, float offsetY) {
        (void)offsetX;
        (void)offsetY;
    }
    // After each layout, and after each snap, paging or wheel animation has finished.
    virtual void onGridViewScrollEnded(float offsetX, float offsetY) {
        (void)offsetX;
        (void)offsetY;
    }
};

// The index of a grid item as decimal text, kept as the item's user object.
class KDGridItemIndex : public eng::Ref {
public:
    static KDGridItemIndex* create(int index);
    const std::string& getText() const { return m_strText; }

protected:
    KDGridItemIndex() = default;
    std::string m_strText;
};

// A scrolling grid of tappable items from a KDAdapter. One touch listener drives both the
// scroll view and the menu: a touch that moves less than kTapDistance along the scroll axis
// taps the item under it, a longer one scrolls, and after a drag the content snaps to whole
// rows (or columns) of m_fAdjustStep. While a snap runs the grid is locked: touches are
// claimed but neither scroll nor select. The mouse wheel scrolls by whole rows.
//
// The grid's position is its centre. The layout fields below are written by the pickers
// after create() and before setAdapter().
class KDGridView : public eng::Layer, public eng::extension::ScrollViewDelegate {
public:
    using Direction = eng::extension::ScrollView::Direction;
    using ItemClickCallback = std::function<void(int tag, eng::MenuItem* item, int index)>;

    // Movement along the axis (design units) from which a touch scrolls instead of tapping.
    static constexpr float kTapDistance = 10.0f;
    // Seconds one paging step takes.
    static constexpr float kPageSeconds = 0.5f;
    // Seconds one wheel notch takes to scroll its row.
    static constexpr float kWheelSeconds = 0.15f;
    // Tag of the delayed unlock.
    static constexpr int kTagUnlock = 0x6d1;

    // A grid of `size`, vertical, without adapter; null on failure.
    static KDGridView* create(const eng::Size& size);
    ~KDGridView() override;

    virtual bool initWithSize(const eng::Size& size);
    // The four phases of the grid's touch listener.
    virtual bool TouchBegan(eng::Touch* touch, eng::Event* event);
    virtual void TouchMoved(eng::Touch* touch, eng::Event* event);
    virtual void TouchEnded(eng::Touch* touch, eng::Event* event);
    virtual void TouchCancelled(eng::Touch* touch, eng::Event* event);
    // Forwards the offset to the scroll listener's onGridViewScrolling.
    void scrollViewDidScroll(eng::extension::ScrollView* view) override;
    void scrollViewDidZoom(eng::extension::ScrollView* view) override;

    // Keeps `adapter` alive and lays the grid out at once; null is ignored.
    void setAdapter(KDAdapter* adapter);
    KDAdapter* getAdapter() const { return m_pAdapter.get(); }
    // Lays the grid out again from the adapter.
    void refresh();
    void setDirection(Direction direction);
    Direction getDirection() const;
    // Called with (the grid's tag, the item, the item's index) when an item is tapped.
    void setItemClickCall(ItemClickCallback callback) { m_itemClickCallback = std::move(callback); }
    // The touch gate every item gets (see eng::MenuItem::setTouchGate); set before the adapter.
    void setItemTouchGate(std::function<bool()> gate) { m_fItemGate = std::move(gate); }
    // Off: the grid stays put and a drag is just a press on whichever icon it started on.
    void setScrollEnable(bool enabled) { m_bScrollEnable = enabled; }
    bool isScrollEnable() const { return m_bScrollEnable; }
    // step >= 0: a fixed snap step; step < 0: the layout computes it again.
    void setAdjustStep(float step);
    // Centres `node` behind the grid (z-order -1).
    void setBackground(eng::Node* node);
    // Not owned; null is ignored.
    void setScrollCallback(KDGridViewScrollCallback* listener);
    KDGridViewScrollCallback* getScrollCallback() const { return m_pScrollCallback; }

    // Paging by one step over kPageSeconds, kept inside the content.
    void moveNextStep();
    void movePreStep();
    // The offset along the axis is at (or past) its start / its end.
    bool isNearToLeftTopSide() const;
    bool isNearToRightBottomSide() const;

    // Snaps after a drag in which the content travelled `delta` along the axis: on to the
    // next whole step when the remainder is at least half a step, else back, never past
    // either end of the content.
    void adjustScrollView(float delta);
    // Ends a snap: clears the lock and tells the scroll listener where the content rests.
    void unlock();
    // Forgets a snap that was cut off (the grid was removed while it ran, which drops the
    // delayed unlock): the grid takes touches again.
    void resetLock();

    // Row and column of item `index` (0 when the grid has no rows or columns yet).
    int calculateRow(int index) const;
    int calculateColumn(int index) const;
    // The menu items' shared callback: reports the tapped item.
    void menuCallback(eng::Ref* sender);
    // A wheel turn over the grid scrolls whole rows.
    void onMouseScroll(eng::EventMouse* event);

    bool isLocked() const { return m_bLocked; }
    bool canScroll() const { return m_bCanScroll; }
    // The offset along the scroll axis (0 for other directions) and its lowest value.
    float getAxisOffset() const;
    float getMinAxisOffset() const;
    eng::extension::ScrollView* getScrollView() const { return m_pScrollView; }
    eng::Layer* getContainer() const { return m_pContainer; }
    eng::Layer* getTouchLayer() const { return m_pTouchLayer; }
    eng::Menu* getMenu() const { return m_pMenu; }

protected:
    KDGridView() = default;
    void layoutView();
    // The finger's travel along the axis since the touch began.
    float axisDistance(eng::Touch* touch) const;
    // Moves the content along the axis (the other coordinate 0) over `seconds`, locked until
    // the move has finished.
    void moveLockedTo(float target, float seconds);
    // Sets the offset along the axis at once, keeping the other coordinate.
    void setAxisOffset(float offset);
    bool isVisibleInTree() const;

    ItemClickCallback m_itemClickCallback;
    std::function<bool()> m_fItemGate;
    KDGridViewScrollCallback* m_pScrollCallback = nullptr;
    bool m_bCanScroll = false;
    bool m_bScrollEnable = true;
    bool m_bLocked = false;
    bool m_bMenuTouched = false;
    eng::RefPtr<KDAdapter> m_pAdapter;
    eng::Layer* m_pTouchLayer = nullptr;
    eng::extension::ScrollView* m_pScrollView = nullptr;
    eng::Layer* m_pContainer = nullptr;
    eng::Vec2 m_touchStartPoint;
    eng::Menu* m_pMenu = nullptr;
    float m_fStartOffset = 0.0f;

public:
    float m_fTopMargin = 0.0f;
    float m_fLeftMargin = 0.0f;
    float m_fRightMargin = 0.0f;
    float m_fBottomMargin = 0.0f;
    float m_fHorizontalSpace = 0.0f;
    float m_fVerticalSpace = 0.0f;
    int m_iColumns = 0;
    int m_iRows = 0;
    float m_fAdjustStep = 0.0f;

protected:
    float m_fMinOffsetY = 0.0f;
    float m_fMinOffsetX = 0.0f;
    bool m_bAutoStep = true;
    // The current touch began while the grid was unlocked; only such a touch scrolls or taps.
    bool m_bTouchTracking = false;
    // A wheel scroll runs; further notches add to m_fWheelTarget.
    bool m_bWheeling = false;
    float m_fWheelTarget = 0.0f;
    // Where the running snap, page or wheel move ends; unlock() puts the content there.
    bool m_bMoving = false;
    eng::Vec2 m_moveTarget;
};

}  // namespace kids
