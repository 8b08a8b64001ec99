/** @file menufixture.h Test fixture of the front-end menus: the game screen started headless
 *  on the virtual clock over the generated data set's resource file, the settings read from
 *  a fresh "qel2.ini", the sound service stopped (the service thread and the input loop's
 *  background process, so that the sound requests a test reads stay queued), every program end caught as ProgramExit, and the demonstration
 *  games' start recorded. */
#pragma once
#include <memory>
#include <vector>

#include "tests/support/exitcatch.h"
#include "tests/support/recordedgame.h"
#include "tests/ui/screenfixture.h"

class MenuTest : public ScreenUiTest {
protected:
    void SetUp() override;
    void TearDown() override;
    /** Writes an empty "save<n>.dmo" for each number. */
    void writeDemos(const std::vector<int>& numbers) const;
    /** The pointer to the screen point, with one input pass to take it. */
    void moveMouseTo(int32_t x, int32_t y);
    /** The number of sound requests queued for the sound. */
    static int queuedSounds(int32_t soundId);

    /** The demonstration numbers StartGame was asked to load, in order. */
    std::vector<int> fDemosPlayed;
    std::unique_ptr<ExitCatcher> fExits;
    /** The network the multiplayer layer sends to and polls while the menus run. */
    RecordedNetworkGame fGame;
    RecordingNet& net() { return fGame.net(); }
};
