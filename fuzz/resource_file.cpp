// Fuzz target: a resource file. The bytes become a "qel2.res"-like file in memory (a memory
// file the loader opens by its /proc path, so nothing touches the disk); when it opens,
// every bound id is loaded in each form (raw data, text, image, picture head, sound stream,
// unit colour table). Damage must end in a refused file or the fatal exit, never a read past
// the data; the fatal exit is caught through the exit hook.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "VRK/memory.h"
#include "core/colortables.h"
#include "core/resources.h"
#include "platform/sysexit.h"

namespace {

struct FatalEnd {
    int code;
};
[[noreturn]] void throwOnExit(int code) { throw FatalEnd{code}; }

void loadEveryForm(int id) {
    try {
        GetResourceData(id);
        GetResourceDataSize(id);
        memFree(LoadTextResource(id));
        uint8_t head[kPictureHeadSize];
        ReadPaletteResource(id, head);
    } catch (const FatalEnd&) {
    }
    try {
        memFree(LoadImageResource(id));
        GetImageResource(id);
    } catch (const FatalEnd&) {
    }
    try {
        if (id < kUnitTypeCount) GetImageColorTable(id, id % 7, true);
    } catch (const FatalEnd&) {
    }
    uint8_t header[kSoundStreamHeaderSize];
    SoundResourceStream* stream = nullptr;
    if (!OpenSoundResourceStream(id, header, &stream)) {
        uint8_t buffer[512];
        while (ReadSoundResourceStream(stream, buffer, sizeof buffer) > 0) {
        }
        SeekSoundResourceStream(stream, 3);
        ReadSoundResourceStream(stream, buffer, sizeof buffer);
        CloseSoundResourceStream(stream);
    }
}

int gMemoryFile = -1;
std::string gPath;

/** The memory file holds exactly the input. */
bool storeInput(const uint8_t* data, size_t size) {
    if (ftruncate(gMemoryFile, 0) != 0) return false;
    size_t done = 0;
    while (done < size) {
        ssize_t n = pwrite(gMemoryFile, data + done, size - done, off_t(done));
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gMemoryFile = memfd_create("qel2-fuzz-resource", 0);
    if (gMemoryFile < 0) return 0;
    gPath = "/proc/self/fd/" + std::to_string(gMemoryFile);
    sysSetExitHook(throwOnExit);
    InitPixelFormatFromMasks(0xF800, 0x07E0, 0x001F);
    gResourceHooks.unitTypeFlags = [](int type) -> uint32_t { return type % 2 ? 0x01000000u : 0u; };
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (gMemoryFile < 0 || !storeInput(data, size)) return 0;
    const char* path = gPath.c_str();
    if (OpenResourceFile(path) == kResourceOk && OpenResourceFile(path) == kResourceOk) {
        for (int id = 0; id < kResourceIdCount; ++id)
            if (ResourcePresent(id)) loadEveryForm(id);
        FreeCachedResources();
    }
    CloseResources();
    return 0;
}
