/** @file gamesetup.h The pages that set up a custom or hot-seat game before the options
 *  menu: the team set-up page (each of the first two team slots played by a human, the
 *  computer or nobody, and the human teams' clans) and the world selection page (the planet,
 *  from the world table), and the two sequences built from them: the new-game menu's custom
 *  game and the hot-seat game that the multiplayer menu starts. Main thread. */
#pragma once
#include <cstdint>

#include "session/menus/menuloop.h"
#include "ui/imagebuffer.h"

/** The team set-up page's background and the world page's. */
constexpr int32_t kTeamSetupPicture = 3416;
constexpr int32_t kWorldPagePicture = 3419;
/** Player kinds of the team player settings (red_team_player ...). */
constexpr int32_t kPlayerNone = 0;
constexpr int32_t kPlayerHuman = 1;
constexpr int32_t kPlayerComputer = 2;
/** The refusals of the team set-up page's Done. */
constexpr const char* kTooFewPlayersText = "There must be at least two players to begin a new game.";
constexpr const char* kTooFewHumansText = "There must be at least two human players to begin a hot seat game.";

/** For a multiplayer scenario (game_file_type 9), the team kinds taken from the scenario
 *  file per slot; a slot of kind 0 or 4 is not available. */
extern uint8_t gScenarioTeamSlots[6];

/** The team set-up page's record. */
struct TeamSetupMenu {
    MenuRecord record;
    DrawTarget* region = nullptr;
    /** Non-zero for a custom game, 0 for a hot-seat game. */
    int teamSetupFlag = 1;

    void open();
    void createButton(int n);
    void draw();
    void pressType(int team);
    void onHuman(int n);
    void onComputer(int n);
    void onNone(int n);
    void onClan(int n);
    void onDone();
};
/** The refusal Done meets with the current player settings, or null when the game may
 *  begin: fewer than two players in a custom game, fewer than two humans in a hot-seat game. */
const char* TeamSetupRefusal(bool customGame);
/** Runs the team set-up page; true when Done was accepted, false on Cancel. */
bool RunTeamSetupPage(bool customGame);

/** The world selection page's record. */
struct WorldMenu {
    MenuRecord record;
    DrawTarget* region = nullptr;
    int world = 0;        ///< the table row selected
    int firstWorld = 0;   ///< the table row of the page's first thumbnail
    ImageBuffer underFrame;
    ImageBuffer thumbnails;
    bool pictureToggle = false;
    bool descriptionToggle = false;

    void open();
    void drawPage();
    void drawFrame();
    void onWorld(int place);
    void onPage(int arrow);
    void onPicture();
    void onDescription();
};
/** Runs the world page; true when Done was accepted (the `world` setting holds the choice). */
bool RunWorldMenu();

/** The pages of a custom (or hot-seat) game in order: team set-up, world, options (mode 1 or
 *  3); Cancel on a page goes back to the one before, and on the first leaves. True when the
 *  options were accepted. */
bool RunGameSetupPages(bool customGame);
/** The new-game menu's Custom Game: the set-up pages, then game_file_type 0 and a new game.
 *  True when a game was played. */
bool RunCustomGame();
/** The hot-seat game that the multiplayer menu's "Hot Seat Game" starts: game_file_type 3,
 *  the set-up pages without the custom game's flag, options mode 3, then a new game. True
 *  when a game was played (game_file_type is put back when the set-up was cancelled). */
bool RunHotSeatGame();
