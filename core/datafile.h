/** @file datafile.h Data files of the game named as the game names them ("save1.dta",
 *  "maps\\world1.wrl"): opened through the host-path mapping and then read, written and
 *  positioned like stdio streams. Used by the object streams, the settings file and the
 *  resource loaders. Any thread, one stream per thread at a time. */
#pragma once
#include <cstddef>
#include <cstdio>

using DataFile = std::FILE;

/** Opens a game file like fopen (mode "rb", "wb", ...); null when it cannot be opened. */
DataFile* OpenDataFile(const char* path, const char* mode);
/** Tests: while set, opening the game file path for reading ("rb") reads these bytes,
 *  which the caller keeps unchanged and alive, instead of the host file; other modes and
 *  other names open host files as before. A null data drops the file; set it from the main
 *  thread while no other thread opens files. */
void SetDataFileInMemory(const char* path, const void* data, size_t size);
/** Reads whole items like fread; returns the number of whole items read. */
size_t ReadDataFile(void* buffer, size_t itemSize, size_t itemCount, DataFile* stream);
/** Writes items like fwrite; returns the number of whole items written. */
size_t WriteDataFile(const void* buffer, size_t itemSize, size_t itemCount, DataFile* stream);
/** Positions the stream like fseek (SEEK_SET, SEEK_CUR, SEEK_END); 0 on success. */
int SeekDataFile(DataFile* stream, long offset, int origin);
/** The stream's position like ftell; -1 on failure. */
long TellDataFile(DataFile* stream);
/** Flushes and closes the stream; 0 when everything written reached the file. */
int CloseDataFile(DataFile* stream);
/** Renames the game file from over the game file to (replacing it in one step); true when
 *  it was renamed. */
bool ReplaceDataFile(const char* from, const char* to);
/** Removes the game file; true when it was removed. */
bool RemoveDataFile(const char* path);
