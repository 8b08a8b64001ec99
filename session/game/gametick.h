/** @file gametick.h The per-frame update of the game screen and the keep-alive of modal
 *  loops. GameTick ticks the timers, keeps the map view drawn and at most once every 41 ms
 *  runs a logic pass (units, the real-time autosave, the computer players and the path
 *  generator within the frame budget, the cheat penalty). Main thread only. */
#pragma once
#include <cstdint>
#include <vector>

#include "world/unit.h"

/** Milliseconds between logic passes, and between real-time autosaves. */
constexpr uint32_t kLogicPassMs = 41;
constexpr uint32_t kRealTimeAutosaveMs = 30000;
/** The save request sent to the other players of a real-time network game. */
constexpr int kMessageSaveRequest = 54;

/** The view-refresh requests that GameTick carries out. */
struct ViewRefreshRequests {
    bool keyScrollPending = false;
    int16_t keyScrollX = 0;              ///< steps of a pending key scroll
    int16_t keyScrollY = 0;
    int16_t keyScrollStep = 0;           ///< pixels per step
    std::vector<UnitRect> terrainQueue;  ///< terrain rectangles to redraw (last first)
    bool rubberBandRedraw = false;
};
extern ViewRefreshRequests gViewRequests;

/** 1 while units are processed from RunBackgroundTick, 0 from GameTick. */
extern uint8_t gInBackgroundTick;
/** A refused code word earned its penalty for the team. */
extern uint8_t gCheatPenalty;
extern uint8_t gCheatPenaltyTeam;
/** Tick of the last autosave (or of the last time the real-time condition fired). */
extern uint32_t gLastAutosaveTick;
/** Set while GameTick's logic pass runs: a GameTick entered from inside it (EndTurn from the
 *  computer players' end-of-turn check) runs no nested pass. */
extern bool gInLogicPass;

/** One update pass; true when a logic pass ran. */
bool GameTick(int fullRedraw);
/** The penalised team's next unit explodes once no explosion is under way. */
void PunishCheater();
/** The view refresh of a pass: key scroll, queued terrain, second and main view. */
void RefreshMapViews();
/** Whether the passes draw the map views (true unless a headless fast-forward, which
 *  nothing shows, turns it off: the views' redraw requests are then dropped, and the world
 *  plays on exactly as it would drawn). */
extern bool gMapViewsDrawn;
/** The alternation bit that gives the computer players a second slice every other pass. */
bool ComputerSliceAlternation();
/** Puts the alternation bit back as the program starts it: every game's passes alternate
 *  alike, whatever the game before left. */
void ResetComputerSliceAlternation();
