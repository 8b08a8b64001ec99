// The start-location rules of the choice: a map click takes the square for the choosing
// team, and the square zones of two teams' start squares are compared.
#include <algorithm>
#include <cstdlib>

#include "core/settings.h"
#include "session/game/gamestart.h"
#include "ui/cursors.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/teams.h"

namespace {
constexpr int32_t kSquareCentre = 32;
constexpr int kSavedZoom = 0, kSavedTilt = 1, kSavedCentreX = 2, kSavedCentreY = 3;
}  // namespace

void HandleStartLocationClick(int16_t x, int16_t y) {
    const int team = gTurnTeam;
    if (team < 0 || team >= kPlayerTeamCount) return;
    gStartLocations[team].x = int16_t(x);
    gStartLocations[team].y = int16_t(y);
    int16_t* view = gTeams[team].saved_view;
    view[kSavedCentreX] = int16_t(x * kPixelsPerSquare + kSquareCentre);
    view[kSavedCentreY] = int16_t(y * kPixelsPerSquare + kSquareCentre);
    view[kSavedZoom] = kZoomInTarget;
    view[kSavedTilt] = 0;
    if (GetCursorShape() == kCursorMove) {  // the cursor of an allowed start square
        gGameState = kGameStateStartChosen;
        PlayEffectSound(kStartAcceptedEffect);
    } else {
        PlayEffectSound(kStartRefusedEffect);
        ShowMessage("Select starting location.", 0, 0, 0, 0);
    }
}

int CheckStartLocationDistance(int a, int b) {
    if (a < 0 || a >= kStartLocationCount || b < 0 || b >= kStartLocationCount) return kStartAccepted;
    const StartLocation& first = gStartLocations[a];
    const StartLocation& second = gStartLocations[b];
    if (first.cargo.count() == 0) return kStartAccepted;
    // A square zone: the larger of the two distances decides.
    const int distance = std::max(std::abs(first.x - second.x), std::abs(first.y - second.y));
    if (distance <= gSettings.getInt(kSettingExcludeRange)) return kStartInExclusionZone;
    if (distance <= gSettings.getInt(kSettingProximityRange) &&
        !(first.status == kStartKeptInProximity && second.status == kStartKeptInProximity))
        return kStartInProximityZone;
    return kStartAccepted;
}
