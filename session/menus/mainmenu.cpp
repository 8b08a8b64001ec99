// The program's front-end menus: the main menu (the home screen, which never returns).
#include "session/menus/mainmenu.h"

#include <cstdio>
#include <string>
#include <vector>

#include "VRK/font.h"
#include "VRK/input.h"
#include "VRK/mouse.h"
#include "VRK/window.h"
#include "core/colortables.h"
#include "core/settings.h"
#include "core/ticks.h"
#include "media/soundmanager.h"
#include "platform/fatalexit.h"
#include "platform/syscalendar.h"
#include "platform/sysexit.h"
#include "platform/sysfiles.h"
#include "platform/systime.h"
#include "multiplayer/multiplayermenu.h"
#include "session/menus/campaignmenu.h"
#include "session/menus/gamesetup.h"
#include "session/game/roundloop.h"
#include "session/game/savedgame.h"
#include "session/menus/saveloadmenu.h"
#include "ui/cursors.h"
#include "ui/gamescreen.h"
#include "ui/imagedraw.h"
#include "ui/ripple.h"
#include "ui/settingsdialog.h"
#include "ui/textdraw.h"
#include "world/gamestate.h"
#include "world/worldrandom.h"

namespace {

// Runs the home screen and the new-game menu, and plays recorded games when nobody touches the
// controls. Each menu is a table of rows that own their buttons, and a loop polls one input code
// at a time and acts on the row's hot key. Before another screen takes over, a menu deletes its
// buttons and releases its ripples; it draws itself again when control comes back. MainMenuEnter
// runs once and MainMenuPass then repeats without end, sharing one MainMenuState. Games and
// demonstrations are handed to PlayGame through the file number and file type settings.
constexpr int32_t kSoundMenuButton = 3231;
constexpr int32_t kSoundMenuCancel = 3238;
constexpr int32_t kSoundMenuExit = 3240;

constexpr int kMenuFont = 1;
constexpr int32_t kScreenCentreX = 320;
constexpr int32_t kScreenCentreY = 240;
constexpr int32_t kScreenPitch = 640;
/** The box the menu's title is centred in. */
constexpr int32_t kTitleX = 220, kTitleY = 161, kTitleWidth = 200, kTitleHeight = 20;
/** A row without a caption is an invisible hot area of this size. */
constexpr int16_t kHotAreaWidth = 300, kHotAreaHeight = 240;
/** Codes below the buttons' press codes are keys: they end a held button's sound mark. */
constexpr int32_t kLastKeyCode = 0x6FFF;
constexpr uint32_t kIdlePollMs = 5;
constexpr int kPointerShape = 1;
constexpr int32_t kMusicMenu = 3193;
/** The turn limit every game starts from unless its set-up says otherwise. */
constexpr int16_t kTurnLimitOnMenu = 1000;

// Hot keys of the rows.
constexpr int32_t kKeyNewGame = 'N', kKeyLoadGame = 'L', kKeyMultiplayer = 'M', kKeySetup = 'S',
                  kKeyEditor = 'D', kKeyCredits = 'C', kKeyExit = 'E';
// Some letters also serve the main menu ('S', 'M', 'C'). That works because each menu's loop tests
// only its own keys.
constexpr int32_t kKeyStandAlone = 'S', kKeyCustomGame = 'U', kKeyCustomScenarios = 'M', kKeyCampaign = 'A',
                  kKeyCancel = 'C';

/** Upper case for the letters; every other code as it is. */
int32_t upperCased(int32_t code) { return code >= 'a' && code <= 'z' ? code - ('a' - 'A') : code; }

// Null when there is no screen region or it has no pixels; the background is then left undrawn.
DrawTarget* screenRegion() {
    DrawTarget* region = GetLayoutRegion(kRegionWholeScreen);
    return region && region->pixels ? region : nullptr;
}

/** The menu's background with its ripples and title. */
void drawMenuBackground(int32_t picture, const char* title, MenuRipples& ripples) {
    // The pointer stays hidden on return, even when there is no screen. Both callers show it again
    // once their buttons are made.
    mouseHide();
    DrawTarget* screen = screenRegion();
    if (!screen) return;
    DrawImageResource(picture, screen, kScreenPitch, false, 0, 0);
    ripples.attach(*screen, picture);
    const int previous = fontGetCurrent();
    fontSet(kMenuFont);
    DrawTextInBox(screen->pixels, screen->pitch, title, kTitleX, kTitleY, kTitleWidth, kTitleHeight, gColorText,
                  true, true);
    fontSet(previous);
}

/** Plays a pressed row's sound once per press: the mark stays set until a key arrives. */
void soundPressedRow(int32_t code, MenuButtonRow* rows, int count, bool& mark) {
    // A held button keeps sending its press code, so only the first one sounds. For row 2,
    // kPressCodeBase + 2 plays and sets the mark, repeats are silent, and a key code such as 'M'
    // clears it for the next press.
    if (code >= 1 && code <= kLastKeyCode) mark = false;
    const int32_t row = code - kPressCodeBase;
    if (row < 0 || row >= count || mark) return;
    if (rows[row].button) rows[row].button->playSound();
    mark = true;
}

// Needed because a typed letter arrives whether or not its button is enabled. A key that no row
// has counts as disabled.
bool rowEnabled(const MenuButtonRow* rows, int count, int32_t hotKey) {
    for (int i = 0; i < count; ++i)
        if (rows[i].hotKey == hotKey) return rows[i].enabled != 0;
    return false;
}

/** The state of the main menu's loop. */
struct MainMenuState {
    MenuRipples ripples;
    uint32_t idleStamp = 0;
    int32_t lastX = -1, lastY = -1;
    bool soundMark = false;
    // Stays within 1 to kDemoGameCount: SetNextDemoNumber turns other values into 1 and
    // PlayNextDemo wraps round.
    int nextDemo = 1;
    bool exitHandlerAdded = false;
};
// Built at the first call and shared from then on by the drawing, the passes, the demonstrations
// and the clean-up.
MainMenuState& menu() {
    static MainMenuState state;
    return state;
}

/** The menus' buttons and ripples belong to the library: they go before it does. */
void releaseMenus() {
    DeleteMenuButtons(gMainMenuRows, kMainMenuRowCount);
    DeleteMenuButtons(gNewGameMenuRows, kNewGameMenuRowCount);
    menu().ripples.release();
}

// Called before a sub-menu, the credits, a dialog or a demonstration takes the screen;
// MainMenuDraw is its counterpart. Unlike releaseMenus it leaves the new-game rows alone.
void tearDownMainMenu() {
    DeleteMenuButtons(gMainMenuRows, kMainMenuRowCount);
    menu().ripples.release();
}

/** Every setting of the file, taken before a demonstration and put back after it. */
struct SettingsSnapshot {
    // The three vectors run parallel, indexed by settings row. An entry that does not apply to the
    // row's kind keeps its default value.
    std::vector<int32_t> values;
    std::vector<std::string> texts;
    std::vector<bool> hasText;
};
constexpr int kSettingTextBuffer = 256;

SettingsSnapshot takeSettings() {
    SettingsSnapshot s;
    s.values.resize(kSettingsRowCount);
    s.texts.resize(kSettingsRowCount);
    s.hasText.resize(kSettingsRowCount);
    for (int row = 0; row < kSettingsRowCount; ++row) {
        if (gSettingsTable[row].kind == SettingKind::Integer) s.values[row] = gSettings.getInt(row);
        if (gSettingsTable[row].kind != SettingKind::Text || row == kSettingPassword) continue;
        char text[kSettingTextBuffer] = {};
        // When there is no text the zeroed buffer yields an empty string, and hasText records the
        // difference between a missing text and an empty one.
        s.hasText[row] = gSettings.getText(row, text, sizeof text);
        s.texts[row] = text;
    }
    return s;
}

/** Puts back the rows that changed, so that an unchanged file stays byte for byte as it
 *  was. The password is never written by a game and is left alone. */
void restoreSettings(const SettingsSnapshot& s) {
    for (int row = 0; row < kSettingsRowCount; ++row) {
        if (gSettingsTable[row].kind == SettingKind::Integer && gSettings.getInt(row) != s.values[row])
            gSettings.setInt(row, s.values[row]);
        if (gSettingsTable[row].kind != SettingKind::Text || row == kSettingPassword) continue;
        char text[kSettingTextBuffer] = {};
        const bool has = gSettings.getText(row, text, sizeof text);
        if (has != s.hasText[row] || s.texts[row] != text) gSettings.setText(row, s.texts[row].c_str());
    }
}

}  // namespace

