// Input recording and playback.
#include "VRK/record.h"

#include <atomic>
#include <cstring>

#include "VRK/archstream.h"
#include "VRK/dinput.h"
#include "VRK/keyboard.h"
#include "VRK/memory.h"
#include "VRK/mouse.h"
#include "VRK/window.h"
#include "VRK/winmain.h"
#include "platform/sysinput.h"
#include "platform/systime.h"

namespace {

// Records keys and mouse input to a file and plays them back at the same pass and about the same
// time. While recording, the append functions stamp events into a buffer, and recordTick counts
// passes and flushes it. In playback recordTick waits until a pass is due and feeds its events to
// the keyboard and mouse modules. Both modes share gRec, so one session runs at a time, and
// recordStop ends either. recordTick has to be called once per pass in both modes, or the pass
// numbers lose their meaning.
constexpr uint32_t kButtonWaitMs = 10;
constexpr int kNoStopAsked = -1;
constexpr int32_t kRawButtonMask = 3;
constexpr uint32_t kMaxScanCode = 0xFF;

struct RecordModule {
    // Atomic because recordIsPlaying and recordIsRecording read it without the mutex.
    std::atomic<int> state{kRecordOff};
    ArchiveStream* file = nullptr;
    RecordEvent* buffer = nullptr;
    int count = 0;  // events in the buffer (recording) or loaded (playback)
    int next = 0;   // playback: the next event to play
    uint32_t start = 0;
    uint32_t pass = 0;
    uint32_t lastTime = 0, lastPass = 0;  // the last event played
    int stopConditions = 0;
    int stopReason = kRecordStoppedByCall;
    // A stop reason left by recordLiveMouse for the next playback tick, or kNoStopAsked.
    std::atomic<int> stopAsked{kNoStopAsked};
    int savedLayout = 0;
    RecordEndFn onEnd = nullptr;
};

RecordModule gRec;

uint32_t elapsed() { return sysTicks() - gRec.start; }

/** Appends an event while recording (the caller holds the display mutex). */
void append(int32_t type, uint32_t pass, int32_t a, int32_t b, int32_t c) {
    // The limit is the flush mark; at that count further events are not stored until recordTick
    // has flushed.
    if (gRec.state != kRecording || !gRec.buffer || gRec.count >= kRecordFlushEvents) return;
    gRec.buffer[gRec.count++] = RecordEvent{type, elapsed(), pass, {a, b, c}};
}

bool openSession(const char* fileName, const char* mode) {
    if (gRec.state != kRecordOff || !fileName) return false;
    gRec.file = archiveOpenFile(fileName, mode);
    if (!gRec.file) return false;
    gRec.buffer = static_cast<RecordEvent*>(memAlloc(sizeof(RecordEvent) * kRecordBufferEvents));
    // A failure here closes the file again, so a refused session leaves nothing open and the state
    // is still off.
    if (!gRec.buffer) {
        archiveCloseFile(gRec.file);
        gRec.file = nullptr;
        return false;
    }
    gRec.count = gRec.next = 0;
    gRec.pass = 0;
    gRec.lastTime = gRec.lastPass = 0;
    gRec.start = sysTicks();
    gRec.stopAsked = kNoStopAsked;
    return true;
}

void closeSession() {
    archiveCloseFile(gRec.file);
    gRec.file = nullptr;
    memFree(gRec.buffer);
    gRec.buffer = nullptr;
    gRec.count = gRec.next = 0;
}

/** Loads the next events of a playback; false when none could be read. */
bool loadEvents() {
    gRec.count = gRec.next = 0;
    while (gRec.count < kRecordBufferEvents && recordReadEvent(&gRec.buffer[gRec.count], gRec.file)) ++gRec.count;
    return gRec.count > 0;
}

void stopWith(int reason) {
    // Stored first, because recordStop hands it to onEnd.
    gRec.stopReason = reason;
    recordStop();
}

/** A synchronisation event: the recorded layout and mouse position, a fresh keyboard and
 *  a restarted clock and pass count. */
void playSync(const RecordEvent& e) {
    keyboardSetLayout(e.data[2]);
    for (;;) {  // the recording starts with the buttons up
        DiMouseState s{0, 0, 0};
        if (!diReadMouse(&s) || !(s.buttons & kRawButtonMask) || !windowIsStarted()) break;
        sysSleep(kButtonWaitMs);
        sysPumpEvents();
    }
    mouseHide();
    // Moved while hidden: mouseHide clears the old place and mouseShow draws at the new one.
    mouseSetPosition(e.data[0], e.data[1]);
    mouseShow();
    keyboardReset();
    // Restarted after the wait for the buttons, so that wait does not count as playback time.
    gRec.start = sysTicks();
    gRec.pass = 0;
    gRec.lastTime = gRec.lastPass = 0;
}

/** Waits until the pass about to run is due: its time interpolated between the last event
 *  played and the next one. */
void pace(const RecordEvent& next) {
    // Nothing to interpolate. This also keeps the differences below from wrapping and the divisor
    // from being 0, as when a mouse event of pass 7 follows a key stored for pass 8.
    if (next.pass <= gRec.lastPass || next.time <= gRec.lastTime) return;
    uint64_t coming = gRec.pass + 1 > next.pass ? next.pass : gRec.pass + 1;
    // If the last event was pass 10 at 1000 ms and the next is pass 14 at 1200 ms, pass 11 is due
    // at 1000 + 200 * 1 / 4 = 1050 ms. The product is 64 bits wide so that it cannot overflow.
    uint64_t due = gRec.lastTime + static_cast<uint64_t>(next.time - gRec.lastTime) * (coming - gRec.lastPass) /
                                       (next.pass - gRec.lastPass);
    uint32_t waited = 0;
    // waited adds up the sleeps asked for, so a long gap in the recording delays one pass by
    // kRecordMaxWaitMs at most.
    while (elapsed() < due && waited < kRecordMaxWaitMs) {
        uint32_t step = static_cast<uint32_t>(due - elapsed());
        if (step > kRecordMaxWaitMs - waited) step = kRecordMaxWaitMs - waited;
        sysSleep(step);
        waited += step;
    }
}

int playbackTick() {
    // The exchange reads and clears in one step, so a request is carried out once.
    int asked = gRec.stopAsked.exchange(kNoStopAsked);
    if (asked != kNoStopAsked) {
        stopWith(asked);
        return 0;
    }
    if (gRec.next >= gRec.count && !loadEvents()) {
        stopWith(kRecordStoppedAtEnd);
        return 0;
    }
    // Paced before the pass is counted, which is why pace works with pass + 1.
    pace(gRec.buffer[gRec.next]);
    ++gRec.pass;
    if (gRec.pass < gRec.buffer[gRec.next].pass) return 0;
    int result = 0;
    while (gRec.state == kPlayingBack) {
        if (gRec.next >= gRec.count && !loadEvents()) break;  // the stop follows at the next pass
        // Copied and stepped past before it is played, so the handlers below do not depend on the
        // buffer. The loop then checks the state again in case one of them ended the playback.
        RecordEvent e = gRec.buffer[gRec.next];
        if (e.pass > gRec.pass) break;
        ++gRec.next;
        // Beyond the slack the clock is moved to fit the recording: for an event stamped 5000,
        // start becomes now - 5000 and elapsed() gives 5000 again.
        int64_t drift = static_cast<int64_t>(elapsed()) - e.time;
        if (drift > kRecordClockSlackMs || drift < -static_cast<int64_t>(kRecordClockSlackMs))
            gRec.start = sysTicks() - e.time;
        gRec.lastTime = e.time;
        gRec.lastPass = e.pass;
        switch (e.type) {
        case kRecordSync:
            playSync(e);
            break;
        case kRecordKey:
            keyboardProcessScanCode(static_cast<uint8_t>(e.data[0]));
            break;
        case kRecordMouse:
            mouseApply(e.data[0], e.data[1], e.data[2] & kRawButtonMask);
            result = 3;
            break;
        default:
            break;
        }
    }
    return result;
}

}  // namespace

