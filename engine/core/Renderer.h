#pragma once
// Renderer: the small drawing interface that nodes talk to.
//
// A node never rasterises itself. In its draw() it describes what it wants on screen — a
// textured quad with a transform and a colour, a solid rectangle, a group clipped by a
// stencil, an off-screen picture to draw into — and the renderer decides how. The engine's
// software implementation is CairoRenderer; a GPU one could be added without touching nodes.
//
// Coordinates handed to a renderer are node space (y up) mapped by `world` into the space of
// the current target: design units for the frame, pixels for an off-screen picture. The
// renderer adds the last step to device pixels itself.
//
// It lives in core, below the renderers: the Director hands frames to it, and only core's plain
// value types appear here.

#include "engine/core/AffineTransform.h"
#include "engine/core/Vec2.h"

namespace eng {

struct Rect;
struct Color4B;
class Texture2D;

// How a drawn picture combines with what is already in the target.
enum class BlendMode {
    Normal,    // source over, premultiplied alpha
    Additive,  // source added to the target (glow, sparks)
};

// Extra options of one textured quad.
struct QuadOptions {
    bool flipX = false;                   // mirror the picture left-right inside its rectangle
    bool flipY = false;                   // mirror the picture top-bottom inside its rectangle
    BlendMode blend = BlendMode::Normal;  // compositing of the quad
};

class Renderer {
public:
    virtual ~Renderer() = default;

    // Starts a frame: the frame is cleared and becomes the current target. The Director calls
    // beginFrame(), visits the running scene, then endFrame().
    virtual void beginFrame() {}

    // Ends a frame: closes whatever the scene left open; the frame can now be read back.
    virtual void endFrame() {}

    // Draws the pixels `source` of `texture` (texture pixels, top-left origin) stretched onto
    // the node-space rectangle `dest` (y up), through `world`. `color` multiplies every pixel:
    // rgb is the tint, a the opacity.
    virtual void drawTexture(const Texture2D& texture, const Rect& source, const Rect& dest,
                             const AffineTransform& world, const Color4B& color,
                             const QuadOptions& options) = 0;

    // Draws the quad of drawTexture once per offset, in order: copy i is placed by `world`
    // followed by a move of offsets[i] in the current target's space. Brush strokes hand a whole
    // run of stamps over in one call; a renderer may composite the run as a whole, as long as
    // the result is that of drawing the copies one after another.
    virtual void drawTextureStamps(const Texture2D& texture, const Rect& source, const Rect& dest,
                                   const AffineTransform& world, const Color4B& color,
                                   const QuadOptions& options, const Vec2* offsets, int count) {
        for (int i = 0; i < count; ++i) {
            AffineTransform moved = world;
            moved.tx += offsets[i].x;
            moved.ty += offsets[i].y;
            drawTexture(texture, source, dest, moved, color, options);
        }
    }

    // Draws textured triangles. Each vertex is four floats: x, y in node space (y up), then
    // u, v in texture pixels (top-left origin); three vertices per triangle. Meshes (the lens
    // grid) are drawn this way; edges are antialiased, so draw the undistorted picture first
    // where seams would show.
    virtual void drawTriangles(const Texture2D& texture, const float* vertices, int vertexCount,
                               const AffineTransform& world) = 0;

    // Fills the node-space rectangle `rect`, through `world`, with `color` (straight alpha).
    virtual void drawSolidRect(const Rect& rect, const AffineTransform& world,
                               const Color4B& color) = 0;

    // Starts a clipped group. What is drawn until beginStencil() is the content; it will show
    // only inside the stencil (outside it when `inverted`). `stencilBounds` is the stencil's
    // bounding box in target space: a renderer may limit its work to it.
    virtual void beginClip(const Rect& stencilBounds, bool inverted) = 0;

    // Ends the content of the current clipped group; what is drawn next is the stencil.
    virtual void beginStencil() = 0;

    // Ends the stencil and composites the content where the stencil's alpha (0..1) is above
    // `alphaThreshold`. A threshold of 1 or more keeps every pixel the stencil covers.
    virtual void endClip(float alphaThreshold) = 0;

    // Stencil first, for renderers that cut the content as they draw it: when beginMask()
    // returns true, what is drawn next is the stencil, then beginMaskedContent() starts the
    // content, which shows only where the stencil's alpha is above `alphaThreshold` (as in
    // endClip; outside the stencil when `inverted`), and endMask() ends the group. A renderer
    // that returns false has started nothing: the caller uses beginClip() instead.
    virtual bool beginMask(const Rect& stencilBounds, bool inverted) {
        (void)stencilBounds;
        (void)inverted;
        return false;
    }
    // Ends the stencil of the current masked group; what is drawn next is the content.
    virtual void beginMaskedContent(float alphaThreshold) { (void)alphaThreshold; }
    // Ends the current masked group.
    virtual void endMask() {}

    // Redirects drawing into `target` until the matching popTarget(); targets nest. Inside, the
    // space is the target's pixels with the origin at its bottom-left corner.
    virtual void pushTarget(Texture2D& target) = 0;

    // Returns to the target that was current before the last pushTarget().
    virtual void popTarget() = 0;

    // Replaces every pixel of the current target with `color`.
    virtual void clearTarget(const Color4B& color) = 0;
};

}  // namespace eng
