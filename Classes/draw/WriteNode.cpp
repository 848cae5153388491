/*
 * Draws finger strokes into off-screen pictures and merges each finished stroke into a permanent
 * one. Touch-down and moves stamp the pen's sprites into the two layers; flattenStroke then copies
 * the layers into the base, empties them and reports the stroke. m_bDrawing marks a stroke in
 * progress: it lets moves draw, makes a lift flatten, and tells resizeCanvas whether the layers
 * hold anything to keep. The drawing methods rely on create having made all three pictures.
 */
#include "Classes/draw/WriteNode.h"

#include <algorithm>
#include <cmath>

#include "Classes/events/GameEvents.h"

namespace {

const char* const kBackground = "event_come_to_background";
const char* const kForeground = "event_come_to_foreground";
// Larger pictures than this (pixels a side) are not a screen; refusing them keeps a bad size
// from allocating gigabytes.
const float kMaxCanvasSide = 16384.f;

// Checks the size in units and again in pixels. 1000 units at density 17 make 17000 pixels, above
// 16384, and are refused. A NaN fails its comparison, so it is refused too.
bool drawable(const eng::Size& size, float density) {
    const float w = size.width * density;
    const float h = size.height * density;
    return density > 0.f && size.width >= 1.f && size.height >= 1.f && w >= 1.f && h >= 1.f &&
           w <= kMaxCanvasSide && h <= kMaxCanvasSide;
}

// The pictures are not kept across a loss of the graphics context.
void forgetContextLoss(eng::RenderTexture* picture) {
    auto* centre = eng::NotificationCenter::getInstance();
    centre->removeObserver(picture, kBackground);
    centre->removeObserver(picture, kForeground);
}
// A segment never yields more points than this, whatever coordinates a touch carries.
const float kMaxSegmentPoints = 65536.f;

std::string defaultBrush(WriteNode::PenType type) {
    switch (type) {
        case WriteNode::PenTypeNormal:
        case WriteNode::PenTypeHighlighter:
        case WriteNode::PenTypeBicolor:
            return "pen/pen_brush_1.png";
        case WriteNode::PenTypeChalk:
            return "pen/pen_brush_2.png";
        case WriteNode::PenTypeMagic:
            return "pen/magic_pen_1.png";
        default:
            return "";
    }
}

// Called at touch-down only. The sprite keeps these values for the moves that follow, so a colour
// or scale set in mid-stroke waits for the next stroke.
void paint(eng::Sprite* brush, const eng::Color4B& color, float scale) {
    brush->setColor(eng::Color3B(color.r, color.g, color.b));
    brush->setOpacity(color.a);
    brush->setScale(scale);
}

}  // namespace

WriteNode* WriteNode::create(const eng::Size& size, float density) {
    return eng::createWith(new WriteNode(), [&](WriteNode* node) {
        // Set before init, because addCanvas checks and builds the pictures with this density.
        node->m_fDensity = density;
        return node->init(size);
    });
}

bool WriteNode::init(const eng::Size& size) {
    if (!eng::Node::init()) {
        return false;
    }
    m_canvasSize = size;
    if (!addCanvas()) {
        return false;
    }
    return true;
}

bool WriteNode::addCanvas() {
    if (!drawable(m_canvasSize, m_fDensity)) {
        eng::logWarning("WriteNode: a canvas of %g x %g at %g pixels a unit cannot be drawn on",
                        m_canvasSize.width, m_canvasSize.height, m_fDensity);
        return false;
    }
    auto add = [this](int zOrder) -> eng::RenderTexture* {
        eng::RenderTexture* picture = makePicture();
        if (picture != nullptr) {
            addChild(picture, zOrder);
        }
        return picture;
    };
    m_pCanvas = add(-10);
    m_pStrokeCanvas = add(-9);
    m_pBrushCanvas = add(-7);
    return m_pCanvas != nullptr && m_pStrokeCanvas != nullptr && m_pBrushCanvas != nullptr;
}

