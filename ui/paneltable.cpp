// The control panel's button table: per row its layout region, caption, up pictures by
// panel kind (the down picture is the next id), caption margins by kind and the effect the
// game screen plays; then layout 6's team-slot buttons and the clan names they show.
#include "ui/controlpanel.h"

namespace {
// Holds the control panel's layout as plain data, with no code of its own. One table describes the
// ordinary buttons and a second the team buttons, and two lists give the clan names and further
// regions. Rows are tied to the panel by their region number, and a button's input code is 1000 +
// region, so End Turn in region 3 gives 1003. This value is the effect of the rows that have none
// of their own.
constexpr int32_t kPanelClick = 3232;
}  // namespace

// Rows are not sorted by region, so a row index is no region number. A picture of -1 means the row
// names none for that kind. End Turn has 395 up and 396 down in kind 0, and 617 and 618 in kind 1.
// A picture id can serve two rows: 395 is also region 33's in kind 2. A row missing from the list
// would be zero-filled, not set to -1.
PanelButtonRow gPanelButtons[kPanelButtonRows] = {
    {5, "Files", {287, 509, 731}, {{0, 2}, {0, 2}, {0, 4}}, kPanelClick},
    {6, "Preferences", {293, 515, 733}, {{0, 2}, {0, 4}, {0, 4}}, kPanelClick},
    {9, nullptr, {-1, -1, -1}, {{0, 0}, {0, 0}, {0, 0}}, kPanelClick},
    {11, "Prev", {-1, -1, -1}, {{0, 2}, {-10, 2}, {0, 0}}, kPanelClick},
    {12, "Done", {-1, -1, -1}, {{0, 3}, {0, 3}, {0, 0}}, kPanelClick},
    {13, "Next", {-1, -1, -1}, {{0, 2}, {10, 2}, {0, 0}}, kPanelClick},
    {15, "Reports", {281, 503, -1}, {{0, 1}, {0, 3}, {0, 0}}, kPanelClick},
    {16, "Goal", {275, 497, -1}, {{0, 1}, {0, 3}, {0, 0}}, kPanelClick},  // "Chat" in a network game
    {71, "Area", {461, 683, -1}, {{0, 0}, {0, 2}, {0, 0}}, kPanelClick},
    {72, "Unit", {467, 689, -1}, {{0, 0}, {0, 2}, {0, 0}}, kPanelClick},
    {74, "Delete", {479, 701, -1}, {{0, 3}, {0, 2}, {0, 0}}, kPanelClick},
    {23, "Survey", {299, 521, 737}, {{1, 1}, {0, 2}, {2, 2}}, 3283},
    {24, "Status", {305, 527, 739}, {{2, 2}, {0, 2}, {2, 2}}, 3277},
    {25, "Colors", {311, 533, 741}, {{3, 2}, {0, 2}, {2, 2}}, 3278},
    {26, "Hits", {317, 539, 743}, {{2, 1}, {0, 0}, {2, 2}}, 3279},
    {27, "Fog", {323, 545, 745}, {{2, 1}, {0, 0}, {2, 2}}, 3279},
    {28, "Range", {329, 551, 747}, {{2, 1}, {0, 0}, {2, 2}}, 3280},
    {29, "Scan", {335, 557, 749}, {{2, 1}, {0, 0}, {2, 2}}, 3281},
    {30, "Grid", {341, 563, 751}, {{2, 1}, {0, 0}, {2, 2}}, 3282},
    {31, "Names", {347, 569, 753}, {{1, 1}, {0, 0}, {2, 2}}, 3284},
    {10, nullptr, {377, 599, -1}, {{0, 0}, {0, 0}, {0, 0}}, kPanelClick},
    {33, nullptr, {383, 605, 395}, {{0, 0}, {0, 0}, {0, 0}}, kPanelClick},  // "Base" in kind 2
    {34, nullptr, {389, 611, -1}, {{0, 0}, {0, 0}, {0, 0}}, kPanelClick},
    {3, "End Turn", {395, 617, -1}, {{0, 2}, {2, 2}, {0, 0}}, kPanelClick},
    {4, "Pause", {401, 623, -1}, {{2, 6}, {2, 2}, {0, 0}}, kPanelClick},
    {47, "Options", {-1, -1, 757}, {{2, 2}, {2, 2}, {2, 2}}, kPanelClick},
    {48, "Material", {-1, -1, 759}, {{2, 2}, {2, 2}, {2, 2}}, kPanelClick},
    {49, "Gold", {-1, -1, 761}, {{2, 2}, {2, 2}, {2, 2}}, kPanelClick},
    {50, "Units", {-1, -1, 763}, {{2, 2}, {2, 2}, {2, 2}}, kPanelClick},
    {63, nullptr, {413, 635, -1}, {{0, 0}, {0, 0}, {0, 0}}, kPanelClick},
    {64, nullptr, {419, 641, -1}, {{0, 0}, {0, 0}, {0, 0}}, kPanelClick},
    {65, nullptr, {425, 647, -1}, {{0, 0}, {0, 0}, {0, 0}}, kPanelClick},
    {66, nullptr, {431, 653, -1}, {{0, 0}, {0, 0}, {0, 0}}, kPanelClick},
    {67, nullptr, {437, 659, -1}, {{0, 0}, {0, 0}, {0, 0}}, kPanelClick},
    {68, nullptr, {443, 665, -1}, {{0, 0}, {0, 0}, {0, 0}}, kPanelClick},
    {69, nullptr, {449, 671, -1}, {{0, 0}, {0, 0}, {0, 0}}, kPanelClick},
    {70, nullptr, {455, 677, -1}, {{0, 0}, {0, 0}, {0, 0}}, kPanelClick},
    {73, "Cycle", {473, 695, -1}, {{0, 2}, {0, 2}, {0, 0}}, kPanelClick},
    {14, "SpyCam", {485, 707, -1}, {{0, 2}, {0, 2}, {0, 0}}, kPanelClick},
};

