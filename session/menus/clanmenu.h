/** @file clanmenu.h The clan selection menu a player team opens before a game: the eight
 *  clans of the human faction on one page (names, the chosen clan's portrait, description and
 *  attribute lines), the alien faction on a page of its own. Done stores the choice in the
 *  team's clan setting and team record; Cancel keeps the clan the menu opened with. Opened by
 *  the team set-up page and the network game set-up; in a network set-up room it keeps the
 *  network polled and closes when the room closes or the game starts. Main thread. */
#pragma once
#include <cstdint>

#include "session/menus/menuloop.h"
#include "ui/imagebuffer.h"

/** Clan values: 0 none (chosen at random when the game starts), 1-8 the clans, 9 the alien
 *  faction. */
constexpr int16_t kNoClan = 0;
constexpr int16_t kAlienClan = 9;
/** The clan the alien page's "Zuverod" tab returns to when the menu opened on the alien page. */
constexpr int16_t kClanAfterAlienPage = 7;
/** The pictures: the clan page, the alien page, and the portraits (picture 3433 + clan). */
constexpr int32_t kClanPagePicture = 3417;
constexpr int32_t kAlienPagePicture = 3418;
constexpr int32_t kClanPortraitBase = 3433;

/** The menu's record while it runs. */
struct ClanMenu {
    MenuRecord record;
    DrawTarget* region = nullptr;
    int16_t settingsRow = 0;
    int16_t result = kNoClan;
    int16_t selection = kNoClan;
    int16_t remembered = kNoClan;
    ImageBuffer textArea;

    void open(int team);
    void drawPage();
    void drawText();
    void onClan(int n);
    void onAlienTab();
    void onConcordTab();
    void onDone();
};

/** Runs the clan menu for the team slot (0-5): the clan chosen (the one it opened with on
 *  Cancel or when the network set-up room ended it), also written to the team's clan setting
 *  and its team record. */
int16_t RunClanSelectMenu(int team);
