// The line-of-sight scan.
#include "world/lineofsight.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

#include "world/floodfill.h"
#include "world/mapstate.h"
#include "world/terrain.h"
#include "world/unitmovement.h"

namespace {

/** One square on a ray while the tree is grown: the children are kept in creation order. */
struct RayNode {
    int16_t dx = 0;
    int16_t dy = 0;
    int16_t ring = 0;
    bool end = false;
    std::vector<std::unique_ptr<RayNode>> children;
};

/** The rays of all rings built so far, shared by every scan. The nodes are grown as a tree
 *  and then laid out as flat arrays in the order a depth-first walk visits them, so that a
 *  scan runs straight through memory; each node also knows where its subtree ends, so a
 *  skipped node skips everything below it in one step. */
class RayTree {
public:
    RayNode root;
    int builtRadius = 0;

    // The flat layout, one entry per node (the root excluded), in pre-order.
    std::vector<int16_t> dx, dy, ring;
    std::vector<uint8_t> depth, end;
    std::vector<int32_t> subtreeEnd;  ///< index of the first node after the subtree
    /** Index of the first node after the parent's subtree. Children are kept in the order
     *  of their rings (rings are added one after the other), so a node beyond the radius
     *  ends its parent's walk. */
    std::vector<int32_t> siblingsEnd;

    RayNode* findOrAddNode(RayNode* node, int16_t ndx, int16_t ndy, int16_t nring, bool isEnd) {
        for (auto& child : node->children) {
            if (child->dx == ndx && child->dy == ndy) {
                if (isEnd) child->end = true;
                return child.get();
            }
        }
        auto child = std::make_unique<RayNode>();
        child->dx = ndx;
        child->dy = ndy;
        child->ring = nring;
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

    /** Lays the whole tree out again in visit order (after rings were added). */
    void flatten() {
        dx.clear();
        dy.clear();
        ring.clear();
        depth.clear();
        end.clear();
        subtreeEnd.clear();
        siblingsEnd.clear();
        for (const auto& child : root.children) append(*child, 0);
        for (int32_t& end : siblingsEnd) {
            end = end == 0 ? int32_t(dx.size()) : subtreeEnd[size_t(end - 1)];
        }
    }

private:
    /** Appends the node and its subtree; parentIndex + 1 is the parent's index (0: the root,
     *  whose subtree ends with the array). */
    void append(const RayNode& node, size_t parentIndex) {
        const size_t index = dx.size();
        dx.push_back(node.dx);
        dy.push_back(node.dy);
        ring.push_back(node.ring);
        depth.push_back(uint8_t(std::max(std::abs(node.dx), std::abs(node.dy))));
        end.push_back(node.end ? 1 : 0);
        subtreeEnd.push_back(0);
        siblingsEnd.push_back(int32_t(parentIndex));
        for (const auto& child : node.children) append(*child, index + 1);
        subtreeEnd[index] = int32_t(dx.size());
    }
};

RayTree& rayTree() {
    static RayTree tree;
    return tree;
}

/** The largest rise or fall from the eye that a slope carries (room is left for the height
 *  of the point above the square). */
constexpr int32_t kMaxRise = 32767 - kEyeHeight;

int32_t squareGroundHeight(int x, int y) {
    if (gTerrainMap[size_t(y) * size_t(gMapWidth) + size_t(x)] == kTerrainWater) return 0;
    return int16_t(GetGroundHeight(int16_t(x * kPixelsPerSquare + kPixelsPerSquare / 2),
                                   int16_t(y * kPixelsPerSquare + kPixelsPerSquare / 2)));
}

/** The ground heights a scan has met, by offset from its centre (a square lies on several
 *  rays of the tree): an entry counts only for the scan that wrote it, so a scan started
 *  from inside another one's visit leaves the outer one reading afresh. Main thread only. */
class HeightMemo {
public:
    static constexpr int kSide = 2 * kMaxScanRadius + 3;
    /** A new scan: every entry is stale. */
    void begin() {
        if (fStamp.empty()) {
            fStamp.assign(size_t(kSide) * kSide, 0);
            fHeight.assign(size_t(kSide) * kSide, 0);
        }
        if (++fGeneration == 0) {
            std::fill(fStamp.begin(), fStamp.end(), 0u);
            fGeneration = 1;
        }
    }
    uint32_t generation() const { return fGeneration; }
    /** The height of the square at the offset from the centre of the scan of the generation. */
    int32_t at(uint32_t generation, int dx, int dy, int x, int y) {
        const size_t index = size_t(dy + kMaxScanRadius + 1) * kSide + size_t(dx + kMaxScanRadius + 1);
        if (fStamp[index] != generation) {
            fStamp[index] = generation;
            fHeight[index] = squareGroundHeight(x, y);
        }
        return fHeight[index];
    }

private:
    std::vector<uint32_t> fStamp;
    std::vector<int32_t> fHeight;
    uint32_t fGeneration = 0;
};

HeightMemo& heightMemo() {
    static HeightMemo memo;
    return memo;
}

}  // namespace

void LineOfSightClass::scan(uint32_t centre, int radius, bool useHeights) {
    const int cx = SquareX(centre);
    const int cy = SquareY(centre);
    if (!IsOnMap(cx, cy)) return;
    radius = std::clamp(radius, 0, kMaxScanRadius);
    RayTree& tree = rayTree();
    if (tree.builtRadius < radius) {
        while (tree.builtRadius < radius) tree.addRing(tree.builtRadius + 1);
        tree.flatten();
    }
    visitSquare(centre, kLowestSlope, kLowestSlope);
    const int32_t eye = useHeights ? squareGroundHeight(cx, cy) + kEyeHeight : 0;
    HeightMemo& memo = heightMemo();
    uint32_t generation = 0;
    if (useHeights) {
        memo.begin();
        generation = memo.generation();
    }

    // The steepest slope so far per depth: entry d - 1 is the parent's when a node of depth
    // d is walked, since the walk is in pre-order.
    std::array<int32_t, kMaxScanRadius + 2> steepest;
    steepest[0] = kLowestSlope;
    const int32_t count = int32_t(tree.dx.size());
    const int width = gMapWidth;
    const int height = gMapHeight;
    int32_t i = 0;
    while (i < count) {
        const int x = cx + tree.dx[size_t(i)];
        const int y = cy + tree.dy[size_t(i)];
        if (tree.ring[size_t(i)] > radius) {
            i = tree.siblingsEnd[size_t(i)];
            continue;
        }
        if (x < 0 || y < 0 || x >= width || y >= height) {
            i = tree.subtreeEnd[size_t(i)];
            continue;
        }
        const int d = tree.depth[size_t(i)];
        if (useHeights) {
            // The rise is kept within 16 bits so that the 16.16 slopes cannot wrap.
            const int32_t ground = memo.at(generation, tree.dx[size_t(i)], tree.dy[size_t(i)], x, y);
            const int32_t rise = std::clamp(ground - eye, -kMaxRise, kMaxRise);
            const int32_t o = int32_t(uint32_t(rise) << 16);
            const int32_t highest = std::max(steepest[size_t(d - 1)], o / d);
            steepest[size_t(d)] = highest;
            if (tree.end[size_t(i)]) visitSquare(PackSquare(x, y), highest, (o + (kEyeHeight << 16)) / d);
        } else if (tree.end[size_t(i)]) {
            visitSquare(PackSquare(x, y), 0, 0);
        }
        ++i;
    }
}
