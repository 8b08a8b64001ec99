// The keyboard: DirectInput key events become set-1 scan codes.
#include "VRK/keyboard.h"

#include <cstring>

#include "VRK/dinput.h"
#include "VRK/record.h"
#include "VRK/winmain.h"
#include "platform/sysinput.h"
#include "platform/systime.h"

namespace {

// This byte is consumed on its own and adds 128 to the key number of the byte after it.
constexpr uint8_t kExtendedPrefix = 0xE0;
constexpr uint8_t kReleaseBit = 0x80;
// Being non-zero, it passes the unknown-code test in keyboardHandleEvent, and with bit 7 set it
// reads as the release of key 127, so even a press of such a key queues nothing.
constexpr uint8_t kMapIgnored = 0xFF;
constexpr uint32_t kNoStamp = 0xFFFFFFFF;

constexpr int kScanCapsLock = 58, kScanNumLock = 69, kScanScrollLock = 70;
// These are indices into keyState, where an extended key is its base code plus 128: right Alt is
// 56 + 128 = 184, right Ctrl 29 + 128 = 157.
constexpr int kScanLeftShift = 42, kScanRightShift = 54, kScanLeftAlt = 56, kScanRightAlt = 184;
constexpr int kScanLeftCtrl = 29, kScanRightCtrl = 157;

constexpr uint8_t kLockNum = 1, kLockCaps = 2, kLockScroll = 4;

constexpr uint16_t kShiftBits = kKeyFlagLeftShift | kKeyFlagRightShift;
constexpr uint16_t kAltBits = kKeyFlagLeftAlt | kKeyFlagRightAlt;
constexpr uint16_t kCtrlBits = kKeyFlagLeftCtrl | kKeyFlagRightCtrl;

// The DirectInput codes of the extended keys, which arrive behind a 0xE0 prefix.
const uint8_t kExtendedKeys[] = {0x9C, 0x9D, 0xB5, 0xB8, 0xC7, 0xC8, 0xC9, 0xCB, 0xCD, 0xCF, 0xD0, 0xD1, 0xD2, 0xD3};
// Codes that only ever look like a release.
const uint8_t kIgnoredKeys[] = {0x64, 0x65, 0x66, 0x70, 0x79, 0x7B, 0x7D, 0x8D, 0x90, 0x91, 0x92,
                                0x93, 0x94, 0x95, 0x96, 0x97, 0xB3, 0xDB, 0xDC, 0xDD};
constexpr uint8_t kPrintScreen = 0xB7, kPrintScreenScan = 0x54;

struct QueueEntry {
    uint8_t key;  // scan code, bit 7 for extended keys
    uint16_t flags;
};

struct RepeatSlot {
    // Time of the press or of its latest repeat.
    uint32_t stamp;  // kNoStamp while the key is up
    uint16_t count;
};

struct KeyboardState {
    bool started = false;
    // Per key: 0 up, 1 pressed, 2 pressed again while already down, as repeats do.
    uint8_t keyState[256] = {};
    uint8_t keysDown = 0;
    uint8_t locks = 0;
    // Either 0 or 128; added to the low seven bits of the next byte, it keeps the index within 0
    // to 255.
    uint16_t prefix = 0;
    QueueEntry queue[kKeyQueueSize] = {};
    int writeIndex = 0, readIndex = 0;
    uint32_t lastKeyTime = 0;
    int layout = 0;
    KeyRow table[256] = {};
    bool keypadFlag = false;
    uint8_t directInputMap[256] = {};
    RepeatSlot repeat[256] = {};
};

KeyboardState gKb;

bool isExtended(uint8_t code) {
    for (uint8_t k : kExtendedKeys)
        if (k == code) return true;
    return false;
}

void clearRepeats() {
    for (auto& slot : gKb.repeat) slot = RepeatSlot{kNoStamp, 0};
}

void clearStates() {
    std::memset(gKb.keyState, 0, sizeof gKb.keyState);
    gKb.keysDown = 0;
    gKb.writeIndex = gKb.readIndex = 0;
    gKb.prefix = 0;
}

// Adding the size before the modulo keeps the difference positive: write 2 and read 60 give (2 -
// 60 + 64) % 64 = 6. Equal indices mean empty, so the ring holds at most 63 entries.
int queued() { return (gKb.writeIndex - gKb.readIndex + kKeyQueueSize) % kKeyQueueSize; }

const QueueEntry& entryAt(int offset) { return gKb.queue[(gKb.readIndex + offset) % kKeyQueueSize]; }

void dropEntries(int count) { gKb.readIndex = (gKb.readIndex + count) % kKeyQueueSize; }

// With either Shift flag set both are cleared; otherwise left Shift stands in for the pair.
uint16_t invertShift(uint16_t flags) {
    return (flags & kShiftBits) ? static_cast<uint16_t>(flags & ~kShiftBits) : static_cast<uint16_t>(flags | kKeyFlagLeftShift);
}

// Tests key positions, not characters, so it holds for any layout that keeps its letters at the US
// places.
bool isUsLetter(uint8_t key) { return (key >= 16 && key <= 25) || (key >= 30 && key <= 38) || (key >= 44 && key <= 50); }

bool isKeypadDigitKey(uint8_t key) {
    return (key >= 71 && key <= 73) || (key >= 75 && key <= 77) || (key >= 79 && key <= 83);
}

/** Shift lock: Caps Lock on sets left Shift on the entry. */
uint16_t capsAsShiftLock(const QueueEntry& e) {
    return (e.flags & kKeyFlagCaps) ? static_cast<uint16_t>(e.flags | kKeyFlagLeftShift) : e.flags;
}

/** Caps Lock inverts Shift on the letters of the US keyboard. */
uint16_t capsOnLetters(const QueueEntry& e) {
    return ((e.flags & kKeyFlagCaps) && isUsLetter(e.key)) ? invertShift(e.flags) : e.flags;
}

// Picks one column in the order Ctrl, left Alt, right Alt, Shift, plain. Num Lock first swaps the
// Shift state of the keypad digit keys, unless Alt is held: in layout 0 key 71 gives 55 with Num
// Lock on and 327 with Num Lock and Shift. The separate cursor keys have bit 7 set and are left
// out of this. A row without a code gives -1, the same as an empty queue.
int32_t tableValue(uint8_t key, uint16_t flags) {
    if (!(key & 0x80) && isKeypadDigitKey(key) && !(flags & kAltBits) && (flags & kKeyFlagNum))
        flags = invertShift(flags);
    const KeyRow& row = gKb.table[key];
    if (flags & kCtrlBits) return row.ctrl;
    if (flags & kKeyFlagLeftAlt) return row.leftAlt;
    if (flags & kKeyFlagRightAlt) return row.rightAlt;
    if (flags & kShiftBits) return row.shift;
    return row.plain;
}

/** Translates the oldest entry with the given flags and removes it. */
int32_t commonTranslation(uint16_t flags) {
    uint8_t key = entryAt(0).key;
    dropEntries(1);
    return tableValue(key, flags);
}



// Dead keys: the composed vowels a, e, i, o, u of each accent.
const int16_t kCircumflex[5] = {226, 234, 238, 244, 251};
const int16_t kDiaeresis[5] = {228, 235, 239, 246, 252};
const int16_t kGrave[5] = {224, 232, 236, 242, 249};
const int16_t kAcute[5] = {225, 233, 237, 243, 250};
// Scan codes in the order of the accent arrays, a, e, i, o, u. Only the first differs between the
// two lists, because layout 1 has its a on key 16.
const uint8_t kVowelsLayout1[5] = {16, 18, 23, 24, 22};
const uint8_t kVowelsUs[5] = {30, 18, 23, 24, 22};

/** The accent a dead key gives with the Shift state of its entry, or null when the key is
 *  not a dead key of the layout. */
const int16_t* deadKeyAccent(int layout, uint8_t key, bool shifted) {
    switch (layout) {
    case 1:
        if (key == 26) return shifted ? kDiaeresis : kCircumflex;
        break;
    case 2:
        if (key == 13) return shifted ? kGrave : kAcute;
        if (key == 41 && !shifted) return kCircumflex;
        break;
    case 4:
        if (key == 26) return shifted ? kCircumflex : kGrave;
        if (key == 40) return shifted ? kDiaeresis : kAcute;
        break;
    default:
        break;
    }
    return nullptr;
}

/** Layouts with dead keys: composes a dead key with the vowel after it. flagsOf gives an
 *  entry's flags as the layout sees them. */
template <typename FlagsOf>
int32_t translateWithDeadKeys(const uint8_t* vowels, FlagsOf flagsOf) {
    // Taken through flagsOf, so under the shift-lock layouts Caps Lock also selects the shifted
    // accent.
    uint16_t deadFlags = flagsOf(entryAt(0));
    const int16_t* accent = deadKeyAccent(gKb.layout, entryAt(0).key, (deadFlags & kShiftBits) != 0);
    if (!accent) return commonTranslation(deadFlags);
    int pending = queued();
    int next = 1;
    while (next < pending && (entryAt(next).key == kScanLeftShift || entryAt(next).key == kScanRightShift)) ++next;
    // The dead key stays in the queue, so each later call starts again from it until another key
    // has arrived.
    if (next >= pending) return -1;  // wait for the key after the dead key
    uint8_t vowelKey = entryAt(next).key;
    for (int v = 0; v < 5; ++v) {
        if (vowels[v] != vowelKey) continue;
        bool vowelShifted = (flagsOf(entryAt(next)) & kShiftBits) != 0;
        bool shiftPressedBetween = next > 1;
        // Removes the dead key, the Shift presses after it and the vowel together.
        dropEntries(next + 1);
        return (vowelShifted && shiftPressedBetween) ? accent[v] - 32 : accent[v];
    }
    // No vowel follows, so only the dead key is taken, with its own table code; the next key stays
    // for the next call. In layout 2, key 13 and then Space give 180 and then 32.
    return commonTranslation(deadFlags);
}

int32_t translate() {
    if (!gKb.started || queued() == 0) return -1;
    switch (gKb.layout) {
    case 1:
        return translateWithDeadKeys(kVowelsLayout1, capsAsShiftLock);
    case 2:
        return translateWithDeadKeys(kVowelsUs, capsAsShiftLock);
    case 4:
        // Caps Lock works as in layout 0 (letters only), so that it never turns letters
        // small and digits into their shifted signs.
        return translateWithDeadKeys(kVowelsUs, capsOnLetters);
    default:  // layouts 0 and 3
        return commonTranslation(capsOnLetters(entryAt(0)));
    }
}

}  // namespace