eng::RenderTexture* WriteNode::makePicture() const {
    eng::RenderTexture* picture =
        m_fDensity == 1.f ? eng::RenderTexture::create(static_cast<int>(m_canvasSize.width),
                                                       static_cast<int>(m_canvasSize.height))
                          : eng::RenderTexture::create(m_canvasSize, m_fDensity);
    if (picture == nullptr) {
        return nullptr;
    }
    picture->setPosition(m_canvasSize.width * 0.5f, m_canvasSize.height * 0.5f);
    forgetContextLoss(picture);
    return picture;
}

bool WriteNode::resizeCanvas(const eng::Size& size, float density,
                             const eng::AffineTransform& move) {
    if (!drawable(size, density)) {
        eng::logWarning(
            "WriteNode: cannot resize the canvas to %g x %g at %g pixels a unit; "
            "it keeps its size",
            size.width, size.height, density);
        return false;
    }
    if (size.equals(m_canvasSize) && density == m_fDensity &&
        move == eng::AffineTransform::IDENTITY) {
        return true;
    }
    const eng::Size oldSize = m_canvasSize;
    const float oldDensity = m_fDensity;
    // makePicture reads these members, so they change before the first replacement. The old values
    // still serve to place the old pictures and to undo a failure.
    m_canvasSize = size;
    m_fDensity = density;
    // One picture at a time, so at most one extra is alive: the new one is made, the old one
    // drawn into it and let go.
    auto replace = [&](eng::RenderTexture*& picture, bool keep) {
        eng::RenderTexture* fresh = makePicture();
        if (fresh == nullptr) {
            return false;
        }
        if (keep) {
            // With its sprite at half the old size, the old picture fills its area from the
            // origin: 100 x 200 units are centred at (50, 100). move takes old units to new ones,
            // and getUnitsToPixels takes those to pixels.
            eng::Sprite* old = picture->getSprite();
            old->setPosition(eng::Vec2(oldSize.width * 0.5f, oldSize.height * 0.5f));
            fresh->begin();
            old->visit(eng::RenderTexture::getOffscreenRenderer(),
                       move.concat(fresh->getUnitsToPixels()), eng::RenderState());
            fresh->end();
            old->setPosition(eng::Vec2(0.f, 0.f));
        }
        // Read before removeChild, which may free the old picture.
        const int zOrder = picture->getLocalZOrder();
        removeChild(picture);
        addChild(fresh, zOrder);
        picture = fresh;
        return true;
    };
    if (!replace(m_pCanvas, true)) {
        m_canvasSize = oldSize;
        m_fDensity = oldDensity;
        eng::logWarning("WriteNode: no memory for a canvas of %g x %g at %g pixels a unit",
                        size.width, size.height, density);
        return false;
    }
    // The layers hold only a stroke in progress; between strokes they are empty.
    if (!replace(m_pStrokeCanvas, m_bDrawing) || !replace(m_pBrushCanvas, m_bDrawing)) {
        eng::logWarning("WriteNode: no memory for the stroke layers of %g x %g", size.width,
                        size.height);
        return false;
    }
    // The magic pen measures its next gap from this point, so it has to follow the picture into
    // the new units. A move that doubles everything takes (10, 20) to (20, 40).
    m_lastStampPos = move.apply(m_lastStampPos);
    return true;
}

void WriteNode::setPenType(PenType type, const std::string& brushFile,
                           const std::string& strokeFile) {
    // The layers belong to the old pen: its stroke is finished before the brushes change.
    if (m_bDrawing) {
        flattenStroke();
    }
    m_ePenType = type;
    // flattenStroke looks at m_pStrokeBrush to decide whether to copy the outline layer, so the
    // brushes go only after the old stroke is merged.
    m_pBrush.reset();
    m_pStrokeBrush.reset();
    if (type == PenTypeNone) {
        return;
    }
    const std::string brush = brushFile.empty() ? defaultBrush(type) : brushFile;
    if (brush.empty()) {
        eng::logWarning("WriteNode: pen type %d has no brush; it draws nothing",
                        static_cast<int>(type));
        return;
    }
    m_pBrush = eng::Sprite::create(brush);
    if (type == PenTypeHighlighter || type == PenTypeBicolor) {
        const std::string outline = !strokeFile.empty()          ? strokeFile
                                    : type == PenTypeHighlighter ? "pen/pen_brush_3.png"
                                                                 : "pen/pen_brush_4.png";
        m_pStrokeBrush = eng::Sprite::create(outline);
    }
}

