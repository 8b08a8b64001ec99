/*
 * Records scripted input passes to a file, plays them back and compares the codes that the input
 * loop returns. Recording and playback both work inside the input poll, so each test drives them
 * by polling, and the virtual clock gives the recorded events their times. A playback reports its
 * end through a callback, whose result the tests read from two file-level variables. Other tests
 * check the stored bytes, how bad files end, and that a second session is refused while one is
 * running.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VRK/archstream.h"
#include "VRK/button.h"
#include "VRK/input.h"
#include "VRK/keyboard.h"
#include "VRK/mouse.h"
#include "VRK/record.h"
#include "VRK/window.h"
#include "platform/sysinput.h"
#include "platform/systime.h"
#include "tests/VRK/libfixture.h"

namespace {

constexpr uint8_t kA = 0x1E, kB = 0x30;
constexpr uint32_t kPassMs = 50;

bool gEnded = false;
int gReason = -1;
void onEnd(int reason) {
    gEnded = true;
    gReason = reason;
}

class Recording : public LibraryTest {
protected:
    // The variables outlive a test, so they are put back here, or an earlier playback's end would
    // be taken for this one's.
    void SetUp() override {
        LibraryTest::SetUp();
        mouseShow();
        gEnded = false;
        gReason = -1;
    }
    void TearDown() override {
        // Ends a session that a test left running while the library it uses is still up. With none
        // running it does no harm.
        recordStop();
        LibraryTest::TearDown();
    }
    /** A window with one button (codes 1000 to 1003) over the screen square 120-159, 120-139. */
    void makeWindow() {
        window = windowCreate(100, 100, 200, 100, 0, 0);
        ASSERT_GT(buttonCreate(window, 20, 20, 40, 20, 1000, 1001, 1002, 1003, up.data(), nullptr, nullptr, 0), 0);
        windowDraw(window);
    }
    // Recording and playback may differ in how many passes give no code, so only the real codes
    // and their order are compared.
    static std::vector<int32_t> withoutNone(const std::vector<int32_t>& codes) {
        std::vector<int32_t> out;
        for (int32_t c : codes)
            if (c != kInputNone) out.push_back(c);
        return out;
    }
    int32_t window = -1;
    std::vector<Pixel> up = std::vector<Pixel>(40 * 20, 1);
};

TEST_F(Recording, OffTheHooksChangeNothing) {
    EXPECT_EQ(recordGetState(), kRecordOff);
    EXPECT_EQ(recordTick(), 0);
    EXPECT_FALSE(recordIsRecording());
    EXPECT_FALSE(recordIsPlaying());
    EXPECT_EQ(recordFlush(), 0);
    sysInjectKey(kA, true);
    EXPECT_EQ(inputPoll(), 'a');
    EXPECT_EQ(recordStop(), 1);
    EXPECT_EQ(recordGetState(), kRecordOff);
}

