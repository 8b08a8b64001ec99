/** @file colortables.h 16-bit colour for the game: the display's pixel format taken from
 *  its channel masks, the fixed interface colours and caption colour sets, one 256-entry
 *  table of display pixels per palette of every opened resource file, the six shaded map
 *  tables of the world map's palette, and the colour table of a unit sprite with its team's
 *  colour in slot 1. The screen start-up calls InitPixelFormat; the resource files add their
 *  palettes while they are opened (resources.h); the world loader rebuilds the map tables;
 *  the drawing code reads them all. Main thread. */
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/arrays.h"

/** One palette: 256 red, green, blue triples of 8-bit components. */
constexpr size_t kPaletteBytes = 768;
constexpr int kPaletteEntries = 256;
/** Resource files that can carry palettes (resources.h). */
constexpr int kMaxPaletteFiles = 4;
/** Teams with a colour of their own (0-5); gTeamColors has one more, white, for 6. */
constexpr int kColoredTeams = 6;
constexpr int kTeamColorCount = 7;

/** The pixel format (from InitPixelFormat). */
extern uint16_t gRedShift, gGreenShift, gBlueShift;
extern uint16_t gRedLoss, gGreenLoss, gBlueLoss;
/** A pixel p at half brightness is (p >> 1) & gHalfBrightMask. */
extern uint16_t gHalfBrightMask;

/** The named interface colours as display pixels. */
extern uint16_t gColorText, gColorWhite, gColorBlack, gColorRed, gColorGreen, gColorGreen2, gColorDarkGreen,
    gColorBlue, gColorYellow, gColorYellow2, gColorYellow3, gColorLightCyan, gColorOrange, gColorOrange2;
extern uint16_t gTerrainColorLand, gTerrainColorWater, gTerrainColorShore, gTerrainColor8, gTerrainColor16,
    gTerrainColor32;

/** The colours of a caption: the glyph's edge, its body and its shadow. */
struct CaptionColors {
    uint16_t edge;
    uint16_t body;
    uint16_t shadow;
};
extern CaptionColors gCaptionGold, gCaptionGrey, gCaptionBlue, gCaptionGreen, gCaptionOrange;

/** Team colours by team number (6: white). */
extern uint16_t gTeamColors[kTeamColorCount];

/** One 256-entry pixel table per palette of every opened resource file, in file order. */
extern Array<unsigned short*> gPaletteTables;
/** Per resource file number, the index in gPaletteTables of the file's first table. */
extern uint16_t gFilePaletteBase[kMaxPaletteFiles];
/** Per resource file number, how many palettes the file brought. */
extern uint16_t gFilePaletteCount[kMaxPaletteFiles];

/** The map colour tables of the current world. */
extern uint16_t gMapColorsFull[kPaletteEntries], gMapColors65[kPaletteEntries], gMapColors45[kPaletteEntries];
extern uint16_t gMapRedFull[kPaletteEntries], gMapRed65[kPaletteEntries], gMapRed45[kPaletteEntries];

/** Reads the display's masks (windowGetRgbMasks) and sets the pixel format and every named
 *  colour. */
void InitPixelFormat();
/** The same for given masks (the display's, or a test's). */
void InitPixelFormatFromMasks(uint32_t redMask, uint32_t greenMask, uint32_t blueMask);
/** The display pixel of 8-bit components in the current format. */
uint16_t PixelFromRgb(int red, int green, int blue);

/** Converts a palette into 256 pixels; a colour that converts to 0 at an index other than
 *  0 becomes 1, so pixel 0 (transparent) only ever comes from index 0. */
void ConvertPalette(uint16_t* destination, const uint8_t* palette);
/** Appends one converted table per palette of a resource file's palette block (count
 *  palettes of kPaletteBytes each) and records the file's first index and count. False
 *  when the file number is out of range or a table cannot be allocated. */
bool AddResourcePalettes(const uint8_t* palettes, int count, int fileNumber);
/** Frees every table of gPaletteTables and empties it. */
void FreeColorTables();
/** Fills the six map colour tables from a world map's palette. */
void BuildMapColorTables(const uint8_t* palette);
/** The colour table of palette number within a resource file, or null when the file has
 *  no such palette. */
unsigned short* FilePaletteTable(int fileNumber, int paletteNumber);
/** The colour table of a unit sprite (unit type 0-141, which is also its resource id):
 *  the palette named at byte 2 of its sprite data. For a team-coloured type (type flag
 *  0x01000000) entry 1 is first set to the team's colour when useTeam is set and the team
 *  is 0-5, else to 0. Null for a type out of range or an absent sprite; a sprite too short
 *  or naming a palette its file lacks is a damaged resource file (fatal exit 7). */
unsigned short* GetImageColorTable(int unitType, int team, bool useTeam);
