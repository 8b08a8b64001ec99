/** @file button.h Buttons and radio groups of the library's windows. Each window keeps a
 *  chain of buttons (newest first) that the window manager repaints into the window's
 *  buffer whenever part of it is shown, so a button always appears in its current image.
 *  Once per inputPoll, buttonCheckWindows lets the window under the mouse react: hover
 *  enter and exit, press and release, toggles, radio groups and groups with a limit of
 *  buttons down, and windows dragged by the mouse. Main thread; every change of a button
 *  runs under the display mutex. */
#pragma once
#include <cstdint>

#include "VRK/pixel.h"
#include "VRK/rectlist.h"

struct WindowRecord;
struct ButtonGroup;

/** Button flags. */
constexpr uint32_t kButtonToggle = 0x1;          // stays down until clicked again
constexpr uint32_t kButtonToggleOnPress = 0x2;   // a toggle changes state on the press, not the release
constexpr uint32_t kButtonStayDown = 0x4;        // a toggle that is down cannot be raised by a click
constexpr uint32_t kButtonDisabled = 0x8;        // disabled images, no codes, no callbacks
constexpr uint32_t kButtonDragsWindow = 0x10;    // pressing it drags its window
constexpr uint32_t kButtonTransparent = 0x20;    // image pixels of value 0 are not drawn
constexpr uint32_t kButtonCodeWithCallback = 0x40;  // a callback's code still reaches inputPoll
constexpr uint32_t kButtonCallerImages = 0x10000;   // the caller owns the images
constexpr uint32_t kButtonDown = 0x20000;        // state: down (toggles; plain buttons while counted in a group)
constexpr uint32_t kButtonRadio = 0x40000;       // member of a radio group
constexpr uint32_t kButtonRightButton = 0x80000; // reacts to the right mouse button too

/** Buttons per group and groups in the library's table. */
constexpr int kButtonGroupMembers = 64;
constexpr int kButtonGroups = 64;
/** A text button is its text's width plus this, and the font height plus kTextButtonExtraHeight. */
constexpr int32_t kTextButtonExtraWidth = 16;
constexpr int32_t kTextButtonExtraHeight = 6;

/** What a button shows; the image for it follows the down and disabled states. */
constexpr int32_t kButtonLookUp = 0;
constexpr int32_t kButtonLookDown = 1;
constexpr int32_t kButtonLookHover = 2;

/** A button's enter, exit, press or release callback: (button id, code). It runs on the
 *  main thread inside inputPoll WITH THE DISPLAY MUTEX HELD. It must not wait for another
 *  thread that needs that mutex (the screen service thread polls the mouse through it),
 *  and it must not open a modal loop of its own (a dialog, a menu, windowDrag, inputPoll):
 *  every other thread's drawing would stall behind it. Record what is to be done, or let
 *  the code reach inputPoll (kButtonCodeWithCallback), and act once inputPoll has returned.
 *  Creating, changing and deleting buttons from a callback is allowed. */
using ButtonCallback = void (*)(int32_t buttonId, int32_t code);
/** A group's refusal callback: the button that was refused. Runs like ButtonCallback, with
 *  the display mutex held. */
using ButtonRefusalFn = void (*)(int32_t buttonId);

/** A button of a window (allocated by the library, chained in its window, newest first). */
struct ButtonRecord {
    int32_t id;        // unique among all windows, the smallest free from 1
    uint32_t flags;
    ScreenRect rect;   // window coordinates, inclusive
    int32_t enterCode, exitCode, pressCode, releaseCode;
    int32_t rightPressCode, rightReleaseCode;  // -1: nothing sets them
    const Pixel* up;   // images of the button's size, pitch = its width
    const Pixel* down;
    const Pixel* hover;
    const Pixel* disabledUp;
    const Pixel* disabledDown;
    const Pixel* disabledHover;
    const Pixel* current;  // the image last drawn
    int32_t look;          // what it shows: kButtonLookUp, kButtonLookDown or kButtonLookHover
    ButtonCallback onEnter, onExit, onPress, onRelease, onRightPress, onRightRelease;
    ButtonGroup* group;
    ButtonRecord* previous;  // newer
    ButtonRecord* next;      // older
};

