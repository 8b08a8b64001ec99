/** @file gameover.h The game-over sequence that CheckGameOver runs for a decided game: the
 *  clock and sounds stopped, the result music and message, the game screen taken down, then
 *  a campaign mission's result handed to the briefing menu, or the game summary window (each
 *  team's statistics for the victory type and the result line, typed out a character at a
 *  time). Main thread; the network is serviced from the summary loop. */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct DrawTarget;

/** Set to 1 when the sequence starts; network message handlers read it. */
extern uint8_t gGameEnded;

/** The summary's colours: text, second and outline, as display pixels (0 until built). */
struct SummaryColours {
    uint16_t text = 0;
    uint16_t second = 0;
    uint16_t outline = 0;
};
extern SummaryColours gSummaryColours;
/** The typing delay per character (50 while the summary is drawn, 0 after a key). */
extern int32_t gTypingDelayMs;
constexpr int32_t kTypingDelayMs = 50;
constexpr uint32_t kTypingSoundIntervalMs = 100;
/** A rated game is reported when it lasted at least this long. */
constexpr int32_t kRatedGameMinimumSeconds = 300;

/** The whole sequence for outcome 2 won, 3 lost or 4 drawn; leaves gGameState 3. */
void ShowGameOver(int32_t outcome);
/** The modal result message, which the turn timer does not close. */
void ShowGameOverMessage(int32_t outcome);
/** The text of that message. */
std::string GameOverMessageText(int32_t outcome);
/** Removes the control panel, the menus and the placement tape and clears the screen. */
void TearDownGameScreen();
/** Zeroes the summary colours; BuildSummaryColours makes them for the display. */
void ResetSummaryColours();
void BuildSummaryColours();

/** One statistic column of the summary: its header and a value per present team. */
struct SummaryColumn {
    std::string header;
    std::vector<std::string> values;
};
/** The summary's title, team rows, columns and result line, as they are drawn. */
struct SummaryContents {
    std::string title;
    std::vector<int> teams;  ///< present team slots, in slot order
    std::vector<SummaryColumn> columns;
    std::string result;
    std::string ranking;     ///< empty outside online-service games
};
/** What the summary shows now (a scenario game sets gVictoryType to 1 first). */
SummaryContents GameSummaryContents();
/** Draws the summary contents into the window's target. */
void DrawGameSummary(const DrawTarget& target);
/** Typed text in the box (alignment 0 left, 1 right, 2 centred), centred down. */
void TypewriterText(const DrawTarget& target, const char* text, int32_t x, int32_t y, int32_t width, int32_t height,
                    int alignment);