// The region is 51 + row, and only kind 2 has pictures. Captions count from 1 but slots from 0:
// slot 2 has caption "3" in row 2 (region 53) and its clan in row 8 (region 59, picture 1885).
PanelButtonRow gPanelTeamButtons[kPanelTeamRows] = {
    {51, "1", {-1, -1, 765}, {{2, 2}, {2, 2}, {2, 2}}, kPanelClick},
    {52, "2", {-1, -1, 767}, {{2, 2}, {2, 2}, {2, 2}}, kPanelClick},
    {53, "3", {-1, -1, 769}, {{2, 2}, {2, 2}, {2, 2}}, kPanelClick},
    {54, "4", {-1, -1, 771}, {{2, 2}, {2, 2}, {2, 2}}, kPanelClick},
    {55, "5", {-1, -1, 773}, {{2, 2}, {2, 2}, {2, 2}}, kPanelClick},
    {56, "6", {-1, -1, 775}, {{2, 2}, {2, 2}, {2, 2}}, kPanelClick},
    // Rows 6 to 11 show the clan of team slot row - 6.
    {57, nullptr, {-1, -1, 1881}, {{2, 2}, {2, 2}, {2, 2}}, kPanelClick},
    {58, nullptr, {-1, -1, 1883}, {{2, 2}, {2, 2}, {2, 2}}, kPanelClick},
    {59, nullptr, {-1, -1, 1885}, {{2, 2}, {2, 2}, {2, 2}}, kPanelClick},
    {60, nullptr, {-1, -1, 1887}, {{2, 2}, {2, 2}, {2, 2}}, kPanelClick},
    {61, nullptr, {-1, -1, 1889}, {{2, 2}, {2, 2}, {2, 2}}, kPanelClick},
    {62, nullptr, {-1, -1, 1891}, {{2, 2}, {2, 2}, {2, 2}}, kPanelClick},
};

// Entry 0 is "Random", so the named clans start at index 1.
const char* const kClanNames[10] = {"Random", "Aven",   "Fen",    "Cloaks", "Phemer",
                                    "Kamren", "Elan",   "Aspen",  "Beaker", "Kryllax"};

// None of these regions has a row in either button table. The first eight are 75 + index; the rest
// follow no formula, so their order matters to whatever indexes the list.
const int kPanelWindowRegions[kPanelWindowCount] = {75, 76, 77, 78, 79, 80, 81, 82, 7, 8, 17, 19, 32, 21};
