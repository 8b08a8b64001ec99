// Fuzz target: the AT-command provider reading what a modem says. The input arrives from the
// modem in two halves, once while a line waits for calls and once while it dials; the line
// callback answers every offered call as the modem transport does.
#include <cstddef>
#include <cstdint>

#include "platform/systelephony.h"

namespace {

SysTelephonyProvider* gProvider = nullptr;

void onLine(uint32_t device, LineMessage message, void*, uintptr_t p1, uintptr_t, uintptr_t) {
    if (message == LineMessage::callState && p1 == LineCallState::offering) gProvider->lineAnswer(device);
    if (message == LineMessage::callState && p1 == LineCallState::connected) {
        std::shared_ptr<SysSerialPort> port;
        if (gProvider->lineGetID(device, "comm/datamodem", &port) == 0) {
            uint8_t bytes[64];
            while (port->read(bytes, sizeof bytes) > 0) {
            }
        }
    }
}

void feed(SysSerialPort& modem, const uint8_t* data, size_t size) {
    modem.write(data, int32_t(size));
    gProvider->processEvents();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto pair = sysSerialMemoryPair();
    std::shared_ptr<SysTelephonyProvider> provider = sysTelephonyAtModem(std::move(pair.first), "Fuzz");
    gProvider = provider.get();
    LineApp app = 0;
    uint32_t devices = 0;
    provider->lineInitialize(&app, &onLine, nullptr, "fuzz", &devices);
    LineHandle line = 0;
    provider->lineOpen(app, 0, &line, kLineApiVersion, LinePrivilege::owner, kLineMediaDataModem);
    size_t half = size / 2;
    feed(*pair.second, data, half);
    provider->lineClose(line);
    provider->lineOpen(app, 0, &line, kLineApiVersion, LinePrivilege::none, 0);
    CallHandle call = 0;
    provider->lineMakeCall(line, &call, "5551234", 0, LineCallParams{});
    feed(*pair.second, data + half, size - half);
    provider->lineClose(line);
    provider->lineShutdown(app);
    gProvider = nullptr;
    return 0;
}
