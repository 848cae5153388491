#pragma once
// Lens3D: a grid action that bulges (or, concave, hollows) a round area of a NodeGrid's
// picture, like a glass lens over it. The effect is static: each step sets the same bent
// grid, so it is usually run repeated forever.

#include "engine/core/ActionInterval.h"
#include "engine/core/Size.h"
#include "engine/core/Vec2.h"

namespace eng {

class Lens3D : public ActionInterval {
public:
    // A lens of `radius` units centred at `position` (grid-node space) over a grid of
    // gridSize cells, for `duration` seconds.
    static Lens3D* create(float duration, const Size& gridSize, const Vec2& position, float radius);

    // Strength of the bending (0.7 by default).
    void setLensEffect(float effect) { _lensEffect = effect; }
    float getLensEffect() const { return _lensEffect; }
    // Concave lenses push the middle away instead of towards the viewer.
    void setConcave(bool concave) { _concave = concave; }
    bool isConcave() const { return _concave; }
    // Moves the lens.
    void setPosition(const Vec2& position) { _position = position; }
    const Vec2& getPosition() const { return _position; }

    Lens3D* clone() const override;
    // The target must be a NodeGrid; its grid covers the visible area.
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Size _gridSize;
    Vec2 _position;
    float _radius = 0.f;
    float _lensEffect = 0.7f;
    bool _concave = false;
};

}  // namespace eng
