/** @file screenfixture.h Test fixture of the interface tests that need the game screen:
 *  the UiTest library and resources, then StartScreen (with the display mutex a program has)
 *  and the game's pointer shown; the screen's exit handlers run at the end. Clicks go
 *  through the platform's injected mouse. */
#pragma once
#include <cstdint>
#include <vector>

#include "tests/ui/uifixture.h"

class ScreenUiTest : public UiTest {
protected:
    /** Starts the screen; call after the resources are opened. */
    void startScreen();
    void TearDown() override;
    /** The codes of a click at a screen point (mouse activity left out); the codes read
     *  while the button was down are kept in fPressCodes. */
    std::vector<int32_t> click(int32_t x, int32_t y);
    std::vector<int32_t> fPressCodes;

private:
    bool fOwnDisplayMutex = false;
};
