// Fuzz target: a resource file. The bytes become "qel2.res"-like file on disk; when it opens,
// every bound id is loaded in each form (raw data, text, image, picture head, sound stream,
// unit colour table). Damage must end in a refused file or the fatal exit, never a read past
// the data; the fatal exit is caught through the exit hook.
#include <cstdint>
#include <cstdio>
#include <filesystem>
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = (std::filesystem::temp_directory_path() / "qel2-fuzz-resource.res").string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    sysSetExitHook(throwOnExit);
    InitPixelFormatFromMasks(0xF800, 0x07E0, 0x001F);
    gResourceHooks.unitTypeFlags = [](int type) -> uint32_t { return type % 2 ? 0x01000000u : 0u; };
    if (OpenResourceFile(path.c_str()) == kResourceOk && OpenResourceFile(path.c_str()) == kResourceOk) {
        for (int id = 0; id < kResourceIdCount; ++id)
            if (ResourcePresent(id)) loadEveryForm(id);
        FreeCachedResources();
    }
    CloseResources();
    return 0;
}
