// Fuzz target: the message-log block of a saved game over arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "core/objectstream.h"
#include "fuzz/release_units.h"
#include "ui/messagelog.h"
#include "world/neighbours.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BinaryObjectReader reader;
    reader.openMemory(data, size);
    LoadMessageLog(reader);
    ClearMessageLog();
    ReleaseFuzzUnitsRead(reader);
    reader.close();
    return 0;
}
