#pragma once
// NodeGrid: draws a target node (and its own children) through a grid of cells that a grid
// action can bend — the home screen's lens over its background.
//
// Without an active grid the target is drawn as usual. With one, the target is first drawn
// into an off-screen picture covering the visible area (in the grid node's space), then the
// picture is drawn back with the grid's vertices moved. Only the cells with moved vertices
// cost more than a plain picture.

#include <vector>

#include "engine/core/Node.h"
#include "engine/core/RefPtr.h"
#include "engine/render/Texture2D.h"

namespace eng {

class NodeGrid : public Node {
public:
    KV_CREATE_FUNC(NodeGrid)

    // The node drawn through the grid (retained; not a child, it enters and exits with us).
    void setTarget(Node* target);
    Node* getTarget() const { return _target.get(); }

    // Turns the grid on with gridSize cells (columns × rows) over `area` (grid-node space).
    void setGrid(int columns, int rows, const Rect& area);
    // Turns the grid off: the target is drawn as usual again.
    void clearGrid();
    // True while a grid is active.
    bool isGridActive() const { return _columns > 0; }
    // Columns and rows of the active grid.
    int getGridColumns() const { return _columns; }
    int getGridRows() const { return _rows; }
    // Undistorted position of vertex (i, j), i along x from 0 to columns.
    Vec2 getOriginalVertex(int i, int j) const;
    // Moves vertex (i, j); z pushes it towards or away from the viewer (the view's
    // perspective turns that into a shift away from or towards the centre of the area).
    void setVertex(int i, int j, const Vec2& position, float z);
    // Position of vertex (i, j) after perspective.
    Vec2 getVertex(int i, int j) const;

    void visit(Renderer& renderer, const AffineTransform& parentTransform,
               const RenderState& parentState) override;
    void onEnter() override;
    void onExit() override;

private:
    void drawContent(Renderer& renderer, const AffineTransform& transform,
                     const RenderState& state);

    RefPtr<Node> _target;
    RefPtr<Texture2D> _capture;
    int _columns = 0;
    int _rows = 0;
    Rect _area;
    std::vector<Vec2> _vertices;  // after perspective
    std::vector<bool> _moved;
    std::vector<float> _mesh;  // scratch for drawTriangles
};

}  // namespace eng
