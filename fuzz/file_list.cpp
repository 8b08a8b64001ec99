// Fuzz target: the installer's file-list reading: the input is cut into lines as the copy
// step reads them, and every "f=" line goes through the entry parser and the path checks.
#include <cstdint>
#include <cstring>
#include <string>

#include "Setup/config.h"
#include "Setup/instpanel.h"
#include "Setup/instutil.h"
#include "Setup/msgbox.h"
#include "Setup/setupmain.h"

namespace {

constexpr size_t kLineBytes = kInstPathBytes + 1;

int silentBox(const char*, const char*, int) { return kMsgBoxAnswerOk; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        msgBoxSetHook(silentBox);
        return configInit(&gSetupConfig, 4) == 1;
    }();
    if (!ready) return 0;
    size_t start = 0;
    while (start < size) {
        size_t end = start;
        while (end < size && data[end] != '\n' && end - start < kLineBytes - 1) ++end;
        std::string line(reinterpret_cast<const char*>(data) + start, end - start);
        start = end + 1;
        line = line.c_str();  // a line ends at its first zero byte, as a C string does
        if (line.size() < 2 || line[1] != '=') continue;
        if (line[0] == 'd') {
            instIsSafeRelativePath(line.c_str() + 2);
        } else if (line[0] == 'f') {
            char source[kFileEntryNameBytes], destination[kFileEntryNameBytes];
            if (parseFileEntry(line.c_str() + 2, source, destination)) {
                instIsSafeRelativePath(source);
                instIsSafeRelativePath(destination);
            }
        }
    }
    return 0;
}
