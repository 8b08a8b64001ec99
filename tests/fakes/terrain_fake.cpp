// The terrain layer and spy-cam slots that the control panel's view centring and buttons read,
// for tests without the map view: the slots a test sets, the rectangles asked for recorded,
// and the flat view's edge squares.
#include <algorithm>
#include <vector>

#include "tests/fakes/session_fake.h"
#include "ui/drawtarget.h"
#include "ui/sessionlinks.h"
#include "world/mapstate.h"

bool gFakeSpyCamSlots[8] = {};
std::vector<Rect> gFakeTileRects;

bool IsSpyCamSlotInUse(int slot) { return slot >= 0 && slot < 8 && gFakeSpyCamSlots[slot]; }
void DrawMapTiles(const Rect& world, bool) { gFakeTileRects.push_back(world); }
void FindViewEdgeSquare(const Rect& world, int32_t* firstColumn, int32_t* firstRow, int32_t* lastColumn,
                        int32_t* lastRow) {
    *firstColumn = std::max(0, world.left / 64);
    *firstRow = std::max(0, world.top / 64);
    *lastColumn = std::clamp(world.right / 64, 0, std::max(0, gMapWidth - 1));
    *lastRow = std::clamp(world.bottom / 64, 0, std::max(0, gMapHeight - 1));
}
