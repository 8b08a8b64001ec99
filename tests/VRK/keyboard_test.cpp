/*
 * Feeds key presses and releases into the platform layer and checks the codes that come out of the
 * input loop. An injected event waits until inputPoll or keyboardReadEvents collects it; the
 * keyboard module then translates it by layout, modifiers and lock state, and inputPoll hands the
 * code out. Lock state, layout and background processes persist between calls within a case, so
 * the order of taps matters. Time-dependent cases move the system clock themselves instead of
 * waiting.
 */
#include <gtest/gtest.h>

#include <vector>

#include "VRK/input.h"
#include "VRK/keyboard.h"
#include "platform/sysinput.h"
#include "platform/systime.h"
#include "tests/VRK/libfixture.h"

namespace {

// DirectInput key numbers used below.
constexpr uint8_t kA = 0x1E, kQ = 0x10, kE = 0x12, kP = 0x19, kC = 0x2E, k1 = 0x02, k2 = 0x03;
constexpr uint8_t kLShift = 0x2A, kRShift = 0x36, kLCtrl = 0x1D, kLAlt = 0x38, kRAlt = 0xB8, kCaps = 0x3A;
// The grey Up key has the keypad 8 number plus 0x80. Both can give code 328, but only the keypad
// key reacts to Num Lock.
constexpr uint8_t kNum = 0x45, kPad8 = 0x48, kPad5 = 0x4C, kUp = 0xC8, kF1 = 0x3B, kF12 = 0x58, kEsc = 0x01;
constexpr uint8_t kLBracket = 0x1A, kEquals = 0x0D, kGrave = 0x29, kApostrophe = 0x28;

class Keyboard : public LibraryTest {
protected:
    void tap(uint8_t key) {
        sysInjectKey(key, true);
        sysInjectKey(key, false);
    }
    /** Every code the input loop reports for what is queued now (a pass that reads a
     *  modifier reports nothing, so a fixed number of passes is made). */
    std::vector<int32_t> codes() {
        std::vector<int32_t> out;
        for (int i = 0; i < 2 * kInputRingSize; ++i) {
            int32_t c = inputPoll();
            if (c != kInputNone) out.push_back(c);
        }
        return out;
    }
    /** Keys pressed in order, then released in reverse order. */
    std::vector<int32_t> chord(std::initializer_list<uint8_t> keys) {
        for (uint8_t k : keys) sysInjectKey(k, true);
        std::vector<uint8_t> rev(keys);
        // Releasing in reverse keeps the modifiers down until the real key is up.
        for (auto it = rev.rbegin(); it != rev.rend(); ++it) sysInjectKey(*it, false);
        return codes();
    }
};

TEST_F(Keyboard, LayoutZeroTranslatesEachKeyAndModifier) {
    inputSetPauseKey(-1, nullptr);  // Alt+P and Alt+C as plain codes here
    inputSetDumpKey(-1, nullptr);
    struct Case {
        std::initializer_list<uint8_t> keys;
        int32_t code;
    };
    // Many codes above 255 are 256 plus a key number: Alt+Q is 256 + 16 = 272 and F1 is 256 + 59 =
    // 315. F12 does not follow this and gives 390. A code of -1 means that the chord reports
    // nothing.
    const Case cases[] = {
        {{kA}, 'a'},           {{kLShift, kA}, 'A'},      {{kRShift, kA}, 'A'},  {{kLCtrl, kA}, 1},
        {{kLAlt, kQ}, 272},    {{kLAlt, kP}, 281},        {{kRAlt, kC}, 302},    {{k1}, '1'},
        {{kLShift, k1}, '!'},  {{kLShift, k2}, '@'},      {{kLAlt, k1}, -1},     {{kF1}, 315},
        {{kLShift, kF1}, 340}, {{kLCtrl, kF1}, 350},      {{kLAlt, kF1}, 360},   {{kF12}, 390},
        {{kUp}, 328},          {{kLShift, kUp}, 328},     {{kLAlt, kUp}, 408},   {{kPad8}, 328},
        {{kLShift, kPad8}, 56}, {{kLAlt, kPad5}, 9999},   {{kEsc}, 27},
    };
    for (const auto& c : cases) {
        auto got = chord(c.keys);
        // Modifiers translate to nothing; the one real key gives the code (or nothing).
        std::vector<int32_t> want;
        if (c.code != -1) want.push_back(c.code);
        EXPECT_EQ(got, want) << "code " << c.code;
    }
}

TEST_F(Keyboard, CapsLockInvertsShiftOnLettersOnly) {
    tap(kCaps);
    EXPECT_EQ(chord({kA}), std::vector<int32_t>{'A'});
    EXPECT_EQ(chord({kLShift, kA}), std::vector<int32_t>{'a'});
    EXPECT_EQ(chord({k1}), std::vector<int32_t>{'1'});
    tap(kCaps);  // off again in layout 0
    EXPECT_EQ(chord({kA}), std::vector<int32_t>{'a'});
}

TEST_F(Keyboard, NumLockGivesDigitsOnTheKeypadButNotTheGreyKeys) {
    tap(kNum);
    EXPECT_EQ(chord({kPad8}), std::vector<int32_t>{'8'});
    // Shift reverses Num Lock for the keypad, so the key goes back to its cursor code.
    EXPECT_EQ(chord({kLShift, kPad8}), std::vector<int32_t>{328});
    EXPECT_EQ(chord({kUp}), std::vector<int32_t>{328});
    EXPECT_EQ(chord({kLShift, kUp}), std::vector<int32_t>{328});
}

TEST_F(Keyboard, DeadKeysComposeWithTheFollowingVowel) {
    struct Case {
        int layout;
        std::initializer_list<uint8_t> dead;
        std::initializer_list<uint8_t> vowel;
        int32_t code;
    };
    // Layout 1 has its a on the Q position (scan 16).
    const Case cases[] = {
        {1, {kLBracket}, {kQ}, 226},        // circumflex a
        {1, {kLBracket}, {kE}, 234},        // circumflex e
        {2, {kEquals}, {kE}, 233},          // acute e
        {2, {kGrave}, {kA}, 226},           // circumflex a
        {4, {kLBracket}, {kA}, 224},        // grave a
        {4, {kApostrophe}, {kE}, 233},      // acute e
    };
    for (const auto& c : cases) {
        keyboardSetLayout(c.layout);
        for (uint8_t k : c.dead) tap(k);
        // The accent is held back rather than reported. The next vowel yields one composed code,
        // with no separate code for the accent.
        EXPECT_EQ(inputPoll(), kInputNone) << "the dead key waits";
        auto got = chord(c.vowel);
        EXPECT_EQ(got, std::vector<int32_t>{c.code}) << "layout " << c.layout;
    }
    keyboardSetLayout(7);  // not a layout: nothing changes
    EXPECT_EQ(keyboardGetLayout(), 4);
}

TEST_F(Keyboard, HeldKeysRepeatAfterHalfASecondThenEveryEightyMs) {
    sysInjectKey(kA, true);
    EXPECT_EQ(codes(), std::vector<int32_t>{'a'});
    struct Step {
        uint32_t advance;
        size_t codes;
    };
    // The first repeat comes 501 ms after the press. Another 79 ms is too early, 2 more make 81
    // and give the second, and a further 81 gives the third. However many passes codes() makes,
    // one step yields at most one repeat.
    const Step steps[] = {{499, 0}, {2, 1}, {79, 0}, {2, 1}, {81, 1}, {40, 0}};
    for (const auto& s : steps) {
        sysClockAdvance(s.advance);
        EXPECT_EQ(codes().size(), s.codes) << "after " << s.advance;
    }
    sysInjectKey(kA, false);
    codes();
    sysClockAdvance(1000);
    EXPECT_TRUE(codes().empty());
}

TEST_F(Keyboard, AShiftPressAloneGivesNoCodeAndTheQueueHoldsSixtyThreePresses) {
    sysInjectKey(kLShift, true);
    keyboardReadEvents();
    EXPECT_EQ(keyboardPendingCount(), 1);
    // The Shift press takes a place in the queue but translates to nothing, so reading it gives
    // -1.
    EXPECT_EQ(keyboardGetKey(), -1);
    sysInjectKey(kLShift, false);
    for (int i = 0; i < kKeyQueueSize + 5; ++i) tap(kA);
    keyboardReadEvents();
    // The queue takes one press fewer than its size; the surplus taps are dropped.
    EXPECT_EQ(keyboardPendingCount(), kKeyQueueSize - 1);
}

TEST_F(Keyboard, TheInputRingDropsTheFortyFirstCode) {
    // One code more than the ring holds is pushed. The newest is lost, so the codes read back run
    // from 1000 to 1039.
    for (int i = 0; i < kInputRingSize + 1; ++i) inputPushCode(1000 + i);
    std::vector<int32_t> got = codes();
    ASSERT_EQ(got.size(), static_cast<size_t>(kInputRingSize));
    EXPECT_EQ(got.front(), 1000);
    EXPECT_EQ(got.back(), 1000 + kInputRingSize - 1);
}

TEST_F(Keyboard, ThePauseKeyHoldsTheLoopUntilEsc) {
    int runs = 0;
    // The process is a plain function pointer, so its lambda cannot capture runs and reaches it
    // through this static pointer.
    static int* counter;
    counter = &runs;
    inputAddBackgroundProcess([] { ++*counter; });
    inputPoll();
    EXPECT_EQ(runs, 1);
    // Alt+P pauses; codes other than Esc are read and dropped meanwhile.
    sysInjectKey(kLAlt, true);
    sysInjectKey(kP, true);
    sysInjectKey(kP, false);
    sysInjectKey(kLAlt, false);
    tap(kA);
    tap(kEsc);
    // The whole pause happens inside this single call. It would wait for Esc, so all the keys have
    // to be queued beforehand.
    EXPECT_EQ(inputPoll(), kInputNone);
    EXPECT_FALSE(inputIsPaused());
    EXPECT_EQ(runs, 2);  // only the pass that paused ran the processes
    EXPECT_EQ(windowCount(), 1);  // the box is gone
}

TEST_F(Keyboard, BackgroundProcessThatRemovesItselfIsNotCalledAgain) {
    static int calls;
    // Static variables keep their values if the case is run again in the same process, so the
    // count is reset here.
    calls = 0;
    static BackgroundProcess self;
    // The lambda must know its own pointer to remove itself, and self is static so that it can be
    // named without a capture. The list of processes changes while it is being run.
    self = [] {
        ++calls;
        inputRemoveBackgroundProcess(self);
    };
    inputAddBackgroundProcess(self);
    inputRunBackground();
    inputRunBackground();
    inputRunBackground();
    EXPECT_EQ(calls, 1);
}

TEST(InputClock, ElapsedTimeSaturatesWhenTheStampIsLater) {
    sysClockSetVirtual(true, 5000);
    EXPECT_EQ(inputElapsedMs(4000), 1000u);
    // A plain unsigned difference would wrap to almost 2^32 here; the function returns the largest
    // signed 32-bit value instead.
    EXPECT_EQ(inputElapsedMs(6000), 2147483647u);
    // This case has no fixture, so it switches the virtual clock off again itself.
    sysClockSetVirtual(false);
}

}  // namespace
