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
/** Button events the button layer can fall behind by before they are merged. */
constexpr int kMouseButtonEventQueue = 32;

/** A change of the buttons (or a repeated press) as a poll saw it. */
struct MouseButtonEvent {
    int32_t x, y;  // the hot spot
    int raw;       // bit 0 left, bit 1 right
    int state;     // mouseGetButtons bits of that poll
};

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
/** For the button layer, once per check: the oldest button event that polls (of any
 *  thread) have seen and the button layer has not read yet, with the hot spot where it
 *  happened and the raw buttons (bit 0 left, bit 1 right); with none pending, the hot spot
 *  now and the buttons as last polled. The device itself is read only by mousePoll, so the
 *  cursor never loses motion to the button layer. */
void mouseReadButtons(int32_t* x, int32_t* y, int32_t* state);
/** For the game's screen service thread, a reader of its own: the oldest change of the
 *  buttons that polls (of any thread) have seen and this reader has not taken yet, into
 *  out, and 1; 0 when none is pending. Kept apart from the button layer's events, so each
 *  reader sees every press and release once. Under the display mutex. */
int mouseTakeButtonChange(MouseButtonEvent* out);
/** Drops the pending button events (a window drag has consumed them); the event read last
 *  is still there for mouseTakeButtonEdges. */
void mouseFlushButtonEvents();
int mouseCursorTouches(int32_t left, int32_t top, int32_t right, int32_t bottom);
int mouseHotSpotIn(int32_t left, int32_t top, int32_t right, int32_t bottom);
void mouseGetCursorRect(ScreenRect* out);
/** The button state bits (mouseGetButtons bits) of the event mouseReadButtons gave last,
 *  once: the input loop takes them every pass, so each press (and each 250 ms repeat) and
 *  each release is reported once, even when another thread's poll caught it. 0 when the
 *  last read had no event. */
int mouseTakeButtonEdges();
/** What mouseTakeButtonEdges gave last (the menus read it after a -2 input code). */
int mouseLastButtonEvent();
