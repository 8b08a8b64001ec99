/** @file kiss.h Framing of library messages on raw byte streams (serial and modem lines):
 *  each message travels between 0xFF marks with 0xFE and 0xFF escaped (0xFE 0xFD, 0xFE 0xFC)
 *  and a CRC-16/XMODEM check value, high byte first, behind it. One tKISS per line; the
 *  line's worker feeds it every received byte and encodes every outgoing message. */
#pragma once
#include <cstdint>

/** CRC-16/XMODEM (polynomial 0x1021, initial 0, no reflection, no final exclusive-or) of
 *  the first length bytes; the length counts as 16 bits. */
uint16_t CrcXmodem16(const uint8_t* bytes, int32_t length);

class tKISS {
public:
    static constexpr uint8_t kMark = 0xFF;
    static constexpr uint8_t kEscape = 0xFE;
    static constexpr uint8_t kEscapedMark = 0xFC;    // 0xFE 0xFC stands for 0xFF
    static constexpr uint8_t kEscapedEscape = 0xFD;  // 0xFE 0xFD stands for 0xFE
    static constexpr int32_t kMaxMessage = 500;
    /** The raw bytes of the largest frame: 500 bytes and the check value, all escaped. */
    static constexpr int32_t kMaxFrame = 1006;

    virtual ~tKISS() = default;

    /** Writes the frame of a message into output; what does not fit in capacity is left out. */
    void encode(const uint8_t* message, int32_t length, uint8_t* output, int32_t capacity, int32_t* outputLength);
    /** Feeds one received byte. *outputLength is non-zero exactly when the byte ended a frame
     *  whose check value is right and whose message (at most 500 bytes) fits in capacity;
     *  output then holds the message. */
    void putByte(uint8_t byte, uint8_t* output, int32_t capacity, int32_t* outputLength);
    /** Appends one byte at *position when it is below capacity. */
    static void putOutput(uint8_t* output, int32_t capacity, int32_t* position, uint8_t byte);

private:
    int32_t fEscapePending = 0;
    int32_t fInFrame = 0;
    int32_t fCollected = 0;
    bool fOverflow = false;  ///< the frame in progress has lost bytes past kMaxFrame
    uint8_t fBytes[kMaxFrame] = {};
};
