/*
 * Converts design numbers into world units through one factor, 2 when RESOLUTION_TYPE is 1 and 1
 * otherwise, read again at each call.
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

eng::Vec2 CFVec2InDesignFrame(float x, float y) {
    // The offset is added unscaled: in HD with an offset of (40, 0), (100, 50) becomes (240, 100).
    return CFVec2FromBottomLeft(x, y) + eng::Vec2(DESIGN_OFFSET.width, DESIGN_OFFSET.height);
}

eng::Vec2 CFVec2FromBottomLeft(float x, float y) {
    return eng::Vec2(x * hdFactor(), y * hdFactor());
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
