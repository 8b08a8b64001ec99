// The pages that set up a custom or hot-seat game before the options menu.
#include "session/menus/gamesetup.h"

#include <algorithm>
#include <cstring>

#include "VRK/button.h"
#include "VRK/font.h"
#include "VRK/mouse.h"
#include "VRK/window.h"
#include "core/colortables.h"
#include "core/settings.h"
#include "session/menus/clanmenu.h"
#include "session/game/roundloop.h"
#include "session/game/savedgame.h"
#include "session/menus/teamsetupmenu.h"
#include "ui/drawtarget.h"
#include "ui/gamescreen.h"
#include "ui/imagedraw.h"
#include "ui/layouttable.h"
#include "ui/messagebox.h"
#include "ui/textdraw.h"
#include "world/neighbours.h"

// Collects the choices for a custom or hot-seat game and then starts it. Each page is an object
// whose open() draws the background, makes numbered buttons and ties them to handlers in its
// MenuRecord, after which RunMenuLoop runs the page until it is accepted or cancelled. The
// handlers write a choice straight into gSettings, so a page that is opened again finds the
// earlier choices there. RunGameSetupPages steps forward and back through the pages, and its two
// callers set the game file type and call PlayGame. For a multiplayer scenario the team page also
// fills this array, which then decides which team buttons can be used.
uint8_t gScenarioTeamSlots[6] = {};

