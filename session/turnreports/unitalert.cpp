// Alerts about units: logged with the unit and its square, tagged for F1, voiced off screen.
#include "session/turnreports/unitalert.h"

#include <cstdio>
#include <string>

#include "core/ticks.h"
#include "media/soundmanager.h"
#include "session/screen/viewcontrol.h"
#include "world/building.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/placement.h"
#include "world/unit.h"
#include "world/unittype.h"

// Turns a unit event into a log line, a remembered tag and, for some cases, a voice. ShowUnitAlert
// overwrites the shared tag with the unit and its place, chooses text and voice by the alert kind,
// then logs the line and plays the voice last. The tag also holds the radar stamp, which outlives
// the single alert and decides when radar alerts are silent. ResetUnitAlerts clears both together,
// while CenterViewOnUnit works without the tag.
UnitAlertTag gUnitAlertTag;

namespace {

/** The message log's kind of the alert line. */
constexpr int kAlertLogKind = 1;
constexpr int32_t kRadarVoice = 2088;
constexpr int32_t kFrozenAttackedVoice = 2111, kBuildingAttackedVoice = 2122, kUnitAttackedVoice = 2085;
constexpr int32_t kDestroyedVoice = 2086, kCapturedVoice = 2078, kDisabledVoice = 2080;
constexpr int32_t kCaptureTriedFirst = 2073, kCaptureTriedLast = 2075, kDisableTriedVoice = 2073;

}  // namespace

void ResetUnitAlerts() { gUnitAlertTag = UnitAlertTag(); }

void ShowUnitAlert(UNITINFO* unit, int kind) {
    if (!unit || kind < kAlertInRadarRange || kind > kAlertDisableTried) return;
    // A game being loaded rebuilds what its teams see: nothing there is news to the player.
    if (gGameState == kGameStateLoading) return;
    UnitAlertTag& tag = gUnitAlertTag;
    tag.unit = unit;
    tag.x = unit->x;
    tag.y = unit->y;
    const bool onScreen = IsUnitInView(unit);
    const char* pattern = "";
    int32_t first = -1, last = -1;
    switch (kind) {
    case kAlertInRadarRange: {
        pattern = "Enemy %s in radar range.";
        const uint32_t now = GetTicks();
        // The unsigned difference stays right when the tick counter wraps, and radarStamped keeps
        // a stamp of 0 from passing for an earlier alert. A gap of exactly 5000 is still silent;
        // 5001 speaks.
        if (!onScreen && (!tag.radarStamped || now - tag.radarStamp > kRadarAlertQuietMs)) first = kRadarVoice;
        tag.radarStamped = true;
        // Silent alerts renew the stamp too, so a steady stream of contacts stays quiet until a
        // real gap occurs.
        tag.radarStamp = now;
        break;
    }
    case kAlertAttacked:
        if (unit->hits != 0) {
            pattern = "%s under attack!";
            if (!onScreen)
                first = (unit->status & kStatusFrozen)  ? kFrozenAttackedVoice
                        : (unit->flags & kStationary) ? kBuildingAttackedVoice
                                                       : kUnitAttackedVoice;
        } else {
            pattern = "%s has been destroyed!";
            if (!onScreen) {
                // Emptying the tag here also drops the F1 hint below, but the radar stamp is
                // carried over so that a loss does not end the radar quiet time.
                tag = UnitAlertTag{SmartPointer(), -1, 0, tag.radarStamped, tag.radarStamp};
                first = kDestroyedVoice;
            }
        }
        break;
    case kAlertCaptured: pattern = "%s has been captured!"; first = kCapturedVoice; break;
    case kAlertDisabled: pattern = "%s has been disabled!"; first = kDisabledVoice; break;
    case kAlertCaptureTried:
        pattern = "Attempt to capture %s!";
        first = kCaptureTriedFirst;
        last = kCaptureTriedLast;
        break;
    default: pattern = "Attempt to disable %s!"; first = kDisableTriedVoice; break;
    }
    const char* name = unit->unit_type >= 0 && unit->unit_type < kUnitTypeCount ? gUnitTypes[unit->unit_type].singularName : "";
    char text[160];
    std::snprintf(text, sizeof text, pattern, name);
    std::string line = text;
    if (tag.unit.isNotNull()) line += " Press F1.";
    LogAndShowMessage(line.c_str(), kAlertLogKind, unit, PackSquare(unit->grid_x, unit->grid_y));
    // A first of -1 means no voice, and a last of -1 means a single voice, passed as both ends of
    // the range.
    if (first >= 0) gSoundManager.playVoice(first, last >= 0 ? last : first, kAlertVoicePriority);
}

void CenterViewOnUnit(UNITINFO* unit) {
    if (!unit) return;
    int16_t x = unit->x, y = unit->y;
    ProjectPointToScreen(x, y, unit->z);
    SetMapView(kViewCentre, x, y, true);
}
