// The campaign game: four campaigns of nine shipped missions played one after the other.
#include "session/menus/campaignmenu.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "VRK/button.h"
#include "VRK/font.h"
#include "VRK/mouse.h"
#include "VRK/window.h"
#include "core/colortables.h"
#include "core/datafile.h"
#include "core/settings.h"
#include "session/menus/menuloop.h"
#include "session/game/roundloop.h"
#include "session/game/savedgame.h"
#include "session/menus/teamsetupmenu.h"
#include "ui/gamescreen.h"
#include "ui/imagebuffer.h"
#include "ui/imagedraw.h"
#include "ui/layouttable.h"
#include "ui/textdraw.h"
#include "session/rules/missionrules.h"

namespace {


// Runs the campaign game, from choosing a mission to playing one after another. RunCampaignMenu
// shows a CampaignMenu, copies its choice into gMissionNumber and then loops through briefing,
// team setup and PlayGame, reading gMissionNumber again after each game to learn what comes next.
// Within the menu, tabs, rows and arrow keys change fCampaign, fHighest and fSelected, and
// drawMissionList repaints the list from them over a saved background. Cancelling the briefing
// before a mission brings the menu back on that mission.
constexpr int kTitleFont = 1;
constexpr int kListFont = 5;
constexpr int32_t kScreenPitch = 640;

constexpr int32_t kSoundButton = 3231;
constexpr int32_t kSoundCancel = 3238;
constexpr int32_t kSoundStart = 3240;

// Buttons of the campaign menu.
constexpr int kTabButton = 0;
constexpr int kFirstRowButton = 4;
constexpr int kCancelButton = 13;
constexpr int kStartButton = 14;
constexpr MenuButtonLook kTabLooks[kCampaignCount] = {
    {33, 92, 157, 117, 831, nullptr, kSoundButton},
    {181, 91, 303, 117, 833, nullptr, kSoundButton},
    {332, 91, 454, 117, 835, nullptr, kSoundButton},
    {479, 91, 601, 117, 837, nullptr, kSoundButton},
};
// Each row starts one pixel below the bottom of the one before, and the first top and last bottom
// match the list box (150 and 385). The last row is 28 high, the others 26. Change the two tables
// and the box together.
constexpr int16_t kRowTops[kCampaignMissionCount] = {150, 176, 202, 228, 254, 280, 306, 332, 358};
constexpr int16_t kRowBottoms[kCampaignMissionCount] = {175, 201, 227, 253, 279, 305, 331, 357, 385};
constexpr int16_t kListLeft = 30, kListTop = 150, kListRight = 607, kListBottom = 385;
constexpr MenuButtonLook kCancelLook{458, 451, 531, 473, 829, "Cancel", kSoundCancel};
constexpr MenuButtonLook kStartLook{551, 451, 626, 473, 827, "Start", kSoundStart};
/** The title box and the status box at a row's right end. */
constexpr int32_t kTitleLeft = 100, kTitleTop = 28, kTitleRight = 539, kTitleBottom = 56;
constexpr int32_t kStatusWidth = 150;
/** The names start this far into their rows, clear of the list's frame. */
constexpr int32_t kRowMargin = 6;

// Each campaign has its own skip setting, in consecutive rows. The clamp keeps a bad campaign
// index from reaching an unrelated setting.
int skipSetting(int campaign) { return kSettingLastCampaign1Skipped + std::clamp(campaign, 0, kCampaignCount - 1); }

/** The campaign menu's state. */
class CampaignMenu {
public:
    CampaignMenu(int campaign, int mission) : fCampaign(campaign), fSelected(mission) {}

    /** Draws the menu and makes its buttons. */
    void open();
    /** Runs the loop; true when a mission is to start. */
    bool run() {
        const bool started = RunMenuLoop(fMenu);
        // The handlers redraw from this background while the loop runs, so it is released only
        // afterwards.
        fListBackground.freePixels();
        return started;
    }
    int campaign() const { return fCampaign; }
    int selected() const { return fSelected; }

private:
    void onCampaignTab(int tab);
    void onMissionRow(int row);
    void onKey(int32_t code);
    void drawMissionList();
    void redrawList() {
        drawMissionList();
        MenuShowScreen();
    }

