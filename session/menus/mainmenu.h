/** @file mainmenu.h The program's front-end menus: the main menu (the home screen, which
 *  never returns), the new-game menu, the menu rows they are built from, the demonstration
 *  games played after a minute without input, and the scrolling credits. The main menu's
 *  loop is also reachable one pass at a time (MainMenuDraw, MainMenuPass) so that scripted
 *  input on the virtual clock can drive it. Main thread. */
#pragma once
#include <cstdint>
#include <memory>

#include "ui/button.h"

/** One row of a front-end menu table. */
struct MenuButtonRow {
    std::unique_ptr<Button> button;  ///< made by CreateMenuButtons, freed by DeleteMenuButtons
    uint8_t big;                     ///< the default image pair when image is -1: 1730 big, else 1732
    int16_t x;
    int16_t y;
    const char* caption;  ///< null: an invisible 300 x 240 hot area
    int32_t hotKey;       ///< delivered when the button is released
    int32_t sound;        ///< played once when it is pressed
    uint8_t enabled;
    int32_t image;  ///< first image (pressed = image + 1), or -1 for the default pair
};

constexpr int kMainMenuRowCount = 7;
constexpr int kNewGameMenuRowCount = 5;
extern MenuButtonRow gMainMenuRows[kMainMenuRowCount];
extern MenuButtonRow gNewGameMenuRows[kNewGameMenuRowCount];

/** Backgrounds of the two menus. */
constexpr int32_t kMainMenuPicture = 3412;
constexpr int32_t kNewGameMenuPicture = 3413;
/** The default image pairs of rows without an image of their own. */
constexpr int32_t kBigMenuButtonImage = 1730;
constexpr int32_t kSmallMenuButtonImage = 1732;
/** Idle time after which the main menu plays a demonstration. */
constexpr uint32_t kMenuIdleDemoMs = 60000;
/** Demonstrations are numbered 1 to this. */
constexpr int kDemoGameCount = 10;

/** Makes count buttons of the rows (last row first) on the screen window and draws it; a
 *  button's press code is kPressCodeBase + row and its release code the row's hot key. A
 *  defaultRow other than 0 starts down and delivers its hot key when pressed. */
void CreateMenuButtons(MenuButtonRow* rows, int count, int defaultRow);
/** Deletes the rows' buttons. */
void DeleteMenuButtons(MenuButtonRow* rows, int count);

/** The home screen; never returns ("Exit" ends the program normally). */
[[noreturn]] void RunMainMenu();
/** The main menu's first steps: the mouse at the screen's centre, the world's generator
 *  seeded from the calendar, and the menu drawn. */
void MainMenuEnter();
/** Draws the main menu (background, ripples, title, buttons, music) and renews the idle
 *  stamp. */
void MainMenuDraw();
/** One pass of the main menu's loop: the idle check, one input code and its action, the
 *  ripples. */
void MainMenuPass();
/** The number of the demonstration the next idle period starts with (1 to 10). */
int NextDemoNumber();
void SetNextDemoNumber(int n);

/** The new-game menu; true when a game was played from it. */
bool RunNewGameMenu();
/** Plays demonstration n ("save<n>.dmo" in the working directory): false when the file
 *  cannot be opened. Every setting the game may write is put back afterwards. */
bool PlayDemoGames(int n);
/** Tries the demonstrations from NextDemoNumber on (10 wraps to 1) until one plays or all
 *  ten were tried; the next number follows the last one tried. */
void PlayNextDemo();
/** The scrolling credits; returns when they have run out or at any input. */
void ShowCredits();
