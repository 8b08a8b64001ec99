/** @file instutil.h The installer's toolbox: the installer database, the [Strings] texts and
 *  the folder macros of the script, the install types with their sizes, the per-type lists
 *  of drives with room enough, folder creation that logs what it made, path checks, the
 *  rollback of a cancelled installation from its install log, the uninstaller copy and the
 *  formatted message boxes. Paths are the installer's own ("C:\\QUORVANE"); they reach the
 *  host through platform/sysdrives.h. Main thread. */
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "Setup/textformat.h"

/** Paths and names; script lines. */
constexpr int kInstPathBytes = 260;
constexpr int kInstLanguageBytes = 128;
constexpr int kInstMaxTypes = 16;   // records; at most 15 are used
constexpr int kInstMaxDrives = 26;
/** Margin on the install types' sizes: shown sizes and the space a drive needs. */
constexpr double kInstSizeMargin = 1.13;

struct InstallType {
    char section[64];      // the name as listed in [Install] InstallTypes
    char displayName[80];  // made from the section's FullName
    uint32_t size;         // total bytes of its file list
};

extern InstallType gInstallTypes[kInstMaxTypes];
extern int gInstallTypeCount;
extern int gInstallTypeIndex;

/** Routes the library's file-layer allocations to the tracking allocator and opens the
 *  database as the current archive; 1 or 0. */
int instOpenDatabase(const char* fileName);
/** The [Strings] text of key (with "\\n" pairs turned into line feeds), or the key itself
 *  when the text is missing or empty. */
const char* instGetString(const char* key);
/** Turns each backslash followed by "n" into a line feed, in place (length bytes of room). */
void instUnescapeNewlines(char* text, size_t length);
/** Copies source to destination with %destdir%, %language%, %os% and %srcdir% replaced
 *  (values with a space in double quotes); a replacement is never expanded again. 1, or 0
 *  with an error box when the result does not fit into size bytes. */
int instExpandMacros(char* destination, const char* source, size_t size);
/** Replaces the first name in text by value: the position behind the value, text itself
 *  when name does not occur, null when the result would not fit into room bytes. */
char* instReplaceMacro(char* text, size_t room, const char* name, const char* value);
/** Reads the install types and their file-list sizes; 1, or 0 with an error box. A file
 *  list missing from the database ends the program (exit code 0) after its box. */
int instLoadInstallTypes();

/** Drives C: to Z: with free space: letters ("C:") and free bytes; the count. */
int instScanDrives(char letters[][3], uint64_t* freeBytes);
/** Free bytes of drive 1 = A: ...; 1 or 0. */
int instGetDriveFreeSpace(int driveNumber, uint64_t* out);
/** Builds, for each install type, the rows of drives with room for it; 1. */
int instBuildDriveLists();
/** The row texts of a type and their count, or null. */
const char* const* instGetDriveList(int type, int* count);
/** The drive letter of a row, or 0. */
char instGetDriveLetter(int type, int row);
int instFreeDriveLists();

/** Creates a folder with its missing parents; each folder made is logged ("MadeDir"),
 *  outermost first. 1, or 0 when it cannot be made. */
int instMakeDirectory(const char* path);
/** 1 when the file or folder exists. */
int instFileExists(const char* path);
/** 1 when the path holds ':' (other than as its second character), '*', '?', '"', '<',
 *  '>' or '|'. */
int instHasInvalidPathChars(const char* path);
/** 1 when the path is a drive's root ("C:\\", "C:", "\\"): no installation goes there. */
int instIsDriveRoot(const char* path);
/** 1 when a file-list name stays inside the destination folder: relative, without a
 *  drive, without "." or ".." components. */
int instIsSafeRelativePath(const char* name);

/** Undoes this run's installation from the install log in the destination folder: deletes
 *  the files copied, then removes the folders made, newest first. Only what this run
 *  created is touched. The number of files and folders that could not be removed. */
int instRollback();
/** Copies the uninstaller from the database into the Windows folder; 1 or 0. */
int instCopyUninstaller();
/** Physical memory in kilobytes. */
uint32_t instGetTotalMemoryKb();

/** An OK box whose text is text with the values filled in (textformat.h). */
void instMessageBoxf(const char* title, const char* text, std::initializer_list<TextArg> args = {});
/** A system message box (the same filling in). */
void instSystemMessage(const char* text, std::initializer_list<TextArg> args = {});

/** The intensity level of a brightness factor (1.0 = 128: the colour itself). */
int instShadeLevel(float factor);
/** Every pixel of the line from (x1, y1) to (x2, y2), both ends included, at the factor's
 *  intensity (above 1 brightens, below 1 darkens). */
void instShadeLine(uint8_t* buffer, int32_t pitch, int32_t x1, int32_t y1, int32_t x2, int32_t y2, float factor);
/** Top and left edges at the first factor, bottom and right edges at the second. */
void instShadeRect(uint8_t* buffer, int32_t pitch, int32_t x, int32_t y, int32_t width, int32_t height,
                   float topLeft, float bottomRight);
/** depth nested rectangles, the i-th at (x + i, y + i) of (width - 2i) x (height - 2i):
 *  (1.3, 0.8) gives a raised edge, (0.8, 1.3) a sunken one. */
void instShadeBevel(uint8_t* buffer, int32_t pitch, int32_t x, int32_t y, int32_t width, int32_t height, int depth,
                    float topLeft, float bottomRight);
/** A window over the current one showing the picture behind it at brightness (0-1), with a
 *  three-pixel raised frame; the current window stays current. 1 or 0. */
int instOpenShadedWindow(const char* name, int32_t x, int32_t y, int32_t width, int32_t height, float brightness,
                         uint32_t windowFlags);
/** A button of the current window whose pictures are the window's pixels under it (rows
 *  windowWidth long) with a raised (released) and a sunken (pressed) bevel of depth 2. 1
 *  or 0. */
int instCreateBevelButton(const char* name, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags,
                          int32_t windowWidth);