// A row's index gives its press code, and the last column is the picture of the raised button.
// These go up in twos because the next number is the pressed picture: 789 and 790 for New Game.
MenuButtonRow gMainMenuRows[kMainMenuRowCount] = {
    {nullptr, 1, 132, 207, "New Game", kKeyNewGame, kSoundMenuButton, 1, 789},
    {nullptr, 1, 327, 207, "Load Game", kKeyLoadGame, kSoundMenuButton, 1, 791},
    {nullptr, 1, 184, 258, "Multiplayer Game", kKeyMultiplayer, kSoundMenuButton, 1, 793},
    {nullptr, 1, 136, 369, "Setup", kKeySetup, kSoundMenuButton, 1, 797},
    {nullptr, 1, 187, 315, "Scenario Editor", kKeyEditor, kSoundMenuButton, 0, 795},
    {nullptr, 1, 374, 369, "Credits", kKeyCredits, kSoundMenuButton, 1, 799},
    {nullptr, 0, 253, 418, "Exit", kKeyExit, kSoundMenuExit, 1, 801},
};

// The two rows with 0 before the picture number are disabled. Enabling one here is not enough, as
// RunNewGameMenu has no branch for its key.
MenuButtonRow gNewGameMenuRows[kNewGameMenuRowCount] = {
    {nullptr, 1, 184, 258, "Stand Alone Missions", kKeyStandAlone, kSoundMenuButton, 0, 805},
    {nullptr, 1, 22, 348, "Custom Game", kKeyCustomGame, kSoundMenuButton, 1, 807},
    {nullptr, 1, 351, 348, "Custom Scenarios", kKeyCustomScenarios, kSoundMenuButton, 0, 809},
    {nullptr, 1, 184, 206, "Campaign Game", kKeyCampaign, kSoundMenuButton, 1, 803},
    {nullptr, 0, 253, 416, "Cancel", kKeyCancel, kSoundMenuCancel, 1, 811},
};

