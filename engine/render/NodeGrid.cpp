/*
 * Draws a target node and this node's own children directly or, while a grid is active, by way of
 * an off-screen picture that is drawn back over a bent mesh. setGrid sizes the vertex and
 * moved-flag arrays and puts the vertices at rest, so it comes before setVertex; visit then reads
 * both arrays to pick the cells to redraw. The column count doubles as the on/off switch. The
 * target is not a child, so enter and exit calls are passed on to it here by hand.
 */
#include "engine/render/NodeGrid.h"

#include <cmath>

#include "engine/core/Director.h"
#include "engine/core/View.h"
#include "engine/core/Renderer.h"

namespace eng {

namespace {

// The horizontal scale serves both axes. Without a view, or with a scale of zero or less, 1 is
// used.
float pixelDensity() {
    View* view = Director::getInstance()->getView();
    const float scale = view ? view->getScaleX() : 1.f;
    return scale > 0.f ? scale : 1.f;
}

}  // namespace

void NodeGrid::setTarget(Node* target) {
    if (_target.get() == target) {
        return;
    }
    // The old target exits before the assignment below, which may drop the last reference to it.
    if (_target && _target->isRunning()) {
        _target->onExit();
    }
    _target = target;
    if (_target && isRunning()) {
        _target->onEnter();
    }
}

void NodeGrid::onEnter() {
    Node::onEnter();
    if (_target) {
        _target->onEnter();
    }
}

void NodeGrid::onExit() {
    if (_target) {
        _target->onExit();
    }
    Node::onExit();
}

void NodeGrid::setGrid(int columns, int rows, const Rect& area) {
    if (columns <= 0 || rows <= 0 || area.size.width <= 0 || area.size.height <= 0) {
        clearGrid();
        return;
    }
    _columns = columns;
    _rows = rows;
    _area = area;
    // Vertices lie row by row, one more each way than cells: a 4 × 3 grid holds 5 × 4 = 20, and
    // vertex (2, 1) sits at 1 × 5 + 2 = 7. The members above are set first because
    // getOriginalVertex reads them.
    _vertices.resize(static_cast<size_t>(columns + 1) * (rows + 1));
    _moved.assign(_vertices.size(), false);
    for (int j = 0; j <= rows; ++j) {
        for (int i = 0; i <= columns; ++i) {
            _vertices[static_cast<size_t>(j) * (columns + 1) + i] = getOriginalVertex(i, j);
        }
    }
}

void NodeGrid::clearGrid() {
    _columns = _rows = 0;
    _vertices.clear();
    _moved.clear();
    _capture.reset();
}

Vec2 NodeGrid::getOriginalVertex(int i, int j) const {
    if (_columns <= 0) {
        return Vec2::ZERO;
    }
    return Vec2(_area.origin.x + _area.size.width * i / _columns,
                _area.origin.y + _area.size.height * j / _rows);
}

void NodeGrid::setVertex(int i, int j, const Vec2& position, float z) {
    if (i < 0 || j < 0 || i > _columns || j > _rows) {
        return;
    }
    // The view looks at the middle of the area from the distance at which its height fills a
    // 60° field: a point raised by z appears scaled by eye / (eye − z) around that middle.
    const float eye = _area.size.height / 1.1566f;
    // With eye = 1000, z = 200 gives 1000 / 800 = 1.25, so a point 100 from the middle lands at
    // 125. From a distance of 1 down, k stays at eye, so it neither divides by zero nor turns
    // negative.
    const float k = eye - z > 1.f ? eye / (eye - z) : eye;
    const Vec2 centre(_area.getMidX(), _area.getMidY());
    const size_t index = static_cast<size_t>(j) * (_columns + 1) + i;
    _vertices[index] = centre + (position - centre) * k;
    const Vec2 original = getOriginalVertex(i, j);
    // Compared after perspective, so a vertex put back in its place counts as unmoved again.
    _moved[index] = std::fabs(_vertices[index].x - original.x) > 1e-3f ||
                    std::fabs(_vertices[index].y - original.y) > 1e-3f;
}

Vec2 NodeGrid::getVertex(int i, int j) const {
    if (i < 0 || j < 0 || i > _columns || j > _rows) {
        return Vec2::ZERO;
    }
    return _vertices[static_cast<size_t>(j) * (_columns + 1) + i];
}

void NodeGrid::drawContent(Renderer& renderer, const AffineTransform& transform,
                           const RenderState& state) {
    const auto& children = getChildren();
    size_t i = 0;
    // Relies on the children being sorted by z order: the loop stops at the first that is not
    // negative, and the target is drawn between the two groups.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        children[i]->visit(renderer, transform, state);
    }
    if (_target) {
        _target->visit(renderer, transform, state);
    }
    for (; i < children.size(); ++i) {
        children[i]->visit(renderer, transform, state);
    }
}

