/** @file gamestate.h The global game state that the game session owns and every game
 *  subsystem reads: the game state and play mode, the local and current teams, the turn
 *  number, the selected unit, the frame timing, the game speed and the game options that
 *  unit code consults, and the record of screen requests that unit code fills during the
 *  game steps for the game screen to carry out once per frame. Main thread only. */
#pragma once
#include <cstdint>
#include <vector>

#include "core/smartobject.h"

/** Values of gGameState. */
enum GameStateValue : int32_t {
    kGameStateLeaving = 3,           ///< leave to the main menu
    kGameStateMultiplayerStart = 6,  ///< start a new game from the multiplayer front end
    kGameStateChatRoom = 7,
    kGameStateSetup = 8,             ///< new-game set-up
    kGameStateTurnInPlay = 9,
    kGameStateTurnEnded = 10,        ///< the current team's turn has ended
    kGameStateLoading = 11,
    kGameStateStarting = 12,         ///< game or turn start in progress
    kGameStateStartingUnits = 13,    ///< starting units being created
    kGameStateStartChosen = 14,      ///< start location chosen
    kGameStateSetupCancelled = 15,
    kGameStateQuit = 17,             ///< quit the program when the session ends
};

/** Values of gPlayMode. */
enum PlayMode : uint8_t {
    kPlayTurnBased = 0,
    kPlaySimultaneous = 1,
    kPlayRealTime = 2,
    kPlayEndOfRound = 3,  ///< simultaneous play after every team has ended its turn
};

extern int32_t gGameState;
/** The team of the player at this machine. */
extern uint8_t gLocalTeam;
/** The team whose turn it is in turn-based play. */
extern uint8_t gTurnTeam;
/** Raised by one after every team has taken its turn. */
extern int32_t gTurnNumber;
/** The game's turn limit (the game session fills it; a network host sends it with the game
 *  options); with gVictoryType 0 the computer players count the turns left to it. */
extern int16_t gTurnLimit;
extern uint8_t gPlayMode;
/** Non-zero while a network game runs. */
extern int32_t gRemotePlay;
/** The selected unit, or null. */
extern SmartPointer gSelectedUnit;
/** Tick count at the start of the current logic pass. */
extern uint32_t gFrameStartTick;
/** The frame budget before any pass was measured, in ms. */
constexpr int32_t kStartFrameBudgetMs = 36;
/** The per-frame time budget of the computer players and the path generator, in ms. */
extern int32_t gFrameBudgetMs;
/** Ticks per game step in real-time play. */
extern int16_t gGameSpeed;
/** The game option under which every unit is seen by every team. */
extern uint8_t gAllSquaresVisible;
/** Set while purchased units and a remote player's new units are created: they keep the
 *  storage their constructor gave them. */
extern uint8_t gKeepUnitStores;
extern uint8_t gGamePaused;
/** The seed of the game's random generator. */
extern uint32_t gGameSeed;
/** The weapon-range and scan-range circles of the map view are shown. */
extern uint8_t gShowRangeCircles;
extern uint8_t gShowScanCircles;
/** Set when the local team's view of a unit changed: the minimap is redrawn. */
extern uint8_t gMinimapDirty;
/** Set while the keep-alive of a modal loop runs the world. */
extern uint8_t gInKeepAlive;
/** (gMapWidth + 1) x (gMapHeight + 1) corner heights, row by row; empty: flat ground. */
extern std::vector<int16_t> gCornerHeights;

/** The game clock of real-time play. */
struct GameClock {
    uint32_t startTick = 0;     ///< tick of the last start
    int32_t savedSeconds = 0;   ///< seconds counted before the last start
    /** The game's elapsed seconds. */
    int32_t elapsedSeconds() const;
};
extern GameClock gGameClock;

/** Flags of the deferred screen requests. */
enum DeferredUiFlag : uint32_t {
    kDeferRefreshSelectedPanel = 0x1,
    kDeferSelectHeldUnit = 0x2,
    kDeferRefreshEconomy = 0x4,
    kDeferPlayVoice = 0x8,
    kDeferPlayUnitSound = 0x10,
    kDeferTrackUnitSound = 0x20,
    kDeferAdvanceSelection = 0x40,
    kDeferRefreshPanelWithVoice = 0x80,
};

/** Screen and sound requests that unit code makes during the game steps. */
struct DeferredUiUpdate {
    uint32_t flags = 0;           ///< DeferredUiFlag bits
    SmartPointer unit;            ///< the unit to select
    SmartPointer soundUnit;       ///< the unit whose sound plays
    int32_t soundEvent = 0;       ///< the unit sound event
    uint8_t soundFlag = 0;
    int16_t firstVoice = 0;       ///< interface voice id range
    int16_t lastVoice = 0;

    /** Asks for a request (the game screen carries it out once per frame). */
    void request(uint32_t flag) { flags |= flag; }
    /** Carries out the requests and clears them (the game screen). */
    void apply();
};

/** The requests of the current frame. */
extern DeferredUiUpdate gDeferredUiUpdate;