namespace {

// Six slots are counted and filled from a scenario, but the page has button rows for the first two
// only.
constexpr int kTeamSlots = 6;
constexpr int kSetupTeams = 2;
// Buttons come in pairs, one per team: n % 2 is the team and, below kClanButton, n / 2 is the
// column. Button 3 is therefore Computer (3 / 2 = 1) for team 1. The handlers rely on this, so
// each group must start at an even number.
constexpr int kHumanButton = 0, kComputerButton = 2, kNoneButton = 4, kClanButton = 6;
constexpr int kSetupCancel = 8, kSetupDone = 9, kSetupButtons = 10;
constexpr int16_t kTypeColumns[3] = {145, 256, 367};
constexpr int16_t kClanColumn = 522;
constexpr int16_t kTeamRows[kSetupTeams] = {73, 136};
constexpr int32_t kTypeImages[3] = {861, 863, 865};
constexpr int32_t kTypeSounds[3] = {3233, 3234, 3235};
constexpr int32_t kClanButtonImages[kSetupTeams] = {867, 869};
constexpr int32_t kSoundClanButton = 3236;
constexpr int32_t kSetupCancelImage = 859, kSetupDoneImage = 857;
constexpr int32_t kSoundCancel = 3238, kSoundDone = 3240;
constexpr int16_t kCancelX = 458, kDoneX = 551, kCloseY = 451;
/** The clan button's picture: the clan menu's pressed clan image (882 + 2 x clan) at 1,0, or
 *  for no clan and the alien faction the clan logo 1744 + clan at 27,41. */
constexpr int32_t kClanIconBase = 882;
constexpr int32_t kClanLogoBase = 1744;
constexpr int32_t kClanIconX = 1, kClanIconY = 0, kClanLogoX = 27, kClanLogoY = 41;
constexpr int kTitleFont = 1, kLabelFont = 5;
/** The kept settings of a multiplayer scenario's header read. */
constexpr int16_t kScenarioKeptSettings[] = {kSettingOpponent,   kSettingTimer,       kSettingEndturn,
                                             kSettingPauseMaxTime, kSettingPlayMode,  kSettingLineOfSight,
                                             kSettingStartGold,  kSettingRawResource, kSettingGoldResource,
                                             kSettingAlienLife};
/** Header team kinds that make a scenario slot available. */
constexpr uint8_t kKindHuman = 1, kKindComputer = 2;

// The corners are inclusive, hence the + 1: the title box 231,8 to 409,35 is 179 wide and 28 high.
struct Box {
    int16_t left, top, right, bottom;
    int32_t width() const { return right - left + 1; }
    int32_t height() const { return bottom - top + 1; }
};
struct Label {
    const char* text;
    Box box;
};
constexpr Label kSetupLabels[] = {{"Team", {45, 43, 111, 65}},     {"Human", {154, 43, 219, 65}},
                                  {"Computer", {265, 43, 330, 65}}, {"None", {377, 43, 443, 65}},
                                  {"Clan", {534, 43, 599, 65}}};
constexpr Box kSetupTitleBox{231, 8, 409, 35};

// Needs the six team player settings to be consecutive rows in team order, as the clan settings
// must be for kSettingRedTeamClan + t.
int playerRow(int team) { return kSettingRedTeamPlayer + team; }
int32_t playerOf(int team) { return gSettings.getInt(playerRow(team)); }
// Writes only a changed kind, so choosing the current one again does not touch the settings.
void setPlayer(int team, int32_t kind) {
    if (playerOf(team) != kind) gSettings.setInt(playerRow(team), kind);
}
bool multiplayerScenario() { return gSettings.getInt(kSettingGameFileType) == kFileMultiplayerScenario; }
bool slotAvailable(int team) { return gScenarioTeamSlots[team] != 0 && gScenarioTeamSlots[team] != 4; }

// Null when the region is missing or has no pixels. The pages then skip their own drawing but
// still make their buttons and rows.
DrawTarget* screenRegion() {
    DrawTarget* r = GetLayoutRegion(kRegionWholeScreen);
    return r && r->pixels ? r : nullptr;
}

// The font is shared by all drawing code, so the previous one is put back afterwards.
void drawLabel(const DrawTarget& region, const char* text, const Box& b, int font, uint32_t colour) {
    const int previous = fontGetCurrent();
    fontSet(font);
    DrawTextInBox(region.pixels, region.pitch, text, b.left, b.top, b.width(), b.height(), colour, true, true);
    fontSet(previous);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The team set-up page.

const char* TeamSetupRefusal(bool customGame) {
    // All six slots count, including the four the page does not show. One human and one computer
    // make 2 players, enough for a custom game, but only 1 human, so a hot-seat game is refused.
    int humans = 0, computers = 0;
    for (int t = 0; t < kTeamSlots; ++t) {
        humans += playerOf(t) == kPlayerHuman ? 1 : 0;
        computers += playerOf(t) == kPlayerComputer ? 1 : 0;
    }
    if (customGame) return humans + computers < 2 ? kTooFewPlayersText : nullptr;
    return humans < 2 ? kTooFewHumansText : nullptr;
}

// Runs when the page starts and again after each visit to the clan menu, so everything except
// adding the rows must bear repeating. The rows' handlers capture this object's address, so it
// must stay where it is while the record is in use.
void TeamSetupMenu::open() {
    region = screenRegion();
    record.accepted = record.cancelled = false;
    mouseHide();
    if (multiplayerScenario()) {
        int32_t kept[std::size(kScenarioKeptSettings)];
        for (size_t i = 0; i < std::size(kScenarioKeptSettings); ++i) kept[i] = gSettings.getInt(kScenarioKeptSettings[i]);
        uint8_t header[kSaveHeaderSize] = {};
        // The kept values are taken before this call and those that differ are put back after it,
        // so the ten listed settings come out of the header read unchanged. When the read fails,
        // each slot below gets kind 0 and becomes unavailable.
        const bool read = ReadSaveHeader(gSettings.getInt(kSettingGameFileNumber), kFileMultiplayerScenario, header, true);
        for (size_t i = 0; i < std::size(kScenarioKeptSettings); ++i)
            if (gSettings.getInt(kScenarioKeptSettings[i]) != kept[i]) gSettings.setInt(kScenarioKeptSettings[i], kept[i]);
        bool first = true;
        for (int t = 0; t < kTeamSlots; ++t) {
            const uint8_t kind = read ? header[kHeaderTeamKinds + t] : 0;
            const bool playing = kind == kKindHuman || kind == kKindComputer;
            // The first playing slot becomes the human and later ones become computers, whatever
            // the header says. Header kinds 2, 1, 0, 2 give 1, 2, 0, 2.
            const uint8_t value = playing ? (first ? kKindHuman : kKindComputer) : 0;
            gScenarioTeamSlots[t] = value;
            setPlayer(t, value);
            if (playing) first = false;
        }
    }
    if (region) DrawImageResource(kTeamSetupPicture, region, region->pitch, false, 0, 0);
    const bool rowsMade = !record.rows.empty();
    // The handlers receive the button number without kMenuCodeBase, which is why they can work out
    // the team from it directly.
    for (int n = kSetupButtons - 1; n >= 0; --n) {
        createButton(n);
        if (rowsMade) continue;
        // The rows are made once: a clan menu opened from a row re-creates the buttons only.
        if (n < kComputerButton) record.addRow(kMenuCodeBase + n, 0, [this](int32_t c) { onHuman(c); }, true);
        else if (n < kNoneButton) record.addRow(kMenuCodeBase + n, 0, [this](int32_t c) { onComputer(c); }, true);
        else if (n < kClanButton) record.addRow(kMenuCodeBase + n, 0, [this](int32_t c) { onNone(c); }, true);
        else if (n < kSetupCancel) record.addRow(kMenuCodeBase + n, 0, [this](int32_t c) { onClan(c); });
        else if (n == kSetupCancel) record.addRow(kMenuCodeBase + n, kMenuKeyEsc, [this](int32_t) { MenuCancel(record); });
        else record.addRow(kMenuCodeBase + n, kMenuKeyEnter, [this](int32_t) { onDone(); });
    }
    // Must come before the radio groups and the pressed states, which are applied to the buttons
    // as they stand after drawing.
    draw();
    for (int t = 0; t < kSetupTeams; ++t) {
        // The radio group is made from library ids, not button numbers. A button that could not be
        // made counts as 0, and then the team gets no group, though pressType still sets the
        // buttons that exist.
        const int32_t ids[3] = {record.button(kHumanButton + t) ? record.button(kHumanButton + t)->libraryId() : 0,
                                record.button(kComputerButton + t) ? record.button(kComputerButton + t)->libraryId() : 0,
                                record.button(kNoneButton + t) ? record.button(kNoneButton + t)->libraryId() : 0};
        if (ids[0] > 0 && ids[1] > 0 && ids[2] > 0) buttonMakeRadioGroup(3, ids);
        pressType(t);
    }
    mouseShow();
}

// Makes or re-makes button n from its number alone; draw() uses this to renew the clan buttons.
// The rows are not touched, so the button keeps its handler.
void TeamSetupMenu::createButton(int n) {
    const int t = n % 2;
    Button* b = nullptr;
    if (n < kClanButton) {
        const int type = n / 2;
        b = CreateMenuButton(record, n,
                             MenuButtonLook{kTypeColumns[type], kTeamRows[t], 0, 0, kTypeImages[type], nullptr,
                                            kTypeSounds[type]},
                             kButtonToggle | kButtonStayDown);
    } else if (n < kSetupCancel) {
        b = CreateMenuButton(record, n,
                             MenuButtonLook{kClanColumn, kTeamRows[t], 0, 0, kClanButtonImages[t], nullptr,
                                            kSoundClanButton});
        // The clan icon is drawn only for a human team, and in a plain hot-seat game not at all.
        // Clan 3 gives picture 882 + 6 = 888, the alien faction 1744 + 9 = 1753, and no clan 1744.
        if (b && playerOf(t) == kPlayerHuman && (teamSetupFlag || multiplayerScenario())) {
            const int32_t clan = gSettings.getInt(kSettingRedTeamClan + t);
            if (clan >= 1 && clan <= 8) b->drawIcon(kClanIconBase + 2 * clan, kClanIconX, kClanIconY);
            else b->drawIcon(kClanLogoBase + (clan == kAlienClan ? kAlienClan : 0), kClanLogoX, kClanLogoY);
        }
    } else {
        const bool done = n == kSetupDone;
        b = CreateMenuButton(record, n,
                             MenuButtonLook{done ? kDoneX : kCancelX, kCloseY, 0, 0,
                                            done ? kSetupDoneImage : kSetupCancelImage, done ? "Done" : "Cancel",
                                            done ? kSoundDone : kSoundCancel});
    }
    if (b && multiplayerScenario() && n < kSetupCancel && !slotAvailable(t)) b->setEnabled(false, false);
}

// Makes the team's three type buttons show its player setting. For team 1 played by the computer,
// pressed is 2, so button 3 goes down while 1 and 5 come up. In a scenario a team without a player
// gets -1, which matches no type and leaves all three up.
void TeamSetupMenu::pressType(int team) {
    const int32_t kind = playerOf(team);
    const int pressed = kind == kPlayerHuman      ? kHumanButton
                        : kind == kPlayerComputer ? kComputerButton
                        : multiplayerScenario()   ? -1
                                                  : kNoneButton;
    for (int type : {kHumanButton, kComputerButton, kNoneButton})
        if (Button* b = record.button(type + team)) b->setPressed(type == pressed);
}

void TeamSetupMenu::draw() {
    // The icon is put on when the button is made and depends on the player kind, so both clan
    // buttons are made anew at each draw. This has to precede the loop below, which sets whether
    // the new buttons are enabled.
    createButton(kClanButton);
    createButton(kClanButton + 1);
    if (region) {
        drawLabel(*region, teamSetupFlag ? "Team Setup Menu" : "Hot Seat Menu", kSetupTitleBox, kTitleFont,
                  gColorText | kTextColorShadowFlag);
        for (const Label& l : kSetupLabels) drawLabel(*region, l.text, l.box, kLabelFont, gColorText | kTextColorShadowFlag);
    }
    const bool scenario = multiplayerScenario();
    for (int n = 0; n < kSetupButtons; ++n) {
        Button* b = record.button(n);
        if (!b) continue;
        const int t = n % 2;
        bool on = true;
        // In a scenario the clan buttons are off and the type buttons work only for available
        // slots. Otherwise just a clan button depends on its team, which must be human; Cancel and
        // Done are on in both cases.
        if (scenario) on = n >= kSetupCancel || (n < kClanButton && slotAvailable(t));
        else if (n >= kClanButton && n < kSetupCancel) on = playerOf(t) == kPlayerHuman;
        b->setEnabled(on, true);
    }
    windowDraw(GetScreenWindow());
}

// In a custom game this swaps kinds: with team 0 human and team 1 computer, pressing Human for
// team 1 makes team 0 the computer and team 1 the human. If this team is already the first human,
// nothing is swapped. A hot-seat game skips the swap, since it needs several humans.
void TeamSetupMenu::onHuman(int n) {
    const int t = n % 2;
    if (teamSetupFlag) {
        // One team stays human: the first human team takes this team's old kind.
        for (int other = 0; other < kTeamSlots; ++other) {
            if (playerOf(other) != kPlayerHuman) continue;
            if (other != t) {
                // Has to run before this team is set to human below, because it hands over the
                // team's old kind. Only the first two teams have buttons to update.
                setPlayer(other, playerOf(t));
                if (other < kSetupTeams) pressType(other);
            }
            break;
        }
    }
    setPlayer(t, kPlayerHuman);
    draw();
}

// Unlike onHuman this does not touch the other team, so a custom game may end up with two computer
// teams, which TeamSetupRefusal accepts.
void TeamSetupMenu::onComputer(int n) {
    setPlayer(n % 2, kPlayerComputer);
    draw();
}

// May leave too few players; that is checked in onDone, not here.
void TeamSetupMenu::onNone(int n) {
    setPlayer(n % 2, kPlayerNone);
    draw();
}

// The buttons go first because the clan menu takes over the screen. Its return value is not
// needed: it stores the clan in the team's setting, and open() reads it from there when it makes
// the buttons again.
void TeamSetupMenu::onClan(int n) {
    record.deleteButtons();
    RunClanSelectMenu(n % 2);
    open();
}

void TeamSetupMenu::onDone() {
    // A refusal returns without accepting the record, so the page goes on and the player can
    // change the teams.
    if (const char* refusal = TeamSetupRefusal(teamSetupFlag != 0)) {
        ShowMessage(refusal, kMessageKindKeepsOpen, 1, 1, 0);
        return;
    }
    MenuAccept(record);
}

bool RunTeamSetupPage(bool customGame) {
    TeamSetupMenu menu;
    // Has to be set before open(), which picks the title and the clan icons by it.
    menu.teamSetupFlag = customGame ? 1 : 0;
    menu.open();
    return RunMenuLoop(menu.record);
}

// ---------------------------------------------------------------------------------------
// The world page.

namespace {

// Buttons 2 to 7 are the six thumbnails, so a thumbnail's place on the page is its button number
// minus kFirstThumbnail.
constexpr int kWorldPictureArea = 0, kWorldDescriptionArea = 1, kFirstThumbnail = 2, kThumbnails = 6;
constexpr int kPreviousPage = 8, kNextPage = 9, kWorldCancel = 10, kWorldDone = 11;
constexpr Box kPictureBox{15, 25, 280, 224};
constexpr Box kDescriptionBox{26, 237, 259, 459};
// Neighbouring boxes overlap by three pixels: the left column ends at 470 and the right one starts
// at 468, and the rows do the same. A selection frame therefore reaches into the boxes beside it.
constexpr int16_t kThumbnailColumns[2] = {336, 468};
constexpr int16_t kThumbnailColumnRight[2] = {470, 602};
constexpr int16_t kThumbnailRows[3] = {55, 166, 277};
constexpr int16_t kThumbnailRowBottom[3] = {168, 279, 390};
constexpr Box kThumbnailArea{336, 55, 602, 390};
constexpr Box kWorldTitleBox{339, 8, 595, 37};
// The box less the inset on both sides: 336 to 470 is 135 wide, minus 6 gives 129, and 55 to 168
// is 114 high, minus 6 gives 108. Change these together with the columns and rows above.
constexpr int32_t kThumbnailWidth = 129, kThumbnailHeight = 108, kThumbnailInset = 3;
constexpr int32_t kSoundWorld = 3256, kSoundPage = 3255, kSoundWorldCancel = 3258, kSoundWorldDone = 3260;
constexpr int32_t kPreviousImage = 915, kNextImage = 917, kWorldCancelImage = 913, kWorldDoneImage = 911;
constexpr int16_t kArrowY = 198, kPreviousX = 304, kNextX = 609;

// Places 0 to 5 run left to right, then down. Place 3 is column 1, row 1, the box 468,166 to
// 602,279.
Box thumbnailBox(int place) {
    return Box{kThumbnailColumns[place % 2], kThumbnailRows[place / 2], kThumbnailColumnRight[place % 2],
               kThumbnailRowBottom[place / 2]};
}

/** The world table's row of the `world` setting, or -1. */
int selectedRow() {
    // The setting holds the distance of the world's file from kFirstWorldResource, not a table
    // row, so the row has to be searched for. onWorld does the reverse when it stores a choice.
    const int32_t world = gSettings.getInt(kSettingWorld);
    for (int i = 0; i < gWorldCount; ++i)
        if (gWorldTable[i].fileResource == kFirstWorldResource + world) return i;
    return -1;
}

/** The picture scaled into the box (never enlarged). */
void drawPictureIn(const DrawTarget& region, int32_t picture, int32_t x, int32_t y, int32_t w, int32_t h) {
    // A target that shares the region's pixels and pitch but has only the box's size for bounds,
    // with inclusive corners: a 129 x 108 thumbnail gets 0,0 to 128,107. The position on the
    // screen comes from x and y in the draw call.
    const DrawTarget box{0, 0, w - 1, h - 1, region.pitch, region.window, region.pixels};
    DrawImageResource(picture, &box, region.pitch, false, x, y);
}

void refresh(const Box& b) {
    windowDrawRect(GetScreenWindow(), ScreenRect{b.left, b.top, b.right, b.bottom});
}

}  // namespace

void WorldMenu::open() {
    region = screenRegion();
    record.accepted = record.cancelled = false;
    world = selectedRow();
    // Rounds down to the start of a page, so the page with the chosen world opens: row 8 gives 8 /
    // 6 * 6 = 6. Without a matching world (-1) the first page is shown.
    firstWorld = world > 0 ? world / kThumbnails * kThumbnails : 0;
    mouseHide();
    if (region) DrawImageResource(kWorldPagePicture, region, region->pitch, false, 0, 0);
    for (int n = kWorldDone; n >= 0; --n) {
        // Picture -1 marks a button without an image, whose look gives all four corners of its
        // area. The arrows, Cancel and Done have an image and give only their left and top.
        MenuButtonLook look{0, 0, 0, 0, -1, nullptr, kSoundWorld};
        std::function<void(int32_t)> handler;
        int32_t hotKey = 0;
        if (n == kWorldPictureArea) {
            look = {kPictureBox.left, kPictureBox.top, kPictureBox.right, kPictureBox.bottom, -1, nullptr, kSoundWorld};
            handler = [this](int32_t) { onPicture(); };
        } else if (n == kWorldDescriptionArea) {
            look = {kDescriptionBox.left, kDescriptionBox.top, kDescriptionBox.right, kDescriptionBox.bottom, -1,
                    nullptr, kSoundWorld};
            handler = [this](int32_t) { onDescription(); };
        } else if (n < kPreviousPage) {
            const Box b = thumbnailBox(n - kFirstThumbnail);
            look = {b.left, b.top, b.right, b.bottom, -1, nullptr, kSoundWorld};
            handler = [this](int32_t c) { onWorld(c - kFirstThumbnail); };
        } else if (n == kPreviousPage || n == kNextPage) {
            const bool next = n == kNextPage;
            look = {next ? kNextX : kPreviousX, kArrowY, 0, 0, next ? kNextImage : kPreviousImage, nullptr, kSoundPage};
            handler = [this](int32_t c) { onPage(c); };
        } else if (n == kWorldCancel) {
            look = {455, 450, 0, 0, kWorldCancelImage, "Cancel", kSoundWorldCancel};
            handler = [this](int32_t) { MenuCancel(record); };
            hotKey = kMenuKeyEsc;
        } else {
            look = {550, 450, 0, 0, kWorldDoneImage, "Done", kSoundWorldDone};
            handler = [this](int32_t) { MenuAccept(record); };
            hotKey = kMenuKeyEnter;
        }
        CreateMenuButton(record, n, look);
        record.addRow(kMenuCodeBase + n, hotKey, std::move(handler));
    }
    thumbnails = ImageBuffer(kThumbnailArea.left, kThumbnailArea.top, int16_t(kThumbnailArea.width()),
                             int16_t(kThumbnailArea.height()));
    // Has to happen after the background is drawn and before any thumbnail is: this copy of the
    // bare area is what drawPage lays down before each page.
    if (region) thumbnails.grab(*region);
    if (region && world >= 0) {
        drawLabel(*region, gWorldTable[world].name, kWorldTitleBox, kTitleFont, gColorText | kTextColorShadowFlag);
        // Each call below flips its toggle first, so starting from false the picture area shows
        // the world's picture and the description area its secondPicture.
        pictureToggle = descriptionToggle = false;
        onPicture();
        onDescription();
    }
    windowDraw(GetScreenWindow());
    drawPage();
    mouseShow();
}

// Shows the six worlds from firstWorld on. The bare background goes down first, so thumbnails of
// the previous page do not stay visible where the new page has fewer.
void WorldMenu::drawPage() {
    if (!region) return;
    thumbnails.draw(*region);
    underFrame.freePixels();  // the page under the old frame is gone with the old page
    underFrame = ImageBuffer();
    for (int place = 0; place < kThumbnails; ++place) {
        const int row = firstWorld + place;
        // Places past the end of the table stay empty: with 8 worlds the second page fills places
        // 0 and 1 only.
        if (row >= gWorldCount) continue;
        const Box b = thumbnailBox(place);
        drawPictureIn(*region, gWorldTable[row].secondPicture, b.left + kThumbnailInset, b.top + kThumbnailInset,
                      kThumbnailWidth, kThumbnailHeight);
    }
    refresh(kThumbnailArea);
    drawFrame();
}

// Moves the selection frame without redrawing the thumbnails: it puts back the pixels saved under
// the old frame, saves those under the new one, then draws. Saving after drawing would leave the
// old frame on the screen at the next move.
void WorldMenu::drawFrame() {
    if (!region) return;
    if (underFrame.pixels()) underFrame.draw(*region);
    underFrame.freePixels();
    underFrame = ImageBuffer();
    // A selected world on another page gets no frame, and neither does -1, since firstWorld is
    // never below 0. underFrame then stays empty and the next call has nothing to put back.
    if (world >= firstWorld && world < firstWorld + kThumbnails) {
        const Box b = thumbnailBox(world - firstWorld);
        underFrame = ImageBuffer(b.left, b.top, int16_t(b.width()), int16_t(b.height()));
        underFrame.grab(*region);
        FrameRect(*region, Rect{b.left, b.top, b.right, b.bottom}, gColorWhite);
        FrameRect(*region, Rect{b.left + 1, b.top + 1, b.right - 1, b.bottom - 1}, gColorYellow);
    }
    refresh(kThumbnailArea);
}

// Selects the world at a place on the page, or accepts the page when that world is already
// selected, so a second click works like Done. Clicks on empty places are ignored.
void WorldMenu::onWorld(int place) {
    const int row = firstWorld + place;
    if (place < 0 || place >= kThumbnails || row >= gWorldCount) return;
    if (row == world) {
        MenuAccept(record);
        return;
    }
    world = row;
    const int32_t setting = gWorldTable[row].fileResource - kFirstWorldResource;
    // Stored at the click rather than at Done, because RunWorldMenu returns only whether the page
    // was accepted.
    if (gSettings.getInt(kSettingWorld) != setting) gSettings.setInt(kSettingWorld, setting);
    if (!region) return;
    drawLabel(*region, gWorldTable[row].name, kWorldTitleBox, kTitleFont, gColorText | kTextColorShadowFlag);
    refresh(kWorldTitleBox);
    drawFrame();
    pictureToggle = descriptionToggle = false;
    onPicture();
    onDescription();
}

void WorldMenu::onPage(int arrow) {
    // The first row of the last page: 24 worlds give 23 / 6 * 6 = 18. The clamp keeps firstWorld
    // on a page start, so an arrow at either end just redraws the same page. The selection does
    // not change.
    const int lastPage = gWorldCount > 0 ? (gWorldCount - 1) / kThumbnails * kThumbnails : 0;
    firstWorld = std::clamp(firstWorld + (arrow == kNextPage ? kThumbnails : -kThumbnails), 0, lastPage);
    drawPage();
}

void WorldMenu::onPicture() {
    // Flipped before the test, so the first call after a reset to false shows `picture` and the
    // next click shows `secondPicture`.
    pictureToggle = !pictureToggle;
    if (!region || world < 0) return;
    const WorldRow& row = gWorldTable[world];
    // The area shows the world's picture, and its second picture when toggled.
    drawPictureIn(*region, pictureToggle ? row.picture : row.secondPicture, kPictureBox.left, kPictureBox.top,
                  kPictureBox.width(), kPictureBox.height());
    refresh(kPictureBox);
}

void WorldMenu::onDescription() {
    // The mirror image of onPicture: the first call after a reset shows `secondPicture`, the next
    // one `picture`. The two areas therefore start out with different pictures of the same world.
    descriptionToggle = !descriptionToggle;
    if (!region || world < 0) return;
    const WorldRow& row = gWorldTable[world];
    drawPictureIn(*region, descriptionToggle ? row.secondPicture : row.picture, kDescriptionBox.left,
                  kDescriptionBox.top, kDescriptionBox.width(), kDescriptionBox.height());
    refresh(kDescriptionBox);
}

bool RunWorldMenu() {
    WorldMenu menu;
    menu.open();
    const bool accepted = RunMenuLoop(menu.record);
    // Both buffers have their pixels released by hand once the loop has ended and nothing draws
    // from them any more.
    menu.underFrame.freePixels();
    menu.thumbnails.freePixels();
    return accepted;
}

// ---------------------------------------------------------------------------------------
// The sequences.

bool RunGameSetupPages(bool customGame) {
    int page = 0;
    while (page < 3) {
        const bool forward = page == 0   ? RunTeamSetupPage(customGame)
                             : page == 1 ? RunWorldMenu()
                                         : RunTeamSetupMenu(customGame ? kOptionsCustom : kOptionsHotSeat);
        if (forward) {
            // Cancel on the world page finds page at 1, lowers it to 0 and shows the team page
            // again. Cancel there compares 0 before lowering it and leaves the sequence.
            ++page;
        } else if (page-- == 0) {
            return false;
        }
    }
    return true;
}

// The file type is written only once the pages are accepted. While they run the caller's type
// still holds, and it decides whether the team page treats the game as a multiplayer scenario.
bool RunCustomGame() {
    if (!RunGameSetupPages(true)) return false;
    gSettings.setInt(kSettingGameFileType, kFileCustom);
    PlayGame(kPlayGameNew);
    return true;
}

bool RunHotSeatGame() {
    // The type has to be set before the pages run, since the team page reads it, so the old value
    // is kept for a cancelled set-up. After a game has been played it is not put back here.
    const int32_t before = gSettings.getInt(kSettingGameFileType);
    gSettings.setInt(kSettingGameFileType, kFileHotSeat);
    if (!RunGameSetupPages(false)) {
        gSettings.setInt(kSettingGameFileType, before);
        return false;
    }
    PlayGame(kPlayGameNew);
    return true;
}