void NodeGrid::visit(Renderer& renderer, const AffineTransform& parentTransform,
                     const RenderState& parentState) {
    if (!isVisible()) {
        return;
    }
    const AffineTransform world = getNodeToParentTransform().concat(parentTransform);
    RenderState own;
    own.opacity = parentState.opacity * (getOpacity() / 255.f);
    own.color = getColor().modulate(parentState.color);
    RenderState down;
    down.opacity = isCascadeOpacityEnabled() ? own.opacity : 1.f;
    down.color = isCascadeColorEnabled() ? own.color : Color3B::WHITE;
    if (!isGridActive()) {
        drawContent(renderer, world, down);
        return;
    }

    // 1. The content, into a picture of the grid's area at the view's pixel density.
    const float density = pixelDensity();
    // A hair under, so float noise in area x density never adds a pixel column or row.
    const int w = std::max(1, static_cast<int>(std::ceil(_area.size.width * density - 1e-3f)));
    const int h = std::max(1, static_cast<int>(std::ceil(_area.size.height * density - 1e-3f)));
    // The picture is kept from frame to frame and made anew when its pixel size changes.
    if (!_capture || _capture->getPixelsWide() != w || _capture->getPixelsHigh() != h) {
        auto* capture = new Texture2D();
        capture->initWithSize(w, h);
        _capture = capture;
        capture->release();
    }
    renderer.pushTarget(*_capture);
    renderer.clearTarget(Color4B(0, 0, 0, 0));
    // The node's world transform is left out here, as the picture is in grid-node space; it is
    // applied when the picture is drawn back.
    const AffineTransform toPicture =
        AffineTransform::makeTranslation(-_area.origin.x, -_area.origin.y)
            .concat(AffineTransform::makeScale(density, density));
    drawContent(renderer, toPicture, down);
    renderer.popTarget();

    // 2. The picture, flat, then the bent cells over it (the flat picture fills the seams).
    const Rect source(0, 0, float(w), float(h));
    const uint8_t alpha = static_cast<uint8_t>(std::min(1.f, own.opacity) * 255.f + 0.5f);
    renderer.drawTexture(*_capture, source, _area, world, Color4B(255, 255, 255, alpha),
                         QuadOptions());
    _mesh.clear();
    // A vertex gives its moved position but the texel of its resting place, which is what bends
    // the picture. Texel rows run downwards: for an area 100 high at density 2, the bottom
    // vertices read row 200 and the top ones row 0.
    auto texel = [&](int i, int j, float* out) {
        const Vec2 p = getVertex(i, j);
        const Vec2 o = getOriginalVertex(i, j);
        out[0] = p.x;
        out[1] = p.y;
        out[2] = (o.x - _area.origin.x) * density;
        out[3] = (_area.getMaxY() - o.y) * density;
    };
    const int stride = _columns + 1;
    for (int j = 0; j < _rows; ++j) {
        for (int i = 0; i < _columns; ++i) {
            const size_t a = static_cast<size_t>(j) * stride + i;
            if (!(_moved[a] || _moved[a + 1] || _moved[a + stride] || _moved[a + stride + 1])) {
                continue;
            }
            float q[4][4];
            texel(i, j, q[0]);
            texel(i + 1, j, q[1]);
            texel(i + 1, j + 1, q[2]);
            texel(i, j + 1, q[3]);
            // Two triangles sharing the diagonal from corner 0 to corner 2.
            const int order[6] = {0, 1, 2, 0, 2, 3};
            for (int k : order) {
                _mesh.insert(_mesh.end(), q[k], q[k] + 4);
            }
        }
    }
    if (!_mesh.empty()) {
        renderer.drawTriangles(*_capture, _mesh.data(), static_cast<int>(_mesh.size() / 4), world);
    }
}

}  // namespace eng
