// Fuzz target: the reader of a lobby server's answer line over an arbitrary line (cut at its
// first zero byte and at 99 bytes, as the library's answer buffer holds it).
#include <cstddef>
#include <cstdint>
#include <string>

#include "net/netimp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string line(reinterpret_cast<const char*>(data), size < 99 ? size : 99);
    tLogonAnswer answer = ReadLogonAnswer(line.c_str());
    if (answer.complete && answer.account.size() > line.size()) __builtin_trap();
    return 0;
}
