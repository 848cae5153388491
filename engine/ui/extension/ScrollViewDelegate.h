#pragma once
// ScrollViewDelegate: told by an extension::ScrollView about every change of its offset.

namespace eng {
namespace extension {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    // The content offset changed (a drag, an inertia step, an animation step or a set).
    virtual void scrollViewDidScroll(ScrollView* view) { (void)view; }
    // The zoom changed (never, in this engine; kept for delegates that implement it).
    virtual void scrollViewDidZoom(ScrollView* view) { (void)view; }
};

}  // namespace extension
}  // namespace eng