    MenuRecord fMenu;
    int fCampaign;
    int fSelected;
    // Highest playable row of fCampaign. It is 9 when the whole campaign is done, one past the
    // last row, so it must be limited to 8 before it serves as a row index.
    int fHighest = 0;
    ImageBuffer fListBackground;
};

// Must run once before run(). Without a screen it still makes the rows and buttons and only leaves
// out the drawing.
void CampaignMenu::open() {
    fHighest = HighestPlayableMission(fCampaign);
    if (fHighest == kCampaignLocked) {
        // A last mission the progress does not open (a settings file edited by hand): the
        // first campaign, which is always open.
        fCampaign = 0;
        fHighest = HighestPlayableMission(fCampaign);
    }
    // The starting mission comes from a saved setting and may lie beyond what is playable. With
    // fHighest 4 a stored 7 becomes 4; with fHighest 9 the limit is row 8.
    fSelected = std::clamp(fSelected, 0, std::max(0, std::min(fHighest, kCampaignMissionCount - 1)));
    mouseHide();
    DrawTarget* screen = MenuScreen();
    if (screen) {
        DrawImageResource(kCampaignMenuPicture, screen, kScreenPitch, false, 0, 0);
        DrawMenuText(*screen, "Campaign Game", kTitleLeft, kTitleTop, kTitleRight - kTitleLeft + 1,
                 kTitleBottom - kTitleTop + 1, gColorText | kTextColorShadowFlag, true, kTitleFont);
    }
    fMenu.addRow(kMenuCodeBase + kCancelButton, kMenuKeyEsc, [this](int32_t) { MenuCancel(fMenu); });
    fMenu.addRow(kMenuCodeBase + kStartButton, kMenuKeyEnter, [this](int32_t) { MenuAccept(fMenu); });
    // The handlers receive the button number without kMenuCodeBase, so button 7 arrives as n = 7
    // and means row 3.
    for (int i = 0; i < kCampaignMissionCount; ++i)
        fMenu.addRow(kMenuCodeBase + kFirstRowButton + i, 0,
                     [this](int32_t n) { onMissionRow(n - kFirstRowButton); });
    for (int i = 0; i < kCampaignCount; ++i)
        fMenu.addRow(kMenuCodeBase + kTabButton + i, 0, [this](int32_t n) { onCampaignTab(n - kTabButton); }, true);
    fMenu.onOtherCode = [this](int32_t code) { onKey(code); };
    // Buttons 14 down to 0.
    CreateMenuButton(fMenu, kStartButton, kStartLook);
    CreateMenuButton(fMenu, kCancelButton, kCancelLook);
    // The row buttons have neither picture nor caption. They only take the clicks, while
    // drawMissionList paints the names and states.
    for (int i = kCampaignMissionCount - 1; i >= 0; --i)
        CreateMenuButton(fMenu, kFirstRowButton + i,
                         MenuButtonLook{kListLeft, kRowTops[i], kListRight, kRowBottoms[i], -1, nullptr, kSoundButton});
    char caption[32];
    std::snprintf(caption, sizeof caption, "%s %i", "Campaign", 1);
    for (int i = kCampaignCount - 1; i >= 0; --i) {
        MenuButtonLook look = kTabLooks[i];
        if (i == 0) look.caption = caption;
        CreateMenuButton(fMenu, kTabButton + i, look, kButtonToggle | kButtonStayDown);
    }
    MakeMenuRadioGroup(fMenu, kTabButton, kCampaignCount);
    if (screen) {
        // The background has to be taken after the menu picture is drawn and before any list text,
        // or old names would show through on each redraw. The corners are inclusive, which gives
        // 607 - 30 + 1 = 578 by 236 pixels.
        fListBackground = ImageBuffer(kListLeft, kListTop, kListRight - kListLeft + 1, kListBottom - kListTop + 1);
        fListBackground.grab(*screen);
    }
    if (Button* tab = fMenu.button(kTabButton + fCampaign)) tab->setPressed(true);
    drawMissionList();
    MenuShowScreen();
    mouseShow();
}

// Repaints the whole list from fCampaign, fHighest and fSelected, and sets each row button to
// match. It does not show the result itself: callers follow it with MenuShowScreen.
void CampaignMenu::drawMissionList() {
    DrawTarget* screen = MenuScreen();
    if (screen) fListBackground.draw(*screen);
    for (int i = kCampaignMissionCount - 1; i >= 0; --i) {
        Button* row = fMenu.button(kFirstRowButton + i);
        // A green line separates the rows. The last row gets none, as its bottom is the edge of
        // the list. The pitch counts pixels here, not bytes, since it is added to a Pixel pointer.
        if (screen && i < kCampaignMissionCount - 1) {
            Pixel* line = screen->pixels + int32_t(kRowBottoms[i]) * screen->pitch;
            for (int32_t x = kListLeft; x <= kListRight; ++x) line[x] = gColorGreen;
        }
        // Rows past the highest playable one get no name and cannot be clicked. They are disabled
        // explicitly because the campaign shown before may have enabled them.
        if (i > fHighest) {
            if (row) row->setEnabled(false, true);
            continue;
        }
        if (row) row->setEnabled(true, true);
        if (!screen) continue;
        const bool selected = i == fSelected;
        const int32_t top = kRowTops[i], height = kRowBottoms[i] - kRowTops[i] + 1;
        const std::string name = CampaignMissionName(fCampaign, i);
        DrawMenuText(*screen, name.c_str(), kListLeft + kRowMargin, top,
                     kListRight - kListLeft + 1 - kStatusWidth - kRowMargin, height,
                     selected ? gColorYellow : gColorGreen, false, kListFont);
        // The highest playable mission is still to be played and so has no status. With fHighest 3
        // rows 0 to 2 get one; with 9 all nine do.
        if (i < fHighest) {
            // The setting holds a full mission number, so at most one mission of a campaign shows
            // as skipped. For campaign index 1 a value of 23 marks row 2. A selected row is yellow
            // in either case.
            const bool skipped = gSettings.getInt(skipSetting(fCampaign)) == CampaignMissionNumber(fCampaign, i);
            const uint32_t colour = selected ? gColorYellow : skipped ? gColorRed : gColorGreen;
            DrawMenuText(*screen, skipped ? "Skipped" : "Completed", kListRight + 1 - kStatusWidth, top, kStatusWidth,
                     height, colour, true, kListFont);
        }
    }
}

// Switches campaign only when the chosen one is open. For a locked one fCampaign, fHighest and
// fSelected keep their values and a notice replaces the list; picking an open tab then redraws the
// list and enables its rows again.
void CampaignMenu::onCampaignTab(int tab) {
    const int highest = HighestPlayableMission(tab);
    if (highest == kCampaignLocked) {
        if (DrawTarget* screen = MenuScreen()) {
            fListBackground.draw(*screen);
            DrawMenuText(*screen, kCampaignLockedText, kListLeft, kListTop, kListRight - kListLeft + 1,
                     kListBottom - kListTop + 1, gColorGreen, true, kTitleFont);
        }
        // The locked campaign stays unselected: its tab comes up and the current one stays
        // down, and no row can be chosen while the text shows.
        if (Button* b = fMenu.button(kTabButton + tab)) b->setPressed(false);
        if (Button* b = fMenu.button(kTabButton + fCampaign)) b->setPressed(true);
        for (int i = 0; i < kCampaignMissionCount; ++i)
            if (Button* row = fMenu.button(kFirstRowButton + i)) row->setEnabled(false, true);
    } else {
        fCampaign = tab;
        fHighest = highest;
        // Preselects the newest playable mission, or the last one when the campaign is all done (9
        // becomes 8).
        fSelected = std::min(highest, kCampaignMissionCount - 1);
        drawMissionList();
    }
    MenuShowScreen();
}

// The first click on a row selects it and a click on the row already selected starts it, as Start
// would.
void CampaignMenu::onMissionRow(int row) {
    if (row < 0 || row > fHighest || row >= kCampaignMissionCount) return;
    if (row == fSelected) {
        MenuAccept(fMenu);
        return;
    }
    fSelected = row;
    redrawList();
}

void CampaignMenu::onKey(int32_t code) {
    if (code != kMenuKeyUp && code != kMenuKeyDown) return;
    const int limit = std::min(fHighest, kCampaignMissionCount - 1);
    // The selection stops at both ends instead of wrapping round. With fHighest 4, Down on row 4
    // gives 4 again and nothing is redrawn.
    const int next = std::clamp(fSelected + (code == kMenuKeyUp ? -1 : 1), 0, std::max(0, limit));
    if (next == fSelected) return;
    fSelected = next;
    redrawList();
}

// Tests for the file by opening it for reading. The handle must be closed again here, as the
// caller gets only the answer.
bool missionFileExists(int16_t mission) {
    DataFile* file = OpenDataFile(SaveFileName(mission, kFileCampaign).c_str(), "rb");
    if (!file) return false;
    CloseDataFile(file);
    return true;
}

}  // namespace

