// The order in which the path search takes squares off its open list decides which of several
// equally good routes it finds. These tests hold the search to the routes, costs and
// directions a reference run recorded, on the path benchmark's five map kinds (with and without
// squares blocked by other units) and on random maps of fixed seeds, and hold the open list to
// the order of a plain sorted list kept here as the reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "core/smartobject.h"
#include "world/pathsearch.h"
#include "world/unitpath.h"

namespace {

constexpr int kSide = 112;

/** 64-bit FNV-1a over the values fed to it. */
struct Fingerprint {
    uint64_t value = 0xcbf29ce484222325ull;
    void add(uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            value ^= (v >> (8 * i)) & 0xFF;
            value *= 0x100000001b3ull;
        }
    }
};

/** The search's whole outcome: rounds run, both fronts' costs and directions, the meeting
 *  square, and the path's steps. */
uint64_t RunSearch(MapByteGrid& grid, int sx, int sy, int dx, int dy, const std::vector<std::pair<int16_t, int16_t>>& goals,
                   bool transition) {
    PathSearch search(grid, sx, sy, dx, dy, goals, transition);
    Fingerprint f;
    int rounds = 0;
    while (search.round()) ++rounds;
    f.add(uint64_t(rounds));
    for (const SearchFront* front : {&search.forward, &search.backward}) {
        f.add(uint64_t(front->meetX() + 1) << 16 | uint64_t(front->meetY() + 1));
        for (int x = 0; x < grid.width(); ++x)
            for (int y = 0; y < grid.height(); ++y) f.add(uint64_t(front->cost(x, y)) << 8 | front->direction(x, y));
    }
    SmartPointer path = search.buildPath(int16_t(dx), int16_t(dy), 0x7FFF);
    const auto* ground = path.as<GroundPath>();
    f.add(ground ? uint64_t(ground->stepCount()) : 0xFFFFFFFFull);
    for (int i = 0; ground && i < ground->stepCount(); ++i) f.add(uint64_t(GetStepDirection(ground->step(i).dx, ground->step(i).dy)));
    return f.value;
}

/** The benchmark's map kinds as entering costs: an open plain, a winding maze, a lake, a sea
 *  band of dearer squares, a goal walled in; with `blocked` squares taken by other units. */
void DrawKind(MapByteGrid& grid, int kind, int blocked) {
    grid.allocate(kSide, kSide);
    std::mt19937 random(uint32_t(kind * 7919 + blocked));
    for (int x = 0; x < kSide; ++x)
        for (int y = 0; y < kSide; ++y) grid[x][y] = 2;
    switch (kind) {
    case 1:
        for (int y = 8, row = 0; y < kSide; y += 8, ++row) {
            for (int x = 0; x < kSide; ++x) {
                const bool gap = row % 2 == 0 ? x >= kSide - 3 : x < 3;
                if (!gap) grid[x][y] = 0;
            }
            for (int spur = 0; spur < 4; ++spur) {
                const int x = 8 + int(random() % (kSide - 16));
                for (int d = 1; d <= 3; ++d) grid[x][y - d] = 0;
            }
        }
        break;
    case 2: {
        const int c = kSide / 2, r = kSide * 3 / 8;
        for (int x = 0; x < kSide; ++x)
            for (int y = 0; y < kSide; ++y)
                if ((x - c) * (x - c) + (y - c) * (y - c) <= r * r) grid[x][y] = 0;
        break;
    }
    case 3:
        for (int x = kSide / 3; x < 2 * kSide / 3; ++x)
            for (int y = 0; y < kSide; ++y) grid[x][y] = 6;
        break;
    case 4:
        for (int x = kSide - 8; x < kSide; ++x)
            for (int y = kSide - 8; y < kSide; ++y)
                if (x == kSide - 8 || y == kSide - 8) grid[x][y] = 0;
        break;
    default:
        break;
    }
    for (int i = 0; i < blocked; ++i) grid[2 + int(random() % (kSide - 4))][2 + int(random() % (kSide - 4))] = 0;
    grid[1][1] = 2;
    grid[kSide - 2][kSide - 2] = 4;
}

TEST(PathOrder, BenchmarkMapsFindTheRecordedRoutes) {
    struct Case {
        int kind;
        int blocked;
        uint64_t expected;
    } cases[] = {
        {0, 0, 0x59bd45942df40061}, {0, 500, 0xf540ca3abed4c530}, {1, 0, 0x0b835a6a589fc352},
        {1, 500, 0x9e053a92092f0d8d}, {2, 0, 0x86f86b23af2f0aef}, {2, 500, 0x7642050304300ef1},
        {3, 0, 0x1892c946441d862e}, {3, 500, 0x24e8b73530a55d36}, {4, 0, 0x63503996bdb81f8b},
        {4, 500, 0x6a1d92a313d08c33},
    };
    MapByteGrid grid;
    for (const Case& c : cases) {
        DrawKind(grid, c.kind, c.blocked);
        const int16_t goal = kSide - 2;
        const uint64_t got = RunSearch(grid, 1, 1, goal, goal, {{goal, goal}}, false);
        EXPECT_EQ(got, c.expected) << "map " << c.kind << " with " << c.blocked << " blocked: 0x" << std::hex << got;
    }
}

