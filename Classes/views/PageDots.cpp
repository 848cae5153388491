/*
 * Draws a centred row of dots for a page view and lights the one for the current page.
 * initWithPages makes every dot unlit, then showPage sets the pictures from the page index. Setup
 * registers no listener on the pages, so showPage has to be called again after a page change.
 * getShownDot reads the answer back from the dots' textures, not from a stored index.
 */
#include "Classes/views/PageDots.h"

#include "engine/render/Render.h"
#include "engine/ui/UI.h"

const char* const PageDots::kDotOn = "content/select/page_on.png";
const char* const PageDots::kDotOff = "content/select/page_off.png";

PageDots* PageDots::create(eng::ui::PageView* pages, const std::string& dotPrefix,
                           const char* owner) {
    return eng::createWith(new PageDots(), [&](PageDots* dots) {
        return dots->initWithPages(pages, dotPrefix, owner);
    });
}

bool PageDots::initWithPages(eng::ui::PageView* pages, const std::string& dotPrefix,
                             const char* owner) {
    if (!eng::Node::init() || pages == nullptr) {
        return false;
    }
    const int count = static_cast<int>(pages->getPages().size());
    if (count < 2) {
        return false;  // one page needs no dots
    }
    m_pPages = pages;
    for (int i = 0; i < count; ++i) {
        eng::Sprite* dot = eng::Sprite::create(kDotOff);
        if (dot == nullptr) {
            eng::log("%s: no picture %s", owner, kDotOff);
            return false;
        }
        dot->setName(dotPrefix + std::to_string(i + 1));
        // Offsets are centred on 0: three dots stand at -1, 0 and 1 times kGap, four at -1.5,
        // -0.5, 0.5 and 1.5.
        dot->setPosition((static_cast<float>(i) - static_cast<float>(count - 1) * 0.5f) * kGap,
                         0.0f);
        addChild(dot);
    }
    showPage();
    return true;
}

void PageDots::showPage() {
    // Without pages the index is -1, which no dot matches, so all of them are shown unlit.
    const int shown = m_pPages ? m_pPages->getCurPageIndex() : -1;
    int i = 0;
    for (eng::Node* node : getChildren()) {
        if (auto* dot = dynamic_cast<eng::Sprite*>(node)) {
            if (eng::Sprite* picture = eng::Sprite::create(i == shown ? kDotOn : kDotOff)) {
                dot->setSpriteFrame(picture->getSpriteFrame());
            }
        }
        ++i;
    }
}

int PageDots::getShownDot() const {
    int i = 0;
    for (eng::Node* node : getChildren()) {
        auto* dot = dynamic_cast<eng::Sprite*>(node);
        if (dot != nullptr && dot->getTexture() != nullptr &&
            dot->getTexture()->getPath().find(kDotOn) != std::string::npos) {
            return i;
        }
        ++i;
    }
    return -1;
}
