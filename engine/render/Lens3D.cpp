/*
 * Raises or sinks the vertices of a NodeGrid inside a circle, which the grid's perspective turns
 * into a lens. Starting the action makes sure the grid has the wanted cell count; each update then
 * recomputes every vertex from its undistorted position, so steps do not add up and a changed
 * position or strength shows at the next one.
 */
#include "engine/render/Lens3D.h"

#include <cmath>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/render/NodeGrid.h"

namespace eng {

Lens3D* Lens3D::create(float duration, const Size& gridSize, const Vec2& position, float radius) {
    auto* lens = new Lens3D();
    lens->initWithDuration(duration);
    lens->_gridSize = gridSize;
    lens->_position = position;
    lens->_radius = radius;
    lens->autorelease();
    return lens;
}

Lens3D* Lens3D::clone() const {
    Lens3D* copy = create(getDuration(), _gridSize, _position, _radius);
    // create() takes neither the strength nor the direction, so both are copied by hand; a new
    // setting outside create() needs a line here too.
    copy->_lensEffect = _lensEffect;
    copy->_concave = _concave;
    return copy;
}

void Lens3D::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    auto* grid = dynamic_cast<NodeGrid*>(target);
    if (!grid) {
        logWarning("Lens3D: runs only on a NodeGrid");
        return;
    }
    const int columns = static_cast<int>(_gridSize.width);
    const int rows = static_cast<int>(_gridSize.height);
    const Rect area(Director::getInstance()->getVisibleOrigin(),
                    Director::getInstance()->getVisibleSize());
    // A grid with the same cell count is kept, vertices and area included, so restarting the
    // action does not flatten it.
    if (grid->getGridColumns() != columns || grid->getGridRows() != rows) {
        grid->setGrid(columns, rows, area);
    }
}

void Lens3D::update(float) {
    auto* grid = dynamic_cast<NodeGrid*>(getTarget());
    if (!grid || !grid->isGridActive()) {
        return;
    }
    for (int i = 0; i <= grid->getGridColumns(); ++i) {
        for (int j = 0; j <= grid->getGridRows(); ++j) {
            const Vec2 v = grid->getOriginalVertex(i, j);
            const Vec2 toCentre = _position - v;
            const float r = toCentre.length();
            float z = 0.f;
            if (r < _radius && r > 0.f) {
                float preLog = (_radius - r) / _radius;
                if (preLog == 0.f) {
                    preLog = 0.001f;
                }
                // The height is radius × preLog^effect × effect. With radius 100, effect 0.7 and r
                // = 50, preLog is 0.5, newR about 61.6 and z about 43; z falls towards 0 at the
                // rim.
                const float newR = std::exp(std::log(preLog) * _lensEffect) * _radius;
                z = (_concave ? -1.f : 1.f) * newR * _lensEffect;
            }
            // Vertices outside the circle are written too, with z = 0, so those a moved lens has
            // left go flat again.
            grid->setVertex(i, j, v, z);
        }
    }
}

}  // namespace eng
