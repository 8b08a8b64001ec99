/** @file gamestart.h The start of one game before its first turn. StartGame (called by
 *  PlayGame) sets up a new game from the settings or loads the saved game they name: for a
 *  new game every human team at this machine takes its starting cargo and chooses a start
 *  location on the world map (the exclusion and proximity zones grow round its marker and
 *  warn of other teams too close), the computer teams choose theirs, the world's resources,
 *  flags, starting units, trees and creatures are placed and the view zooms in on the local
 *  start. Either way it ends with gGameState 9, the turn about to begin (3, 15 or 17 when the
 *  game did not start). The map-click handler calls HandleStartLocationClick while gGameState
 *  is 8. Main thread only. */
#pragma once
#include <cstdint>
#include "world/unittype.h"

/** The zoom-in's target zoom (16 with reduced graphics), its last tilt and its steps. */
constexpr int32_t kZoomInTarget = 32;
constexpr int32_t kZoomInTargetReduced = 16;
constexpr int32_t kZoomInTilt = 22;
constexpr int32_t kZoomInStart = 4;
constexpr int32_t kZoomInStep = 3;
/** The start-location effects and the voice of the prompt. */
constexpr int32_t kStartAcceptedEffect = 3240;
constexpr int32_t kStartRefusedEffect = 3238;
constexpr int32_t kStartPromptVoice = 2108;
/** A click this close (squares, in both directions) to the noticed location keeps it. */
constexpr int kKeepLocationRange = 3;
/** The unit that marks a team's start location while it chooses, with its zones. */
constexpr int32_t kStartMarkerType = kConstructor;
/** The clan whose teams use the alien screen layout, and that layout. */
constexpr int kAlienClan = 9;
constexpr int kAlienScreenLayout = 3;

/** Sets up a new game (mode 6) or loads the saved game of the settings (mode 11). */
void StartGame(int mode);
/** Tests of the round loop and the menus: when set, StartGame hands its mode to it instead
 *  of starting a game. */
extern void (*gStartGameHook)(int mode);
/** Loads the world of the settings, allocates the team maps and shows it at zoom 4. */
void LoadWorldForGame();
/** Sets gHotSeatPlayers from the teams of kind 1; two or more force turn-based play. */
void CountHotSeatPlayers();
/** Cargo, world and start location of one human team; false when cancelled or leaving. */
bool SetUpHumanTeam(int team);
/** The team's cargo selection; false when cancelled. */
bool RunCargoSelection(int team);
/** "<Team>:\nSelect starting location." as a modal message. */
void PromptStartLocation(int team);
/** The team's start-location choice; true when accepted, false when cancelled. */
bool ChooseStartLocation(int team);
/** Hot seat: the teams whose locations other teams made invalid choose again; false when
 *  cancelled. */
bool ChooseHotSeatStartLocations();
/** A map click during the choice: the square becomes gTurnTeam's start square; accepted
 *  (gGameState 14) when the cursor allows it. */
void HandleStartLocationClick(int16_t x, int16_t y);
/** 0, or 3 when the two teams' start squares lie inside each other's exclusion zone, 2
 *  inside their proximity zones (unless both kept theirs); 0 when team a has no cargo. */
int CheckStartLocationDistance(int a, int b);
/** The zoom-in from zoom 4 and no tilt to the target zoom and tilt 22, one logic pass a step,
 *  centred on the map point (pixels) raised by its ground height. */
void ZoomInOnPoint(int32_t x, int32_t y);