int recordStartRecording(const char* fileName) {
    DisplayLock lock;
    if (!openSession(fileName, "wb")) return 0;
    int32_t x, y;
    mouseGetPosition(&x, &y);
    // Has to come before append, which refuses events in any other state. The synchronisation
    // event is thus first in the file, with x, y and layout in the order playSync reads them.
    gRec.state = kRecording;
    append(kRecordSync, 0, x, y, keyboardGetLayout());
    return 1;
}

int recordStartPlayback(const char* fileName, int stopConditions, RecordEndFn onEnd) {
    if (!openSession(fileName, "rb")) return 0;
    gRec.stopConditions = stopConditions;
    gRec.onEnd = onEnd;
    // Stays in force for a plain recordStop; stopWith replaces it for the other endings.
    gRec.stopReason = kRecordStoppedByCall;
    gRec.savedLayout = keyboardGetLayout();
    // Set last, so a thread that sees playback running finds the session filled in.
    gRec.state = kPlayingBack;
    return 1;
}

int recordTick() {
    if (gRec.state == kPlayingBack) return playbackTick();
    if (gRec.state != kRecording) return 0;
    DisplayLock lock;
    // Counted under the mutex because appends from other threads stamp events with it.
    ++gRec.pass;
    if (gRec.count >= kRecordFlushEvents) recordFlush();
    return 0;
}

