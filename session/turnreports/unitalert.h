/** @file unitalert.h Alerts about the local player's units and the enemies they meet
 *  (ShowUnitAlert, declared for the game world in world/neighbours.h): a line in the message
 *  log, the tagged unit that the F1 key jumps to, and a voice when the unit is off screen.
 *  Also the view's centring on a unit (CenterViewOnUnit, world/neighbours.h). Main thread. */
#pragma once
#include <cstdint>

#include "core/smartobject.h"

class UNITINFO;

/** Alert kinds. */
enum UnitAlertKind : int {
    kAlertInRadarRange = 0,
    kAlertAttacked = 1,   ///< destroyed when the unit has no hits left
    kAlertCaptured = 2,
    kAlertDisabled = 3,
    kAlertCaptureTried = 4,
    kAlertDisableTried = 5,
};
/** Radar alerts closer together than this are silent. */
constexpr uint32_t kRadarAlertQuietMs = 5000;
/** The voices' priority. */
constexpr int16_t kAlertVoicePriority = 40;

/** The unit of the last alert and where it was (pixels); x -1 when none is tagged. */
struct UnitAlertTag {
    SmartPointer unit;
    int32_t x = -1;
    int32_t y = 0;
    bool radarStamped = false;  ///< a radar alert has been given
    uint32_t radarStamp = 0;    ///< tick of the last radar alert
};
extern UnitAlertTag gUnitAlertTag;

/** Forgets the tag and the radar stamp (game start). */
void ResetUnitAlerts();