// Fails with -1 when already started. Buffered device events are flushed, so keys struck earlier
// do not appear as input.
int keyboardInit() {
    if (gKb.started) return -1;
    gKb.started = true;
    clearStates();
    diFlushKeyboard();
    clearRepeats();
    int system = sysKeyLockState();
    // The system's bits stand in another order than the module's: a state of 1 (Caps Lock) becomes
    // 2, and 2 (Num Lock) becomes 1.
    gKb.locks = static_cast<uint8_t>(((system & 1) ? kLockCaps : 0) | ((system & 2) ? kLockNum : 0) |
                                     ((system & 4) ? kLockScroll : 0));
    keyboardSetLayout(0);
    gKb.lastKeyTime = sysTicks();
    return 0;
}

void keyboardExit() { gKb.started = false; }

bool keyboardIsStarted() { return gKb.started; }

// Forgets held keys, queued presses and repeats, but keeps the lock states and the layout. The
// device buffer and the repeat slots are cleared even when the keyboard is not started.
void keyboardReset() {
    if (gKb.started) clearStates();
    diFlushKeyboard();
    clearRepeats();
}

int32_t keyboardGetKey() { return translate(); }

// Numbers outside 0 to 4 are ignored. The queue holds scan codes, not characters, so presses still
// waiting are translated with the new table.
void keyboardSetLayout(int layout) {
    if (layout < 0 || layout >= kKeyLayouts) return;
    gKb.layout = layout;
    keyboardBuildTable(layout, gKb.table);
}