// Makes a button for each row and stores it there, replacing one that is already present. Without
// a window it makes none, so code that uses a row's button has to test for null, as
// soundPressedRow does.
void CreateMenuButtons(MenuButtonRow* rows, int count, int defaultRow) {
    const int32_t window = GetScreenWindow();
    if (window < 0) return;
    const int previous = fontGetCurrent();
    fontSet(kMenuFont);
    for (int row = count - 1; row >= 0; --row) {
        MenuButtonRow& r = rows[row];
        // A picture number of 0 or more wins; a negative one falls back to the common big or small
        // button.
        const int32_t up = r.image >= 0 ? r.image : r.big ? kBigMenuButtonImage : kSmallMenuButtonImage;
        std::unique_ptr<Button> b;
        if (!r.caption) {
            b = std::make_unique<Button>(r.x, r.y, kHotAreaWidth, kHotAreaHeight);
        } else {
            b = std::make_unique<Button>(up, up + 1, r.x, r.y);
            // The disabled looks use the same two pictures as the enabled ones, so a disabled row
            // is told apart by its grey caption.
            b->loadDisabledImage(up);
            b->loadDisabledDownImage(up + 1);
            b->drawCaption(r.caption, 0, 0, gCaptionGold, gCaptionOrange, gCaptionGrey, gCaptionGrey);
        }
        int32_t press = kPressCodeBase + row;
        // 0 means no default row, so the first row cannot be one. A default row starts pressed and
        // sends its hot key in place of the press code.
        if (defaultRow != 0 && row == defaultRow) {
            b->setPressed(true);
            press = r.hotKey;
        }
        b->setCodes(press, r.hotKey);
        b->setSound(r.sound);
        b->setEnabled(r.enabled != 0, false);
        b->create(window);
        r.button = std::move(b);
    }
    fontSet(previous);
    windowDraw(window);
}

