// A picture button for items in a scrolling column that tells three gestures apart: a tap,
// a mostly vertical move (left to the column, which scrolls) and a mostly horizontal pull
// that drags the item out of the column. It listens without swallowing until a pull starts.
#pragma once

#include "engine/core/Core.h"
#include "engine/render/Render.h"

class ButtonSprite2 : public eng::Sprite {
public:
    // A listener: a member function of the target that takes the button.
    using Handler = void (eng::Ref::*)(eng::Ref* button);

    // Moves up to this many units on both axes leave a touch a tap.
    static constexpr int kTapSlop = 9;

    // A button showing `file`; null when the picture cannot be loaded.
    static ButtonSprite2* create(const char* file);
    // The picture, and the touch listener (scene-graph priority, not swallowing).
    virtual bool initWithFile(const std::string& file);

    // Whether the button shows itself again when a touch ends (true by default).
    virtual bool getIsEndShow() const { return m_bEndShow; }
    virtual void setIsEndShow(bool show) { m_bEndShow = show; }
    // Whether it accepts touches at all (true by default).
    virtual bool getIsAllowTouch() const { return m_bAllowTouch; }
    virtual void setIsAllowTouch(bool allow) { m_bAllowTouch = allow; }

    // One target for all four listeners; the touch is the button's user object during each
    // call. Click: a pull has started. Moved: the pull goes on. Ended: the pull ended.
    // Touch: a tap.
    template <typename T>
    void setOnClickListener(T* target, void (T::*member)(eng::Ref*)) {
        m_pTarget = target;
        m_pfnClick = static_cast<Handler>(member);
    }
    template <typename T>
    void setOnMovedListener(T* target, void (T::*member)(eng::Ref*)) {
        m_pTarget = target;
        m_pfnMoved = static_cast<Handler>(member);
    }
    template <typename T>
    void setOnEndedListener(T* target, void (T::*member)(eng::Ref*)) {
        m_pTarget = target;
        m_pfnEnded = static_cast<Handler>(member);
    }
    template <typename T>
    void setOnTouchListener(T* target, void (T::*member)(eng::Ref*)) {
        m_pTarget = target;
        m_pfnTouch = static_cast<Handler>(member);
    }

    // The gesture in progress.
    bool isMoved() const { return m_bMoved; }
    bool isScroll() const { return m_bScroll; }

    bool onTouchBegan(eng::Touch* touch, eng::Event* event);
    void onTouchMoved(eng::Touch* touch, eng::Event* event);
    // Cancelled touches end the same way.
    void onTouchEnded(eng::Touch* touch, eng::Event* event);

protected:
    ButtonSprite2() = default;

private:
    // Stores the touch as user object and calls `handler` on the target, if both are set.
    void report(Handler handler, eng::Touch* touch, bool hide);
    // False when a clipping ancestor (the column) cuts the point away.
    bool insideClippingParents(const eng::Vec2& worldPoint) const;

    bool m_bEndShow = true;
    bool m_bAllowTouch = true;
    eng::Ref* m_pTarget = nullptr;
    Handler m_pfnClick = nullptr;
    Handler m_pfnMoved = nullptr;
    Handler m_pfnEnded = nullptr;
    Handler m_pfnTouch = nullptr;
    bool m_bMoved = false;
    bool m_bScroll = false;
    eng::Vec2 m_beginLocation;
    eng::Vec2 m_latestLocation;
    eng::EventListenerTouchOneByOne* m_pListener = nullptr;
};
