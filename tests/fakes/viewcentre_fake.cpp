// The main view's centring of the game session, for the test programs of the layers below
// it (the view is centred through the real CenterViewOnUnit): each centre or zoom request
// recorded in the game screen fake's records.
#include "session/screen/viewcontrol.h"
#include "tests/fakes/gamescreen_fake.h"

void SetMapView(int kind, int32_t a, int32_t b, bool) { gFakeViewRequests.push_back({kind, a, b}); }
