// Fuzz target: the serial port's settings text, in both forms it is written in. A text that
// is read must give settings a port can be set to.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/sysserial.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    SysSerialSettings s;
    if (!sysSerialParseSettings(text.c_str(), &s)) return 0;
    bool sound = s.baud > 0 && s.dataBits >= 5 && s.dataBits <= 8 && (s.stopBits == 1 || s.stopBits == 2) &&
                 (s.parity == 'N' || s.parity == 'E' || s.parity == 'O' || s.parity == 'M' || s.parity == 'S');
    if (!sound) std::abort();
    return 0;
}
