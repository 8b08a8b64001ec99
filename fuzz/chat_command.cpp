// Fuzz target: the chat-line command parser over an arbitrary line (cut at its first zero
// byte, as a typed line is), with a handler that answers each call by one bit of the
// input's first byte, so that both the handled and the unknown paths run. Every string the
// handler is given is read whole.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "ui/chatcommand.h"

namespace {

/** Answers by the bits of a mask; reads every text it is handed. */
class Handler : public TChatCommand {
public:
    explicit Handler(uint8_t mask) : fMask(mask) {}
    bool setColor(uint16_t) override { return bit(0); }
    bool setHistoryLimit(int32_t) override { return bit(1); }
    bool clearHistory() override { return bit(2); }
    bool whisper(const char* player, const char* text) override { return read(player) + read(text) && bit(3); }
    bool showHelp() override { return bit(4); }
    bool showVersion() override { return bit(5); }
    bool unknownCommand(const char* line) override { return read(line) && bit(6); }
    bool banPlayer(const char* player) override { return read(player) && bit(7); }
    bool setPlayerLimit(int32_t) override { return bit(0); }
    bool setHost(int32_t) override { return bit(1); }
    bool ping(int32_t) override { return bit(2); }
    bool whoAmI() override { return bit(3); }
    bool dump() override { return bit(4); }

private:
    bool bit(int n) const { return (fMask >> n) & 1; }
    /** The text's length plus one, so every byte up to its end is read. */
    static size_t read(const char* text) { return std::strlen(text) + 1; }
    uint8_t fMask;
};

std::string gLine;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    Handler handler(data[0]);
    gLine.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    ParseChatCommand(handler, gLine.c_str());
    return 0;
}
