/** @file dinput.h The thin device layer under the keyboard and the mouse: a keyboard with a
 *  buffer of key events and a mouse read as relative motion (in a window also the desktop
 *  pointer's place) and two buttons, acquired while
 *  the program is in the foreground. Reads the platform layer's input queues. Each call
 *  returns 1 for success, 0 for failure. Any thread. */
#pragma once
#include <cstdint>

struct DiKeyEvent {
    uint8_t key;  // DirectInput key number
    bool pressed;
};

struct DiMouseState {
    int32_t dx, dy;
    int32_t buttons;  // bit 0 left, bit 1 right
    // In a window the desktop pointer's place in the frame, when it moved since the last read.
    bool absolute = false;
    int32_t x = 0, y = 0;
};

constexpr int kDiKeyBufferSize = 32;

int diInit();
void diExit();
int diAcquireMouse();
int diUnacquireMouse();
int diAcquireKeyboard();
int diUnacquireKeyboard();
/** Acquires the mouse and reads the motion since the last read and the buttons. */
int diReadMouse(DiMouseState* state);
/** Acquires the keyboard and discards every buffered event. */
int diFlushKeyboard();
/** 1 and the next buffered key event, or 0 when none (or the keyboard is not acquired). */
int diReadKey(DiKeyEvent* event);
