/** @file record.h Input recording and playback: the raw keyboard scan codes and mouse
 *  events are recorded with the number of inputPoll passes and the elapsed time, and played
 *  back later with the same pacing, so that a run of input repeats itself. The hooks sit in
 *  the scan-code handler, the mouse layer and inputPoll (recordTick). The state starts off
 *  and nothing in the game starts a recording or a playback, so there the hooks only test
 *  the state.
 *
 *  Threads: recording, playback and stopping run on the main thread. The mouse hooks may
 *  run on the screen service thread too: recorded mouse events are appended under the
 *  display mutex, and live mouse input that ends a playback only asks for the stop, which
 *  the main thread's next recordTick carries out.
 *
 *  Recording file (big-endian, through the file layer's streams): per event its type, time
 *  and pass number as 32-bit integers, then three 32-bit values (types 1 and 3) or one
 *  16-bit value (type 2). */
#pragma once
#include <cstdint>

struct ArchiveStream;

enum RecordState { kRecording = 0, kPlayingBack = 1, kRecordOff = 2 };

/** Event types and what their three values hold. */
constexpr int32_t kRecordSync = 1;   // mouse x, mouse y, keyboard layout
constexpr int32_t kRecordKey = 2;    // the scan-code byte
constexpr int32_t kRecordMouse = 3;  // dx, dy, raw buttons

/** Events held in memory; a recording writes them out when this many less one are held. */
constexpr int kRecordBufferEvents = 4096;
constexpr int kRecordFlushEvents = kRecordBufferEvents - 1;
/** A playback moves its start stamp when the clock and an event differ by more than this. */
constexpr uint32_t kRecordClockSlackMs = 5;
/** The longest a playback waits in one pass (a damaged time stamp cannot stall it). */
constexpr uint32_t kRecordMaxWaitMs = 5000;

/** Stop conditions of a playback. */
constexpr int kRecordStopOnKey = 0x1;
constexpr int kRecordStopOnMotion = 0x2;
constexpr int kRecordStopOnButton = 0x4;

/** Stop reasons given to the end-of-playback callback. */
constexpr int kRecordStoppedByCall = 0;   // recordStop
constexpr int kRecordStoppedAtEnd = 1;    // the recording has no more events
constexpr int kRecordStoppedByInput = 2;  // live input met a stop condition

/** One event (24 bytes in memory). */
struct RecordEvent {
    int32_t type;
    uint32_t time;  // ms since the start stamp
    uint32_t pass;  // inputPoll passes since the start
    int32_t data[3];
};

/** Called on the main thread when a playback ends, with the stop reason. */
using RecordEndFn = void (*)(int reason);

/** Starts recording into the file (created or emptied): 1, or 0 when a recording or
 *  playback runs or the file or buffer cannot be had. The first event is a
 *  synchronisation: where the mouse is and which keyboard layout is in use. */
int recordStartRecording(const char* fileName);
/** Starts playing a recording back: 1, or 0 (busy, no file, no memory). Live keys and
 *  mouse input are ignored meanwhile, or end the playback as stopConditions say. */
int recordStartPlayback(const char* fileName, int stopConditions, RecordEndFn onEnd);
/** Once per input pass (inputPoll, windowDrag): 3 when this pass played back a mouse event
 *  (the caller then skips its own mouse poll), else 0. */
int recordTick();
/** Ends a recording (the rest written out) or a playback (the layout restored, the
 *  callback told); the keyboard is reset. 1. */
int recordStop();
/** Writes the buffered events of a recording: 1 when all were written (and dropped from
 *  the buffer), else 0. */
int recordFlush();
/** One event to or from a stream: 1, or 0 on a write or read failure or, reading, an
 *  event that is not well formed (unknown type, a scan code above 255). */
int recordWriteEvent(const RecordEvent* event, ArchiveStream* stream);
int recordReadEvent(RecordEvent* event, ArchiveStream* stream);
int recordGetState();
/** The reason the last playback ended. */
int recordStopReason();

bool recordIsRecording();
bool recordIsPlaying();
/** Hooks while recording: a scan code from the keyboard's event handler (before this
 *  pass's recordTick, so it is stamped with the coming pass), and mouse motion and buttons
 *  as the mouse layer applies them. */
void recordAppendKey(uint8_t scanCode);
void recordAppendMouse(int32_t dx, int32_t dy, int32_t rawButtons);
/** Live input during a playback: a key, or mouse motion and buttons; true when it meets a
 *  stop condition (the playback then ends), the input being ignored either way. */
bool recordLiveKey();
bool recordLiveMouse(bool moved, bool button);
