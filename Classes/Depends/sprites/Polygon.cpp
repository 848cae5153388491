/*
 * Decides whether a point lies inside a polygon by counting the edges crossed to its right; an
 * empty polygon gives false.
 */
#include "Classes/Depends/sprites/Polygon.h"

#include <algorithm>

namespace kids {

bool ptInPolygon(eng::Vec2 point, Polygon polygon) {
    int n = polygon.getVecNum();
    int count = 0;
    for (int i = 0; i < n; ++i) {
        eng::Vec2 p1 = polygon.getVectAt(i);
        eng::Vec2 p2 = polygon.getVectAt((i + 1) % n);
        // A level edge has no single crossing, and would make the division below divide by zero.
        if (p1.y == p2.y) {
            continue;
        }
        if (point.y < std::min(p1.y, p2.y)) {
            continue;
        }
        if (point.y >= std::max(p1.y, p2.y)) {
            continue;
        }
        // Differences in single precision, the rest in double, so results match exactly.
        float dy = point.y - p1.y;
        float dx = p2.x - p1.x;
        float ey = p2.y - p1.y;
        double x = static_cast<double>(dy) * static_cast<double>(dx) / static_cast<double>(ey) +
                   static_cast<double>(p1.x);
        // In a square from 0 to 10, point (4, 5) counts only the edge at x = 10, so it is inside.
        if (static_cast<double>(point.x) < x) {
            ++count;
        }
    }
    return (count % 2) == 1;
}

}  // namespace kids
