/** @file inputkit.h Test kit of the game input: the map kit's small world with the game
 *  screen up, the default settings, the main view at zoom 16 over the whole map, the panel
 *  counted as shown, red (local, human) and green teams, effects and voices off, the input
 *  state reset; and helpers
 *  that read what the fakes recorded. */
#pragma once
#include <string>

#include "tests/session/mapview/mapkit.h"

class InputKit : public MapKit {
protected:
    void SetUp() override;
    void TearDown() override;

    /** How many recorded calls (session parts and game screen fakes) begin with the prefix. */
    static int calls(const std::string& prefix);
    /** Selects a unit as the selection sequence would, without its side effects. */
    static void select(UNITINFO* unit);
};

/** The input kit worked as a player works the screen: the pointer shown, mouse and keys
 *  injected through the platform, the service thread's mouse poll run on the test thread,
 *  input steps taken and the world run. */
class PlayKit : public InputKit {
protected:
    void SetUp() override;
    void TearDown() override;

    /** A tank of red that can move. */
    UNITINFO* tank(int16_t x, int16_t y);
    /** The screen point of a square's centre in the main view. */
    static void screenOf(int16_t x, int16_t y, int32_t* sx, int32_t* sy);
    static void pointAt(int16_t x, int16_t y);
    static void pointAtScreen(int32_t sx, int32_t sy);
    /** The service thread's mouse work, once. */
    static void servicePass();
    static void steps(int n);
    /** A button (0 left, 1 right) pressed or released, and one step. */
    static void button(int which, bool down);
    static void click(int which = 0);
    static void key(uint8_t scan, bool down);
    static void tap(uint8_t scan);
    /** Logic passes, each with the path generator. */
    static void runWorld(int passes);
};
