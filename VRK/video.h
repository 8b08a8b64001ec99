/** @file video.h The video layer: the one window and display (640x480, 16-bit pixels in
 *  the game, 8-bit with a palette in the installer), the display's pixel format, the
 *  256-entry palette kept as display pixel values, and the screen blits through which every
 *  window and the mouse cursor reach the screen. Blits may run on any thread; they take the
 *  display mutex. The rest is main thread. */
#pragma once
#include <cstdint>

#include "VRK/pixel.h"

/** Copies a rectangle of pixels to the screen (pitches in pixels). */
using VideoBlitFn = void (*)(const Pixel* source, int32_t sourcePitch, int32_t sourceHeight, int32_t sourceX,
                             int32_t sourceY, int32_t width, int32_t height, int32_t screenX, int32_t screenY);
/** The same, leaving the screen where a source pixel equals key. */
using VideoBlitKeyedFn = void (*)(const Pixel* source, int32_t sourcePitch, int32_t sourceHeight, int32_t sourceX,
                                  int32_t sourceY, int32_t width, int32_t height, int32_t screenX, int32_t screenY,
                                  uint32_t key);

/** The blits in use: the window blit, the plain and the colour-keyed cursor blit (null when
 *  none). The screen dump replaces them for a moment. */
extern VideoBlitFn gWindowBlit;
extern VideoBlitFn gCursorBlit;
extern VideoBlitKeyedFn gCursorBlitKeyed;

/** The video start-up passed to windowInit: the window, the mode, the blits. 0 or -1. */
int videoInit();
/** The display at a size: the one window made when there is none yet, the mode set, the
 *  screen blit installed for windows and cursor; with keyedCursor the cursor also gets the
 *  colour-keyed blit, else the library composes it under the cursor and copies it. 0 or -1. */
int videoStartDisplay(int32_t width, int32_t height, bool keyedCursor);
/** The largest display the installer's build starts. */
constexpr int32_t kVideoMaxWidth = 2048;
constexpr int32_t kVideoMaxHeight = 2048;
/** The size of the running display: 640 x 480 in the game; in the installer the size its
 *  video start-up chose (640 x 480 until one ran). */
int32_t videoScreenWidth();
int32_t videoScreenHeight();
/** Releases the display (the window goes with it on this platform). */
void videoExit();
/** Sets the mode: the game's build takes only 640 x 480 at its own depth, the installer's
 *  any size up to kVideoMaxWidth x kVideoMaxHeight at 8 bits. 0 or -1. */
int videoSetMode(int32_t width, int32_t height, int32_t bits);

/** Palette entries are three bytes, red, green, blue, each 0 to 63. */
void videoSetColor(int index, int red, int green, int blue);
void videoSetColors(const uint8_t* entries, int first, int count);
void videoSetPalette(const uint8_t* entries);
/** 768 bytes of 6-bit red, green, blue, or null when no display is set up. */
const uint8_t* videoGetPalette();

void videoBlit(const Pixel* source, int32_t sourcePitch, int32_t sourceHeight, int32_t sourceX, int32_t sourceY,
               int32_t width, int32_t height, int32_t screenX, int32_t screenY);
void videoBlitKeyed(const Pixel* source, int32_t sourcePitch, int32_t sourceHeight, int32_t sourceX, int32_t sourceY,
                    int32_t width, int32_t height, int32_t screenX, int32_t screenY, uint32_t key);

void videoGetRgbMasks(uint32_t* red, uint32_t* green, uint32_t* blue);
/** Channel shifts of the pixel format: (index of the mask's top bit) - 7. */
void videoGetShifts(int* red, int* green, int* blue);
/** Computes the shifts for a set of masks (the display's, or a test's). */
void videoComputeShifts(uint32_t redMask, uint32_t greenMask, uint32_t blueMask, int* red, int* green, int* blue);
/** The display pixel for 8-bit channel values. */
Pixel videoPixelFromRgb(int red8, int green8, int blue8);
/** The display pixel for an RGB555 colour (the palette index nearest to it in 8-bit mode). */
Pixel videoPixelFromRgb555(uint16_t rgb555);
/** The display pixel of a palette index (16-bit mode: the palette table). */
Pixel videoPaletteToPixel(int index);
/** A pixel at half brightness. */
Pixel videoDarkenPixel(Pixel pixel);
