#pragma once
// RenderTexture: an off-screen picture of a given pixel size that nodes can be drawn into.
//
//   rt->beginWithClear(0, 0, 0, 0);   // or begin(): keep what is there
//   rt->drawNode(brush);              // the node's own transform places it
//   rt->end();
//
// A picture has a pixel density: RenderTexture::create(Size(960, 720), 2.f) is 960 x 720 units
// of 1920 x 1440 pixels, so what is drawn into it keeps the sharpness of a screen that shows a
// unit as two pixels. Nodes and stamps are placed in units either way; create(w, h) is one
// pixel per unit.
//
// Targets nest: begin() on a second target while one is open sends drawing to the innermost
// until its end(). Drawing is immediate, so the picture is complete when end() returns. In the
// scene the node shows its picture through getSprite(), centred on the node's position, like a
// sprite child.

#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/RefPtr.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

namespace eng {

class Image;
class Renderer;

class RenderTexture : public Node {
public:
    // A transparent width × height picture; null when the size is not positive.
    static RenderTexture* create(int width, int height);
    // A transparent picture of `size` units at `density` pixels per unit (each side rounded to
    // whole pixels); null when the size or the density is not positive.
    static RenderTexture* create(const Size& size, float density);
    ~RenderTexture() override;

    // Allocates the picture.
    virtual bool initWithWidthAndHeight(int width, int height);
    virtual bool initWithSize(const Size& size, float density);

    // Starts drawing into this picture (keeps its pixels).
    virtual void begin();
    // Starts drawing after clearing to (r, g, b, a), each 0..1.
    virtual void beginWithClear(float r, float g, float b, float a);
    // Ends drawing into this picture; the enclosing target (if any) is current again.
    virtual void end();
    // Clears the picture to (r, g, b, a), each 0..1, whether or not drawing is open.
    virtual void clear(float r, float g, float b, float a);
    // Draws a node and its visible subtree into the innermost open target (this one if none
    // is open). The node is drawn as if its parent were the picture.
    void drawNode(Node* node);
    // Draws `brush` once at each of `points` (this picture's units), in order, into the innermost
    // open target (this one if none is open): its scale, turn, anchor, flips, tint and opacity
    // apply, its own position and children do not. All copies go to the renderer in one
    // request: no node per point.
    void drawStamps(Sprite* brush, const std::vector<Vec2>& points);
    // True between begin() and end().
    bool isDrawing() const { return _drawing; }
    // Pixels per unit of the picture.
    float getDensity() const { return _density; }
    // Units to pixels of this picture, for code that visits nodes into it itself.
    AffineTransform getUnitsToPixels() const {
        return AffineTransform::makeScale(_density, _density);
    }

    // The sprite that shows the picture in the scene (flip, tint, opacity, blend apply).
    Sprite* getSprite() const { return _sprite.get(); }
    // The picture (its content size is in units, its pixel size `density` times that).
    Texture2D* getTexture() const { return _texture.get(); }
    // A new image of the pixels, first row = top of the picture (bottom when `flipImage` is
    // false); the caller releases it.
    Image* newImage(bool flipImage = true) const;
    // Writes the picture (PNG or JPEG by extension, RGB when `isRGB`); a relative name goes
    // under FileUtils' writable path. False plus one log line on failure.
    [[nodiscard]] bool saveToFile(const std::string& fileName, bool isRGB = false) const;

    // The renderer that draws into open targets (for code that visits nodes itself).
    static Renderer& getOffscreenRenderer();

    void draw(Renderer& renderer, const AffineTransform& transform,
              const RenderState& state) override;

protected:
    RenderTexture() = default;

private:
    RefPtr<Texture2D> _texture;
    RefPtr<Sprite> _sprite;
    bool _drawing = false;
    float _density = 1.f;
};

}  // namespace eng
