#pragma once
// Sprite: a picture (a whole texture or a sprite frame of it) on a node. The content size is
// the picture's size in units; anchor (0.5, 0.5) by default. The node's colour tints the
// picture (colour multiply) and its displayed opacity fades it. A sprite without a picture
// (missing file) draws nothing but still works as a node.

#include <string>

#include "engine/core/Node.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"

namespace eng {

class Sprite : public Node {
public:
    // An empty sprite (no picture).
    static Sprite* create();
    // The picture of a file; null (plus one log line) when it cannot be loaded.
    static Sprite* create(const std::string& file);
    // Part of a file's picture (texture pixels, top-left origin); null when not loadable.
    static Sprite* create(const std::string& file, const Rect& rect);
    // A whole texture (or null on a null texture).
    static Sprite* createWithTexture(Texture2D* texture);
    // Part of a texture.
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);
    // A sprite frame.
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // A frame from SpriteFrameCache; null (plus one log line) when the name is unknown.
    static Sprite* createWithSpriteFrameName(const std::string& name);

    bool init() override;
    // Sets texture and rectangle; content size becomes the rectangle's size.
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    // Sets the picture from a frame.
    virtual bool initWithSpriteFrame(SpriteFrame* frame);

    // Replaces the picture by a whole texture (null clears it).
    virtual void setTexture(Texture2D* texture);
    // Replaces the picture by a file's; on failure the sprite keeps its old picture.
    virtual void setTexture(const std::string& file);
    // The texture drawn (may be null).
    Texture2D* getTexture() const { return _texture.get(); }
    // Shows another part of the texture; content size follows.
    virtual void setTextureRect(const Rect& rect);
    // The part of the texture shown (texture pixels, top-left origin).
    const Rect& getTextureRect() const { return _rect; }

    // Replaces the picture by a frame (its texture and rectangle).
    virtual void setSpriteFrame(SpriteFrame* frame);
    // Replaces the picture by a frame from SpriteFrameCache; unknown names change nothing.
    virtual void setSpriteFrame(const std::string& name);
    // Same as setSpriteFrame.
    void setDisplayFrame(SpriteFrame* frame) { setSpriteFrame(frame); }
    // A new frame describing what the sprite shows now.
    SpriteFrame* getSpriteFrame() const;
    // True when the sprite shows exactly that frame's texture and rectangle.
    bool isFrameDisplayed(SpriteFrame* frame) const;

    // Mirrors the picture left-right inside its box.
    void setFlippedX(bool flipped) { _flipX = flipped; }
    bool isFlippedX() const { return _flipX; }
    // Mirrors the picture top-bottom inside its box.
    void setFlippedY(bool flipped) { _flipY = flipped; }
    bool isFlippedY() const { return _flipY; }
    // Normal or additive blending.
    void setBlendMode(BlendMode mode) { _blend = mode; }
    BlendMode getBlendMode() const { return _blend; }

    void draw(Renderer& renderer, const AffineTransform& transform,
              const RenderState& state) override;
    // Draws the picture as draw() would, once per offset (copy i moved by offsets[i] in the
    // target's space), all in one request to the renderer.
    void drawStamps(Renderer& renderer, const AffineTransform& transform, const RenderState& state,
                    const Vec2* offsets, int count);

protected:
    Sprite();

    RefPtr<Texture2D> _texture;
    Rect _rect;
    Vec2 _frameOffset;  // trimmed frames: where the kept rectangle sits in the content box
    bool _flipX = false;
    bool _flipY = false;
    BlendMode _blend = BlendMode::Normal;
};

}  // namespace eng
