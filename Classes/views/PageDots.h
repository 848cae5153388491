// The row of dots under a page view: one per page, the page shown lit, so a child sees which
// page this is and that more wait on the others. The pet selection and the gallery page alike.
#pragma once

#include <string>

#include "engine/core/Core.h"

namespace eng::ui {
class PageView;
}

class PageDots : public eng::Node {
public:
    // The pictures of the lit dot and of the others.
    static const char* const kDotOn;
    static const char* const kDotOff;
    // Distance between two dots' centres.
    static constexpr float kGap = 44.0f;

    // Dots named <dotPrefix>1, <dotPrefix>2... for the pages of `pages`, centred on the node's
    // position, the shown page lit; null with fewer than two pages, and (logged, with `owner`)
    // when the dot picture is missing.
    static PageDots* create(eng::ui::PageView* pages, const std::string& dotPrefix,
                            const char* owner);

    // Lights the dot of the page the view shows now (after a turn).
    void showPage();
    // The lit dot, 0 for the first page, or -1 when none is.
    int getShownDot() const;

protected:
    PageDots() = default;

private:
    bool initWithPages(eng::ui::PageView* pages, const std::string& dotPrefix, const char* owner);

    eng::RefPtr<eng::ui::PageView> m_pPages;
};
