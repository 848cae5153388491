#pragma once

#include <vector>

#include "engine/core/Core.h"

namespace kids {

// An ordered list of points; used in world coordinates as a sprite's hit outline.
class Polygon {
public:
    Polygon() = default;
    // Copies the given points.
    explicit Polygon(const std::vector<eng::Vec2>& points) : m_vPoints(points) {}

    // Appends a point.
    void addVec(const eng::Vec2& point) { m_vPoints.push_back(point); }
    // A copy of point i.
    eng::Vec2 getVectAt(int i) const { return m_vPoints.at(static_cast<size_t>(i)); }
    // How many points there are.
    int getVecNum() const { return static_cast<int>(m_vPoints.size()); }

private:
    std::vector<eng::Vec2> m_vPoints;
};

// Even-odd test with a ray towards +x; edges are half-open in y so a shared vertex counts once.
bool ptInPolygon(eng::Vec2 point, Polygon polygon);

}  // namespace kids
