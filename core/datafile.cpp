// Data files of the game named as the game names them ("save1.dta", "maps\\world1.wrl").
#include "core/datafile.h"

#include "platform/sysfiles.h"

DataFile* OpenDataFile(const char* path, const char* mode) {
    if (!path || !mode) return nullptr;
    return std::fopen(sysHostPath(path).c_str(), mode);
}

size_t ReadDataFile(void* buffer, size_t itemSize, size_t itemCount, DataFile* stream) {
    return stream ? std::fread(buffer, itemSize, itemCount, stream) : 0;
}

size_t WriteDataFile(const void* buffer, size_t itemSize, size_t itemCount, DataFile* stream) {
    return stream ? std::fwrite(buffer, itemSize, itemCount, stream) : 0;
}

int SeekDataFile(DataFile* stream, long offset, int origin) {
    return stream ? std::fseek(stream, offset, origin) : -1;
}

long TellDataFile(DataFile* stream) { return stream ? std::ftell(stream) : -1; }

int CloseDataFile(DataFile* stream) {
    if (!stream) return EOF;
    bool flushed = std::fflush(stream) == 0 && !std::ferror(stream);
    bool closed = std::fclose(stream) == 0;
    return flushed && closed ? 0 : EOF;
}

bool ReplaceDataFile(const char* from, const char* to) {
    if (!from || !to) return false;
    return std::rename(sysHostPath(from).c_str(), sysHostPath(to).c_str()) == 0;
}

bool RemoveDataFile(const char* path) { return path && std::remove(sysHostPath(path).c_str()) == 0; }