int keyboardGetLayout() { return gKb.layout; }

void keyboardClearKeypadFlag() { gKb.keypadFlag = false; }

int keyboardPendingCount() { return queued(); }

bool keyboardKeyIsDown(uint8_t scanCode) { return gKb.keyState[scanCode] != 0; }

// Takes one byte of the scan-code stream; an extended key needs two calls. The right arrow arrives
// as 0xE0, 0x4D: the prefix stores 128, then 77 + 128 gives key 205, whose row in layout 0 holds
// 333.
void keyboardProcessScanCode(uint8_t byte) {
    // Recorded raw and before decoding, so the prefix bytes are part of the recording too.
    if (recordIsRecording()) recordAppendKey(byte);
    gKb.lastKeyTime = sysTicks();
    if (byte == kExtendedPrefix) {
        gKb.prefix = 128;
        return;
    }
    int key = (byte & 0x7F) + gKb.prefix;
    gKb.prefix = 0;
    bool pressed = !(byte & kReleaseBit);
    uint8_t old = gKb.keyState[key];
    uint8_t now = pressed ? (old ? 2 : 1) : 0;
    gKb.keyState[key] = now;
    // Counts only changes between up and down, so repeats and stray releases leave the number
    // right.
    if (now == 1 && old == 0) ++gKb.keysDown;
    if (now == 0 && old != 0) --gKb.keysDown;
    if (!pressed) return;

    // In layout 0 Caps Lock toggles. In the other layouts it can only switch the lock on, and a
    // press of Shift switches it off.
    if (key == kScanCapsLock) {
        if (!(gKb.locks & kLockCaps))
            gKb.locks |= kLockCaps;
        else if (gKb.layout == 0)
            gKb.locks &= ~kLockCaps;
    } else if (key == kScanNumLock) {
        gKb.locks ^= kLockNum;
    } else if (key == kScanScrollLock) {
        gKb.locks ^= kLockScroll;
    } else if ((key == kScanLeftShift || key == kScanRightShift) && gKb.layout != 0) {
        gKb.locks &= ~kLockCaps;
    }

    // The modifiers are stored with the press, so releasing Shift before the key is read does not
    // change its translation. Modifier keys are queued as well, and the dead-key code relies on
    // finding Shift there.
    uint16_t flags = 0;
    if (gKb.locks & kLockCaps) flags |= kKeyFlagCaps;
    if (gKb.locks & kLockNum) flags |= kKeyFlagNum;
    if (gKb.locks & kLockScroll) flags |= kKeyFlagScroll;
    if (gKb.keyState[kScanLeftShift]) flags |= kKeyFlagLeftShift;
    if (gKb.keyState[kScanRightShift]) flags |= kKeyFlagRightShift;
    if (gKb.keyState[kScanLeftAlt]) flags |= kKeyFlagLeftAlt;
    if (gKb.keyState[kScanRightAlt]) flags |= kKeyFlagRightAlt;
    if (gKb.keyState[kScanLeftCtrl]) flags |= kKeyFlagLeftCtrl;
    if (gKb.keyState[kScanRightCtrl]) flags |= kKeyFlagRightCtrl;
    int next = (gKb.writeIndex + 1) % kKeyQueueSize;
    if (next == gKb.readIndex) return;  // full: the press is dropped
    gKb.queue[gKb.writeIndex] = QueueEntry{static_cast<uint8_t>(key), flags};
    gKb.writeIndex = next;
}

