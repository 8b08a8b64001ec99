// Fuzz target: an archive file's directory and members. The bytes become an archive on
// disk; when its directory reads, every file of every directory is listed, opened, read,
// seeked and loaded.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <stdlib.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "VRK/archive.h"

namespace {

void readMember(const std::string& name, uint32_t length) {
    ArchiveStream* s = archiveOpenFile(name.c_str(), "rb");
    if (!s) return;
    std::vector<uint8_t> buf(4096);
    while (archiveRead(buf.data(), 1, buf.size(), s) > 0) {
    }
    archiveSeek(s, long(length / 2), 0);
    archiveGetChar(s);
    archiveSeek(s, 1, 0);
    archiveUngetChar(0, s);
    char line[64];
    archiveGetLine(line, sizeof line, s);
    archiveCloseFile(s);
    if (length <= (1u << 20)) {
        std::vector<uint8_t> whole(length + 1);
        archiveLoadFile(name.c_str(), whole.data());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A file of this run's own, made once: runs side by side never share it.
    static const std::string path = [] {
        std::string name = (std::filesystem::temp_directory_path() / "qel2-fuzz-archive-XXXXXX").string();
        const int fd = mkstemp(name.data());
        if (fd >= 0) close(fd);
        return name;
    }();
    static const bool removedAtExit = std::atexit([] { std::remove(path.c_str()); }) == 0;
    (void)removedAtExit;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    ArchiveHandle h = archiveOpen(path.c_str(), nullptr, nullptr);
    if (h == kArchiveNoHandle) return 0;
    ArchiveRecord* r = archiveCurrentRecord();
    for (int d = 0; d < r->directories.count; ++d) {
        std::string dir = r->directories.entries[d].key;
        const AssocArray& files = r->fileTables[d];
        for (int i = 0; i < files.count && i < 64; ++i) {
            std::string name = (d == 0 ? std::string() : dir + "\\") + files.entries[i].key;
            ArchiveEntry e;
            if (archiveGetFileInfo(name.c_str(), &e) == 0) readMember(name, e.length);
        }
    }
    char** names = nullptr;
    char** lines = nullptr;
    if (archiveListFiles("*.TXT", &names, &lines, 16) > 0) archiveFreeFileList(&names, &lines);
    ArchiveDirectoryList* list = nullptr;
    if (archiveListDirectories(".", &list) > 0) archiveFreeDirectoryList(list);
    archiveClose(h);
    return 0;
}
