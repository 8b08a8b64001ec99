/** @file gamechild.h Test helper: the game's main run in a child process, headless and on
 *  the virtual clock, in a folder of links to the generated data. */
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include "platform/systime.h"

/** Forks; the child links the generated game folder's files (not "qel2.ini") into folder,
 *  works there, runs prepare, starts step every periodMs on the virtual clock and runs the
 *  game as the program's main does. Returns the child's exit status (1000 + the wait status
 *  when it did not exit, -1 when it could not start). */
int RunGameInChild(const std::string& folder, uint32_t periodMs, SysTimerFn step,
                   const std::function<void()>& prepare = {});

/** RunGameInChild without waiting: the child's process id (-1 when it could not start).
 *  With realClock the child runs on the platform's own clock (children that talk to each
 *  other: each one's virtual clock would run at its own pace, and the other's silence
 *  time-outs would fire). */
int StartGameInChild(const std::string& folder, uint32_t periodMs, SysTimerFn step,
                     const std::function<void()>& prepare = {}, bool realClock = false);
/** Waits for a child StartGameInChild made: its status as RunGameInChild gives it. */
int WaitGameChild(int pid);

/** The steps start once the start-up movie is over (a key during it would end it); a test
 *  of the movie itself has them run during it too. Set in the child (prepare). */
void ScriptDuringMovie(bool on);

/** One step of a click at the screen point: the pointer moved there (phase 0), the left
 *  button pressed (1), released (2); true once released. Each step goes into the game's
 *  mouse queue at once, as the screen's service thread would on its next pass, so that the
 *  game sees it at this moment of the virtual clock whatever the threads' timing. */
bool ClickStep(int32_t x, int32_t y, int& phase);

/** A click a script goes on with over its steps: the pointer moves in one step, the button
 *  goes down and up in the next (a game loop does not wait on the clock while a button is
 *  held). */
struct ScriptedClick {
    int32_t x = -1, y = -1;
    int phase = 0;
    /** Starts a click at the point and takes its first step. */
    void start(int32_t px, int32_t py);
    /** Goes on with the click in progress; true while there was one. */
    bool goesOn();
};

/** The data set's first campaign mission ("save11.cam") as the bytes of a custom game's
 *  saved file, red against green; empty when the file cannot be read. */
std::string CampaignMissionAsCustomGame();
/** The first line of a text file (empty when missing). */
std::string FirstLineOf(const std::string& path);
/** A screen point over the main map view whose square takes a start location (a 3 x 3 block
 *  of plain land inside the map), searched from the view's centre (moved right by shiftX
 *  pixels) out; false while the map is not up. */
bool StartSquarePoint(int32_t* x, int32_t* y, int32_t shiftX = 0);
/** A screen point over the main map view on the square (the middle of the points that show
 *  it); false when the view does not show it. */
bool MapSquarePoint(int16_t squareX, int16_t squareY, int32_t* x, int32_t* y);
/** One step of resigning through the game screen: the control panel's chat button, the
 *  chat menu's Resign, then OK to the question. Start with phase 1; each step clicks or
 *  types what is due (through clicking); phase is 3 once OK was typed. */
void ResignStep(ScriptedClick& clicking, int& phase);
/** A file's whole text (empty when missing), and the first line of a text that begins with
 *  start (empty when none). */
std::string FileText(const std::string& path);
std::string LineStarting(const std::string& text, const std::string& start);
/** A UDP port free on loopback just now (0 when none could be opened). */
uint16_t FreeLoopbackPort();
/** The game's default settings text with the given keys set to the given values. */
std::string SettingsTextWith(std::initializer_list<std::pair<std::string, std::string>> values);
