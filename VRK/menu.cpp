#include "VRK/menu.h"

void menuInit() {}

void menuExit() {}

void menuBarFree(MenuBar*) {}

int32_t menuCheckKey(int32_t code) { return code; }
