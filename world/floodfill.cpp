// The one flood fill of the program: a span fill over any grid kept as columns.
#include "world/floodfill.h"

#include <algorithm>
#include <vector>

namespace {

/** One element of the fill's work stack. */
struct FloodRun {
    int16_t column;
    int16_t first;
    int16_t end;
};

}  // namespace

QELFloodFill::QELFloodFill(int32_t l, int32_t t, int32_t r, int32_t b, uint8_t conn)
    : connectivity(conn), left(l), top(t), right(r), bottom(b) {}

int16_t QELFloodFill::fill(uint32_t seed) {
    std::vector<FloodRun> stack;
    const int seedX = SquareX(seed);
    const int seedY = SquareY(seed);
    minX = maxX = seedX;
    minY = maxY = seedY;
    int32_t filled = 0;

    const int s = findRunStart(seed, top);
    const int e = findRunEnd(seed, bottom);
    filled += e - s;
    // A run is marked as soon as it is found, before it goes on the stack. Otherwise a
    // neighbouring run could find it again, and its squares would be counted twice.
    markRun(seed, s, e);
    stack.push_back({int16_t(seedX), int16_t(s), int16_t(e)});

    while (!stack.empty()) {
        const FloodRun run = stack.back();
        stack.pop_back();
        if (run.first < minY) minY = run.first;
        if (run.column < minX) minX = run.column;
        if (run.column >= maxX) maxX = run.column;
        if (run.end > maxY) maxY = run.end;

        // The rows to search in both neighbouring columns. With diagonals, a run of rows 3 to 5
        // (end 6) also looks at rows 2 and 6.
        int rangeStart = run.first;
        int rangeEnd = run.end;
        if (connectivity) {
            rangeStart = std::max<int>(top, rangeStart - 1);
            rangeEnd = std::min<int>(bottom, rangeEnd + 1);
        }
        auto scanColumn = [&](int column) {
            int y = rangeStart;
            for (;;) {
                y = skipBlocked(PackSquare(column, y), rangeEnd);
                if (y >= rangeEnd) break;
                // The limits are the rectangle's, not the search range's, because a run that
                // touches the range may reach far beyond it.
                const int rs = findRunStart(PackSquare(column, y), top);
                const int re = findRunEnd(PackSquare(column, y), bottom);
                filled += re - rs;
                markRun(PackSquare(column, rs), rs, re);
                stack.push_back({int16_t(column), int16_t(rs), int16_t(re)});
                y = re;
                if (y >= rangeEnd) break;
            }
        };
        if (run.column > left) scanColumn(run.column - 1);
        if (run.column < right - 1) scanColumn(run.column + 1);
    }
    // Until here maxX is the last filled column; maxY is already exclusive because it comes from
    // run ends.
    ++maxX;
    // Larger fills report 32767 instead of wrapping to a negative count.
    count = int16_t(std::min<int32_t>(filled, INT16_MAX));
    return count;
}
