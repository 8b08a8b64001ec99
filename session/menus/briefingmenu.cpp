// The briefing menu before and after a campaign mission, its text from the mission's
// briefing file, and the campaign progress kept in the settings file.
#include <algorithm>
#include <cstdio>
#include <string>

#include "VRK/font.h"
#include "VRK/mouse.h"
#include "VRK/window.h"
#include "core/colortables.h"
#include "core/datafile.h"
#include "core/settings.h"
#include "session/menus/campaignmenu.h"
#include "session/menus/menuloop.h"
#include "ui/gamescreen.h"
#include "ui/imagedraw.h"
#include "ui/layouttable.h"
#include "ui/textdraw.h"
#include "session/rules/missionrules.h"

namespace {

// Shows the briefing screen before a mission and again after a win or a loss, then tells the
// caller whether to go on. RunBriefingMenu builds a BriefingMenu, open() draws the picture,
// buttons and text once, and run() waits until a row's handler accepts or cancels the shared
// MenuRecord. The result code picks the button captions, the text section and whether Skip
// appears. A win or a skip is passed to RecordCampaignProgress, and leaving the menu by Cancel or
// Quit sets gMissionNumber to 0.
constexpr int kTitleFont = 1;
constexpr int kTextFont = 5;
constexpr int32_t kScreenPitch = 640;
constexpr int32_t kSoundCancel = 3238;
constexpr int32_t kSoundGoOn = 3240;

constexpr int kQuitButton = 0;
constexpr int kSkipButton = 1;
constexpr int kGoOnButton = 2;
constexpr int16_t kQuitLeft = 92, kQuitTop = 437;
constexpr int16_t kSkipLeft = 245, kSkipTop = 434;
constexpr int16_t kGoOnLeft = 420, kGoOnTop = 437;
constexpr int32_t kQuitImage = 841, kSkipImage = 843, kGoOnImage = 839;
constexpr int32_t kSkipMarginX = 15, kSkipMarginY = 2;

constexpr int32_t kTitleLeft = 155, kTitleTop = 4, kTitleRight = 485, kTitleBottom = 32;
constexpr int32_t kTextLeft = 65, kTextTop = 75, kTextRight = 570, kTextBottom = 380;

class BriefingMenu {
public:
    BriefingMenu(int16_t mission, int32_t seconds, int result) : fMission(mission), fSeconds(seconds), fResult(result) {}
    void open();
    /** True when the player went on. */
    bool run() { return RunMenuLoop(fMenu); }

private:
    bool skipOffered() const;
    void drawDescription(const DrawTarget& screen) const;

    MenuRecord fMenu;
    int16_t fMission;
    int32_t fSeconds;
    int fResult;
};

// Skip needs a lost mission other than the last one, and a campaign whose skip mark is free or
// already names this mission. After losing mission 23 the mark of campaign index 1 is read: 0 or
// 23 offers Skip, 21 does not.
bool BriefingMenu::skipOffered() const {
    if (fResult != kBriefingLost || fMission == kLastCampaignMission) return false;
    const int32_t mark = gSettings.getInt(kSettingLastCampaign1Skipped + CampaignIndex(fMission));
    return mark == 0 || mark == fMission;
}

void BriefingMenu::open() {
    mouseHide();
    DrawTarget* screen = MenuScreen();
    if (screen) {
        DrawImageResource(kBriefingMenuPicture, screen, kScreenPitch, false, 0, 0);
        DrawMenuText(*screen, "Briefing Menu", kTitleLeft, kTitleTop, kTitleRight - kTitleLeft + 1,
                     kTitleBottom - kTitleTop + 1, gColorText | kTextColorShadowFlag, true, kTitleFont);
    }
    // The handlers capture this, so the BriefingMenu must stay at the same address until the loop
    // has ended.
    fMenu.addRow(kMenuCodeBase + kQuitButton, kMenuKeyEsc, [this](int32_t) { MenuCancel(fMenu); });
    fMenu.addRow(kMenuCodeBase + kGoOnButton, kMenuKeyEnter, [this](int32_t) { MenuAccept(fMenu); });
    CreateMenuButton(fMenu, kGoOnButton,
                     MenuButtonLook{kGoOnLeft, kGoOnTop, 0, 0, kGoOnImage,
                                    fResult == kBriefingLost ? "Retry" : "Continue", kSoundGoOn});
    if (skipOffered()) {
        // The progress is recorded before the menu is accepted, so a skip returns to the caller as
        // an ordinary "went on". The 0 gives the row no hot key, unlike the other two.
        fMenu.addRow(kMenuCodeBase + kSkipButton, 0, [this](int32_t) {
            RecordCampaignProgress(true);
            MenuAccept(fMenu);
        });
        CreateMenuButton(fMenu, kSkipButton, MenuButtonLook{kSkipLeft, kSkipTop, 0, 0, kSkipImage, "Skip", kSoundGoOn},
                         0, kSkipMarginX, kSkipMarginY);
    }
    CreateMenuButton(fMenu, kQuitButton,
                     MenuButtonLook{kQuitLeft, kQuitTop, 0, 0, kQuitImage,
                                    fResult == kBriefingBeforeMission ? "Cancel" : "Quit", kSoundCancel});
    if (screen) drawDescription(*screen);
    MenuShowScreen();
    mouseShow();
}

void BriefingMenu::drawDescription(const DrawTarget& screen) const {
    const int previous = fontGetCurrent();
    fontSet(kTextFont);
    int32_t top = kTextTop;
    const int32_t width = kTextRight - kTextLeft + 1;
    // After a mission the total time takes the first line and pushes the text down. With a text
    // height of 12 the line is 13 high, so the text starts at 88 instead of 75 and keeps 380 - 88
    // + 1 = 293 rows.
    if (fResult != kBriefingBeforeMission) {
        const std::string time = FormatTotalGameTime(fSeconds);
        const int32_t lineHeight = (gTextHeight ? gTextHeight() : 0) + 1;
        DrawTextInBox(screen.pixels, screen.pitch, time.c_str(), kTextLeft, top, width, lineHeight, gColorText, true,
                      false);
        top += lineHeight;
    }
    const std::string text = ReadBriefingText(fMission, fResult);
    DrawTextInBox(screen.pixels, screen.pitch, text.c_str(), kTextLeft, top, width, kTextBottom - top + 1, gColorText,
                  true, true);
    fontSet(previous);
}

}  // namespace

int (*gBriefingMenuHook)(int16_t missionNumber, int32_t seconds, int result) = nullptr;

int RunBriefingMenu(int16_t missionNumber, int32_t seconds, int result) {
    if (gBriefingMenuHook) {
        return gBriefingMenuHook(missionNumber, seconds, result);
    }
    BriefingMenu menu(missionNumber, seconds, result);
    menu.open();
    const bool wentOn = menu.run();
    // A win is recorded whichever way the player leaves the menu, so quitting after a victory does
    // not lose it.
    if (result == kBriefingWon) RecordCampaignProgress(false);
    if (!wentOn) {
        // This comes after the recording, so the 0 that ends campaign play stands whatever mission
        // number the recording left.
        gMissionNumber = 0;
        return 0;
    }
    return 1;
}

