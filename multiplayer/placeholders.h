/** @file placeholders.h Multiplayer state that the saved game reads but whose module is
 *  not built yet. Its least form is in placeholders.cpp, defined weak so that the real
 *  definition replaces it. Main thread only. */
#pragma once
#include <cstdint>

/** The network game's number, written into every saved game's header. */
extern int32_t gGameNumber;
