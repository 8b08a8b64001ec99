/** @file textdraw.h Text for the game's windows on top of the library's bitmap fonts: a text
 *  split into lines of a pixel width (over-long words hyphenated), word-wrapped text drawn in
 *  a box (centred or not, clipped or not), and bevelled text whose strokes get an under
 *  colour and a drop shadow. Everything uses the current font (fontSet) and writes only
 *  inside the surface its target lies in. Main thread. */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "VRK/pixel.h"
#include "ui/drawtarget.h"

/** Bit 16 of a text colour: passed to the font as its shadow flag, and each line one pixel
 *  taller. */
constexpr uint32_t kTextColorShadowFlag = 0x10000;

/** The lines of the text in the width, at most maxLines (more words join the last line);
 *  empty for an empty text or maxLines 0. */
std::vector<std::string> SplitTextLines(const char* text, int32_t maxLines, int32_t width);

/** Word-wrapped text in the box (x, y, width, height): as many lines as fit, each starting
 *  at x or centred across, the block at y or centred down. */
void DrawTextInBox(Pixel* pixels, int32_t pitch, const char* text, int32_t x, int32_t y, int32_t width,
                   int32_t height, uint32_t colour, bool centreAcross, bool centreDown);
/** The same, centred down, showing only the part of the box inside the clip. */
void DrawTextInBoxClipped(Pixel* pixels, int32_t pitch, const char* text, const Rect& box, const Rect& clip,
                          uint32_t colour, bool centreAcross);

/** One line of bevelled text at (x, y), at most width wide (centred when asked): colour
 *  value = text colour | under colour << 16. Characters that no longer fit end the line. */
void DrawTextLine(const DrawTarget& target, const char* text, int32_t x, int32_t y, int32_t width, bool centred,
                  uint32_t colourValue, Pixel shadow);
/** Word-wrapped bevelled text in the box. */
void DrawOutlinedText(const DrawTarget& target, const char* text, int32_t x, int32_t y, int32_t width,
                      int32_t height, bool centreAcross, bool centreDown, uint32_t colourValue, Pixel shadow);

/** A rectangle of a menu with its label. */
struct LabelledRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    const char* text = nullptr;
};
/** The label word-wrapped in its rectangle; nothing for a missing or empty text. */
void DrawTextInRect(const DrawTarget& target, const LabelledRect& rect, uint32_t colour, bool centreAcross,
                    bool centreDown);
