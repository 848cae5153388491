#pragma once

#include "engine/core/Core.h"

// Design-space globals: written once by the start-up's resolution set-up, read everywhere.
// World coordinates run from (0, 0) at the bottom-left of the visible screen to SCREEN_SIZE.
extern eng::Size DESIGN_SIZE;    // the 960 x 640 frame every screen is laid out in
extern eng::Size SCREEN_SIZE;    // the whole visible screen in design units
extern eng::Size DESIGN_OFFSET;  // margin between the visible screen and the centred design frame
extern int RESOLUTION_TYPE;      // 0 normal, 1 HD (design numbers doubled)
extern float DESIGN_SCALE;       // screen pixels per design unit

// A design point (doubled in HD) that keeps to the design frame: it moves with the frame as
// the frame stays centred on a screen of any shape.
eng::Vec2 CFVec2InDesignFrame(float x, float y);
// A design point (doubled in HD) measured from the screen's bottom-left corner: it keeps to
// the left and bottom edges whatever the screen's shape.
eng::Vec2 CFVec2FromBottomLeft(float x, float y);
// A design size, doubled in HD.
eng::Size CFSize(const eng::Size& size);
eng::Size CFSize(float w, float h);
// A design rectangle, all four numbers doubled in HD.
eng::Rect CFRect(float x, float y, float w, float h);
// A design length, doubled in HD.
float CFValue(float v);
