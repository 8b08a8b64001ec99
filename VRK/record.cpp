#include "VRK/record.h"

namespace {

int gState = kRecordOff;

}  // namespace

int recordTick() { return 0; }

int recordStop() {
    gState = kRecordOff;
    return 1;
}

bool recordIsRecording() { return gState == kRecording; }

bool recordIsPlaying() { return gState == kPlayingBack; }

void recordAppendKey(uint8_t) {}

void recordAppendMouse(int32_t, int32_t, int32_t) {}

bool recordLiveKey() { return false; }

bool recordLiveMouse(bool, bool) { return false; }