TEST_F(Recording, APlayedBackSessionGivesTheSameCodesInTheSameOrder) {
    makeWindow();
    enum Kind { Idle, Move, Press, Release, KeyDown, KeyUp };
    struct Step {
        Kind kind;
        int a = 0, b = 0;
    };
    // One step is one pass of 50 ms. The first move has to land on the button: from (320, 240) it
    // gives (130, 130). The seven idle passes after the press hold it for 350 ms, long enough for
    // the mouse to repeat. The move by 100 leaves the button but stays in the window, so the next
    // press is not on the button.
    std::vector<Step> script = {
        {Move, -190, -110}, {Idle}, {Press}, {Idle}, {Idle}, {Idle}, {Idle}, {Idle}, {Idle}, {Idle},
        {Release}, {KeyDown, kA}, {Idle}, {KeyUp, kA}, {Move, 3, 2}, {Move, 100, 0}, {Idle}, {Press},
        {Release}, {KeyDown, kB},
    };
    for (int i = 0; i < 13; ++i) script.push_back({Idle});  // B held: it repeats
    script.push_back({KeyUp, kB});
    script.push_back({Move, -100, 0});
    script.push_back({Idle});

    ASSERT_EQ(recordStartRecording("session.rec"), 1);
    EXPECT_TRUE(recordIsRecording());
    std::vector<int32_t> recorded;
    for (const Step& s : script) {
        switch (s.kind) {
        case Move: sysInjectMouseMotion(s.a, s.b); break;
        case Press: sysInjectMouseButton(0, true); break;
        case Release: sysInjectMouseButton(0, false); break;
        case KeyDown: sysInjectKey(static_cast<uint8_t>(s.a), true); break;
        case KeyUp: sysInjectKey(static_cast<uint8_t>(s.a), false); break;
        case Idle: break;
        }
        recorded.push_back(inputPoll());
        sysClockAdvance(kPassMs);
    }
    recordStop();
    std::vector<int32_t> expected = withoutNone(recorded);
    // The session holds every kind of code: enter, press, the mouse repeating, release,
    // keys, a key repeating, exit.
    ASSERT_GE(std::count(expected.begin(), expected.end(), 'b'), 3);
    ASSERT_GE(std::count(expected.begin(), expected.end(), kInputMouseButton), 2);
    ASSERT_EQ(expected.front(), 1000);

    // Fresh buttons, the mouse elsewhere: the playback puts it back where the recording began.
    windowDelete(window);
    makeWindow();
    mouseHide();
    mouseSetPosition(5, 5);
    mouseShow();
    uint32_t before = sysTicks();
    ASSERT_EQ(recordStartPlayback("session.rec", 0, onEnd), 1);
    std::vector<int32_t> played;
    // Nothing here advances the clock, so the playback itself has to wait out the recorded times.
    // The script has 36 steps, so the check below asks for at least 34 * 50 = 1700 ms. The limit
    // of 1000 passes stops the loop if the end is never reported.
    for (int pass = 0; pass < 1000 && !gEnded; ++pass) played.push_back(inputPoll());
    ASSERT_TRUE(gEnded);
    EXPECT_EQ(gReason, kRecordStoppedAtEnd);
    EXPECT_EQ(withoutNone(played), expected);
    // Paced like the recording, up to its last event (the move two passes before the end).
    EXPECT_GE(sysTicks() - before, kPassMs * (script.size() - 2));
    EXPECT_FALSE(recordIsPlaying());
}

TEST_F(Recording, LiveInputIsIgnoredOrEndsThePlaybackAsAsked) {
    // The mouse moving every other pass, no codes. (A pass that plays a mouse event does
    // not read the live mouse.)
    ASSERT_EQ(recordStartRecording("moves.rec"), 1);
    for (int i = 0; i < 20; ++i) {
        if (i % 2) sysInjectMouseMotion(1, 0);
        inputPoll();
        sysClockAdvance(kPassMs);
    }
    recordStop();
    struct Case {
        int conditions;
        bool key;  // live key, else live mouse motion
        bool stops;
    };
    // A live event ends the playback only if its own kind was asked for: with the key condition
    // set, moving the mouse changes nothing.
    const Case cases[] = {
        {0, true, false},
        {kRecordStopOnKey, true, true},
        {kRecordStopOnKey, false, false},
        {kRecordStopOnMotion, false, true},
    };
    for (const auto& c : cases) {
        gEnded = false;
        keyboardSetLayout(0);
        ASSERT_EQ(recordStartPlayback("moves.rec", c.conditions, onEnd), 1);
        // Two passes first, so that the live input arrives in the middle of the playback.
        inputPoll();
        inputPoll();
        if (c.key)
            sysInjectKey(kA, true);
        else
            sysInjectMouseMotion(40, 0);
        std::vector<int32_t> codes;
        for (int i = 0; i < 3; ++i) codes.push_back(inputPoll());
        EXPECT_EQ(gEnded, c.stops) << "case " << (&c - cases);
        if (c.stops) {
            EXPECT_EQ(gReason, kRecordStoppedByInput);
        }
        EXPECT_EQ(withoutNone(codes), std::vector<int32_t>{}) << "live input is not used";
        recordStop();
        // The injected key is never released, so it is cleared here or it would still be down in
        // the next case.
        sysInputReset();
    }
}

