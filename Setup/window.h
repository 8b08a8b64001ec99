/** @file window.h The installer's window layer over the library's windows: it starts the
 *  library in a video mode (turning a start-up failure into a message and the end of the
 *  program) and keeps up to 16 named installer windows, one of them current, with a stack
 *  of the windows that were current before. Names are at most 31 characters, matched
 *  without regard to case. Main thread. */
#pragma once
#include <cstdint>

constexpr int kWinSlots = 16;
constexpr int kWinNameBytes = 32;
/** The installer's video mode: 640 x 480. */
constexpr int kWinMode640x480 = 1;

struct WinRecord {
    char name[kWinNameBytes];  // empty: a free slot
    int32_t libWindow;         // -1: a free slot
    int32_t width, height;
    uint32_t colour;
    uint32_t flags;
    float xScale, yScale;
};

/** Starts the library in a mode (only 640 x 480, mode 1, is offered); returns only on
 *  success, else shows the failure and ends the program with exit code 1. */
void winStart(int mode, uint32_t flags);
/** Deletes every window, closes the installer database and shuts the library down. */
void winStop();
int winScreenWidth();
int winScreenHeight();

/** A window (one of the same name is replaced in its slot); the slot, or -1. Does not
 *  change the current window. */
int winCreate(const char* name, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour, uint32_t flags);
/** 1, or 0 for an unknown name. The current window index is not changed. */
int winDelete(const char* name);
/** Makes the named window current; its slot, or -1. */
int winSelect(const char* name);
/** Remembers the current window on the stack and makes the named one current; its slot,
 *  or -1 (unknown name, or 16 windows remembered). */
int winPush(const char* name);
/** Makes the window on top of the stack current again; its slot, or -1. */
int winPop();
/** The current window's library window, or -1. */
int32_t winGetLibWindow();
/** The record of a slot, or null. */
const WinRecord* winGetRecord(int slot);
