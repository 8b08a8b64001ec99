/** @file mouse.h The library's software mouse cursor: relative motion and two buttons from
 *  the device layer move a cursor drawn over the composed windows, and a small state
 *  machine reports presses (again every 250 ms while held), holds and releases. Polled from
 *  the input loop and from the game's 50 ms service thread; polls and cursor drawing run
 *  under the display mutex. */
#pragma once
#include <cstdint>

#include "VRK/pixel.h"
#include "VRK/rectlist.h"

/** mouseGetButtons bits. */
constexpr int kMouseLeftPressed = 0x01;
constexpr int kMouseRightPressed = 0x02;
constexpr int kMouseLeftHeld = 0x04;
constexpr int kMouseRightHeld = 0x08;
constexpr int kMouseLeftReleased = 0x10;
constexpr int kMouseRightReleased = 0x20;
constexpr uint32_t kMouseRepeatMs = 250;

int mouseInit();
void mouseExit();
/** A null image selects the default cursor. 0, or -1 without memory for the save buffer. */
int mouseSetShape(const Pixel* image, int32_t width, int32_t height, int32_t pitch, int32_t hotX, int32_t hotY,
                  uint32_t transparent);
int mouseSetAnimatedShape(const Pixel* frames, int32_t frameCount, int32_t firstFrame, int32_t width, int32_t height,
                          int32_t hotX, int32_t hotY, uint32_t transparent, uint32_t delayMs);
void mouseShow();
void mouseHide();
void mousePoll();
/** Applies motion and raw buttons (bit 0 left, bit 1 right) to the cursor and the state. */
void mouseApply(int32_t dx, int32_t dy, int32_t rawButtons);
/** The hot spot's screen position. */
void mouseGetPosition(int32_t* x, int32_t* y);
void mouseSetPosition(int32_t x, int32_t y);
int mouseGetButtons();
int mouseIsHidden();
int mouseIsInitialized();
/** Reads the device directly for the button layer: a shadow position moved by the raw
 *  motion, and the raw buttons. */
void mouseReadButtons(int32_t* x, int32_t* y, int32_t* state);
int mouseCursorTouches(int32_t left, int32_t top, int32_t right, int32_t bottom);
int mouseHotSpotIn(int32_t left, int32_t top, int32_t right, int32_t bottom);
void mouseGetCursorRect(ScreenRect* out);
/** The press and release bits (0x33) that polls have produced since the input loop last
 *  took them, so that a click caught by another thread's poll still reaches it once. */
int mouseTakeButtonEdges();
