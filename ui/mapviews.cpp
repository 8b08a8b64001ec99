// The two map views, the spy-cam flag and unit and the frame flags on their own, so that code which only reads or
// sets them (the control panel) does not link the map drawing.
#include "ui/dirtyrects.h"

MapViewState gMainView = [] {
    MapViewState v;
    v.scale = 0;  // accepts no dirty rectangle until the view is set up
    return v;
}();
MapViewState gOverlayView = gMainView;
MapViewState* gMapView = &gMainView;
uint8_t gSpyCamShown = 0;
SmartPointer gSpyCamUnit;
uint8_t gMapRedrawDue = 0;
uint8_t gWholeScreenDirty = 0;
