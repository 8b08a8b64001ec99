// Framing of library messages on raw byte streams (serial and modem lines).
#include "net/kiss.h"

#include <array>
#include <cstring>

namespace {

constexpr uint16_t kPolynomial = 0x1021;

// Entry b is the check value of the single byte b, worked out at compile time. For b = 1 the value
// shifts up to 0x8000, and the eighth step drops that bit and leaves 0x1021.
constexpr std::array<uint16_t, 256> makeCrcTable() {
    std::array<uint16_t, 256> table{};
    for (int b = 0; b < 256; ++b) {
        uint16_t crc = uint16_t(b << 8);
        for (int bit = 0; bit < 8; ++bit) crc = uint16_t((crc & 0x8000) ? (crc << 1) ^ kPolynomial : crc << 1);
        table[size_t(b)] = crc;
    }
    return table;
}

constexpr std::array<uint16_t, 256> kCrcTable = makeCrcTable();

// Used for message and check bytes alike, so that a raw 0xFF on the line can only be a frame
// boundary.
void putEscaped(uint8_t* output, int32_t capacity, int32_t* position, uint8_t byte) {
    if (byte == tKISS::kEscape) {
        tKISS::putOutput(output, capacity, position, tKISS::kEscape);
        tKISS::putOutput(output, capacity, position, tKISS::kEscapedEscape);
    } else if (byte == tKISS::kMark) {
        tKISS::putOutput(output, capacity, position, tKISS::kEscape);
        tKISS::putOutput(output, capacity, position, tKISS::kEscapedMark);
    } else {
        tKISS::putOutput(output, capacity, position, byte);
    }
}

}  // namespace

uint16_t CrcXmodem16(const uint8_t* bytes, int32_t length) {
    uint16_t crc = 0;
    // Both counters have 16 bits, so the loop ends for any length; 65536 counts as 0.
    uint16_t n = uint16_t(length);
    for (uint16_t i = 0; i < n; ++i) crc = uint16_t(kCrcTable[((crc >> 8) ^ bytes[i]) & 0xFF] ^ (crc << 8));
    return crc;
}

void tKISS::putOutput(uint8_t* output, int32_t capacity, int32_t* position, uint8_t byte) {
    if (*position < capacity) output[(*position)++] = byte;
}

// outputLength doubles as the write position. A 500-byte message needs at most 2 * 502 + 2 = 1006
// bytes; with less room the closing mark may be missing. The one-byte message 01 becomes FF 01 10
// 21 FF.
void tKISS::encode(const uint8_t* message, int32_t length, uint8_t* output, int32_t capacity,
                   int32_t* outputLength) {
    *outputLength = 0;
    putOutput(output, capacity, outputLength, kMark);
    for (int32_t i = 0; i < length; ++i) putEscaped(output, capacity, outputLength, message[i]);
    // The check value covers the message before escaping, as putByte compares it after unescaping.
    uint16_t check = CrcXmodem16(message, length);
    putEscaped(output, capacity, outputLength, uint8_t(check >> 8));
    putEscaped(output, capacity, outputLength, uint8_t(check));
    putOutput(output, capacity, outputLength, kMark);
}

void tKISS::putByte(uint8_t byte, uint8_t* output, int32_t capacity, int32_t* outputLength) {
    *outputLength = 0;
    if (byte != kMark) {
        // Once a byte is lost the whole frame is given up, but collecting goes on until the next
        // mark restores the rhythm.
        if (fCollected < kMaxFrame)
            fBytes[fCollected++] = byte;
        else
            fOverflow = true;
        return;
    }
    // Bytes before the first mark belong to a frame whose start was not seen and are dropped. Two
    // marks in a row give an empty frame, which is skipped the same way.
    if (fInFrame && fCollected > 2 && !fOverflow) {
        // Unescape in place: the decoded bytes never run ahead of the raw ones.
        int32_t decoded = 0;
        fEscapePending = 0;
        for (int32_t i = 0; i < fCollected; ++i) {
            uint8_t b = fBytes[i];
            if (fEscapePending) {
                // An escape followed by any other byte writes nothing, so both bytes vanish from
                // the decoded frame.
                if (b == kEscapedMark) fBytes[decoded++] = kMark;
                else if (b == kEscapedEscape) fBytes[decoded++] = kEscape;
                fEscapePending = 0;
            } else if (b == kEscape) {
                fEscapePending = 1;
            } else {
                fBytes[decoded++] = b;
            }
        }
        int32_t messageLength = decoded - 2;
        // More than two raw bytes can still decode to fewer than two: FE FC FE yields one byte and
        // a messageLength of -1. The test on decoded keeps the reads below inside the frame.
        if (decoded >= 2 && messageLength <= kMaxMessage && messageLength <= capacity) {
            uint16_t received = uint16_t((fBytes[decoded - 2] << 8) | fBytes[decoded - 1]);
            if (received == CrcXmodem16(fBytes, messageLength)) {
                if (messageLength > 0) std::memcpy(output, fBytes, size_t(messageLength));
                *outputLength = messageLength;
            }
        }
    }
    // Runs for every mark, good frame or bad. The mark that ends one frame also opens the next, so
    // fInFrame stays 1 from the first mark on.
    fEscapePending = 0;
    fCollected = 0;
    fOverflow = false;
    fInFrame = 1;
}
