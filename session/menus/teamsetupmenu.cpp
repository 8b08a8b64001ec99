// The game options menu that comes before every game.
#include "session/menus/teamsetupmenu.h"

#include <array>
#include <memory>

#include "VRK/font.h"
#include "VRK/mouse.h"
#include "VRK/window.h"
#include "core/colortables.h"
#include "core/settings.h"
#include "session/menus/menuloop.h"
#include "session/game/savedgame.h"
#include "ui/button.h"
#include "ui/drawtarget.h"
#include "ui/gamescreen.h"
#include "ui/imagebuffer.h"
#include "ui/imagedraw.h"
#include "ui/layouttable.h"
#include "ui/textdraw.h"

namespace {

// ---------------------------------------------------------------------------------------
// The page's table: 54 option buttons in 15 groups, then Cancel and Done.

constexpr int kButtonCount = OptionsMenu::kButtonCount;
constexpr int kCancelButton = OptionsMenu::kCancelButton;
constexpr int kDoneButton = OptionsMenu::kDoneButton;
constexpr int32_t kOptionsPicture = 3415;
constexpr int32_t kSoundOption = 3265;
constexpr int32_t kSoundCancel = 3238;
constexpr int32_t kSoundDone = 3240;
constexpr int32_t kCancelImage = 825;
constexpr int32_t kDoneImage = 823;
constexpr int16_t kCancelX = 458, kDoneX = 551, kCloseButtonsY = 451;
constexpr int kTitleFont = 1;
constexpr int kLabelFont = 5;
constexpr int kLabelIndent = 3;

/** One group of option buttons: rows of one column, each a hot area over its label. */
struct OptionGroupRow {
    // Button number of the top row. The groups number their buttons without gaps, so each group
    // starts where the one before it ends.
    int first;
    int count;
    int16_t left, right;  ///< inclusive
    int16_t top;          ///< the first row's top
    int16_t rowHeight;    ///< rows follow each other at this step, each this high
    int16_t setting;
    std::array<const char*, 6> labels;
    // The value stored in the setting for each row. FramedOption relies on these rising from row
    // to row.
    std::array<int32_t, 6> values;
};

// Must keep the order of kGroups: the enumerators index that table, onOption turns a row's
// position back into one of them, and the flag groups are recognised by being last.
enum GroupIndex : int {
    kGroupOpponent, kGroupTurnLimit, kGroupEndTurn, kGroupPause, kGroupPlayMode, kGroupLineOfSight,
    kGroupStartGold, kGroupRaw, kGroupGold, kGroupAlien, kGroupVictory, kGroupFlagType, kGroupFlagStart,
    kGroupFlagCount, kGroupFlagTime, kGroupCount,
};

// The pause group covers the same screen area as the two turn timer groups; the play mode decides
// which of them is drawn and enabled.
const OptionGroupRow kGroups[kGroupCount] = {
    {0, 6, 21, 175, 70, 13, kSettingOpponent, {"Clueless", "Apprentice", "Average", "Expert", "Master", "God"},
     {0, 1, 2, 3, 4, 5}},
    {6, 5, 240, 317, 83, 13, kSettingTimer, {"No Limit", "60 seconds", "120", "240", "360"}, {0, 60, 120, 240, 360}},
    {11, 5, 318, 396, 83, 13, kSettingEndturn, {"None", "15 seconds", "30", "60", "90"}, {0, 15, 30, 60, 90}},
    {16, 5, 240, 396, 70, 13, kSettingPauseMaxTime, {"None", "30 seconds", "60", "120", "No Limit"},
     {0, 30, 60, 120, 10000}},
    {21, 3, 463, 616, 70, 13, kSettingPlayMode, {"Turn Based", "Simultaneous Moves", "Real Time"}, {0, 1, 2}},
    {24, 2, 21, 91, 223, 13, kSettingLineOfSight, {"Disabled", "Enabled"}, {0, 1}},
    {26, 5, 250, 396, 210, 13, kSettingStartGold, {"None", "Low", "Normal", "High", "Too Much!"},
     {0, 50, 150, 200, 250}},
    {31, 3, 463, 539, 237, 13, kSettingRawResource, {"Poor", "Medium", "Rich"}, {0, 1, 2}},
    {34, 3, 539, 616, 237, 13, kSettingGoldResource, {"Poor", "Medium", "Rich"}, {0, 1, 2}},
    {37, 3, 92, 175, 223, 13, kSettingAlienLife, {"None", "Rare", "Common"}, {0, 1, 2}},
    {40, 5, 21, 200, 361, 12, kSettingVictoryType,
     {"Kill All Mining Stations", "Kill All Enemy Units", "Capture The Flag", "Kill All Animals",
      "Custom Victory Conditions"},
     {0, 1, 2, 3, 4}},
    {45, 2, 212, 300, 361, 12, kSettingFlagType, {"Mobile", "Stationary"}, {0, 1}},
    {47, 2, 312, 400, 361, 12, kSettingFlagStart, {"At Base", "Random"}, {0, 1}},
    {49, 2, 412, 500, 361, 12, kSettingFlagCount, {"Majority", "All"}, {0, 1}},
    {51, 3, 512, 600, 361, 12, kSettingFlagTime, {"2 Minutes", "Immediate", "At Base"}, {0, 1, 2}},
};
/** The number shown beside each starting-credit option: its value. */
constexpr const char* kStartGoldNumbers[] = {"0", "50", "150", "200", "250"};

/** The victory type that a capture-the-flag game has. */
constexpr int32_t kVictoryFlags = 2;

// Null for Cancel and Done, which belong to no group; callers use that to tell them from the
// options.
const OptionGroupRow* groupOf(int button) {
    for (const OptionGroupRow& g : kGroups)
        if (button >= g.first && button < g.first + g.count) return &g;
    return nullptr;
}

// The right and bottom edges are exclusive. Row 2 of the opponent group gives left 21, top 70 + 2
// * 13 = 96, right 176 and bottom 109.
Rect buttonRect(const OptionGroupRow& g, int row) {
    const int32_t top = g.top + row * g.rowHeight;
    return Rect{g.left, top, g.right + 1, top + g.rowHeight};
}

/** A heading of the page: its text in a box (inclusive corners). */
struct Heading {
    const char* text;
    int16_t left, top, right, bottom;
};
constexpr Heading kTitle{"Options Menu", 152, 6, 481, 31};
constexpr Heading kOpponentTitle{"Computer Opponent", 21, 49, 175, 69};
constexpr Heading kTimersTitle{"Turn Timers", 240, 49, 396, 69};
constexpr Heading kTurnLimitHeading{"Turn Limit", 240, 70, 317, 85};
constexpr Heading kEndTurnHeading{"End Turn", 318, 70, 396, 85};
constexpr Heading kPauseTitle{"Pause Time", 240, 49, 396, 69};
constexpr Heading kPlayModeTitle{"Play Mode", 463, 49, 616, 69};
constexpr Heading kLineOfSightTitle{"Line of sight", 21, 183, 91, 215};
constexpr Heading kAlienTitle{"Alien Animals", 92, 183, 175, 215};
constexpr Heading kStartGoldTitle{"Starting Credit", 240, 183, 396, 203};
constexpr Heading kResourcesTitle{"Resource Levels", 463, 183, 616, 203};
constexpr Heading kRawHeading{"Raw Material", 463, 210, 539, 235};
constexpr Heading kGoldHeading{"Gold", 540, 210, 616, 235};
constexpr Heading kVictoryTitle{"Victory Conditions", 241, 328, 400, 348};
constexpr Heading kObjectivesHeading{"Mission Objectives", 21, 346, 200, 359};
constexpr Heading kFlagHeadings[] = {
    {"Flag Types", 212, 346, 300, 359}, {"Placement", 312, 346, 400, 359},
    {"Number", 412, 346, 500, 359},     {"Timing", 512, 346, 600, 359},
};

/** The section backgrounds grabbed when the page opens (inclusive corners). */
enum Section : int {
    kSectionOpponent, kSectionTimers, kSectionPlayMode, kSectionSightAliens, kSectionStartGold, kSectionResources,
    kSectionVictory, kSectionMiddle, kSectionRight,
};
constexpr int kSectionCount = OptionsMenu::kSectionCount;
// Reuses Heading for its corners alone, so the texts are null. The order is that of Section.
constexpr Heading kSections[kSectionCount] = {
    {nullptr, 19, 48, 177, 151},   {nullptr, 240, 48, 399, 151},  {nullptr, 461, 48, 619, 151},
    {nullptr, 19, 185, 177, 288},  {nullptr, 240, 185, 399, 288}, {nullptr, 461, 185, 619, 288},
    {nullptr, 19, 324, 619, 427},  {nullptr, 230, 324, 410, 427}, {nullptr, 435, 324, 618, 427},
};

/** The settings the page clamps, with their tops. */
struct ClampRow {
    int16_t setting;
    int32_t top;
    bool victory;  ///< clamped and put back only outside the network games
};
// The lower bound is 0 for each row. The position in this table is also the index into remembered,
// where open keeps the value that Cancel puts back.
constexpr ClampRow kClamps[] = {
    {kSettingPlayMode, 2, false},       {kSettingLineOfSight, 1, false}, {kSettingTimer, 360, false},
    {kSettingEndturn, 90, false},       {kSettingPauseMaxTime, 10000, false}, {kSettingStartGold, 250, false},
    {kSettingOpponent, 5, false},       {kSettingRawResource, 2, false}, {kSettingGoldResource, 2, false},
    {kSettingAlienLife, 2, false},      {kSettingVictoryType, 4, true},  {kSettingFlagType, 1, true},
    {kSettingFlagStart, 1, true},       {kSettingFlagCount, 1, true},    {kSettingFlagTime, 2, true},
};
// Ties the table to the menu's own count, so a row added here without raising kClampCount stops
// the build.
static_assert(sizeof kClamps / sizeof kClamps[0] == OptionsMenu::kClampCount);
constexpr int kClampCount = OptionsMenu::kClampCount;

bool networkMode(int mode) { return mode == kOptionsNetworkNew || mode == kOptionsNetworkSaved; }

void setIfChanged(int row, int32_t value) {
    if (gSettings.getInt(row) != value) gSettings.setInt(row, value);
}

// A hot-seat game is held to turn-based play: open, offered and onOption each test this.
bool hotSeatGame() { return gSettings.getInt(kSettingGameFileType) == kFileHotSeat; }

// ---------------------------------------------------------------------------------------
// Drawing of the page.

void toScreen() { windowDraw(GetScreenWindow()); }

// Paints the grabbed background over the section, which wipes the old labels and frame. Each
// section's draw method calls it first; otherwise a new frame would appear beside the old one.
void restore(const OptionsMenu& m, Section s) {
    if (m.region) m.sections[s].draw(*m.region);
}

// Grey takes precedence over black; with neither, the normal text colour with a shadow is used.
// The font is global, so the previous one is put back at the end.
void heading(const OptionsMenu& m, const Heading& h, bool black, bool grey = false) {
    if (!m.region) return;
    const int previous = fontGetCurrent();
    fontSet(kLabelFont);
    const uint32_t colour = grey ? PixelFromRgb(128, 128, 128) : black ? gColorBlack : gColorText | kTextColorShadowFlag;
    DrawTextInBox(m.region->pixels, m.region->pitch, h.text, h.left, h.top, h.right - h.left + 1, h.bottom - h.top + 1,
                  colour, true, true);
    fontSet(previous);
}

// Rows the mode does not offer get no label, though their place in the column stays empty rather
// than closing up. Without a region or a text height function nothing is drawn.
void labels(const OptionsMenu& m, const OptionGroupRow& g, bool grey) {
    if (!m.region || !gTextHeight) return;
    const int previous = fontGetCurrent();
    fontSet(kLabelFont);
    const CaptionColors colours = grey ? CaptionColors{PixelFromRgb(128, 128, 128), PixelFromRgb(43, 43, 43),
                                                       gCaptionGold.shadow}
                                       : gCaptionGold;
    // Packs two colours into one value: the edge in the low 16 bits, the body in the high 16.
    const uint32_t value = uint32_t(colours.edge) | (uint32_t(colours.body) << 16);
    for (int i = 0; i < g.count; ++i) {
        if (!m.offered(g.first + i)) continue;
        const Rect r = buttonRect(g, i);
        // Centres the line in its row: with a row 13 high and text 9 high, it starts 2 pixels
        // below the row's top.
        const int32_t y = r.top + (r.bottom - r.top - gTextHeight()) / 2;
        DrawTextLine(*m.region, g.labels[size_t(i)], r.left + kLabelIndent, y, r.right - r.left - kLabelIndent, false,
                     value, colours.shadow);
        if (g.setting == kSettingStartGold && gTextWidth) {
            const char* number = kStartGoldNumbers[i];
            // Aligns the credit number to the right edge, less the indent: with the edge at 397
            // and a number 18 wide, x is 397 - 3 - 18 = 376.
            const int32_t x = r.right - kLabelIndent - gTextWidth(number);
            DrawTextLine(*m.region, number, x, y, r.right - x, false, value, colours.shadow);
        }
    }
    fontSet(previous);
}

// Marks the row that stands for the setting's current value, read afresh each time, so the setting
// must be written before the group is redrawn. No frame appears when no row matches or the
// matching row is not offered.
void frame(const OptionsMenu& m, const OptionGroupRow& g) {
    if (!m.region) return;
    const int framed = FramedOption(g.first, g.count, gSettings.getInt(g.setting));
    if (framed < 0 || !m.offered(framed)) return;
    // The rectangle has exclusive edges; taking 1 off right and bottom gives the button's last
    // column and row.
    Rect r = buttonRect(g, framed - g.first);
    r.right -= 1;
    r.bottom -= 1;
    FrameRect(*m.region, r, gColorText);
}

void drawGroup(const OptionsMenu& m, const OptionGroupRow& g) {
    labels(m, g, false);
    frame(m, g);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The menu record.

void OptionsMenu::drawOpponent() const {
    restore(*this, kSectionOpponent);
    heading(*this, kOpponentTitle, false);
    drawGroup(*this, kGroups[kGroupOpponent]);
}

// Play mode 2, real time, has no turns to limit, so the pause choices take the place of both timer
// columns. A change of play mode must therefore redraw this section as well.
void OptionsMenu::drawTimers() const {
    restore(*this, kSectionTimers);
    if (gSettings.getInt(kSettingPlayMode) == 2) {
        heading(*this, kPauseTitle, false);
        drawGroup(*this, kGroups[kGroupPause]);
        return;
    }
    heading(*this, kTimersTitle, false);
    heading(*this, kTurnLimitHeading, true);
    heading(*this, kEndTurnHeading, true);
    drawGroup(*this, kGroups[kGroupTurnLimit]);
    drawGroup(*this, kGroups[kGroupEndTurn]);
}

void OptionsMenu::drawPlayMode() const {
    restore(*this, kSectionPlayMode);
    heading(*this, kPlayModeTitle, false);
    drawGroup(*this, kGroups[kGroupPlayMode]);
}

void OptionsMenu::drawSightAndAliens() const {
    restore(*this, kSectionSightAliens);
    heading(*this, kLineOfSightTitle, false);
    drawGroup(*this, kGroups[kGroupLineOfSight]);
    // The background has been restored by now, so without the alien group its half of the section
    // simply stays bare.
    if (!OptionGroupOffered(OptionGroup::kAlienLife, mode)) return;
    heading(*this, kAlienTitle, false);
    drawGroup(*this, kGroups[kGroupAlien]);
}

void OptionsMenu::drawStartGold() const {
    restore(*this, kSectionStartGold);
    heading(*this, kStartGoldTitle, false);
    drawGroup(*this, kGroups[kGroupStartGold]);
}

void OptionsMenu::drawResources() const {
    restore(*this, kSectionResources);
    heading(*this, kResourcesTitle, false);
    heading(*this, kRawHeading, true);
    heading(*this, kGoldHeading, true);
    drawGroup(*this, kGroups[kGroupRaw]);
    drawGroup(*this, kGroups[kGroupGold]);
}

// May change the setting as well as draw: in a mode with three rows, a stored victory type of 4
// becomes 0 before the frame is placed.
void OptionsMenu::drawVictory() const {
    // Outside network games a victory type the mode does not offer falls back to the first.
    if (!networkMode(mode) && gSettings.getInt(kSettingVictoryType) >= VictoryRowsOffered(mode))
        setIfChanged(kSettingVictoryType, 0);
    restore(*this, kSectionVictory);
    heading(*this, kVictoryTitle, false);
    heading(*this, kObjectivesHeading, true);
    drawGroup(*this, kGroups[kGroupVictory]);
    // Custom games have no flag choices, so their headings and labels are left out altogether
    // rather than greyed.
    if (mode == kOptionsCustom) return;
    // The flag groups are always labelled from here on, but are grey and unframed unless capture
    // the flag is chosen. Their buttons stay enabled, so a click still stores the value.
    const bool flags = gSettings.getInt(kSettingVictoryType) == kVictoryFlags;
    for (const Heading& h : kFlagHeadings) heading(*this, h, true, !flags);
    for (int g = kGroupFlagType; g <= kGroupFlagTime; ++g) {
        labels(*this, kGroups[g], !flags);
        if (flags) frame(*this, kGroups[g]);
    }
}

// The common test for labels, frames, button state and clicks, so that what is shown and what can
// be chosen agree. It does not cover groups that a mode leaves out as a whole; open decides those.
bool OptionsMenu::offered(int button) const {
    const OptionGroupRow* g = groupOf(button);
    if (!g) return button == kCancelButton || button == kDoneButton;
    if (g == &kGroups[kGroupVictory]) return button - g->first < VictoryRowsOffered(mode);
    // Compares positions in kGroups: the four flag groups are its last rows, so one comparison
    // covers them.
    if (g >= &kGroups[kGroupFlagType]) return mode != kOptionsCustom;
    // Leaves just the first row, Turn Based, in a hot-seat game.
    if (g == &kGroups[kGroupPlayMode] && hotSeatGame()) return button == g->first;
    return true;
}

// Expects Cancel, Done or a button that belongs to a group, because the group is used without a
// null check. Option buttons have no picture or caption; their labels are drawn separately on the
// page.
void OptionsMenu::createButton(int n) {
    Button* b = nullptr;
    int32_t hotKey = 0;
    if (n == kCancelButton || n == kDoneButton) {
        const bool done = n == kDoneButton;
        const int16_t x = done ? kDoneX : kCancelX;
        b = CreateMenuButton(record, n,
                             MenuButtonLook{x, kCloseButtonsY, x, kCloseButtonsY, done ? kDoneImage : kCancelImage,
                                            done ? "Done" : "Cancel", done ? kSoundDone : kSoundCancel});
        hotKey = done ? kMenuKeyEnter : kMenuKeyEsc;
    } else {
        const OptionGroupRow* g = groupOf(n);
        const Rect r = buttonRect(*g, n - g->first);
        b = CreateMenuButton(record, n,
                             MenuButtonLook{int16_t(r.left), int16_t(r.top), int16_t(r.right - 1), int16_t(r.bottom - 1),
                                            -1, nullptr, kSoundOption});
    }
    // The handler keeps a pointer to this menu, so the menu must stay in place and alive for as
    // long as the record can call it.
    record.addRow(kMenuCodeBase + n, hotKey, [this](int32_t code) { onOption(code); });
    // Rows that the mode withholds inside an existing group, such as the last three victory types
    // of a custom game, still get a button, but a disabled one.
    if (b && !offered(n)) b->setEnabled(false, false);
}

// The turn timer buttons, 6 to 15, and the pause buttons, 16 to 20, overlap on the screen, so
// exactly one of the two sets is enabled. Each range ends at the first button of the following
// group.
void OptionsMenu::enableTimerRows() {
    const bool realTime = gSettings.getInt(kSettingPlayMode) == 2;
    for (int n = kGroups[kGroupTurnLimit].first; n < kGroups[kGroupPause].first; ++n)
        if (Button* b = record.button(n)) b->setEnabled(!realTime, false);
    for (int n = kGroups[kGroupPause].first; n < kGroups[kGroupPlayMode].first; ++n)
        if (Button* b = record.button(n)) b->setEnabled(realTime, false);
}

// Prepares the settings, then the buttons, then the drawing. The order matters in several places,
// noted at the steps below.
void OptionsMenu::open(int openMode) {
    mode = openMode;
    // Clamping comes before the values are remembered, so Cancel returns to values within range.
    // Network games leave the victory and flag rows untouched.
    ClampOptionSettings(!networkMode(mode));
    for (int i = 0; i < kClampCount; ++i) remembered[i] = gSettings.getInt(kClamps[i].setting);
    region = GetLayoutRegion(kRegionWholeScreen);
    // A region without pixels counts as none: the drawing is skipped, while the buttons are still
    // created.
    if (region && !region->pixels) region = nullptr;
    record.accepted = record.cancelled = false;
    record.lobby = MenuLobby::kFollow;
    mouseHide();
    if (region) DrawImageResource(kOptionsPicture, region, region->pitch, false, 0, 0);
    // Comes after the values were remembered, so Cancel brings back the play mode that was set
    // before a hot-seat game forced it to turn based.
    if (hotSeatGame()) setIfChanged(kSettingPlayMode, 0);
    for (int n = kButtonCount - 1; n >= 0; --n) {
        const OptionGroupRow* g = groupOf(n);
        // The alien group has to be tested before the general rule: its buttons start at 37, above
        // the first starting credit button, 26, but it follows a rule of its own. The remaining
        // groups from 26 up, flags included, share the starting credit rule.
        const bool exists = !g || (g == &kGroups[kGroupAlien] ? OptionGroupOffered(OptionGroup::kAlienLife, mode)
                                   : g == &kGroups[kGroupOpponent] ? OptionGroupOffered(OptionGroup::kOpponent, mode)
                                   : n >= kGroups[kGroupStartGold].first
                                       ? OptionGroupOffered(OptionGroup::kStartGold, mode)
                                       : true);
        if (exists) createButton(n);
    }
    enableTimerRows();
    // The sections have to be grabbed after the background picture is drawn and before any heading
    // or label, or restore would bring old text back with the background.
    for (int s = 0; s < kSectionCount; ++s) {
        const Heading& h = kSections[s];
        // The corners are inclusive, hence the 1 added: the first section is 177 - 19 + 1 = 159
        // wide and 151 - 48 + 1 = 104 high.
        sections[s] = ImageBuffer(h.left, h.top, int16_t(h.right - h.left + 1), int16_t(h.bottom - h.top + 1));
        if (region) sections[s].grab(*region);
    }
    if (region) {
        const int previous = fontGetCurrent();
        fontSet(kTitleFont);
        DrawTextInBox(region->pixels, region->pitch, kTitle.text, kTitle.left, kTitle.top,
                      kTitle.right - kTitle.left + 1, kTitle.bottom - kTitle.top + 1,
                      gColorText | kTextColorShadowFlag, true, true);
        fontSet(previous);
    }
    if (OptionGroupOffered(OptionGroup::kOpponent, mode)) drawOpponent();
    drawTimers();
    drawPlayMode();
    drawSightAndAliens();
    // One test covers credit, resources and victory, which OptionGroupOffered answers alike. Where
    // it fails, drawVictory is not called, so opening the page does not reset the victory type
    // either.
    if (OptionGroupOffered(OptionGroup::kStartGold, mode)) {
        drawStartGold();
        drawResources();
        drawVictory();
    }
    toScreen();
    mouseShow();
}

void OptionsMenu::destroy() {
    record.deleteButtons();
    for (ImageBuffer& s : sections) s.freePixels();
}

// Each choice is written to the settings at once and its section redrawn; Done then adds what is
// derived from the choices, and Cancel undoes them from remembered.
void OptionsMenu::onOption(int n) {
    if (n == kDoneButton) {
        ApplyResourceLevels();
        // A saved network game keeps the victory type already in force, since the page does not
        // offer that choice there.
        if (mode != kOptionsNetworkSaved) gVictoryType = int16_t(gSettings.getInt(kSettingVictoryType));
        MenuAccept(record);
        return;
    }
    // In network games the victory and flag rows are not put back, matching open, which does not
    // clamp them there.
    if (n == kCancelButton) {
        for (int i = 0; i < kClampCount; ++i)
            if (!kClamps[i].victory || !networkMode(mode)) setIfChanged(kClamps[i].setting, remembered[i]);
        MenuCancel(record);
        return;
    }
    const OptionGroupRow* g = groupOf(n);
    // Ignores numbers that belong to no group, buttons that were not created in this mode, and
    // rows that are not offered.
    if (!g || !record.button(n) || !offered(n)) return;
    int32_t value = g->values[size_t(n - g->first)];
    if (g == &kGroups[kGroupPlayMode] && hotSeatGame()) value = 0;
    setIfChanged(g->setting, value);
    // The group's position in kGroups is its GroupIndex. Only the affected section is redrawn,
    // apart from the play mode, which also swaps the timers for the pause choices and their
    // buttons.
    switch (int(g - kGroups)) {
        case kGroupOpponent: drawOpponent(); break;
        case kGroupTurnLimit:
        case kGroupEndTurn:
        case kGroupPause: drawTimers(); break;
        case kGroupPlayMode:
            drawPlayMode();
            drawTimers();
            enableTimerRows();
            break;
        case kGroupLineOfSight:
        case kGroupAlien: drawSightAndAliens(); break;
        case kGroupStartGold: drawStartGold(); break;
        case kGroupRaw:
        case kGroupGold: drawResources(); break;
        // Victory type and the four flag groups end here. The whole section is redrawn because the
        // victory type decides whether the flag choices are grey.
        default: drawVictory(); break;
    }
    toScreen();
}

// ---------------------------------------------------------------------------------------
// The worlds.

namespace {

constexpr const char* kLupusDescription =
    "A temperate planet of broad plains and hills, cut by a long sea and a mountain lake. "
    "Its shores are shallow and its deposits lie scattered over the land.";

}  // namespace

const WorldRow gWorldTable[] = {
    {kFirstWorldResource, 3446, 3478, "Lupus III", kLupusDescription},
};
const int gWorldCount = int(sizeof gWorldTable / sizeof gWorldTable[0]);

// Takes a world number counted from 0 and compares it as a resource number, so world 0 finds the
// row whose file is kFirstWorldResource. Null when no row matches.
const WorldRow* FindWorld(int world) {
    for (const WorldRow& row : gWorldTable)
        if (row.fileResource == kFirstWorldResource + world) return &row;
    return nullptr;
}

// Null, not an empty text, for a world that is not in the table; callers must check.
const char* GetWorldName(int world) {
    const WorldRow* row = FindWorld(world);
    return row ? row->name : nullptr;
}

// Limits the range without snapping to an offered value: a turn limit of 400 becomes 360 and -5
// becomes 0, but 100 stays 100. FramedOption copes with such values in between.
void ClampOptionSettings(bool withVictory) {
    for (const ClampRow& c : kClamps) {
        if (c.victory && !withVictory) continue;
        const int32_t v = gSettings.getInt(c.setting);
        setIfChanged(c.setting, v < 0 ? 0 : v > c.top ? c.top : v);
    }
}

// Whether a mode has the group at all. Single rows within a group are the business of
// OptionsMenu::offered.
bool OptionGroupOffered(OptionGroup group, int mode) {
    switch (group) {
        case OptionGroup::kOpponent: return !networkMode(mode);
        case OptionGroup::kAlienLife: return mode != kOptionsCampaign && mode != kOptionsNetworkNew;
        case OptionGroup::kStartGold:
        case OptionGroup::kResources:
        case OptionGroup::kVictory: return mode != kOptionsCampaign && mode != kOptionsNetworkSaved;
        default: return true;
    }
}

// Gives the button to frame for a value, or -1 for none. firstButton and count must describe one
// whole group, otherwise the answer is also -1.
int FramedOption(int firstButton, int count, int32_t value) {
    const OptionGroupRow* g = groupOf(firstButton);
    if (!g || g->first != firstButton || count != g->count) return -1;
    // These three frame the highest row whose value has been reached: a starting credit of 175
    // passes 0, 50 and 150 but not 200, so button 28 is framed. A value below the first row frames
    // nothing.
    const bool reachRule = g->setting == kSettingTimer || g->setting == kSettingEndturn || g->setting == kSettingStartGold;
    if (reachRule) {
        int framed = -1;
        for (int i = 0; i < count; ++i)
            if (value >= g->values[size_t(i)]) framed = firstButton + i;
        return framed;
    }
    // The pause time goes the other way, to the first row that is at least the value: 45 frames
    // the row of 60, button 18. Anything above 10000 frames the last row.
    if (g->setting == kSettingPauseMaxTime) {
        for (int i = 0; i < count; ++i)
            if (g->values[size_t(i)] >= value) return firstButton + i;
        return firstButton + count - 1;
    }
    for (int i = 0; i < count; ++i)
        if (g->values[size_t(i)] == value) return firstButton + i;
    return -1;
}

// Gives -1 for Cancel, Done and numbers outside the groups.
int32_t OptionValue(int button) {
    const OptionGroupRow* g = groupOf(button);
    return g ? g->values[size_t(button - g->first)] : -1;
}

// The rows are counted from the top of the group, so custom games get types 0 and 1, network games
// all five, and the other modes 0 to 2, ending with capture the flag.
int VictoryRowsOffered(int mode) {
    if (networkMode(mode)) return kGroups[kGroupVictory].count;
    return mode == kOptionsCustom ? 2 : 3;
}

// Turns the two chosen levels into the detailed resource settings. It runs on Done, so a cancelled
// menu leaves those rows alone.
void ApplyResourceLevels() {
    // Per level (Poor, Medium, Rich): normal low and high, concentrate low and high, the
    // concentrations' separation and diffusion.
    static constexpr int32_t kRaw[3][6] = {{0, 3, 4, 9, 28, 6}, {0, 5, 6, 12, 23, 5}, {1, 5, 9, 16, 19, 4}};
    static constexpr int32_t kGold[3][6] = {{0, 0, 1, 3, 39, 6}, {0, 0, 2, 5, 32, 5}, {0, 1, 3, 7, 26, 4}};
    static constexpr int32_t kMixedSeparation[3] = {49, 44, 40};
    static constexpr int32_t kMinResources[3] = {4, 6, 7};
    static constexpr int32_t kMaxResources[3] = {16, 17, 18};
    // Limits the level to 0 to 2, because it is used directly as an index into tables of three
    // rows.
    auto level = [](int row) {
        const int32_t v = gSettings.getInt(row);
        return v < 0 ? 0 : v > 2 ? 2 : int(v);
    };
    const int raw = level(kSettingRawResource), gold = level(kSettingGoldResource);
    // Relies on six settings rows in a row from each NormalLow, in the column order of the tables
    // above; moving a settings row would send values to the wrong place.
    for (int i = 0; i < 6; ++i) {
        setIfChanged(kSettingRawNormalLow + i, kRaw[raw][i]);
        setIfChanged(kSettingGoldNormalLow + i, kGold[gold][i]);
    }
    setIfChanged(kSettingMixedResourceSeperation, kMixedSeparation[raw]);
    // Raw material sets the base and gold adds to it: Medium raw with Rich gold gives a minimum of
    // 6 + 1 = 7 and a maximum of 17 + 2 = 19. Gold raises the minimum only at Rich, but the
    // maximum at each step.
    setIfChanged(kSettingMinResources, kMinResources[raw] + (gold == 2 ? 1 : 0));
    setIfChanged(kSettingMaxResources, kMaxResources[raw] + gold);
    setIfChanged(kSettingAlienUnitValue, 0);
}

// The menu lives on this stack frame for the whole loop, which the button handlers need since they
// point to it. Its buttons and pictures are released before the result is returned.
bool RunTeamSetupMenu(int mode) {
    OptionsMenu menu;
    menu.open(mode);
    const bool accepted = RunMenuLoop(menu.record);
    menu.destroy();
    return accepted;
}
