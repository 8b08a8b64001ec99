// The clan selection menu a player team opens before a game.
#include "session/menus/clanmenu.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "VRK/button.h"
#include "VRK/font.h"
#include "VRK/mouse.h"
#include "VRK/window.h"
#include "core/clans.h"
#include "core/colortables.h"
#include "core/settings.h"
#include "ui/drawtarget.h"
#include "ui/gamescreen.h"
#include "ui/imagedraw.h"
#include "ui/layouttable.h"
#include "ui/textdraw.h"
#include "world/teams.h"

namespace {

// Lets a team choose its clan and stores the choice in the settings and in gTeams. One MenuRecord
// holds the buttons of two pages, one for the eight clans and one for the alien clan, and drawPage
// switches between them by hiding, repainting and enabling. The handlers change only selection,
// while result keeps the clan the menu opened with until Done copies selection into it.
// RunClanSelectMenu opens the menu, runs the loop and then writes result whichever way the menu
// ended.
constexpr int kButtonCount = 16;
constexpr int kClanButtons = 8;
// Buttons 8 to 11 belong to the clan page and 12 to 15 repeat them, in the same order and places,
// for the alien page. The ranges given to hideButtons and enableButtons depend on this numbering.
constexpr int kAlienTab = 8, kConcordTab = 9, kCancel = 10, kDone = 11;
constexpr int kAlienPageAlienTab = 12, kAlienPageConcordTab = 13, kAlienPageCancel = 14, kAlienPageDone = 15;
constexpr int kFirstClanSetting = 136;
constexpr int kTeamSlots = 6;

constexpr int32_t kSoundFirstClan = 3241;
constexpr int32_t kSoundTab = 3249;
constexpr int32_t kSoundCancel = 3250;
constexpr int32_t kSoundDone = 3252;
// Clan button n uses picture 883 + 2n, so button 7 uses 897, just before the first tab's 899.
constexpr int32_t kImageFirstClan = 883;
constexpr int32_t kImageZuverod = 899;
constexpr int32_t kImageKryllax = 901;
constexpr int32_t kImageDone = 879;
constexpr int32_t kImageCancel = 881;

struct Place {
    int16_t x, y;
};
constexpr Place kClanPlaces[kClanButtons] = {{27, 62},  {151, 62},  {275, 62}, {27, 167},
                                             {151, 167}, {275, 167}, {89, 271}, {213, 271}};
constexpr Place kKryllaxPlace{496, 12}, kZuverodPlace{352, 11}, kCancelPlace{458, 451}, kDonePlace{551, 451};

/** Boxes, inclusive corners. */
struct Box {
    int16_t left, top, right, bottom;
    int32_t width() const { return right - left + 1; }
    int32_t height() const { return bottom - top + 1; }
};
constexpr Box kTitleBox{52, 11, 273, 35};
// In the same order as kClanPlaces: box n is the name under clan button n and belongs to clan n +
// 1.
constexpr Box kNameBoxes[kClanButtons] = {{21, 126, 120, 140},  {145, 126, 244, 140}, {268, 126, 369, 140},
                                          {21, 230, 120, 244},  {145, 230, 244, 244}, {268, 230, 369, 244},
                                          {83, 334, 182, 348},  {207, 334, 306, 348}};
constexpr Box kTextBox{20, 372, 620, 430};
constexpr Box kRightHalfBox{320, 372, 620, 430};
/** The text area holds six lines: the description on the first, attribute lines below. */
constexpr int kTextLines = 6;
constexpr int kAttributeLinesPerBox = 5;
constexpr int kTitleFont = 1;
constexpr int kTextFont = 5;
constexpr const char* kTitle = "Clan Select Menu";
constexpr int kClanTextSize = 256;

// Both ends count as valid, so "no clan" and the alien clan pass along with the clans between
// them.
bool validClan(int32_t clan) { return clan >= kNoClan && clan <= kAlienClan; }

/** The settings row of the team's clan. */
int clanRow(int team) { return kFirstClanSetting + team; }

/** Draws one line of the text area: line k of six, vertically centred as a block in the box.
 *  A font too tall for six lines starts the block at the box's top, and nothing is drawn
 *  outside the box (its saved background is all that is put back). */
void drawTextLine(const DrawTarget& region, const Box& box, int line, const char* text, uint32_t colour) {
    if (!gTextHeight) return;
    const int32_t lineHeight = gTextHeight() + ((colour & kTextColorShadowFlag) ? 1 : 0);
    const int32_t top = std::max<int32_t>(box.top, box.top + (box.height() - kTextLines * lineHeight) / 2) +
                        line * lineHeight;
    // Box corners are inclusive while these rectangles end one past the last pixel, hence the + 1
    // on right and bottom.
    const Rect lineBox{box.left, top, box.right + 1, top + lineHeight};
    const Rect clip{box.left, box.top, box.right + 1, box.bottom + 1};
    DrawTextInBoxClipped(region.pixels, region.pitch, text, lineBox, clip, colour, false);
}

}  // namespace