/** A group of buttons with a limit of buttons down (radio groups have the limit 1). */
struct ButtonGroup {
    int32_t maxDown;
    int32_t numDown;
    ButtonRefusalFn refusal;
    int32_t memberCount;  // 0: the entry is free
    ButtonRecord* members[kButtonGroupMembers];
};

/** Every operation answers -1 (or null) when the library is not started or an id is
 *  unknown. */

/** An image button (kButtonCallerImages is added): the images stay the caller's. Down or
 *  hover without up, or a rectangle outside the window, is refused. Drawn at once in its up
 *  image. The button id, or -1. */
int32_t buttonCreate(int32_t window, int32_t x, int32_t y, int32_t width, int32_t height, int32_t enterCode,
                     int32_t exitCode, int32_t pressCode, int32_t releaseCode, const Pixel* up, const Pixel* down,
                     const Pixel* hover, uint32_t flags);
/** A text button with its own raised up and sunken down images in the current font. */
int32_t buttonCreateText(int32_t window, int32_t x, int32_t y, int32_t enterCode, int32_t exitCode,
                         int32_t pressCode, int32_t releaseCode, const char* text, uint32_t flags);
/** The images a disabled button shows (the caller's; null: the normal image). 0. */
int buttonSetDisabledImages(int32_t id, const Pixel* up, const Pixel* down, const Pixel* hover);
/** New images of an image button; the current image follows to its counterpart, shown at
 *  once when refresh is non-zero. 0. */
int buttonSetImages(int32_t id, const Pixel* up, const Pixel* down, const Pixel* hover, int refresh);
/** The enter, exit, press and release callbacks (null: none). 0. */
int buttonSetCallbacks(int32_t id, ButtonCallback enter, ButtonCallback exit, ButtonCallback press,
                       ButtonCallback release);
/** 1 for a toggle that is down, else 0 (also for an unknown id). */
int buttonIsDown(int32_t id);
/** Unlinks and frees the button, takes it out of its group and out of its window's hover
 *  and armed references. 0. */
int buttonDelete(int32_t id);
int buttonEnable(int32_t id);
/** Disabling the button under the mouse queues its exit code. 0. */
int buttonDisable(int32_t id);
/** Toggles only: sets the down state, redraws and counts it in the group; with deliver,
 *  queues the press (down) or release (up) code. No callback; radio partners stay. 0. */
int buttonSetDown(int32_t id, int down, int deliver);
/** A group of at most 64 buttons with a limit of buttons down; a button that would pass the
 *  limit is refused and the refusal callback told. A button leaves any earlier group. 0. */
int buttonGroupCreate(int32_t count, const int32_t* ids, int32_t maxDown, ButtonRefusalFn refusal);
/** A radio group: at most one down; pressing a member raises the others. 0. */
int buttonMakeRadioGroup(int32_t count, const int32_t* ids);
/** The button record and (when wanted) its window's id, or null. */
ButtonRecord* buttonFind(int32_t id, int32_t* window);

/** Resets the button layer (windowInit calls it). */
void buttonInit();
/** Lets the windows' buttons react to the mouse, top window first, stopping at the first
 *  window that handles it or below a modal window: a code for inputPoll, or -1. */
int32_t buttonCheckWindows();
/** One window's reaction to the next mouse event: 0 when it handled the mouse (and the code
 *  in *code, -1 for none), -1 when not. */
int buttonCheckWindow(int32_t window, int32_t* code);
/** Repaints the buttons of the window that meet the screen rectangle into its buffer,
 *  oldest first (the window manager calls it for every piece it shows). */
void buttonPaintWindow(WindowRecord* window, const ScreenRect& screenPiece);
/** Frees every button of the window (the window is being deleted). */
void buttonDeleteAll(WindowRecord* window);
/** Darkens a block of pixels: half brightness on a 16-bit display, the colour module's
 *  darkening on palette indices (the 8-bit build). */
void buttonDarken(Pixel* pixels, int32_t width, int32_t height, int32_t pitch);