// Zero marks an unknown code. The main block maps to itself, and extended keys keep bit 7, which
// keyboardHandleEvent later turns into the prefix.
void keyboardBuildDirectInputMap() {
    std::memset(gKb.directInputMap, 0, sizeof gKb.directInputMap);
    for (int i = 0; i <= 0x53; ++i) gKb.directInputMap[i] = static_cast<uint8_t>(i);
    gKb.directInputMap[0x57] = 0x57;
    gKb.directInputMap[0x58] = 0x58;
    for (uint8_t k : kExtendedKeys) gKb.directInputMap[k] = k;
    gKb.directInputMap[kPrintScreen] = kPrintScreenScan;
    for (uint8_t k : kIgnoredKeys) gKb.directInputMap[k] = kMapIgnored;
    clearRepeats();
}

void keyboardHandleEvent(uint8_t directInputKey, bool pressed) {
    // During playback a live key is only reported to the recorder and never reaches the key states
    // or the queue.
    if (recordIsPlaying()) {
        recordLiveKey();
        return;
    }
    uint8_t scan = gKb.directInputMap[directInputKey];
    if (scan == 0) return;  // unknown codes produce nothing
    // Splits an extended key into two bytes: 0xC8 is sent as 0xE0 and then 0x48.
    if (isExtended(directInputKey)) {
        keyboardProcessScanCode(kExtendedPrefix);
        scan = static_cast<uint8_t>(scan - 128);
    }
    // Slots are indexed by DirectInput code, so a repeat can be sent through this same function as
    // another press.
    RepeatSlot& slot = gKb.repeat[directInputKey];
    if (pressed) {
        slot.stamp = sysTicks();
        slot.count = 0;
    } else {
        scan |= kReleaseBit;
        slot.stamp = kNoStamp;
    }
    keyboardProcessScanCode(scan);
}

// Real events are drained before the repeats, so a key whose release is already buffered does not
// repeat once more. Window messages are dispatched even while the program is inactive.
void keyboardReadEvents() {
    sysPumpEvents();
    if (gAppActive) {
        DiKeyEvent event;
        while (diReadKey(&event)) keyboardHandleEvent(event.key, event.pressed);
        uint32_t now = sysTicks();
        for (int code = 0; code < 256; ++code) {
            RepeatSlot& slot = gKb.repeat[code];
            if (slot.stamp == kNoStamp) continue;
            uint32_t wait = slot.count == 0 ? kKeyRepeatDelayMs : kKeyRepeatRateMs;
            // The unsigned difference stays right when the tick counter wraps.
            if (now - slot.stamp > wait) {
                keyboardHandleEvent(static_cast<uint8_t>(code), true);
                // Must follow the call, which resets the count to 0; raising it to 1 selects the
                // 80 ms wait. Stamping with the current time gives one repeat per pass after a
                // long gap, not a burst.
                slot.stamp = now;
                ++slot.count;
            }
        }
    }
    windowDispatchMessages();
}