// Fills the record with the buttons of both pages at once; drawPage then settles which are
// enabled. The handlers capture this, so the ClanMenu must not move while the loop runs.
void ClanMenu::open(int team) {
    region = GetLayoutRegion(kRegionWholeScreen);
    // A region without pixels counts as no region, so later code needs one null test before
    // drawing. The menu still takes input without it.
    if (region && !region->pixels) region = nullptr;
    settingsRow = int16_t(clanRow(team));
    const int32_t setting = gSettings.getInt(settingsRow);
    // A clan value the game does not know opens as no clan.
    result = selection = int16_t(validClan(setting) ? setting : kNoClan);
    // The clan to return to when the player leaves the alien page. A team that opens the menu as
    // the alien clan has none yet, so a fixed one stands in.
    remembered = selection < kAlienClan ? selection : kClanAfterAlienPage;
    record.accepted = record.cancelled = false;
    record.lobby = MenuLobby::kFollowUntilStart;
    mouseHide();
    if (region) DrawImageResource(kClanPagePicture, region, region->pitch, false, 0, 0);
    const uint32_t toggle = kButtonToggle | kButtonStayDown | kButtonTransparent;
    for (int n = kButtonCount - 1; n >= 0; --n) {
        MenuButtonLook look{0, 0, 0, 0, -1, nullptr, -1};
        uint32_t flags = kButtonTransparent;
        std::function<void(int32_t)> handler;
        int32_t hotKey = 0;
        bool soundOnCode = false;
        if (n < kClanButtons) {
            look = {kClanPlaces[n].x, kClanPlaces[n].y, 0, 0, kImageFirstClan + 2 * n, nullptr, kSoundFirstClan + n};
            flags = toggle;
            handler = [this](int32_t code) { onClan(code); };
            soundOnCode = true;
        } else if (n == kAlienTab || n == kAlienPageAlienTab) {
            look = {kKryllaxPlace.x, kKryllaxPlace.y, 0, 0, kImageKryllax, "Kryllax", kSoundTab};
            flags = toggle;
            // The alien page's own copy of this tab gets an empty handler, since its page is
            // already showing. The other tab below does the same the other way round.
            if (n == kAlienTab) handler = [this](int32_t) { onAlienTab(); };
            soundOnCode = true;
        } else if (n == kConcordTab || n == kAlienPageConcordTab) {
            look = {kZuverodPlace.x, kZuverodPlace.y, 0, 0, kImageZuverod, "Zuverod", kSoundTab};
            flags = toggle;
            if (n == kAlienPageConcordTab) handler = [this](int32_t) { onConcordTab(); };
            soundOnCode = true;
        } else if (n == kCancel || n == kAlienPageCancel) {
            // Cancel ends the menu with the clan it opened with.
            look = {kCancelPlace.x, kCancelPlace.y, 0, 0, kImageCancel, "Cancel", kSoundCancel};
            // Cancel accepts the menu just as Done does; the difference is that result is left
            // untouched. RunClanSelectMenu therefore does not look at what the loop returns.
            handler = [this](int32_t) { MenuAccept(record); };
            hotKey = kMenuKeyEsc;
        } else {
            look = {kDonePlace.x, kDonePlace.y, 0, 0, kImageDone, "Done", kSoundDone};
            handler = [this](int32_t) { onDone(); };
            hotKey = kMenuKeyEnter;
        }
        CreateMenuButton(record, n, look, flags);
        record.addRow(kMenuCodeBase + n, hotKey, std::move(handler), soundOnCode);
    }
    // Only the eight clan buttons form the group. The tabs are set by hand in drawPage.
    MakeMenuRadioGroup(record, 0, kClanButtons);
    // Saved after the page picture is drawn and before any text, so drawText can wipe the old
    // description by putting it back.
    textArea = ImageBuffer(kTextBox.left, kTextBox.top, int16_t(kTextBox.width()), int16_t(kTextBox.height()));
    if (region) textArea.grab(*region);
    drawPage();
    mouseShow();
}

