/** @file setuplib.h Library members that only the installer's build (VRK_SETUP_BUILD) has:
 *  the mouse speed factor, font managers registered by the program, the system error box,
 *  the table of video start-ups by mode and the argument-vector builder. In the game's build
 *  this header declares nothing. Main thread. */
#pragma once
#include <cstdint>

#if VRK_SETUP_BUILD

#include "VRK/font.h"
#include "VRK/window.h"
#include "VRK/winmain.h"

/** Multiplies the mouse motion read from the device (truncated toward zero); a factor
 *  outside (0, 2) is ignored. 1.0 at start. */
void mouseSetSpeed(double factor);
double mouseGetSpeed();

/** Registers a program's font manager beside the library's own: 0, or -1 for a null
 *  record, ten managers registered already, a highest id not above the lowest, or an id
 *  range that meets a registered one. */
int fontAddManager(const FontManager* manager);

/** Shows text in a system error box with the arrow pointer visible; 1. */
int windowErrorBox(const char* text);

/** Video start-ups of the installer's window layer, one per mode: 0 when the display runs
 *  in the mode, -1 on failure. The library's display is 640 x 480, so only that size
 *  starts; the other sizes refuse. */
constexpr int kVideoModeCount = 12;
/** The start-up function of a mode (0-11), or null for an unknown mode. */
VideoStartFn videoModeStartFunction(int mode);
/** Start-up for any given size. */
int videoModeInitSize(int32_t width, int32_t height);
int videoModeInit320x200();
int videoModeInit320x240();
int videoModeInit320x400();
int videoModeInit640x400();
int videoModeInit640x480();
int videoModeInit800x600();
int videoModeInit1024x768();
int videoModeInit1280x1024();
/** Modes the library refuses (640 x 240 and the other half-height modes): -1. */
int videoModeRefuse();

/** The library window that holds the button; -1 when the button layer is not started or
 *  the id is unknown. */
int32_t buttonGetWindow(int32_t buttonId);
/** Presses and releases the button by program, as a click does without waiting: each of
 *  the two is drawn, and goes to the button's callback (and, with kButtonCodeWithCallback,
 *  also to the input queue) or, without a callback, its code to the input queue. 0, or -1
 *  as buttonGetWindow. */
int buttonPress(int32_t buttonId);

/** Fills record from a command line split at blanks and tabs (no quoting), argv[0] the
 *  program's own file name: 1, or 0 with the record emptied. */
int argvBuild(CmdLine* record, const char* commandLine);

#endif
