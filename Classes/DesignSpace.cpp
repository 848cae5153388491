/*
 * Holds the shared layout globals and converts design numbers with them; the results depend on the
 * globals at the time of the call, so start-up must set them first.
 */
#include "Classes/DesignSpace.h"

eng::Size DESIGN_SIZE(0.0f, 0.0f);
eng::Size SCREEN_SIZE(0.0f, 0.0f);
eng::Size DESIGN_OFFSET(0.0f, 0.0f);
int RESOLUTION_TYPE = 0;
float DESIGN_SCALE = 0.0f;

namespace {
float hdFactor() {
    return RESOLUTION_TYPE == 1 ? 2.0f : 1.0f;
}
}  // namespace

eng::Vec2 CFVec2(float x, float y, bool flagA, bool flagB) {
    eng::Vec2 p(x * hdFactor(), y * hdFactor());
    // flagA wins when both flags are set, and the offset is not doubled for HD. In HD with an
    // offset width of 30, x = 100 gives 260 with flagA and 230 with flagB.
    if (flagA) {
        p.x += DESIGN_OFFSET.width * 2.0f;
        p.y += DESIGN_OFFSET.height * 2.0f;
    } else if (flagB) {
        p.x += DESIGN_OFFSET.width;
        p.y += DESIGN_OFFSET.height;
    }
    return p;
}

eng::Vec2 CFVec2(const eng::Vec2& point, bool flagA, bool flagB) {
    return CFVec2(point.x, point.y, flagA, flagB);
}

eng::Size CFSize(const eng::Size& size) {
    return eng::Size(size.width * hdFactor(), size.height * hdFactor());
}

eng::Size CFSize(float w, float h) {
    return CFSize(eng::Size(w, h));
}

eng::Rect CFRect(float x, float y, float w, float h) {
    float f = hdFactor();
    return eng::Rect(x * f, y * f, w * f, h * f);
}

float CFValue(float v) {
    return v * hdFactor();
}
