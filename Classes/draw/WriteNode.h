// The finger-drawing surface of the design screen: three screen-sized pictures stacked in the
// node, the permanent base (every finished stroke), an outline layer and a brush layer. A stroke
// stamps its brush tip along the finger's path into the two layers and is flattened into the
// base when the finger lifts, so a stroke's own outline never covers its colour.
//
//   WriteNode* canvas = WriteNode::create(size);
//   canvas->setPenType(WriteNode::PenTypeHighlighter, "", "");
//   canvas->setPenColor(eng::Color4B(255, 0, 0, 255));
//   canvas->touchBegan(p); canvas->touchMoved(q, p); canvas->touchEnded(q);
//
// The node's local coordinates are the pictures' units; the pictures hold `density` pixels per
// unit, the screen's own, so strokes are as sharp as the screen shows them. Stamps of a move go
// to the renderer as one run per layer, never as a node per point.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/render/Render.h"

class WriteNode : public eng::Node {
public:
    // The pen kinds (5 is not a pen).
    enum PenType : int32_t {
        PenTypeNone = 0,         // draws nothing
        PenTypeNormal = 1,       // brush every unit
        PenTypeHighlighter = 2,  // brush every unit over a faint wide outline
        PenTypeBicolor = 3,      // brush every unit over an outline of a second colour
        PenTypeChalk = 4,        // grainy brush, spaced by its size
        PenTypeMagic = 6,        // a picture every 50 units, at random sizes
    };

    // Magic pen: distance from the last picture before the next one is stamped.
    static constexpr float kMagicStampDistance = 50.f;
    // Chalk: units between stamps per unit of brush scale.
    static constexpr float kChalkSpacing = 5.f;

    // Builds a canvas of three transparent pictures of `size` units at `density` pixels per
    // unit; null on failure.
    static WriteNode* create(const eng::Size& size, float density = 1.f);
    using eng::Node::init;
    // Sets the size, makes the pictures and schedules the per-frame flush.
    virtual bool init(const eng::Size& size);

    // Changes the pen: the brush picture is `brushFile` (the kind's own when empty), the
    // outline picture of pens 2 and 3 `strokeFile` (likewise). A stroke still in progress is
    // finished with the old pen first.
    void setPenType(PenType type, const std::string& brushFile = "",
                    const std::string& strokeFile = "");
    PenType getPenType() const { return m_ePenType; }
    // Tint and opacity of the brush, from the next touch-down.
    void setPenColor(const eng::Color4B& color) { m_penColor = color; }
    // Tint and opacity of the outline brush, from the next touch-down.
    void setPenStrokeColor(const eng::Color4B& color) { m_strokeColor = color; }
    // Brush scale, from the next touch-down.
    void setPenScale(float scale) { m_fPenScale = scale; }

    // The phases of a stroke, points in world coordinates. A touch-down while an earlier
    // stroke was never ended flattens that one first.
    void touchBegan(const eng::Vec2& point);
    void touchMoved(const eng::Vec2& point, const eng::Vec2& previousPoint);
    void touchEnded(const eng::Vec2& point);
    // The touch was taken away (focus lost): the stroke so far is kept, as at a lift.
    void touchCancelled(const eng::Vec2& point);

    // Told at every touch-down with a pen that draws; set by the owner.
    std::function<void()> m_strokeBeganCallback;

    // Clears the base picture (finished strokes); a stroke in progress stays in its layers.
    void reset();

    void setDrawing(bool drawing) { m_bDrawing = drawing; }
    bool getDrawing() const { return m_bDrawing; }

    // Stamp points from `from` (included) towards `to` (excluded), `spacing` units apart along
    // the segment; spacings under 1 count as 1.
    std::vector<eng::Vec2> interpolate(const eng::Vec2& from, const eng::Vec2& to, float spacing);

    using eng::Node::draw;
    // Stamps the brush once at a local point into the canvas.
    void draw(eng::Sprite* brush, eng::RenderTexture* canvas, const eng::Vec2& point);
    // Stamps copies of the brush at every local point, in order, into the canvas.
    void draw(eng::Sprite* brush, eng::RenderTexture* canvas, const std::vector<eng::Vec2>& points);

    // Gives the canvas a new size and density (the screen changed), keeping what was drawn: each
    // picture is drawn once into its replacement through `move` (old local units to new), and
    // the old one is let go, so at most one extra picture lives at a time. False (logged) when
    // the new size cannot be drawn on (the canvas stays as it was) or a picture cannot be made.
    bool resizeCanvas(const eng::Size& size, float density, const eng::AffineTransform& move);
    // Pixels per unit of the pictures.
    float getDensity() const { return m_fDensity; }

    // The pictures, for the design screen's composition and for tests.
    eng::RenderTexture* getCanvas() const { return m_pCanvas; }
    eng::RenderTexture* getStrokeCanvas() const { return m_pStrokeCanvas; }
    eng::RenderTexture* getBrushCanvas() const { return m_pBrushCanvas; }
    eng::Sprite* getBrush() const { return m_pBrush.get(); }
    eng::Sprite* getStrokeBrush() const { return m_pStrokeBrush.get(); }
    const eng::Size& getCanvasSize() const { return m_canvasSize; }

protected:
    WriteNode() = default;

    // Makes the base (z −10), outline (−9) and brush (−7) pictures.
    virtual bool addCanvas();
    // One transparent picture of the canvas's size and density, centred in the node (not yet
    // added); null on failure.
    eng::RenderTexture* makePicture() const;
    // Moves the two layers into the base and empties them; tells the stroke's end.
    void flattenStroke();

    PenType m_ePenType = PenTypeNone;
    eng::RefPtr<eng::Sprite> m_pBrush;
    eng::RefPtr<eng::Sprite> m_pStrokeBrush;
    eng::RenderTexture* m_pBrushCanvas = nullptr;
    eng::RenderTexture* m_pStrokeCanvas = nullptr;
    eng::RenderTexture* m_pCanvas = nullptr;
    bool m_bDrawing = false;
    eng::Color4B m_penColor = eng::Color4B(0, 0, 255, 255);
    eng::Color4B m_strokeColor = eng::Color4B(0, 0, 255, 5);
    eng::Size m_canvasSize = eng::Size(0.f, 0.f);
    eng::Vec2 m_lastStampPos = eng::Vec2(0.f, 0.f);
    float m_fPenScale = 1.0f;
    float m_fDensity = 1.0f;
    // Brush stamps of the stroke in progress (told to the game's events at its end).
    int m_iStrokeStamps = 0;
};
