/** @file turnkit.h Test fixture of the turn loop, the game tick and the timers: the session
 *  kit (virtual clock, a small land map in a scratch folder, red and green present), the
 *  settings at their defaults, both timers stopped and the recording fakes emptied; helpers
 *  that set the team kinds and drive the clock. */
#pragma once
#include <string>
#include <vector>

#include "tests/session/sessionkit.h"

class TurnKit : public SessionKit {
protected:
    void SetUp() override;
    void TearDown() override;

    /** Team slots 0 to 5 get the kinds (missing ones 0); every team gets a catalogue. */
    static void setKinds(const std::vector<int>& kinds);
    /** Moves the virtual clock on by ms. */
    static void advance(uint32_t ms);
    /** The description in the autosave "save10.<extension>" of the scratch folder, or ""
     *  when there is none. */
    std::string autosaveDescription(const char* extension = "dta") const;
    /** Removes the autosave. */
    void removeAutosave(const char* extension = "dta") const;
};