// Only the buttons go; the rows keep their data for the next CreateMenuButtons. Resetting an empty
// pointer does nothing, so a second call does no harm.
void DeleteMenuButtons(MenuButtonRow* rows, int count) {
    for (int row = 0; row < count; ++row) rows[row].button.reset();
}

int NextDemoNumber() { return menu().nextDemo; }
// A number outside 1 to kDemoGameCount becomes 1.
void SetNextDemoNumber(int n) { menu().nextDemo = n >= 1 && n <= kDemoGameCount ? n : 1; }

void MainMenuEnter() {
    MainMenuState& m = menu();
    // The handler is registered once, however often the menu is entered.
    if (!m.exitHandlerAdded) {
        sysAtExit(releaseMenus);
        m.exitHandlerAdded = true;
    }
    // Set before MainMenuDraw records the pointer position, so that this jump does not count as
    // the player moving the mouse.
    mouseSetPosition(kScreenCentreX, kScreenCentreY);
    SeedWorldRandom(uint32_t(sysCalendarSeconds()));
    MainMenuDraw();
}

// Draws the menu and also resets what a game or sub-menu may have changed: game state, turn limit,
// music, pointer and file type. It has to run after each return to the main menu.
void MainMenuDraw() {
    MainMenuState& m = menu();
    gGameState = kGameStateLeaving;
    gTurnLimit = kTurnLimitOnMenu;
    drawMenuBackground(kMainMenuPicture, "Main Menu", m.ripples);
    CreateMenuButtons(gMainMenuRows, kMainMenuRowCount, 0);
    gSoundManager.playMusic(kMusicMenu, false);
    SetCursorShape(kPointerShape);
    mouseShow();
    // Load Game depends on this: it browses and plays under whatever file type is set.
    gSettings.setInt(kSettingGameFileType, kFileCustom);
    // Restarted last, so time spent in another screen or in drawing does not count as idle and set
    // off a demonstration.
    m.idleStamp = GetTicks();
    mouseGetPosition(&m.lastX, &m.lastY);
}

// One turn of the loop: start a demonstration if idle for too long, otherwise handle at most one
// input code and move the ripples on a step.
void MainMenuPass() {
    MainMenuState& m = menu();
    if (TicksSince(m.idleStamp) > kMenuIdleDemoMs) {
        tearDownMainMenu();
        PlayNextDemo();
        MainMenuDraw();
        return;
    }
    int32_t code = inputPoll();
    int32_t x = 0, y = 0;
    mouseGetPosition(&x, &y);
    // Either an input code or a moved pointer counts as activity; movement alone yields no code to
    // act on, so it is found by comparing positions.
    if (code != kInputNone || x != m.lastX || y != m.lastY) {
        m.idleStamp = GetTicks();
        m.lastX = x;
        m.lastY = y;
    }
    code = upperCased(code);
    soundPressedRow(code, gMainMenuRows, kMainMenuRowCount, m.soundMark);
    switch (code) {
        case kKeyNewGame:
            tearDownMainMenu();
            RunNewGameMenu();
            MainMenuDraw();
            break;
        case kKeyCredits:
            tearDownMainMenu();
            ShowCredits();
            MainMenuDraw();
            break;
        case kKeySetup:
            tearDownMainMenu();
            RunMainSettingsDialog();
            MainMenuDraw();
            break;
        case kKeyExit:
            // No break follows, so this case relies on FatalExit not returning; otherwise control
            // would run on into Load Game.
            releaseMenus();
            FatalExit(1);
        case kKeyLoadGame: {
            tearDownMainMenu();
            // The browsed type is the menu's game_file_type (custom games); the chosen slot
            // is loaded and played under it.
            const int slot = RunSaveLoadMenu(false, false);
            // Any other value means no slot was chosen, and the menu is simply drawn again.
            if (slot > 0) {
                gSettings.setInt(kSettingGameFileNumber, slot);
                PlayGame(kPlayGameResume);
            }
            MainMenuDraw();
            break;
        }
        case kKeyMultiplayer:
            tearDownMainMenu();
            RunMultiplayerMenu();
            MainMenuDraw();
            break;
        default:
            break;  // "D" (the scenario editor) and every other code: nothing
    }
    m.ripples.step();
    // Sleeps only when no input was waiting, so queued codes are handled without delay.
    if (code == kInputNone) sysSleep(kIdlePollMs);  // wait on the clock rather than spin
}

