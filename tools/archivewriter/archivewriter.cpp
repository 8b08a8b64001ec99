/*
 * Gathers members in memory and writes them as one archive: a table of directories, one table of
 * files per directory, then the members' bytes. add packs the data if asked and hands it to
 * addRaw, which keeps it only when accept has normalised the name and found it valid and new.
 * writeTo does all the layout: it builds the tables with blank entries, adds up their sizes, fills
 * in absolute offsets and only then writes. build and write differ only in the stream they give
 * writeTo.
 */
#include "tools/archivewriter/archivewriter.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "tools/lzsspack/lzsspack.h"

namespace {

constexpr size_t kMaxFileName = kArchiveListNameSlot - 1;
// tableBytes counts this once per table. It has to equal what assocSave writes ahead of the
// entries, or every member offset would be shifted.
constexpr size_t kAssocHeaderBytes = 16;

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Callback through which assocSave writes one file entry: four 32-bit fields, high byte first, so
// 0x01020304 goes out as 01 02 03 04. Returns 0 on success and -1 on a wrong size or a short
// write.
int saveEntry(std::FILE* f, const void* data, int dataSize, void*) {
    if (dataSize != kArchiveEntrySize) return -1;
    const auto* e = static_cast<const ArchiveEntry*>(data);
    const uint32_t fields[] = {e->kind, e->offset, e->length, e->storedSize};
    for (uint32_t v : fields) {
        const uint8_t raw[] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
        if (std::fwrite(raw, 1, 4, f) != 4) return -1;
    }
    return 0;
}

/** Bytes an associative-array file of these keys takes. */
size_t tableBytes(const AssocArray& t) {
    size_t n = kAssocHeaderBytes;
    // An entry takes one byte more than its key, plus its data: "WORLD1.WRL" with a 16-byte entry
    // takes 1 + 10 + 16 = 27.
    for (int i = 0; i < t.count; ++i) n += 1 + std::string(t.entries[i].key).size() + t.dataSize;
    return n;
}

}  // namespace

// dir and file are filled in before the last checks, so they mean something only when the result
// is true. Repeats are looked for after upper-casing, so "a.txt" clashes with "A.TXT".
bool ArchiveWriter::accept(const std::string& name, std::string& dir, std::string& file) const {
    std::string n = upper(name);
    if (n.empty() || n.size() > size_t(kAssocMaxKeyLength) || n.find(':') != std::string::npos) return false;
    size_t slash = n.rfind('\\');
    dir = slash == std::string::npos ? "" : n.substr(0, slash);
    file = slash == std::string::npos ? n : n.substr(slash + 1);
    if (file.empty() || file.size() > kMaxFileName) return false;
    // The added backslash ends the last component like the others. A leading or doubled backslash
    // yields an empty part and is refused.
    std::string parts = n + '\\';
    for (size_t start = 0, end; (end = parts.find('\\', start)) != std::string::npos; start = end + 1) {
        std::string part = parts.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
    }
    for (const Member& m : fMembers)
        if (m.dir == dir && m.file == file) return false;
    return true;
}

bool ArchiveWriter::add(const std::string& name, const std::vector<uint8_t>& bytes, Storage storage) {
    std::vector<uint8_t> stored;
    switch (storage) {
        case Storage::Packed: stored = lzssPack(bytes.data(), bytes.size()); break;
        case Storage::Blocks: stored = lzssPackBlocks(bytes.data(), bytes.size()); break;
        case Storage::Stored: stored = bytes; break;
    }
    // The length recorded is the size before packing; writeTo takes the stored size from the
    // packed bytes.
    return addRaw(name, stored, static_cast<uint32_t>(storage), static_cast<uint32_t>(bytes.size()));
}

bool ArchiveWriter::addRaw(const std::string& name, const std::vector<uint8_t>& bytes, uint32_t kind,
                           uint32_t length) {
    std::string dir, file;
    if (!accept(name, dir, file)) return false;
    fMembers.push_back({dir, file, bytes, kind, length});
    return true;
}

