/** @file record.h Input recording and playback: raw scan codes and mouse movements with the
 *  number of input passes and the elapsed time, replayed with the same pacing. The state
 *  starts off; nothing in the program starts a recording or a playback, so the hooks in the
 *  keyboard, the mouse and the input loop only test the state. Main thread. */
#pragma once
#include <cstdint>

enum RecordState { kRecording = 0, kPlayingBack = 1, kRecordOff = 2 };

/** Once per input pass: 3 when this pass played back a mouse event, else 0. */
int recordTick();
/** Ends a recording or playback; 1. */
int recordStop();
bool recordIsRecording();
bool recordIsPlaying();
/** Hooks: a scan code and a mouse event as they happen (appended while recording). */
void recordAppendKey(uint8_t scanCode);
void recordAppendMouse(int32_t dx, int32_t dy, int32_t rawButtons);
/** Live input during a playback: a key, or mouse motion and buttons; true when it stopped
 *  the playback. */
bool recordLiveKey();
bool recordLiveMouse(bool moved, bool button);
