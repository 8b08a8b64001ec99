#include "world/lineofsight.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "ai/floodfill.h"
#include "world/mapstate.h"
#include "world/terrain.h"
#include "world/unitmovement.h"

namespace {

/** One square on a ray of the tree. */
struct RayNode {
    int16_t dx = 0;
    int16_t dy = 0;
    int16_t ring = 0;
    bool end = false;
    std::vector<std::unique_ptr<RayNode>> children;
};

/** The rays of all rings built so far, shared by every scan. */
class RayTree {
public:
    RayNode root;
    int builtRadius = 0;

    RayNode* findOrAddNode(RayNode* node, int16_t dx, int16_t dy, int16_t ring, bool isEnd) {
        for (auto& child : node->children) {
            if (child->dx == dx && child->dy == dy) {
                if (isEnd) child->end = true;
                return child.get();
            }
        }
        auto child = std::make_unique<RayNode>();
        child->dx = dx;
        child->dy = dy;
        child->ring = ring;
        child->end = isEnd;
        node->children.push_back(std::move(child));
        return node->children.back().get();
    }

    void addRing(int r) {
        for (int x = -r; x <= r; ++x) {
            for (int y = -r; y <= r; ++y) {
                const int d2 = x * x + y * y;
                if (!((r - 1) * (r - 1) < d2 && d2 <= r * r)) continue;
                const int n = std::max(std::abs(x), std::abs(y));
                const int32_t sx = int32_t(x * 65536) / n;
                const int32_t sy = int32_t(y * 65536) / n;
                int32_t px = 0x8000;
                int32_t py = 0x8000;
                RayNode* node = &root;
                for (int k = 1; k <= n; ++k) {
                    px += sx;
                    py += sy;
                    node = findOrAddNode(node, int16_t(px >> 16), int16_t(py >> 16), int16_t(r), k == n);
                }
            }
        }
        builtRadius = r;
    }
};

RayTree& rayTree() {
    static RayTree tree;
    return tree;
}

int32_t squareGroundHeight(int x, int y) {
    if (GetTerrain(x, y) == kTerrainWater) return 0;
    return int16_t(GetGroundHeight(int16_t(x * kPixelsPerSquare + kPixelsPerSquare / 2),
                                   int16_t(y * kPixelsPerSquare + kPixelsPerSquare / 2)));
}

}  // namespace

void LineOfSightClass::scan(uint32_t centre, int radius, bool useHeights) {
    const int cx = SquareX(centre);
    const int cy = SquareY(centre);
    if (!IsOnMap(cx, cy)) return;
    radius = std::min(radius, kMaxScanRadius);
    RayTree& tree = rayTree();
    while (tree.builtRadius < radius) tree.addRing(tree.builtRadius + 1);
    visitSquare(centre, kLowestSlope, kLowestSlope);
    const int32_t eye = useHeights ? squareGroundHeight(cx, cy) + kEyeHeight : 0;

    struct Frame {
        const RayNode* node;
        size_t next;
        int32_t slope;
    };
    std::vector<Frame> stack;
    stack.push_back({&tree.root, 0, kLowestSlope});
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next >= top.node->children.size()) {
            stack.pop_back();
            continue;
        }
        const RayNode* child = top.node->children[top.next++].get();
        const int32_t parentSlope = top.slope;
        const int x = cx + child->dx;
        const int y = cy + child->dy;
        if (child->ring > radius || !IsOnMap(x, y)) continue;
        const int d = std::max(std::abs(child->dx), std::abs(child->dy));
        int32_t highest = parentSlope;
        int32_t o = 0;
        if (useHeights) {
            o = int32_t(uint32_t(squareGroundHeight(x, y) - eye) << 16);
            highest = std::max(highest, o / d);
        }
        if (child->end) {
            if (useHeights) visitSquare(PackSquare(x, y), highest, (o + (kEyeHeight << 16)) / d);
            else visitSquare(PackSquare(x, y), 0, 0);
        }
        stack.push_back({child, 0, highest});
    }
}
