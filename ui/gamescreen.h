/** @file gamescreen.h The game screen: its start-up (the one full-screen window that the whole
 *  game draws into, every region of the seven layouts bound to it, the 50 ms service thread,
 *  the sound mutex and the sound manager's background process), the layout regions that
 *  every drawing routine looks up, and the mouse-button queue between the service thread
 *  (which appends) and the main thread (which takes and clears).
 *
 *  Threads: StartScreen, ClearScreen and the layout lookup run on the main thread; the queue
 *  functions on any thread. The queue's lock is never held while the display mutex or the
 *  sound mutex is taken. */
#pragma once
#include <cstdint>

#include "ui/drawtarget.h"
#include "ui/layouttable.h"

/** One change of a mouse button as the service thread saw it. */
struct MouseEvent {
    uint8_t code = 0;  ///< kMouseLeftDown, kMouseLeftUp, kMouseRightDown or kMouseRightUp
    int16_t x = 0;     ///< the cursor's hot spot at that moment
    int16_t y = 0;
};
constexpr uint8_t kMouseLeftDown = 1;
constexpr uint8_t kMouseRightDown = 2;
constexpr uint8_t kMouseLeftUp = 16;
constexpr uint8_t kMouseRightUp = 32;

/** Appends an event (the service thread's mouse-button poll). */
void QueueMouseEvent(const MouseEvent& event);
/** The oldest event into out and true, or false when the queue is empty. */
bool PopMouseEvent(MouseEvent* out);
/** Empties the queue and forgets the button state last seen (every modal loop at its end):
 *  a button still held afterwards gives a new down event at the next pass. */
void ClearMouseEvents();
/** The button state the poll saw last (bit 1 left, bit 2 right, and the library's other
 *  flag bits as read); ClearMouseEvents sets it to 0. */
uint8_t LastMouseButtons();

/** One step of the mouse-button poll for library button flags (mouseGetButtons bits) seen
 *  with the hot spot at (x, y): bit 4 counts as the left button and bit 8 as the right;
 *  when the flags differ from the last state, a changed left button is queued (1 down, 16
 *  up) before a changed right button (2 down, 32 up); the flags become the last state. */
void ApplyMouseButtonFlags(int flags, int32_t x, int32_t y);
/** The service thread's mouse-button poll: every button change that the library's polls
 *  saw since the last call (so that a click shorter than a pass, or one that the main
 *  thread's poll saw first, still arrives once and in order), then the buttons as they are
 *  now, each through ApplyMouseButtonFlags. */
void PollMouseButtons();

/** The layout regions: 7 layouts x 118 regions, rectangles from kScreenLayoutTable, pitch
 *  640; StartScreen fills in every region's window and pixels (null for an empty region).
 *  Several regions are rewritten at run time by their owners; main thread. */
extern DrawTarget gScreenLayouts[kScreenLayoutCount][kLayoutRegionCount];
/** Region n (0 to 117) of the current layout (gControlPanel's), or null for any other n.
 *  An empty region has left -1. */
DrawTarget* GetLayoutRegion(int region);
/** Binds every region of every layout to the window: its id and its pixel pointer (buffer
 *  + top x 640 + left; null for an empty region). 0; 3 for no window (-1); 4 when the
 *  window has no pixel buffer. */
int BindScreenRegions(int32_t window);
/** Every pixel of region 0 of the current layout set to 0, and the window shown. */
void ClearScreen();

/** StartScreen results. */
constexpr int kStartScreenOk = 0;
constexpr int kStartScreenNoWindow = 3;
constexpr int kStartScreenNoBuffer = 4;
/** The game's screen start-up, once, after the system checks and before the resource files
 *  are opened: the file layer on the working directory, the library started with the title
 *  "Q.E.L. 2" (and its single-instance lock), the main window noted, the 640 x 480 screen
 *  window created and every layout region bound to it, the pixel format and interface
 *  colours, the service thread, the sound mutex and the sound manager's background process.
 *  0, or kStartScreenNoWindow or kStartScreenNoBuffer (then no thread or mutex exists). */
int StartScreen();
/** The library window id of the screen window (-1 before StartScreen). */
int32_t GetScreenWindow();
/** The program's main system window as StartScreen found it: non-zero once the display is
 *  open. While it is 0, message and question boxes fall back to system message boxes. */
extern intptr_t gScreenMainWindow;

/** The service thread's period. */
constexpr uint32_t kServicePeriodMs = 50;
/** The service thread's passes so far (each pass: mousePoll, the mouse-button poll, the
 *  sound manager's update). With the virtual clock on, it makes one pass for each 50 ms the
 *  clock has moved and never moves the clock itself. */
uint32_t ServiceThreadPasses();
/** Whether the service thread runs (started by StartScreen, stopped by its exit handler). */
bool ServiceThreadRunning();
/** Clears the service thread's run flag and waits until it has ended (the exit handler,
 *  before sound, window and display go); nothing when it does not run. */
void StopServiceThread();
