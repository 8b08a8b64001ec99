/** @file flowkit.h Test fixture of the game screen's turn flow: the session kit's small land
 *  map on the virtual clock, the settings at their defaults, red (human) and green
 *  (computer) present, no screen (modal questions go to the platform's box, answered by
 *  the test), both timers stopped and the recordings emptied. */
#pragma once
#include <string>
#include <vector>

#include "tests/session/sessionkit.h"

class FlowKit : public SessionKit {
protected:
    void SetUp() override;
    void TearDown() override;
    /** Team slots 0 to 5 get the kinds (missing ones 0), each a catalogue. */
    static void setKinds(const std::vector<int>& kinds);
    /** The texts of the modal boxes shown since SetUp. */
    static std::vector<std::string>& boxes();
    /** The voices queued with the sound manager, in order. */
    static std::vector<int32_t> queuedVoices();
};