namespace {

/** Buttons first..last shown disabled as nothing at all (their disabled pictures cleared),
 *  so that the other page's picture shows where they stand. */
void hideButtons(MenuRecord& record, int first, int last) {
    for (int n = first; n <= last; ++n)
        if (Button* b = record.button(n)) {
            // The pictures must go before the button is disabled; otherwise its disabled picture
            // could be painted over the page.
            b->clearDisabledImages();
            b->setEnabled(false, false);
        }
}
void enableButtons(MenuRecord& record, int first, int last) {
    for (int n = first; n <= last; ++n)
        if (Button* b = record.button(n)) b->setEnabled(true, true);
}
void pressButton(MenuRecord& record, int n, bool down) {
    if (Button* b = record.button(n)) b->setPressed(down);
}

}  // namespace

// Rebuilds the page that selection calls for. The order matters: buttons are hidden first, then
// the new picture and text are drawn, and only then are buttons enabled and pressed, so that they
// appear on top of the picture.
void ClanMenu::drawPage() {
    mouseHide();
    const bool alienPage = selection == kAlienClan;
    if (alienPage) {
        hideButtons(record, 0, kDone);
    } else {
        hideButtons(record, kDone, kAlienPageDone);
    }
    if (region) {
        DrawImageResource(alienPage ? kAlienPagePicture : kClanPagePicture, region, region->pitch, false, 0, 0);
        const int previous = fontGetCurrent();
        fontSet(kTitleFont);
        DrawTextInBox(region->pixels, region->pitch, kTitle, kTitleBox.left, kTitleBox.top, kTitleBox.width(),
                      kTitleBox.height(), alienPage ? gColorText : gColorText | kTextColorShadowFlag, true, true);
        fontSet(previous);
        // Only clans 1 to 8 have a portrait, so the clan page opened with no clan shows the bare
        // picture.
        if (!alienPage && selection >= 1 && selection <= kClanButtons)
            DrawImageResource(kClanPortraitBase + selection, region, region->pitch, false, -1, -1);
    }
    drawText();
    if (alienPage) {
        enableButtons(record, kDone, kAlienPageDone);
        pressButton(record, kAlienPageConcordTab, false);
        pressButton(record, kAlienPageAlienTab, true);
    } else {
        enableButtons(record, 0, kDone);
        // Button n stands for clan n + 1, so clan 3 presses button 2 and releases the others. With
        // no clan selected all eight are up.
        for (int n = 0; n < kClanButtons; ++n) pressButton(record, n, n == selection - 1);
        pressButton(record, kAlienTab, false);
        pressButton(record, kConcordTab, true);
    }
    windowDraw(GetScreenWindow());
    mouseShow();
}

