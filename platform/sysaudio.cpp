// The audio device: SDL's default output at 22050 Hz, 16-bit stereo (SDL converts when the
// hardware wants another format), whose callback runs the mixer.
#include <SDL.h>

#include <atomic>
#include <cstring>

#include "platform/sysaudio.h"
#include "platform/sysaudio_internal.h"
#include "platform/systime.h"

namespace {

constexpr int kCallbackFrames = 512;  // about 23 ms a callback
std::atomic<SDL_AudioDeviceID> gDevice{0};  // opened and closed under the mixer's device lock

void audioCallback(void*, Uint8* stream, int len) {
    // With the virtual clock on, the mixer follows the clock, not the device.
    if (sysClockIsVirtual()) {
        std::memset(stream, 0, size_t(len));
        return;
    }
    sysAudioMix(reinterpret_cast<int16_t*>(stream), uint32_t(len) / (2 * kSysAudioChannels));
}

}  // namespace

bool sysAudioDeviceOpen() {
    if (gDevice) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = int(kSysAudioRate);
    want.format = AUDIO_S16SYS;
    want.channels = uint8_t(kSysAudioChannels);
    want.samples = kCallbackFrames;
    want.callback = audioCallback;
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    gDevice = device;
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void sysAudioDeviceClose() {
    const SDL_AudioDeviceID device = gDevice.exchange(0);
    if (!device) return;
    SDL_CloseAudioDevice(device);  // waits for a running callback
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool sysAudioHasDevice() { return gDevice != 0; }