TEST(PathOrder, RandomMapsFindTheRecordedRoutes) {
    // Random costs of 0 to 15 (0 impassable) on maps of several sizes, several goals, some with
    // the proxy transition bits and the rule that keeps them apart.
    struct Case {
        uint32_t seed;
        int width;
        int height;
        int goals;
        bool transition;
        uint64_t expected;
    } cases[] = {
        {1, 40, 40, 1, false, 0x7f155fd2b549c740}, {2, 64, 32, 3, false, 0x32c01fd6d77f6441},
        {3, 90, 70, 1, true, 0x7125bb48265de3d5},  {4, 112, 112, 4, true, 0xe0c5f799b612cac2},
        {5, 17, 93, 2, false, 0x358258490f32d2d0}, {6, 112, 112, 1, false, 0xdc6943d647056692},
    };
    MapByteGrid grid;
    for (const Case& c : cases) {
        std::mt19937 random(c.seed);
        grid.allocate(int16_t(c.width), int16_t(c.height));
        for (int x = 0; x < c.width; ++x)
            for (int y = 0; y < c.height; ++y) {
                const uint32_t r = random();
                uint8_t v = uint8_t(r % 5 == 0 ? 0 : 1 + (r >> 8) % 15);
                if (c.transition && v) v |= uint8_t((r >> 16) % 7 == 0 ? kGridNotForProxy : (r >> 16) % 7 == 1 ? kGridProxyOnly : 0);
                grid[x][y] = v;
            }
        const int sx = int(random() % uint32_t(c.width)), sy = int(random() % uint32_t(c.height));
        grid[sx][sy] = 2;
        std::vector<std::pair<int16_t, int16_t>> goals;
        for (int g = 0; g < c.goals; ++g) {
            const int gx = int(random() % uint32_t(c.width)), gy = int(random() % uint32_t(c.height));
            grid[gx][gy] = uint8_t(1 + g);
            goals.push_back({int16_t(gx), int16_t(gy)});
        }
        const uint64_t got = RunSearch(grid, sx, sy, goals[0].first, goals[0].second, goals, c.transition);
        EXPECT_EQ(got, c.expected) << "seed " << c.seed << ": 0x" << std::hex << got;
    }
}

/** The open list as a vector in descending priority whose last square comes out next: a new
 *  square goes after every square of higher or equal priority, a square put in behind goes
 *  first (the probe's squares, which never have a lower priority than those already in). */
class SortedOpenList {
public:
    void push(const PathSquare& s) {
        auto at = std::upper_bound(fList.begin(), fList.end(), s,
                                   [](const PathSquare& a, const PathSquare& b) { return a.priority > b.priority; });
        fList.insert(at, s);
    }
    void pushBehind(const PathSquare& s) { fList.insert(fList.begin(), s); }
    PathSquare pop() {
        const PathSquare s = fList.back();
        fList.pop_back();
        return s;
    }
    size_t size() const { return fList.size(); }

private:
    std::vector<PathSquare> fList;
};

TEST(PathOrder, OpenListComesOutInTheSortedListsOrder) {
    // Runs of the search's pattern: seeds, probe squares of rising priority behind them, then
    // pops and pushes of nearby priorities (many ties), until the list empties.
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        std::mt19937 random(seed);
        PathOpenList heap;
        SortedOpenList reference;
        int16_t id = 0;
        const int seeds = 1 + int(random() % 3);
        for (int i = 0; i < seeds; ++i) {
            heap.push({id, 0, 0});
            reference.push({id++, 0, 0});
        }
        uint16_t probe = 0;
        for (int i = int(random() % 30); i > 0; --i) {
            probe = uint16_t(probe + random() % 3);
            heap.pushBehind({id, 1, probe});
            reference.pushBehind({id++, 1, probe});
        }
        uint16_t floor = 0;
        for (int step = 0; step < 5000 && !heap.empty(); ++step) {
            ASSERT_EQ(heap.size(), reference.size());
            const PathSquare a = heap.pop(), b = reference.pop();
            ASSERT_EQ(a.x, b.x) << "seed " << seed << " step " << step;
            ASSERT_EQ(a.priority, b.priority);
            floor = a.priority;
            for (int n = int(random() % (step < 3000 ? 4 : 2)); n > 0; --n) {
                const PathSquare s{id++, 2, uint16_t(floor + random() % 6)};
                heap.push(s);
                reference.push(s);
            }
        }
        EXPECT_EQ(heap.size(), reference.size());
    }
}

}  // namespace