void WriteNode::touchBegan(const eng::Vec2& point) {
    // A stroke whose end never came is kept as it is, not continued by this unrelated one.
    if (m_bDrawing) {
        flattenStroke();
    }
    m_bDrawing = true;
    m_iStrokeStamps = 0;
    const eng::Vec2 p = convertToNodeSpace(point);
    if (m_ePenType == PenTypeNone) {
        return;
    }
    if (m_strokeBeganCallback) {
        // The copy stays alive while it runs, even if the owner replaces m_strokeBeganCallback
        // from inside the call.
        auto callback = m_strokeBeganCallback;
        callback();
    }
    if (m_ePenType == PenTypeMagic) {
        // The first picture has the full pen scale, and the next gap is measured from here. paint
        // is not called, so the picture keeps its own colours.
        m_lastStampPos = p;
        if (m_pBrush) {
            m_pBrush->setScale(m_fPenScale);
            draw(m_pBrush.get(), m_pBrushCanvas, p);
            ++m_iStrokeStamps;
        }
        return;
    }
    if (m_pStrokeBrush) {
        paint(m_pStrokeBrush.get(), m_strokeColor, m_fPenScale);
        draw(m_pStrokeBrush.get(), m_pStrokeCanvas, p);
    }
    if (m_pBrush) {
        paint(m_pBrush.get(), m_penColor, m_fPenScale);
        draw(m_pBrush.get(), m_pBrushCanvas, p);
        ++m_iStrokeStamps;
    }
}

void WriteNode::touchMoved(const eng::Vec2& point, const eng::Vec2& previousPoint) {
    if (m_bDrawing && m_ePenType != PenTypeNone) {
        const eng::Vec2 p = convertToNodeSpace(point);
        const eng::Vec2 q = convertToNodeSpace(previousPoint);
        if (m_ePenType == PenTypeMagic) {
            // At most one picture per move, however long. After a stamp at (0, 0), a move to (30,
            // 0) adds nothing; one to (60, 0) stamps there and becomes the new reference.
            if (p.distance(m_lastStampPos) >= kMagicStampDistance) {
                m_lastStampPos = p;
                if (m_pBrush) {
                    // Between half and full size: a 31-bit random integer over 2^31.
                    const double u = (eng::Random::next() >> 1) / 2147483648.0;
                    m_pBrush->setScale(static_cast<float>((u / 2 + 0.5) * m_fPenScale));
                    draw(m_pBrush.get(), m_pBrushCanvas, p);
                    m_pBrush->setScale(1.0f);
                    ++m_iStrokeStamps;
                }
            }
        } else if (p.distance(q) > 1.f) {
            // Chalk spaces its grains by the brush's size, rounded, at least a unit apart.
            float spacing = 1.f;
            if (m_ePenType == PenTypeChalk) {
                // Taken from the sprite, whose scale was set at touch-down, so setPenScale in
                // mid-stroke does not change the spacing. A scale of 0.5 gives 2.5, rounded to 3.
                const float scale = m_pBrush ? m_pBrush->getScaleX() : m_fPenScale;
                spacing = std::max(1.f, std::round(scale * kChalkSpacing));
            }
            // Runs backwards from the new point to the previous one. interpolate leaves out its
            // end, so the previous point, where the last run began, is not stamped a second time.
            const std::vector<eng::Vec2> points = interpolate(p, q, spacing);
            if (m_pStrokeBrush) {
                draw(m_pStrokeBrush.get(), m_pStrokeCanvas, points);
            }
            if (m_pBrush) {
                draw(m_pBrush.get(), m_pBrushCanvas, points);
                m_iStrokeStamps += static_cast<int>(points.size());
            }
        }
    }
}

