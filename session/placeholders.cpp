// Least forms of game-session operations that the game reaches before their owners build
// them. Each says what it will do once built. They are weak definitions: the real operation
// (or a test's fake of it) replaces them at link time without a clash.
#include "world/neighbours.h"

// Will mark the whole visible main view (and an open second view) for redraw; no map is
// shown yet, so nothing needs redrawing.
[[gnu::weak]] void InvalidateMapView() {}
