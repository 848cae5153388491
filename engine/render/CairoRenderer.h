#pragma once
// CairoRenderer: the software Renderer, on premultiplied ARGB32 image surfaces (cairo owns the
// frame's memory). Textured quads go through our own span loops (Raster.h: affine transforms,
// bilinear filtering, tint, source over and additive blending); fills, meshes and clip masks
// through pixman.
//
// The frame is frameWidth × frameHeight pixels; world coordinates (design units, y up) are
// scaled by the design scale. Drawing is immediate: every call lands in the current target at
// once. Work is bounded by what is drawn: a quad costs the
// pixels it covers, a clipped group its stencil's bounding box.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <pixman.h>

#include "engine/core/AffineTransform.h"
#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/RefPtr.h"
#include "engine/render/Raster.h"
#include "engine/core/Renderer.h"
#include "engine/render/ResampledPictures.h"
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
    // Runs of a white picture (every pixel grey at its own alpha, like a brush tip) tinted by
    // `color` are composited as a whole: copies land on the nearest quarter pixel, and each
    // quarter-pixel placement of the picture is rasterised once and kept for the next runs with
    // the same picture, size and opacity. Anything else is drawn copy by copy.
    void drawTextureStamps(const Texture2D& texture, const Rect& source, const Rect& dest,
                           const AffineTransform& world, const Color4B& color,
                           const QuadOptions& options, const Vec2* offsets, int count) override;
    void drawTriangles(const Texture2D& texture, const float* vertices, int vertexCount,
                       const AffineTransform& world) override;
    void drawSolidRect(const Rect& rect, const AffineTransform& world,
                       const Color4B& color) override;
    void beginClip(const Rect& stencilBounds, bool inverted) override;
    void beginStencil() override;
    void endClip(float alphaThreshold) override;
    // Masked groups are drawn in one pass: the stencil's kept pixels become runs per row, and
    // the content goes straight into the target through them. The runs of a stencil drawn
    // exactly as in a recent frame (same pictures, places, colours and threshold) are reused.
    bool beginMask(const Rect& stencilBounds, bool inverted) override;
    void beginMaskedContent(float alphaThreshold) override;
    void endMask() override;
    void pushTarget(Texture2D& target) override;
    void popTarget() override;
    // Forgets what was last drawn into `target`, a target that goes away: the pictures that
    // drawing used are no longer held for it.
    static void forgetTarget(const Texture2D& target);
    void clearTarget(const Color4B& color) override;

    // Pictures drawn at a scale other than one texel a pixel, or turned, are resampled once
    // for their placement (on the second frame that asks for it) and then copied or blended
    // from what was kept, to within one level of filtering them every time (on by default;
    // off, every picture is filtered on every frame). What is kept goes when no frame asked
    // for it in a while, or when it would take more than a few frames' worth of bytes.
    void setKeepResampled(bool on);
    // Bytes of resampled pictures kept now.
    size_t getResampledBytes() const { return _resampled.bytes(); }

    // Opaque pictures hiding what lies under them (on by default): where an opaque picture
    // surely replaces every pixel (an upright one's box, a turned one's inside, also through a
    // mask of one rectangle), the calls before it are left out. Off, every call is drawn in
    // full; the pixels are the same either way.
    void setHideCovered(bool on) { _hideCovered = on; }

    // Texture sampling filter: bilinear (default) or nearest, for tests and slow machines.
    void setBilinear(bool on) { _bilinear = on; }

    // Redrawing only what changed (on by default): a frame's drawing is collected first and
    // compared with the last frame's; only the frame rectangles where the two differ are
    // cleared and drawn again, through a clip, and all of the frame when most of it changed.
    // Every pixel comes out as a full redraw would draw it. Off, every frame is drawn whole.
    void setPartialRedraw(bool on);
    bool isPartialRedraw() const { return _partial; }
    // A rectangle of frame pixels, top-left origin, [x0, x1) × [y0, y1).
    struct PixelRect {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    // The rectangles the last frame drew (the whole frame after a full redraw; none when
    // nothing changed): what a window has to show anew.
    const std::vector<PixelRect>& getChangedRects() const { return _changed; }
    // Whether the last frame was drawn whole.
    bool wasFullRedraw() const { return _wasFull; }

    // Row-vector affine transform in double precision (same convention as AffineTransform).
    struct Matrix {
        double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    };

private:
    enum class LayerKind { Frame, Target, ClipContent, ClipStencil, MaskStencil, MaskedContent };
    // One quad of a mask's stencil, as it was asked for.
    struct StencilDraw {
        const Texture2D* texture = nullptr;
        uint32_t generation = 0;
        Rect source, dest;
        AffineTransform world;
        Color4B color;
        QuadOptions options;

        bool operator==(const StencilDraw& o) const {
            const auto sameRect = [](const Rect& l, const Rect& r) {
                return l.origin.x == r.origin.x && l.origin.y == r.origin.y &&
                       l.size.width == r.size.width && l.size.height == r.size.height;
            };
            return texture == o.texture && generation == o.generation &&
                   sameRect(source, o.source) && sameRect(dest, o.dest) && world.a == o.world.a &&
                   world.b == o.world.b && world.c == o.world.c && world.d == o.world.d &&
                   world.tx == o.world.tx && world.ty == o.world.ty && color.r == o.color.r &&
                   color.g == o.color.g && color.b == o.color.b && color.a == o.color.a &&
                   options.flipX == o.options.flipX && options.flipY == o.options.flipY &&
                   options.blend == o.options.blend;
        }
    };

    // The pixels a stencil keeps, as runs per row of the layer it cuts, and as a pixman region
    // for what pixman draws into that layer.
    struct ClipMask {
        std::vector<StencilDraw> key;  // the stencil's quads; empty for one that was not recorded
        Matrix base;
        int offsetX = 0, offsetY = 0, width = 0, height = 0;
        bool inverted = false;
        float threshold = 0.f;
        std::vector<int> rowStart;
        std::vector<int> runs;
        raster::Clip clip;
        pixman_region32_t region;
        uint64_t lastUse = 0;

        ClipMask() { pixman_region32_init(&region); }
        ClipMask(const ClipMask&) = delete;
        ClipMask& operator=(const ClipMask&) = delete;
        ~ClipMask() { pixman_region32_fini(&region); }
    };

    // One drawing call of the frame, kept to be compared with the next frame's and drawn.
    struct FrameItem {
        enum class Kind : uint8_t {
            Quad,
            Stamps,
            Triangles,
            Solid,
            Clear,
            ClipBegin,
            ClipStencil,
            ClipEnd,
            MaskBegin,
            MaskContent,
            MaskEnd,
        };
        Kind kind = Kind::Quad;
        RefPtr<Texture2D> texture;
        uint32_t generation = 0;
        Rect source, dest;  // dest: a solid rect's rectangle, a group's stencil bounds
        AffineTransform world;
        Color4B color;
        QuadOptions options;
        std::vector<float> data;  // stamp offsets or triangle vertices
        bool inverted = false;
        float threshold = 0.f;
        PixelRect box;  // frame pixels it can touch; a group's for its markers
        int end = -1;   // a group's first marker: index of its last

        bool isGroupStart() const { return kind == Kind::ClipBegin || kind == Kind::MaskBegin; }
        // A call that puts pixels down (not a group's marker or a clear).
        bool paints() const {
            return kind == Kind::Quad || kind == Kind::Stamps || kind == Kind::Triangles ||
                   kind == Kind::Solid;
        }
        // Whether its box reaches into `area`.
        bool meets(const pixman_box32_t& area) const {
            return box.x0 < area.x2 && box.x1 > area.x1 && box.y0 < area.y2 && box.y1 > area.y1;
        }
        // A textured call, its box still to be set.
        static FrameItem textured(Kind kind, const Texture2D& texture, const Rect& source,
                                  const Rect& dest, const AffineTransform& world,
                                  const Color4B& color, const QuadOptions& options) {
            FrameItem item;
            item.kind = kind;
            item.texture = const_cast<Texture2D*>(&texture);
            item.generation = texture.getGeneration();
            item.source = source;
            item.dest = dest;
            item.world = world;
            item.color = color;
            item.options = options;
            return item;
        }

        // The same call but for where it lands (its rectangle and transform).
        bool paintsLike(const FrameItem& o) const {
            return kind == o.kind && texture.get() == o.texture.get() &&
                   generation == o.generation && sameRect(source, o.source) &&
                   color.r == o.color.r && color.g == o.color.g && color.b == o.color.b &&
                   color.a == o.color.a && options.flipX == o.options.flipX &&
                   options.flipY == o.options.flipY && options.blend == o.options.blend &&
                   data == o.data && inverted == o.inverted && threshold == o.threshold;
        }
        bool operator==(const FrameItem& o) const {
            return paintsLike(o) && sameRect(dest, o.dest) && world.a == o.world.a &&
                   world.b == o.world.b && world.c == o.world.c && world.d == o.world.d &&
                   world.tx == o.world.tx && world.ty == o.world.ty;
        }
        static bool sameRect(const Rect& l, const Rect& r) {
            return l.origin.x == r.origin.x && l.origin.y == r.origin.y &&
                   l.size.width == r.size.width && l.size.height == r.size.height;
        }
    };

    // The calls collected for a layer further down, while a pushed target collects its own.
    struct Collection {
        std::vector<FrameItem> items;
        std::vector<int> openGroups;
    };

public:
    // What a render target was last drawn with, to leave it alone when it would come out the same.
    struct TargetMemory {
        const Texture2D* target = nullptr;
        uint32_t generation = 0;  // the target's after that drawing
        std::vector<FrameItem> items;
        uint64_t lastUse = 0;
    };

private:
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
        // Masked content: the runs drawing keeps (the layer draws into its parent's pixels).
        const raster::Clip* clip = nullptr;
        ClipMask* mask = nullptr;
        // A mask's stencil whose quads are still only recorded, not drawn.
        bool recording = false;
        bool nested = false;   // masked content whose runs were cut by an outer clip
        bool collect = false;  // drawing calls are collected, to be compared and drawn later
        bool opaque = false;   // a target every pixel of which is known to be opaque
    };

    // One quarter-pixel placement of a stamp: its coverage (alpha × 257) on a small grid.
    struct StampPhase {
        bool ready = false;
        int stride = 0;    // elements per row, a multiple of 16
        int firstRow = 0;  // rows outside [firstRow, lastRow) are empty
        int lastRow = 0;
        std::vector<uint16_t> coverage;
    };
    // The placements of one picture at one size, turn and opacity.
    struct StampSet {
        uint32_t generation = 0;
        int sx = 0, sy = 0, sw = 0, sh = 0;
        double a = 0, b = 0, c = 0, d = 0;
        uint8_t alpha = 0;
        bool flipX = false, flipY = false, bilinear = true;
        int width = 0, height = 0;     // grid size in pixels
        int originX = 0, originY = 0;  // grid pixel of the quad's translation at phase 0
        StampPhase phases[16];
        uint64_t lastUse = 0;
    };
    struct Stamp {
        int x = 0, y = 0;  // target pixel of the grid's corner
        int phase = 0;
    };

    Layer& top() { return _stack.back(); }
    // drawTexture's steps: the call kept for the frame's list; the pixel box a quad covers
    // (false when none); its colour premultiplied with how it combines with the target.
    void recordQuad(const Texture2D& texture, const Rect& sourceInContent, const Rect& dest,
                    const AffineTransform& world, const Color4B& color, const QuadOptions& options);
    // The pixel box of `parent` a clip's stencil can keep (false when nothing can show).
    static bool stencilPixels(const Layer& parent, const Rect& stencilBounds, bool inverted,
                              int& x0, int& y0, int& x1, int& y1);
    // A clip's or a mask's layer of `kind` over the top one, sized to the pixels its stencil
    // can keep there (empty when none can show); not pushed.
    Layer openLayer(LayerKind kind, const Rect& stencilBounds, bool inverted) const;
    static bool quadPixels(const Matrix& device, int width, int height, int sw, int sh,
                           bool upright, int& x0, int& y0, int& x1, int& y1);
    static raster::Paint quadPaint(const Color4B& color, const QuadOptions& options,
                                   bool opaqueTexture);
    bool isWhiteMask(const Texture2D& texture, int sx, int sy, int sw, int sh);
    // Where a picture is empty (raster::findEmptyTiles), kept per generation.
    struct EmptyTiles {
        uint32_t generation = 0;
        int stride = 0;
        std::vector<uint8_t> tiles;
        bool worthChecking = false;
        uint64_t lastUse = 0;
    };
    const EmptyTiles& emptyTilesOf(const Texture2D& texture);
    // Where a sub-rectangle of a picture holds one value (raster::findFlatTiles), kept per
    // generation and rectangle.
    struct FlatSet {
        uint32_t generation = 0;
        int sx = 0, sy = 0, sw = 0, sh = 0;
        raster::FlatTiles tiles;
        uint64_t lastUse = 0;
    };
    const raster::FlatTiles& flatTilesOf(const Texture2D& texture, int sx, int sy, int sw, int sh);
    void bakeStampPhase(StampSet& set, int phase, const Texture2D& texture, const Rect& source,
                        const Rect& dest, const AffineTransform& world, const QuadOptions& options,
                        const Matrix& device);
    // Composites the stamps of _stamps, all placements of `set`, in `color`.
    void compositeStamps(StampSet& set, const Color4B& color);
    void ensureCleared(bool fullyCoveredByNextDraw);
    // Draws the quads a recording stencil has collected into a scratch of its own, and stops
    // recording (the mask is then built afresh).
    void drawRecordedStencil();
    // Fills [x0, x1) × [y0, y1) of the top layer with `pixel`, inside its clip.
    void fillRect(int x0, int y0, int x1, int y1, uint32_t pixel);
    // Whether a drawing call is only collected for the frame's list, not drawn yet.
    bool collecting() const { return !_stack.empty() && _stack.back().collect; }
    // Device box of a quad of the frame, a pixel wider than anything it draws.
    PixelRect quadBox(const Rect& source, const Rect& dest, const AffineTransform& world) const;
    // Compares the collected list with the last frame's and draws what changed.
    void drawCollected();
    // Whether [x0, x1) × [y0, y1) covers every pixel the top layer's drawing can reach.
    bool coversLayer(int x0, int y0, int x1, int y1) const;
    // Where a quad lands in a layer and how it is painted there.
    struct QuadPlan {
        int sx = 0, sy = 0, sw = 0, sh = 0;  // the texels drawn
        bool upright = false;
        bool unitScale = false;  // a pixel-aligned copy: target pixel x shows texel x + dx
        int dx = 0, dy = 0;
        Matrix toTexel;
        raster::Paint paint;
        PixelRect pixels;  // the pixels it draws (for an upright quad, exactly those it covers)
        // Every pixel it draws is replaced by an opaque one.
        bool fills() const { return paint.replace && (upright || unitScale); }
    };
    // Narrows the plan's pixels to those that can show a drawn target's painted texels; false
    // when none can. Pictures whose painted box is not known keep their plan.
    bool narrowToPainted(const Texture2D& texture, QuadPlan& plan) const;
    // For a clip group starting at item `begin` whose stencil is one rectangle and whose
    // content blends as it would straight over the frame: the index of its ClipStencil item,
    // else 0.
    size_t rectangleStencil(size_t begin) const;
    bool planQuad(const Texture2D& texture, const Rect& sourceInContent, const Rect& dest,
                  const AffineTransform& world, const Color4B& color, const QuadOptions& options,
                  const Layer& layer, QuadPlan& plan) const;
    // What one placement of a turned picture shows in each cell of kCell × kCell frame pixels:
    // the index (in its FlatTiles) of the one value every tap of the cell's pixels reads, or
    // kMixed. Kept by runs of cells along each row, for the last few placements: a picture
    // turning frame after frame compares each placement once as the new one and once as the
    // old one.
    struct CellMap {
        static constexpr int kCell = 4;
        static constexpr int kMixed = -1;
        struct Run {
            int from = 0, to = 0;  // cells of the row
            int value = kMixed;
        };
        uint32_t generation = 0;
        int sx = 0, sy = 0, sw = 0, sh = 0;
        Matrix toTexel;
        PixelRect pixels;
        int left = 0, top = 0, right = 0, bottom = 0;  // the cells covered
        std::vector<Run> runs;
        std::vector<int> rowStart;     // row top + j: runs [rowStart[j], rowStart[j + 1])
        std::vector<uint32_t> values;  // what the value indices stand for
        uint64_t lastUse = 0;
    };
    // The cell map of a turned quad's plan; null when its picture is shrunk too far for one.
    const CellMap* cellMapOf(const Texture2D& texture, const QuadPlan& plan);
    // The one kept for this plan, if any.
    CellMap* findCellMap(const Texture2D& texture, const QuadPlan& plan);
    // Draws a turned quad whose cell map is known: its flat cells are painted with their value,
    // only the others sampled.
    void drawByCells(const raster::Target& target, const raster::Source& source,
                     const QuadPlan& plan, const CellMap& cells);
    // A turned picture drawn as `before` last frame and as `after` now, with the same paint:
    // adds to `boxes` the frame pixels where the two may differ, which leaves out whatever lies
    // on flat stretches of the picture in both (the inside of a turning disc, the gaps between
    // its rays). False when that cannot be told more finely than by the two boxes.
    bool turnedQuadChanges(const FrameItem& before, const FrameItem& after,
                           std::vector<pixman_box32_t>& boxes);
    // Draws an upright quad from its resampled picture, when one is kept or worth making now;
    // false when it is to be filtered directly. A kept one needs none of the texture's pixels.
    bool drawResampled(const Texture2D& texture, const raster::Target& target,
                       const QuadPlan& plan);
    // The texels a plan samples, the texture's pixels decoded if need be; false when it has none.
    static bool sourceOf(const Texture2D& texture, const QuadPlan& plan, raster::Source& src);
    // The same quad drawn again with its picture changed only in part since (a canvas that a
    // stroke drew into): sets `boxes` to the frame pixels where that can show.
    bool partlyChanged(const FrameItem& before, const FrameItem& after,
                       std::vector<PixelRect>& boxes) const;
    // An opaque picture was drawn over [x0, x1) × [y0, y1) of the top layer.
    void noteOpaqueOver(int x0, int y0, int x1, int y1);
    void replay(const FrameItem& item);
    // Narrows a collected call's box to the groups it is drawn in.
    void keepInGroups(PixelRect& box) const;
    // An opaque picture of the frame's list, the pixels it surely covers, and the first call
    // drawn after what it hides (itself, or the masked group it is drawn in).
    struct Hider {
        size_t index = 0;
        PixelRect box;
        int64_t area() const { return int64_t(box.x1 - box.x0) * (box.y1 - box.y0); }
    };
    // The pixels a collected call replaces with its own opaque ones whatever lies under them
    // (an opaque upright picture's all, a turned one's block inside its edges); false for none.
    bool hidingRect(const FrameItem& item, PixelRect& r) const;
    // For a masked group starting at collected call `begin`: pixels its mask surely keeps.
    bool maskKeeps(size_t begin, PixelRect& r) const;
    // The large hiders of the collected calls that meet `region`, in drawing order.
    std::vector<Hider> findHiders(pixman_region32_t* region) const;
    // Whether the first collected call that meets `region` replaces all of it.
    bool firstCallCovers(pixman_region32_t* region) const;
    // Frame drawing from now on keeps to `region`.
    void clipFrameTo(pixman_region32_t* region);
    // Replays collected calls [from, to) that meet the frame's clip.
    void drawRange(size_t from, size_t to);
    // The frame's plan of a collected quad that fills what it draws with opaque pixels; false
    // for any other call.
    bool fillingPlan(const FrameItem& item, QuadPlan& plan) const;
    // Draws the collected calls that reach `region`, clipped to it, each call before a hider
    // clipped to what the later hiders leave showing.
    void drawThrough(pixman_region32_t* region, const std::vector<Hider>& hiders);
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
    bool _hideCovered = true;
    std::vector<Layer> _stack;
    std::vector<std::unique_ptr<Scratch>> _scratchPool;
    std::vector<Scratch*> _freeScratch;
    ResampledPictures _resampled;
    bool _keepResampled = true;
    bool _lastFrameDrew = true;  // a frame that changed nothing ages no kept picture
    int _purgeId = 0;
    int _sceneObserverId = 0;
    std::vector<StampSet> _stampSets;  // a few, least recently used replaced first
    uint64_t _stampClock = 0;
    struct MaskCheck {
        uint32_t generation;
        int sx, sy, sw, sh;
        bool white;
    };
    std::vector<MaskCheck> _maskChecks;
    std::vector<EmptyTiles> _emptyTiles;
    std::vector<FlatSet> _flatSets;
    std::vector<CellMap> _cellMaps;
    std::vector<int> _cellValues;                   // cellMapOf's row at hand
    std::vector<int> _cellClipRows, _cellClipRuns;  // drawByCells' sampled pixels
    std::vector<uint16_t> _stampTransmittance;
    std::vector<Stamp> _stamps;
    std::vector<int> _stampBandStart, _stampBandList;  // compositeStamps' stamps by band
    std::vector<uint8_t> _stampTiles;   // the rows a band's stamps reach, per column of tiles
    std::vector<PixelRect> _stampRuns;  // and the boxes they make
    std::vector<std::unique_ptr<ClipMask>> _clipMasks;  // recent ones, reused first
    std::unique_ptr<ClipMask> _freshMask;               // a stencil that cannot be recorded
    std::vector<StencilDraw> _stencilDraws;
    uint64_t _maskClock = 0;
    std::vector<std::unique_ptr<ClipMask>> _nestedMasks;  // masks cut by an outer clip
    size_t _nestedDepth = 0;
    bool _partial = true;
    std::vector<std::unique_ptr<Collection>> _savedCollections;
    bool _haveLast = false;  // _lastItems is what the frame shows
    uint32_t _drawnGeneration = 0;
    uint32_t _lastClearPixel = 0;
    bool _lastBilinear = true;
    std::vector<FrameItem> _items;
    std::vector<FrameItem> _lastItems;
    std::vector<int> _openGroups;  // collecting: indices of the groups begun and not ended
    std::unique_ptr<ClipMask> _dirty;
    std::vector<PixelRect> _changed;
    bool _wasFull = true;
};

}  // namespace eng