TEST_F(Recording, EventsAreStoredBigEndianFieldByField) {
    ArchiveStream* out = archiveOpenFile("events.rec", "wb");
    ASSERT_NE(out, nullptr);
    const RecordEvent events[] = {
        {kRecordSync, 0, 0, {320, 240, 0}},
        {kRecordKey, 0x01020304, 7, {0x1E, 0, 0}},
        {kRecordMouse, 50, 8, {-3, 4, 1}},
    };
    for (const auto& e : events) ASSERT_EQ(recordWriteEvent(&e, out), 1);
    archiveCloseFile(out);
    std::string bytes = scratch->read("events.rec");
    // Type, time and pass take 4 bytes each. The sync and mouse events add three 4-byte values,
    // making 24, and a key adds a 2-byte scan code, making 14. The key event therefore starts at
    // 24 and the mouse event at 38.
    ASSERT_EQ(bytes.size(), 24u + 14u + 24u);
    // The explicit length is needed, as the text would otherwise end at its first zero byte.
    const std::string key("\x00\x00\x00\x02\x01\x02\x03\x04\x00\x00\x00\x07\x00\x1E", 14);
    EXPECT_EQ(bytes.substr(24, 14), key);
    EXPECT_EQ(bytes.substr(38 + 12, 4), std::string("\xFF\xFF\xFF\xFD", 4));  // dx = -3

    ArchiveStream* in = archiveOpenFile("events.rec", "rb");
    ASSERT_NE(in, nullptr);
    for (const auto& e : events) {
        // Starts as zeros, so the two values that a key event does not store compare equal to the
        // zeros written.
        RecordEvent back{};
        ASSERT_EQ(recordReadEvent(&back, in), 1);
        EXPECT_EQ(back.type, e.type);
        EXPECT_EQ(back.time, e.time);
        EXPECT_EQ(back.pass, e.pass);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(back.data[i], e.data[i]);
    }
    RecordEvent none{};
    EXPECT_EQ(recordReadEvent(&none, in), 0);
    archiveCloseFile(in);
}

TEST_F(Recording, MalformedEventsEndTheLoading) {
    struct Case {
        std::string bytes;
    };
    const Case cases[] = {
        {std::string("\x00\x00\x00\x09\x00\x00\x00\x00\x00\x00\x00\x00", 12)},          // unknown type
        {std::string("\x00\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00\x00\x01\x00", 14)},  // scan code 256
        {std::string("\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 14)},  // cut short
    };
    for (const auto& c : cases) {
        scratch->write("bad.rec", c.bytes);
        ArchiveStream* in = archiveOpenFile("bad.rec", "rb");
        ASSERT_NE(in, nullptr);
        RecordEvent e{};
        EXPECT_EQ(recordReadEvent(&e, in), 0);
        archiveCloseFile(in);
    }
    // A playback of such a file ends at once.
    ASSERT_EQ(recordStartPlayback("bad.rec", 0, onEnd), 1);
    // The file is still the last one written by the loop, the event that was cut short. It opens,
    // so the playback starts and then finds no event, while a missing file is refused at the
    // start.
    inputPoll();
    EXPECT_TRUE(gEnded);
    EXPECT_EQ(gReason, kRecordStoppedAtEnd);
    EXPECT_EQ(recordStartPlayback("missing.rec", 0, onEnd), 0);
}

TEST_F(Recording, OnlyOneSessionRunsAtATime) {
    ASSERT_EQ(recordStartRecording("a.rec"), 1);
    EXPECT_EQ(recordStartRecording("b.rec"), 0);
    EXPECT_EQ(recordStartPlayback("a.rec", 0, onEnd), 0);
    EXPECT_EQ(recordFlush(), 1);
    recordStop();
    // The file can be played once its recording has stopped. This playback is left running for
    // TearDown to end.
    EXPECT_EQ(recordStartPlayback("a.rec", 0, onEnd), 1);
}

}  // namespace
