/** @file archivewriter.h Writes archives in the library's format (VRK/archive.h): the
 *  directory table, one file table per directory and the members' data, stored or
 *  LZSS-packed whole or in 16 KB blocks. Used by the data tools (the installer's
 *  "setup.dat") and the tests. Deterministic: the same members give the same bytes. */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "VRK/archive.h"

class ArchiveWriter {
public:
    enum class Storage : uint32_t {
        Packed = kArchiveKindPacked,
        Stored = kArchiveKindStored,
        Blocks = kArchiveKindBlocks,
    };

    /** Adds a member under a game-style name ("MAPS\\WORLD1.WRL"; stored in upper case).
     *  Refused (false): an empty or repeated name, a file name longer than 12 characters,
     *  an empty, "." or ".." component, a drive colon, or a path beyond 255 characters. */
    bool add(const std::string& name, const std::vector<uint8_t>& bytes, Storage storage);
    /** Adds a member with an entry of the given raw kind byte (tests of odd kinds). */
    bool addRaw(const std::string& name, const std::vector<uint8_t>& bytes, uint32_t kind, uint32_t length);
    /** The whole archive. */
    std::vector<uint8_t> build() const;
    /** Writes the archive to a host file; false when it cannot be written. */
    bool write(const std::string& hostPath) const;

private:
    struct Member {
        std::string dir;   // upper case, "" for the root
        std::string file;  // upper case
        std::vector<uint8_t> data;  // as stored in the archive
        uint32_t kind;
        uint32_t length;
    };
    bool accept(const std::string& name, std::string& dir, std::string& file) const;
    bool writeTo(std::FILE* out) const;

    std::vector<Member> fMembers;
};