bool ArchiveWriter::writeTo(std::FILE* out) const {
    // Every directory with members, and every directory above one, gets a table; the root
    // ("" sorts first) always exists.
    std::set<std::string> dirs{""};
    for (const Member& m : fMembers) {
        if (m.dir.empty()) continue;
        // For "A\B\C" this adds "A" and "A\B"; the full path follows after the loop.
        for (size_t at = m.dir.find('\\'); at != std::string::npos; at = m.dir.find('\\', at + 1))
            dirs.insert(m.dir.substr(0, at));
        dirs.insert(m.dir);
    }
    AssocArray dirTable;
    if (assocInit(&dirTable, 0, 0, nullptr) != 0) return false;
    for (const std::string& d : dirs) assocInsert(&dirTable, d.c_str(), nullptr);

    AssocCallbacks entryIo;
    entryIo.saveFile = saveEntry;
    std::vector<AssocArray> files(dirTable.count);
    std::map<std::string, int> dirIndex;
    // files[i] belongs to entry i of dirTable. The index is read back from the table itself, so it
    // follows whatever order the table keeps.
    for (int i = 0; i < dirTable.count; ++i) {
        assocInit(&files[i], 0, kArchiveEntrySize, &entryIo);
        dirIndex[dirTable.entries[i].key] = i;
    }
    // Blank entries give the tables their final sizes, which must be known before the first data
    // offset can be computed.
    ArchiveEntry blank{};
    for (const Member& m : fMembers) assocInsert(&files[dirIndex[m.dir]], m.file.c_str(), &blank);

    size_t offset = tableBytes(dirTable);
    for (const AssocArray& t : files) offset += tableBytes(t);
    // Data follows the tables in table order.
    std::vector<const Member*> order;
    for (int d = 0; d < dirTable.count; ++d) {
        for (int i = 0; i < files[d].count; ++i) {
            for (const Member& m : fMembers) {
                if (m.dir != dirTable.entries[d].key || m.file != files[d].entries[i].key) continue;
                ArchiveEntry e{m.kind, static_cast<uint32_t>(offset), m.length, static_cast<uint32_t>(m.data.size())};
                // Replaces the blank entry; the next member starts where this one's stored bytes
                // end.
                std::memcpy(files[d].entries[i].data, &e, sizeof e);
                offset += m.data.size();
                order.push_back(&m);
            }
        }
    }
    // The write order must match the order in which the offsets were summed: directory table, file
    // tables, data. After a failure the remaining writes are skipped, but the tables are still
    // freed.
    bool ok = assocSave(out, &dirTable, nullptr) == 0;
    for (const AssocArray& t : files) ok = ok && assocSave(out, &t, nullptr) == 0;
    for (const Member* m : order)
        ok = ok && (m->data.empty() || std::fwrite(m->data.data(), 1, m->data.size(), out) == m->data.size());
    for (AssocArray& t : files) assocFree(&t);
    assocFree(&dirTable);
    return ok;
}

// An empty result means failure, since even an archive without members holds its tables.
std::vector<uint8_t> ArchiveWriter::build() const {
    std::vector<uint8_t> bytes;
    std::FILE* f = std::tmpfile();
    if (!f) return bytes;
    if (writeTo(f)) {
        long size = std::ftell(f);
        std::rewind(f);
        bytes.resize(size);
        if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) bytes.clear();
    }
    std::fclose(f);
    return bytes;
}

bool ArchiveWriter::write(const std::string& hostPath) const {
    std::FILE* f = std::fopen(hostPath.c_str(), "wb");
    if (!f) return false;
    bool ok = writeTo(f);
    // fclose is called first so that the file is closed whatever ok says; its result counts
    // because buffered bytes may fail to reach the disk only then.
    return std::fclose(f) == 0 && ok;
}
