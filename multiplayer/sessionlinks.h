/** @file sessionlinks.h What the multiplayer layer asks of the game session, which lies
 *  above it: the handlers of received messages pause and resume the game, end turns, save
 *  the game, name the winner; the exit shows the closing pictures. The game session
 *  implements them. Main thread. */
#pragma once
#include <array>
#include <cstdint>
#include <string>

/** The team takes (PauseGame) or gives up (ResumeGame) a pause. */
void PauseGame(int team);
void ResumeGame(int team);
/** Simultaneous play: the other teams' time is cut short. */
void ShortenTurnTimers();
/** Writes the autosave. */
void AutoSaveGame();
/** The team has won. */
void SetGameWinner(int team);
/** The local team has won the game (stamped: the time of the win recorded). */
void SetGameWon(bool stamp);
/** Set once the game is over. */
extern uint8_t gGameEnded;
/** Shows the picture resource until a key, a mouse button or the time-out. */
void ShowPicture(int32_t resourceId, uint32_t timeoutMs);

// What the multiplayer menus start of the game session.
/** Plays one whole game: 6 new, 11 the saved game of game_file_number resumed. */
void PlayGame(int mode);
/** The hot-seat set-up pages and its game; true when a game was played. */
bool RunHotSeatGame();
/** The team set-up page (a hot-seat game without the custom game's flag); true on Done. */
bool RunTeamSetupPage(bool customGame);
/** The save and load menu: the chosen slot (0 none). */
int RunSaveLoadMenu(bool saveAllowed, bool textMode);
/** The options menu in the mode (4 a new network game, 5 a saved one); true on Done. */
bool RunTeamSetupMenu(int mode);
/** The world page; true when a world was chosen (setting `world`). */
bool RunWorldMenu();
/** The clan menu for the team: the clan chosen. */
int16_t RunClanSelectMenu(int team);
/** The resource levels become the resource generator's settings. */
void ApplyResourceLevels();
/** Reads the saved game's header (slot, file type); false when it cannot be read. */
bool ReadSaveHeader(int slot, int type, uint8_t* header, bool applyOptions);
/** What the set-up menus and the file chooser read of a saved game: its header, and the
 *  victory condition and resource levels it was saved with. */
struct SavedGameInfo {
    uint8_t type = 0;  ///< the file type the header gives
    std::string description;
    int32_t world = 0;
    std::array<std::string, 6> teamNames;
    std::array<uint8_t, 6> teamKinds{};
    std::array<uint8_t, 6> teamClans{};
    int32_t gameNumber = 0;
    int32_t victoryType = 0, rawLevel = 0, goldLevel = 0;
};
/** Reads save<slot>.<type's extension>; false when it is missing or unreadable. With
 *  applyOptions the file's game options become the settings (as a load does); without, the
 *  settings are as before. */
bool ReadSavedGameInfo(int slot, int type, SavedGameInfo* info, bool applyOptions);
/** The file extension of a game file type. */
const char* SavedGameExtension(int type);
/** The victory condition's text, "" outside the table. */
const char* VictoryConditionText(int type);
/** The number of worlds the game offers (0 to this - 1). */
extern const int gWorldCount;
/** The world's display name, or null. */
const char* GetWorldName(int world);
/** The game ends drawn. */
void SetGameDrawn();
/** Whether the number names one of the save menu's slots. */
bool IsSaveSlot(int slot);
/** Saves the running network game into the multiplayer file of the slot with the
 *  description (a save another player asked for); false when nothing was written. */
bool SaveGameToSlot(int slot, const char* description);
/** Writes the diagnostic save of the out-of-sync check ("save.dbg", "debug save"). */
void WriteDiagnosticSave();
/** The distance rule between two teams' start locations: 0, or the StartLocationStatus of
 *  the first (3 inside the exclusion range, 2 inside the proximity range). */
int CheckStartLocationDistance(int a, int b);
