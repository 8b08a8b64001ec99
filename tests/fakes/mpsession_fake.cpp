// What the multiplayer layer asks of the game session (multiplayer/sessionlinks.h), for the
// test programs that link the multiplayer layer without the session: a pause ends, the
// game saves and writes nothing, the distance rule allows every start, the one world is
// unnamed. Messages that reach these come only from the tests that hand them in.
#include "multiplayer/sessionlinks.h"

uint8_t gGameEnded = 0;
const int gWorldCount = 1;

void ResumeGame(int) {}
void ShortenTurnTimers() {}
void AutoSaveGame() {}
void ShowPicture(int32_t, uint32_t) {}
bool IsSaveSlot(int slot) { return slot >= 1 && slot <= 100; }
bool SaveGameToSlot(int, const char*) { return false; }
void WriteDiagnosticSave() {}
int CheckStartLocationDistance(int, int) { return 0; }
