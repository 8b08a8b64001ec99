/** @file sysinput.h The input event queues. The main thread pumps the system's events into
 *  locked queues (keys as DirectInput key numbers: set-1 scan codes, 0xE0-prefixed keys as
 *  0x80 and up; mouse motion and buttons; window state); any thread drains them. Tests
 *  inject events into the same queues. */
#pragma once
#include <cstdint>

struct SysKeyEvent {
    uint8_t key;   // DirectInput key number
    bool pressed;
};

enum class SysWindowEventKind { Activate, Deactivate, Paint, Close };
struct SysWindowEvent {
    SysWindowEventKind kind;
};

/** Main thread: moves every waiting system event into the queues and presents the display. */
void sysPumpEvents();
/** True when the calling thread is the one that first called sysPumpEvents (or the one that
 *  loaded the layer when none has). */
bool sysIsMainThread();

/** Takes the oldest key event; false when none. */
bool sysKeyNext(SysKeyEvent* event);
/** Drops every queued key event. */
void sysKeyFlush();
/** The lock keys as the system has them: 1 Caps Lock, 2 Num Lock, 4 Scroll Lock. */
int sysKeyLockState();

/** Mouse state since the last read: the summed relative motion, and the buttons (bit 0 left,
 *  bit 1 right) that are down now or went down since the last read, so a click between two
 *  reads is never lost; the release then shows on the next read. */
void sysMouseRead(int* dx, int* dy, int* buttons);

/** In a window: the frame pixel under the desktop pointer, once after it moved (true), so
 *  the game's cursor can stand there; false when it has not moved since the last call (or
 *  the display is full screen, where only relative motion counts). */
bool sysMousePointer(int* x, int* y);

/** Takes the oldest window event; false when none. */
bool sysWindowEventNext(SysWindowEvent* event);

/** Tests and scripted input: queue events as if the system had sent them. */
void sysInjectKey(uint8_t key, bool pressed);
void sysInjectMouseMotion(int dx, int dy);
void sysInjectMouseButton(int button, bool pressed);  // 0 left, 1 right
/** As if the desktop pointer had moved to the frame pixel (x, y). */
void sysInjectMousePointer(int x, int y);
void sysInjectWindowEvent(SysWindowEventKind kind);
/** Tests: the lock state sysKeyLockState reports (-1: the system's again). */
void sysInjectLockState(int state);
/** Empties every queue and forgets the mouse state. */
void sysInputReset();