void RunMainMenu() {
    MainMenuEnter();
    for (;;) MainMenuPass();
}

// Returns true after a game or campaign was played and false on Cancel or Esc. The menu is already
// torn down in both cases, and the main menu draws itself again either way.
bool RunNewGameMenu() {
    MenuRipples ripples;
    bool soundMark = false;
    // Used at the start and after each cancelled sub-menu. It pairs with tearDown, which must run
    // before another menu opens or this function returns.
    const auto draw = [&ripples] {
        drawMenuBackground(kNewGameMenuPicture, "New Game Menu", ripples);
        CreateMenuButtons(gNewGameMenuRows, kNewGameMenuRowCount, 0);
        mouseShow();
    };
    const auto tearDown = [&ripples] {
        DeleteMenuButtons(gNewGameMenuRows, kNewGameMenuRowCount);
        ripples.release();
    };
    draw();
    for (;;) {
        const int32_t code = upperCased(inputPoll());
        soundPressedRow(code, gNewGameMenuRows, kNewGameMenuRowCount, soundMark);
        if (code == kKeyCancel || code == kKeyEsc) {
            tearDown();
            return false;
        }
        // A disabled row's letter can still be typed, hence the check of the table as well as the
        // key.
        if (code == kKeyCustomGame && rowEnabled(gNewGameMenuRows, kNewGameMenuRowCount, code)) {
            tearDown();
            if (RunCustomGame()) return true;
            draw();  // the set-up was cancelled: back to this menu
            continue;
        }
        if (code == kKeyCampaign) {
            tearDown();
            if (RunCampaignMenu()) return true;
            draw();
            continue;
        }
        // "S", "M" and the disabled rows: nothing.
        ripples.step();
        if (code == kInputNone) sysSleep(kIdlePollMs);
    }
}

// Plays demonstration n from its file, for n = 3 "save3.dmo", and reports false if there is none.
// True means that the file was found and PlayGame was called, not how the game went.
bool PlayDemoGames(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "save%i.%s", n, "dmo");
    // Opened only to learn whether the file exists, and closed at once; this comes before any
    // setting is changed.
    std::FILE* file = std::fopen(sysHostPath(name).c_str(), "rb");
    if (!file) return false;
    std::fclose(file);
    // Has to be taken before the two writes below, so that the file number and type, and whatever
    // the game itself changes, are undone afterwards.
    const SettingsSnapshot saved = takeSettings();
    gSettings.setInt(kSettingGameFileNumber, n);
    gSettings.setInt(kSettingGameFileType, kFileDemo);
    PlayGame(kPlayGameResume);
    restoreSettings(saved);
    return true;
}

// Tries each number at most once, starting from the remembered one, and stops at the first file
// that exists. If there are none it returns without playing anything.
void PlayNextDemo() {
    MainMenuState& m = menu();
    for (int tried = 0; tried < kDemoGameCount; ++tried) {
        const int n = m.nextDemo;
        // Moved on before playing, so the next idle spell shows the following demonstration. For
        // the last number the remainder is 0, which leads back to 1.
        m.nextDemo = n % kDemoGameCount + 1;
        if (PlayDemoGames(n)) return;
    }
}
