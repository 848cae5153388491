#pragma once
// CairoRenderer: the software Renderer, on premultiplied ARGB32 image surfaces (cairo owns the
// frame's memory). Textured quads go through our own span loops (Raster.h: affine transforms,
// bilinear filtering, tint, source over and additive blending); fills, meshes and clip masks
// through pixman.
//
// The frame is frameWidth × frameHeight pixels; world coordinates (design units, y up) are
// scaled by the design scale. Drawing is immediate: every call lands in the current target at
// once, so flush() has nothing to do. Work is bounded by what is drawn: a quad costs the
// pixels it covers, a clipped group its stencil's bounding box.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <pixman.h>

#include "engine/core/RefPtr.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

namespace eng {

class Image;
class Node;

class CairoRenderer : public Renderer {
public:
    CairoRenderer();
    ~CairoRenderer() override;

    // Sizes the frame in pixels; `scale` is pixels per design unit, `origin` the design point
    // shown at the bottom-left corner.
    void setFrame(int width, int height, float scale, float originX = 0.f, float originY = 0.f);
    // Takes frame size, scale and visible origin from the Director's view.
    void setFrameFromView();
    // Frame width in pixels.
    int getFrameWidth() const { return _frame ? _frame->getPixelsWide() : 0; }
    // Frame height in pixels.
    int getFrameHeight() const { return _frame ? _frame->getPixelsHigh() : 0; }
    // Pixels per design unit.
    float getScale() const { return _scale; }

    // Makes this the Director's renderer: every Director::step draws the running scene here.
    void attachToDirector();
    // Detaches it again (when it is the Director's).
    void detachFromDirector();

    // Colour the frame is cleared to before a scene is drawn (opaque black by default).
    void setClearColor(const Color4B& color);
    // Clears the frame and draws `root` with its whole visible subtree.
    void renderScene(Node* root);
    // The current frame as a new image (first row = top); the caller releases it.
    Image* readFrame() const;
    // Writes the current frame as a PNG; false plus one log line on failure.
    bool saveFrame(const std::string& path) const;
    // The frame's pixels.
    Texture2D* getFrameTexture() const { return _frame.get(); }

    // Renderer
    void beginFrame() override;
    void endFrame() override;
    void drawTexture(const Texture2D& texture, const Rect& source, const Rect& dest,
                     const AffineTransform& world, const Color4B& color,
                     const QuadOptions& options) override;
    void drawTriangles(const Texture2D& texture, const float* vertices, int vertexCount,
                       const AffineTransform& world) override;
    void drawSolidRect(const Rect& rect, const AffineTransform& world,
                       const Color4B& color) override;
    void beginClip(const Rect& stencilBounds, bool inverted) override;
    void beginStencil() override;
    void endClip(float alphaThreshold) override;
    void pushTarget(Texture2D& target) override;
    void popTarget() override;
    void clearTarget(const Color4B& color) override;

    // Texture sampling filter: bilinear (default) or nearest, for tests and slow machines.
    void setBilinear(bool on) { _bilinear = on; }

    // Row-vector affine transform in double precision (same convention as AffineTransform).
    struct Matrix {
        double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    };

private:
    enum class LayerKind { Frame, Target, ClipContent, ClipStencil };
    struct Scratch {
        std::vector<uint32_t> pixels;
        pixman_image_t* image = nullptr;
        int width = 0;
        int height = 0;
    };
    struct Layer {
        LayerKind kind = LayerKind::Frame;
        pixman_image_t* image = nullptr;
        int width = 0;
        int height = 0;
        Matrix base;                   // target space → this layer's pixels
        Texture2D* texture = nullptr;  // pushed targets only
        int offsetX = 0;               // clip layers: where they sit in the layer below
        int offsetY = 0;
        bool inverted = false;
        Scratch* scratch = nullptr;
        bool empty = false;  // clip with nothing visible: drawing is skipped
    };

    Layer& top() { return _stack.back(); }
    void ensureCleared(bool fullyCoveredByNextDraw);
    void closeOpenLayers();
    // Zeroed unless `cleared` is false (the caller writes every pixel).
    Scratch* takeScratch(int width, int height, pixman_format_code_t format, bool cleared = true);
    void giveBackScratch(Scratch* scratch);

    RefPtr<Texture2D> _frame;
    float _scale = 1.f;
    float _originX = 0.f;
    float _originY = 0.f;
    uint32_t _clearPixel = 0xff000000u;
    bool _pendingClear = false;
    bool _bilinear = true;
    std::vector<Layer> _stack;
    std::vector<std::unique_ptr<Scratch>> _scratchPool;
    std::vector<Scratch*> _freeScratch;
};

}  // namespace eng
