/** @file savedgame.h The saved-game file: a 247-byte header followed by the whole game
 *  state in the binary object stream (objectstream.h). The same format serves the player's
 *  saves, the autosave (slot 10), demonstration games, training, campaign and scenario
 *  missions, hot-seat and multiplayer saves and the out-of-sync diagnostic "save.dbg".
 *  SaveGame writes a file, LoadGame reads one back into a fresh game during the game start,
 *  ReadSaveHeader reads only the header for the load and set-up menus. Main thread only.
 *
 *  A save is written to a temporary file beside the slot and renamed over it only when
 *  every write and the close succeeded, so a failed save never destroys the slot. A load
 *  checks the header before it changes anything, and every count and index of the body
 *  against the bytes left and the map: a damaged file ends the load with result 0. */
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/resourceids.h"
#include "core/smartobject.h"

class SmartList;

/** The game state stored in a loaded game (9 or 10), restored by its first team turn. */
extern int32_t gSavedGameState;
/** Per unit type, the build restriction flags of the game: kept in the saved game only. */
extern int32_t gUnitTypeRestrictions[kUnitTypeCount];
/** A unit waiting to leave its factory, while gFactoryExitPending is set: kept in the saved
 *  game only. */
extern SmartPointer gFactoryExitUnit;
extern uint8_t gFactoryExitPending;

/** Game file types (the setting game_file_type). */
enum GameFileType : int32_t {
    kFileCustom = 0,
    kFileTraining = 1,
    kFileCampaign = 2,
    kFileHotSeat = 3,
    kFileMultiplayer = 4,
    kFileDemo = 5,
    kFileDiagnostic = 6,
    kFileText = 7,
    kFileScenario = 8,
    kFileMultiplayerScenario = 9,
};
constexpr int kGameFileTypeCount = 10;

/** The header. */
constexpr uint16_t kSaveVersion = 137;
constexpr size_t kSaveHeaderSize = 247;
constexpr size_t kSaveDescriptionSize = 30;  ///< 29 characters and the terminator
constexpr size_t kSaveTeamNameSize = 30;
/** The autosave's slot, and the diagnostic save's file name. */
constexpr int kAutoSaveSlot = 10;
constexpr const char* kDiagnosticSaveName = "save.dbg";
/** The voice played after the player's own save. */
constexpr int32_t kSavedVoice = 2110;
/** The message of a file of another version. */
constexpr const char* kWrongSaveVersionText = "Wrong save version - Can't load.";

/** Header offsets. */
enum SaveHeaderOffset : size_t {
    kHeaderVersion = 0,
    kHeaderType = 2,
    kHeaderDescription = 3,
    kHeaderWorld = 33,
    kHeaderMission = 34,
    kHeaderTeamNames = 36,
    kHeaderTeamKinds = 216,
    kHeaderTeamClans = 223,
    kHeaderGameNumber = 230,
    kHeaderOpponent = 234,
    kHeaderTimer = 235,
    kHeaderEndTurn = 237,
    kHeaderPauseMaxTime = 239,
    kHeaderPlayMode = 241,
    kHeaderLineOfSight = 242,
    kHeaderPlayingTime = 243,
};

/** The file extension of a game file type ("dta" for a type out of range). */
const char* SaveFileExtension(int type);
/** "save<slot>.<extension>". */
std::string SaveFileName(int slot, int type);
/** The type under which the running game saves: game_file_type, but 1, 2 and 8 save as 0;
 *  9 as 4 in a network game, 3 with gHotSeatPlayers, else 0. */
int SaveFileType();
/** The kind a team is saved with under a saved-file type: types 1, 2 and 8 save a kind-1
 *  team of slots 1-5 as 2; type 5 saves every team that takes part as 2. */
uint8_t SavedTeamKind(int fileType, int slot, uint8_t kind);

/** Fills the 247-byte header of the running game (the team kinds as saved given). */
void BuildSaveHeader(uint8_t* header, const char* fileName, const char* description, const uint8_t savedKinds[6]);

/** Writes the running game into gProgramDirectory + fileName (no directory in fileName).
 *  announce: the player's own save (the saved voice plays; a failure shows a short
 *  message). True when the file was saved; the running game is the same afterwards. */
bool SaveGame(const char* fileName, const char* description, bool announce);

/** Loads save<slot>.<type's extension> into a fresh game: 1 when loaded, 0 when the file
 *  is missing, of another version (with a modal message), or damaged (what was built is
 *  released). applyOptions: take the file's game options into the settings. panelLayoutSix:
 *  the control panel gets layout 6 instead of the local team's stored layout. */
int LoadGame(int slot, int type, bool applyOptions, bool panelLayoutSix);
/** The same over a saved game's bytes already in memory (slot and type as the file's). */
int LoadGameFromBytes(const uint8_t* data, size_t size, int slot, int type, bool applyOptions, bool panelLayoutSix);

/** Checks save<slot>.<type's extension> as LoadGame does before it changes anything: the
 *  file is there, of version 137 (else the modal message), its header sound and a body
 *  follows. Changes nothing else. */
bool CheckSavedGame(int slot, int type);

/** Reads the header of save<slot>.<type's extension> into the caller's 247 bytes: true for
 *  a readable file of version 137. Type 9 sets the team player-kind settings from the
 *  header's kinds; with applyOptions the game options that follow are applied. */
bool ReadSaveHeader(int slot, int type, uint8_t* header, bool applyOptions);

/** Sets auto_move and auto_fire of every numbered unit of the list as a mission starts. */
void SetMissionUnitAutomation(SmartList& list);

/** The slot of the last save or load that the quick save uses. */
extern int32_t gQuickSaveSlot;