// Repaints the names and the text area without touching the buttons, so a click on a clan needs no
// full drawPage. The caller's font is put back at the end.
void ClanMenu::drawText() {
    if (!region) return;
    const int previous = fontGetCurrent();
    fontSet(kTextFont);
    char text[kClanTextSize];
    if (selection != kAlienClan) {
        for (int i = 0; i < kClanButtons; ++i) {
            text[0] = '\0';
            gClanAttributes.name(i + 1, text, sizeof text);
            // All eight names are drawn again each time, which turns the previously selected one
            // from yellow back to the normal colour.
            const uint32_t colour = (i + 1 == selection ? gColorYellow : gColorText) | kTextColorShadowFlag;
            const Box& b = kNameBoxes[i];
            DrawTextInBox(region->pixels, region->pitch, text, b.left, b.top, b.width(), b.height(), colour, true,
                          true);
        }
    }
    textArea.draw(*region);
    text[0] = '\0';
    // readLine below takes no clan number and carries on in the section this call read. Any other
    // query of gClanAttributes, such as the name loop above, has to come before it.
    gClanAttributes.description(selection, text, sizeof text);
    drawTextLine(*region, kTextBox, 0, text, gColorYellow | kTextColorShadowFlag);
    // Without a clan only the description line is shown.
    if (selection != kNoClan) {
        // The section's further "key=value" lines, but its name and description, one a line:
        // five on the left, then the right half's lines from its top.
        int n = 0;
        while (gClanAttributes.readLine(text, sizeof text)) {
            // The line is split in place at its first "=", so "Speed=3" is drawn as "Speed: 3". A
            // line without one ends the list.
            char* equals = std::strchr(text, '=');
            if (!equals) break;
            *equals = '\0';
            if (std::strcmp(text, "Name") == 0 || std::strcmp(text, "Text") == 0) continue;
            ++n;
            const std::string line = std::string(text) + ": " + (equals + 1);
            drawTextLine(*region, n < kAttributeLinesPerBox ? kTextBox : kRightHalfBox, n % kAttributeLinesPerBox,
                         line.c_str(), gColorText | kTextColorShadowFlag);
        }
    }
    fontSet(previous);
    windowDraw(GetScreenWindow());
}

// Takes the button number, 0 to 7, and stores clan 1 to 8. It sets remembered too, so the alien
// page can be visited and left without losing the choice.
void ClanMenu::onClan(int n) {
    selection = remembered = int16_t(n + 1);
    if (region) DrawImageResource(kClanPortraitBase + selection, region, region->pitch, false, -1, -1);
    drawText();
}

// Keeps the current clan, which may be no clan at all, for onConcordTab to bring back.
void ClanMenu::onAlienTab() {
    remembered = selection;
    selection = kAlienClan;
    drawPage();
}

void ClanMenu::onConcordTab() {
    selection = remembered;
    drawPage();
}

// The one place after open() where result changes, so a choice counts only once Done is used.
void ClanMenu::onDone() {
    result = selection;
    MenuAccept(record);
}

// A team outside 0 to 5 gets kNoClan back at once, with no menu shown and neither settings nor
// gTeams touched.
int16_t RunClanSelectMenu(int team) {
    if (team < 0 || team >= kTeamSlots) return kNoClan;
    ClanMenu menu;
    menu.open(team);
    RunMenuLoop(menu.record);
    menu.textArea.freePixels();
    // The setting is written only when it differs. Cancel normally changes nothing, but a stored
    // value that validClan refused was opened as kNoClan, and so is replaced by it even on Cancel.
    if (gSettings.getInt(menu.settingsRow) != menu.result) gSettings.setInt(menu.settingsRow, menu.result);
    // Set even when the setting did not change, so the team always agrees with the menu's result.
    gTeams[team].clan = uint8_t(menu.result);
    return menu.result;
}
