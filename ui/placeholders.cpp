// Least forms of interface operations that are not built yet. Each is defined weak, so the
// module that builds the real one replaces it without a clash; delete a least form here
// when its real one lands.
#include "ui/placeholders.h"

#include "world/neighbours.h"

#define QEL2_LEAST_FORM __attribute__((weak))

// Will show the text as a modal dialog or a popup over the map, and log it.
QEL2_LEAST_FORM void ShowMessage(const char*, int, int, int, int) {}
// Will empty the six team message logs.
QEL2_LEAST_FORM void ClearMessageLog() {}
// Will write and read the six message logs; until then a saved game carries none.
QEL2_LEAST_FORM void SaveMessageLog(BinaryObjectWriter&) {}
QEL2_LEAST_FORM bool LoadMessageLog(BinaryObjectReader&) { return true; }
