// The library modules that the window manager starts and stops around the display: the file layer.
#include "VRK/libstart.h"

#include "VRK/archive.h"
#include "VRK/archstream.h"
#include "VRK/color.h"
#include "VRK/font.h"
#include "VRK/memory.h"
#include "VRK/window.h"

namespace {

// Mode bits that windowFileOpen understands; it ignores the others.
constexpr uint32_t kOpenWrite = 0x1;
constexpr uint32_t kOpenAppend = 0x8;
constexpr uint32_t kOpenText = 0x4000;
constexpr uint32_t kOpenBinary = 0x8000;

}  // namespace

int libStartFileLayer() {
    // An archive that is already current is kept and counts as success.
    if (archiveGetCurrent() != kArchiveNoHandle) return 0;
    return archiveOpen(nullptr, nullptr, nullptr) == kArchiveNoHandle ? -1 : 0;
}

int libStartFonts() { return fontInit(); }

void libStopFonts() { fontExit(); }

int libStartColors() {
    // The file and memory functions are handed over first, so that colorInit can already load
    // through the archive layer.
    colorSetIoFunctions(windowFileOpen, windowFileRead, windowFileClose);
    colorSetMemoryFunctions(memAlloc, memRealloc, memFree);
    if (colorInit()) return 0;
    // No colour-table file: the tables are built from an all-black palette.
    static const uint8_t kBlack[kColorPaletteBytes] = {};
    return colorBuildInverseMap(kBlack, nullptr) == 0 ? 0 : -1;
}

void libStopColors() { colorExit(); }

const uint8_t* libCurrentPalette() { return gCurrentPalette; }

// Builds a stdio-style mode string: write wins over append and text over binary, and with neither
// write nor append the file is opened for reading. Flags 0x8001 give "wb". Failure is -1, not 0;
// the close and read functions accept both values as no stream.
intptr_t windowFileOpen(const char* name, uint32_t modeFlags) {
    char mode[3] = {'r', 0, 0};
    if (modeFlags & kOpenWrite)
        mode[0] = 'w';
    else if (modeFlags & kOpenAppend)
        mode[0] = 'a';
    if (modeFlags & kOpenText)
        mode[1] = 't';
    else if (modeFlags & kOpenBinary)
        mode[1] = 'b';
    ArchiveStream* stream = archiveOpenFile(name, mode);
    return stream ? reinterpret_cast<intptr_t>(stream) : -1;
}

void windowFileClose(intptr_t stream) {
    if (stream != -1 && stream != 0) archiveCloseFile(reinterpret_cast<ArchiveStream*>(stream));
}

int windowFileRead(intptr_t stream, void* buffer, int32_t count) {
    if (stream == -1 || stream == 0 || count <= 0) return 0;
    return static_cast<int>(archiveRead(buffer, 1, static_cast<size_t>(count), reinterpret_cast<ArchiveStream*>(stream)));
}
