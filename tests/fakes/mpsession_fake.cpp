// What the multiplayer layer asks of the game session (multiplayer/sessionlinks.h), for the
// test programs that link the multiplayer layer without the whole session: a pause ends, the
// game saves and writes nothing, the save menu's slots are 1 to 100, the distance rule allows
// every start, the one world is unnamed. Messages that reach these come only from the tests
// that hand them in. Each is weak: a program that links the session's part that defines it
// (the fuzz targets of the saved game take the saved game and the game over) takes that one.
#include "multiplayer/sessionlinks.h"

[[gnu::weak]] uint8_t gGameEnded = 0;
[[gnu::weak]] extern const int gWorldCount = 1;

[[gnu::weak]] void ResumeGame(int) {}
[[gnu::weak]] void ShortenTurnTimers() {}
[[gnu::weak]] void AutoSaveGame() {}
[[gnu::weak]] void ShowPicture(int32_t, uint32_t) {}
[[gnu::weak]] bool IsSaveSlot(int slot) { return slot >= 1 && slot <= 100; }
[[gnu::weak]] bool SaveGameToSlot(int, const char*) { return false; }
[[gnu::weak]] void WriteDiagnosticSave() {}
[[gnu::weak]] int CheckStartLocationDistance(int, int) { return 0; }