// The locals campaign and mission remember the choice apart from gMissionNumber, because a
// cancelled briefing sets that to 0 and the menu could not reopen on the right row from it.
int RunCampaignMenu() {
    const int16_t last = int16_t(gSettings.getInt(kSettingLastCampaignPlayed));
    int campaign = CampaignIndex(last), mission = MissionIndex(last);
    for (;;) {
        CampaignMenu menu(campaign, mission);
        menu.open();
        if (!menu.run()) return 0;
        campaign = menu.campaign();
        mission = menu.selected();
        gMissionNumber = CampaignMissionNumber(campaign, mission);
        // The mission loop: briefing, options, the game, then the next mission or the same
        // one again; it goes back to the campaign menu when the briefing is cancelled.
        for (;;) {
            // Campaign play ends after the last mission, or when a mission's file is missing.
            if (gMissionNumber <= 0 || gMissionNumber > kLastCampaignMission || !missionFileExists(gMissionNumber))
                return 1;
            gSettings.setInt(kSettingGameFileNumber, gMissionNumber);
            gSettings.setInt(kSettingGameFileType, kFileCampaign);
            if (!RunBriefingMenu(gMissionNumber, 0, kBriefingBeforeMission)) break;
            // Cancelling the team setup goes back to the briefing of the same mission, not to the
            // campaign menu.
            if (!RunTeamSetupMenu(2)) continue;
            // Stored only once briefing and setup are both accepted, so looking at a mission and
            // cancelling does not change where the menu opens next time.
            gSettings.setInt(kSettingLastCampaignPlayed, gMissionNumber);
            PlayGame(kPlayGameResume);
            if (gMissionNumber == 0) return 1;
            // The game may have left another mission number. Following it here makes a later
            // cancelled briefing reopen the menu on that mission rather than on the one first
            // chosen.
            campaign = CampaignIndex(gMissionNumber);
            mission = MissionIndex(gMissionNumber);
        }
        // Cancelled before the mission: the menu again, on the mission the player chose.
    }
}