// The lift point itself is not stamped. A second end, such as a lift after a cancel, finds
// m_bDrawing false and reports nothing.
void WriteNode::touchEnded(const eng::Vec2& /*point*/) {
    if (!m_bDrawing) {
        return;
    }
    flattenStroke();
}

void WriteNode::touchCancelled(const eng::Vec2& point) {
    touchEnded(point);
}

// Copies the outline first and the colour over it, as the layers are stacked on screen. The layers
// are cleared only after they have been drawn into the base, and the event goes out last, so its
// listeners find the finished picture.
void WriteNode::flattenStroke() {
    m_bDrawing = false;
    const eng::Vec2 centre(m_canvasSize.width * 0.5f, m_canvasSize.height * 0.5f);
    eng::Sprite* outline = m_pStrokeCanvas->getSprite();
    eng::Sprite* colour = m_pBrushCanvas->getSprite();
    m_pCanvas->begin();
    if (m_pStrokeBrush) {
        // A picture sits at the node's centre with its sprite at (0, 0). Drawn into the base, the
        // sprite itself needs the centre, (320, 480) for a 640 x 960 canvas; afterwards it goes
        // back.
        outline->setPosition(centre);
        m_pCanvas->drawNode(outline);
    }
    colour->setPosition(centre);
    m_pCanvas->drawNode(colour);
    m_pCanvas->end();
    if (m_pStrokeBrush) {
        outline->setPosition(eng::Vec2(0.f, 0.f));
        m_pStrokeCanvas->clear(0, 0, 0, 0);
    }
    colour->setPosition(eng::Vec2(0.f, 0.f));
    m_pBrushCanvas->clear(0, 0, 0, 0);
    GameEvents::emit("stroke",
                     {{"pen", static_cast<int>(m_ePenType)}, {"stamps", m_iStrokeStamps}});
}

void WriteNode::reset() {
    m_pCanvas->clear(0, 0, 0, 0);
    GameEvents::emit("drawing_reset");
}

// Walks the segment in whole units: a length of 12.7 with spacing 5 gives points at 0, 5 and 10
// units from the start. A segment shorter than one unit gives none.
std::vector<eng::Vec2> WriteNode::interpolate(const eng::Vec2& from, const eng::Vec2& to,
                                              float spacing) {
    std::vector<eng::Vec2> points;
    const float d = from.distance(to);
    // Written so that a NaN length is caught as well; a zero one would divide by zero below.
    if (!(d > 0.f) || !std::isfinite(d)) {
        return points;
    }
    // A spacing under one unit (or not a number) would never move on.
    const double step = spacing >= 1.f ? static_cast<double>(spacing) : 1.0;
    // Limited before the cast, because a float beyond the range of int has no defined conversion.
    // A longer segment is stamped over its first 65536 units only.
    const int n = static_cast<int>(std::min(d, kMaxSegmentPoints));
    int i = 0;
    while (i < n) {
        points.push_back(from + (to - from) * (static_cast<float>(i) / d));
        // The fraction is dropped at each step, so a spacing of 2.5 advances by 2. Testing next
        // before the cast keeps a huge or infinite spacing from overflowing i.
        const double next = std::trunc(i + step);
        if (next >= n) {
            break;
        }
        i = static_cast<int>(next);
    }
    return points;
}

void WriteNode::draw(eng::Sprite* brush, eng::RenderTexture* canvas, const eng::Vec2& point) {
    if (brush == nullptr || canvas == nullptr) {
        return;
    }
    canvas->begin();
    brush->setPosition(point);
    canvas->drawNode(brush);
    canvas->end();
}

void WriteNode::draw(eng::Sprite* brush, eng::RenderTexture* canvas,
                     const std::vector<eng::Vec2>& points) {
    if (brush == nullptr || canvas == nullptr || points.empty()) {
        return;
    }
    canvas->begin();
    canvas->drawStamps(brush, points);
    canvas->end();
}