int recordStop() {
    int was = gRec.state;
    if (was == kRecording) {
        DisplayLock lock;
        // Flushed while the state is still kRecording, since recordFlush does nothing otherwise.
        recordFlush();
        gRec.state = kRecordOff;
        closeSession();
    } else if (was == kPlayingBack) {
        // The session is off and closed before onEnd runs, so the callback finds none open.
        gRec.state = kRecordOff;
        closeSession();
        keyboardSetLayout(gRec.savedLayout);
        if (gRec.onEnd) gRec.onEnd(gRec.stopReason);
    }
    if (was != kRecordOff) keyboardReset();
    return 1;
}

int recordFlush() {
    DisplayLock lock;
    if (gRec.state != kRecording || !gRec.file || !gRec.buffer) return 0;
    int written = 0;
    while (written < gRec.count && recordWriteEvent(&gRec.buffer[written], gRec.file)) ++written;
    bool all = written == gRec.count;
    // What could not be written moves to the front in order: with 3 of 10 written, 7 stay for the
    // next flush. An empty buffer counts as success.
    std::memmove(gRec.buffer, gRec.buffer + written, sizeof(RecordEvent) * (gRec.count - written));
    gRec.count -= written;
    return all ? 1 : 0;
}

// Each event starts with type, time and pass as 32-bit values. A key adds one 16-bit value, 14
// bytes in all; a sync or mouse event adds three 32-bit values, 24 in all.
int recordWriteEvent(const RecordEvent* e, ArchiveStream* stream) {
    if (!e || !stream) return 0;
    if (archiveWriteBig32(stream, static_cast<uint32_t>(e->type)) != 0 || archiveWriteBig32(stream, e->time) != 0 ||
        archiveWriteBig32(stream, e->pass) != 0)
        return 0;
    switch (e->type) {
    case kRecordKey:
        return archiveWriteBig16(stream, static_cast<uint16_t>(e->data[0])) == 0 ? 1 : 0;
    case kRecordSync:
    case kRecordMouse:
        for (int32_t v : e->data)
            if (archiveWriteBig32(stream, static_cast<uint32_t>(v)) != 0) return 0;
        return 1;
    default:
        return 0;
    }
}

int recordReadEvent(RecordEvent* e, ArchiveStream* stream) {
    if (!e || !stream) return 0;
    uint32_t type, time, pass;
    if (archiveReadBig32(stream, &type) != 0 || archiveReadBig32(stream, &time) != 0 ||
        archiveReadBig32(stream, &pass) != 0)
        return 0;
    // Built apart and copied out at the end, so a record cut short leaves the caller's event
    // untouched.
    RecordEvent event{static_cast<int32_t>(type), time, pass, {0, 0, 0}};
    if (type == static_cast<uint32_t>(kRecordKey)) {
        uint16_t scan;
        // Larger values are refused because playback narrows the scan code to 8 bits.
        if (archiveReadBig16(stream, &scan) != 0 || scan > kMaxScanCode) return 0;
        event.data[0] = scan;
    } else if (type == static_cast<uint32_t>(kRecordSync) || type == static_cast<uint32_t>(kRecordMouse)) {
        for (int32_t& v : event.data) {
            uint32_t raw;
            if (archiveReadBig32(stream, &raw) != 0) return 0;
            v = static_cast<int32_t>(raw);
        }
    } else {
        return 0;
    }
    *e = event;
    return 1;
}

int recordGetState() { return gRec.state; }

int recordStopReason() { return gRec.stopReason; }

bool recordIsRecording() { return gRec.state == kRecording; }

bool recordIsPlaying() { return gRec.state == kPlayingBack; }

void recordAppendKey(uint8_t scanCode) {
    DisplayLock lock;
    // A key arriving after tick 7 is stored for pass 8, so playback delivers it in its eighth tick
    // after the synchronisation; a mouse event at that moment is stored for pass 7.
    append(kRecordKey, gRec.pass + 1, scanCode, 0, 0);
}

void recordAppendMouse(int32_t dx, int32_t dy, int32_t rawButtons) {
    DisplayLock lock;
    append(kRecordMouse, gRec.pass, dx, dy, rawButtons);
}

bool recordLiveKey() {
    if (gRec.state != kPlayingBack || !(gRec.stopConditions & kRecordStopOnKey)) return false;
    // Stops at once, unlike recordLiveMouse, so onEnd runs inside this call.
    stopWith(kRecordStoppedByInput);
    return true;
}

bool recordLiveMouse(bool moved, bool button) {
    if (gRec.state != kPlayingBack) return false;
    if (!((moved && (gRec.stopConditions & kRecordStopOnMotion)) || (button && (gRec.stopConditions & kRecordStopOnButton))))
        return false;
    // mousePoll calls this from any thread with the display mutex held, so the stop and its
    // callback are left to playbackTick.
    gRec.stopAsked = kRecordStoppedByInput;  // carried out by the main thread's next tick
    return true;
}
