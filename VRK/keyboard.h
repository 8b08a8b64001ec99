/** @file keyboard.h The keyboard: DirectInput key events become set-1 scan codes, a
 *  scan-code handler keeps the key states, lock keys and modifiers and queues each press
 *  with its flags, and the current layout's translator turns the oldest press into a key
 *  code. Held keys repeat after 500 ms, then every 80 ms. Main thread only. */
#pragma once
#include <cstdint>

constexpr int kKeyQueueSize = 64;
constexpr int kKeyLayouts = 5;
constexpr uint32_t kKeyRepeatDelayMs = 500;
constexpr uint32_t kKeyRepeatRateMs = 80;

/** Queue entry flags. */
constexpr uint16_t kKeyFlagCaps = 0x1;
constexpr uint16_t kKeyFlagNum = 0x2;
constexpr uint16_t kKeyFlagScroll = 0x4;
constexpr uint16_t kKeyFlagLeftShift = 0x8;
constexpr uint16_t kKeyFlagRightShift = 0x10;
constexpr uint16_t kKeyFlagLeftAlt = 0x20;
constexpr uint16_t kKeyFlagRightAlt = 0x40;
constexpr uint16_t kKeyFlagLeftCtrl = 0x80;
constexpr uint16_t kKeyFlagRightCtrl = 0x100;

/** One row of a layout table: the codes plain, with Shift, left Alt, right Alt and Ctrl. */
struct KeyRow {
    int16_t plain, shift, leftAlt, rightAlt, ctrl;
};

int keyboardInit();
void keyboardExit();
bool keyboardIsStarted();
void keyboardReset();
int32_t keyboardGetKey();
void keyboardSetLayout(int layout);
int keyboardGetLayout();
void keyboardClearKeypadFlag();
void keyboardProcessScanCode(uint8_t scanCode);
/** The message pump: buffered key events and repeats (while active), then window events. */
void keyboardReadEvents();
/** Builds the DirectInput-to-scan-code map and clears the repeat slots. */
void keyboardBuildDirectInputMap();
/** The event handler: one DirectInput key event. */
void keyboardHandleEvent(uint8_t directInputKey, bool pressed);
/** The number of key presses waiting in the queue (tests). */
int keyboardPendingCount();
/** True while the key of a scan code is held down (the key-state table). */
bool keyboardKeyIsDown(uint8_t scanCode);

/** The layout tables (keytables.cpp): 256 rows each. */
void keyboardBuildTable(int layout, KeyRow* table);
