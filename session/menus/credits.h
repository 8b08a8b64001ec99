/** @file credits.h The lines of the scrolling credits (ShowCredits, mainmenu.h, shows them):
 *  each has a kind that picks its colour and a text. Constant data; main thread. */
#pragma once
#include <cstdint>

/** One credits line: kind 0 and kind 1 have a colour each, another kind keeps the colour of
 *  the line before. */
struct CreditsLine {
    uint8_t kind;
    const char* text;
};

extern const CreditsLine kCreditsLines[];
extern const int kCreditsLineCount;

/** The credits' pictures: eight 160 x 240 cells in a 4 x 2 grid; cells 3 and 6 show each
 *  other's picture. */
constexpr int32_t kCreditsFirstPicture = 3434;
constexpr int kCreditsCells = 8;
constexpr int kCreditsCellWidth = 160;
constexpr int kCreditsCellHeight = 240;
/** The picture of grid cell n (0 to 7). */
constexpr int32_t CreditsCellPicture(int n) {
    return kCreditsFirstPicture + (n == 3 ? 6 : n == 6 ? 3 : n);
}
/** The text area on the screen and the strip the lines scroll in (taller by one line). */
constexpr int32_t kCreditsAreaX = 95, kCreditsAreaY = 125, kCreditsAreaWidth = 450, kCreditsAreaHeight = 230;
constexpr int32_t kCreditsStripHeight = 248;
/** A strip pixel of this value is transparent. */
constexpr uint16_t kCreditsClear = 0x0101;
/** Rows scrolled between two lines, and the time a frame takes. */
constexpr int kCreditsLineRows = 20;
constexpr uint32_t kCreditsFrameMs = 10;
