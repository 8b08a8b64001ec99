// The frame's deferred screen and sound requests, carried out once per logic step after the
// units have run (the units request them while they step).
#include "media/soundmanager.h"
#include "media/unitvoices.h"
#include "session/game/gametick.h"
#include "session/screen/unitpanel.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/unit.h"
#include "ui/unitpanels.h"

namespace {

/** The voice event of a unit's report. */
constexpr int32_t kReportVoiceEvent = 3;

/** Whether the unit is still in the game (a unit removed during the step has left the id
 *  index); units without an id are taken as they are. */
UNITINFO* stillInGame(const SmartPointer& p) {
    auto* u = p.as<UNITINFO>();
    if (!u || u->id == kNoUnitId) return u;
    return gUnitsById.findUnit(u->id) == u ? u : nullptr;
}

}  // namespace

void DeferredUiUpdate::apply() {
    // The requests are taken first: a unit gone during the step is held here until the end.
    const uint32_t requested = flags;
    const SmartPointer toSelect = unit;
    const SmartPointer sounding = soundUnit;
    UNITINFO* selected = gSelectedUnit.as<UNITINFO>();
    if ((requested & (kDeferRefreshSelectedPanel | kDeferRefreshPanelWithVoice)) && selected) {
        DrawUnitInfoPanel(selected);
        if (requested & kDeferRefreshPanelWithVoice) {
            PlayUnitVoice(selected, kReportVoiceEvent);
            PlayCueForUnitDamage(selected);
        }
    }
    if (requested & kDeferSelectHeldUnit) {
        if (UNITINFO* u = stillInGame(toSelect)) SelectUnit(u);
    }
    if ((requested & kDeferRefreshEconomy) && !gInBackgroundTick) DrawMiningPanel();
    if (requested & kDeferPlayVoice) gSoundManager.playVoice(firstVoice, lastVoice, 0);
    if (requested & kDeferPlayUnitSound) {
        if (UNITINFO* u = stillInGame(sounding)) gSoundManager.playUnitSound(u, soundEvent, soundFlag != 0);
    }
    selected = gSelectedUnit.as<UNITINFO>();
    if ((requested & kDeferTrackUnitSound) && selected) gSoundManager.trackUnit(selected);
    if ((requested & kDeferAdvanceSelection) && selected) AdvanceAutoSelect(selected);
    flags = 0;
    unit.release();
    soundUnit.release();
}
