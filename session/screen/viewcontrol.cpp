// The main map view's derived values and whether a unit stands in its visible squares.
#include "session/screen/viewcontrol.h"

#include "world/mapview.h"
#include "world/unit.h"
#include "world/unittype.h"

int16_t gRequestedTilt = 0;
int16_t gViewScrollStep = 0;
int16_t gKeyScrollStep = 0;
int32_t gViewDepth = 0;
uint32_t gViewDepthReciprocal = 0;

int32_t TiltInUse(int32_t zoom, int32_t tilt) {
    if (zoom <= kMinViewZoom) return 0;
    // Whole-number half: a tilt of 45 becomes 22.
    if (zoom == kMinViewZoom + 1) return tilt / 2;
    return tilt;
}

bool IsUnitInView(const UNITINFO* unit) {
    if (!unit) return false;
    const MapViewState& v = gMainView;
    const int32_t x = unit->grid_x, y = unit->grid_y;
    // A building also covers the next column and row, so it counts as soon as either reaches the
    // view: with squareLeft 10, one at grid_x 9 is in view, while a smaller unit there is not.
    if (unit->flags & kBuilding)
        return x <= v.squareRight && y <= v.squareBottom && x + 1 >= v.squareLeft && y + 1 >= v.squareTop;
    return x >= v.squareLeft && x <= v.squareRight && y >= v.squareTop && y <= v.squareBottom;
}
