/** @file resourcewriter.h Writes resource files in the game's format (core/resources.h):
 *  the header, the entries' data, the directory and the palette block, with helpers for the
 *  data formats the game reads: images, full-screen pictures with run-length rows, sprite
 *  sets with encoded rows, and texts. Used by the data-set generator and the tests.
 *  Deterministic: the same entries give the same bytes. */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

/** One sprite frame: width x height colour indices, 0 transparent; the hot spot. */
struct SpriteFrame {
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    Bytes pixels;
};

class ResourceFileWriter {
public:
    /** Adds a palette (768 bytes of 8-bit red, green, blue) and returns its number. */
    int addPalette(const Bytes& palette);
    /** Adds an entry with raw data and a kind (8: a streamed sound). */
    void addRaw(const std::string& name, const Bytes& data, uint32_t kind = 0);
    void addText(const std::string& name, const std::string& text);
    /** An image: width, height, hot spot, palette number, then the indices. */
    void addImage(const std::string& name, int width, int height, int hotX, int hotY, int palette,
                  const Bytes& pixels);
    /** A full-screen picture at (x, y) with its own palette and run-length rows. */
    void addPicture(const std::string& name, int x, int y, int width, int height, const Bytes& palette,
                    const Bytes& pixels);
    /** A body sprite set (frame count, palette number, frame offsets, frames). */
    void addSpriteSet(const std::string& name, int palette, const std::vector<SpriteFrame>& frames);
    /** A shadow sprite set (frame count, frame offsets, frames without index bytes). */
    void addShadowSet(const std::string& name, const std::vector<SpriteFrame>& frames);

    /** True when an entry of the name was added. */
    bool has(const std::string& name) const;

    /** The whole file. */
    Bytes build() const;
    /** Writes it to a host path; false when it cannot be written. */
    bool write(const std::string& hostPath) const;

    /** The raw parts, for tests that damage a file on purpose. */
    static Bytes encodeImage(int width, int height, int hotX, int hotY, int palette, const Bytes& pixels);
    static Bytes encodePicture(int x, int y, int width, int height, const Bytes& palette, const Bytes& pixels);
    static Bytes encodeSpriteSet(int palette, const std::vector<SpriteFrame>& frames, bool shadow);

private:
    struct Entry {
        std::string name;
        Bytes data;
        uint32_t kind;
    };
    std::vector<Entry> fEntries;
    std::vector<Bytes> fPalettes;
};

/** Little-endian appends. */
void putU16(Bytes& out, uint32_t value);
void putU32(Bytes& out, uint32_t value);
