/** @file inifile.h The in-memory INI editor: a text of "[section]" headers and
 *  "key=value" lines, read and edited in place through a cursor of current section, current
 *  value, list item and line. Serves the settings file (settings.h) and the INI-style text
 *  resources (clan definitions, sound volumes). Lines end in CR LF, LF or CR, and a file is
 *  written back exactly as edited. Main thread only. */
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

/** Position value for "no position". */
constexpr int32_t kIniNone = -1;
/** Longest file path an IniFile keeps; longer paths are refused. */
constexpr size_t kIniMaxPath = 127;
/** Room for edits that a file loaded from disk gets beyond its length. */
constexpr int32_t kIniGrowRoom = 1024;
/** Largest file that LoadIniFile reads. */
constexpr int32_t kIniMaxFileSize = 16 * 1024 * 1024;
/** Longest number item that ParseIniInt collects. */
constexpr int kIniMaxNumberItem = 15;

/** One INI text with its cursors. */
struct IniFile {
    bool loaded = false;                ///< a text is held
    bool changed = false;               ///< edited since loaded or last saved
    std::string path;                   ///< file path; empty for a text resource
    std::string text;                   ///< the text image
    int32_t capacity = 0;               ///< the text never grows beyond this many bytes
    int32_t currentSection = 0;         ///< first line after the header found last
    int32_t currentValue = kIniNone;    ///< first character after '=' of the key found last
    int32_t listPosition = kIniNone;    ///< next comma-separated item of the current value
    int32_t linePosition = 0;           ///< next line of the current section
};

/** Reads a whole file (at most kIniMaxFileSize bytes) with kIniGrowRoom bytes of room for
 *  edits; cursors at the start, not changed. False when the path is longer than
 *  kIniMaxPath, the file cannot be opened or reading comes short. */
bool LoadIniFile(IniFile& file, const char* path, int32_t growRoom = kIniGrowRoom);
/** Takes a text from memory (a text resource: no path, growRoom 0). */
bool LoadIniBuffer(IniFile& file, const char* data, size_t size, int32_t growRoom);
/** Writes the text to its path when it changed (through a temporary file, so a failed
 *  write leaves the old file whole); clears the changed flag on success. False when it
 *  could not be written. True when nothing needed writing. */
bool SaveIniFile(IniFile& file);
/** Saves when changed, then drops the text. */
void FreeIniFile(IniFile& file);

/** Finds the first line "[name]" (a '[' that starts a line, then exactly the name and ']',
 *  case-sensitive); the section's lines become current. False when there is none (the
 *  current section is then unchanged). */
bool FindIniSection(IniFile& file, const char* name);
/** Finds the line of the key in the current section (up to the next header): the line
 *  starts with exactly the key, followed by '=', a blank or the line end. The current value
 *  is the text after the first '=' of that line (none without '='). False when there is
 *  no such line (and the current value is then none). */
bool FindIniKey(IniFile& file, const char* key);
/** FindIniKey then ParseIniInt. */
bool ReadIniInt(IniFile& file, const char* key, int32_t* out);
/** ParseIniInt on the next item of the same value. */
bool ReadNextIniInt(IniFile& file, int32_t* out);
/** Reads the next comma-separated number of the current value: decimal with an optional
 *  sign (stopping at the first non-digit), or hexadecimal when the item's second character
 *  is 'x' ("0x1F"). False for an empty value or item. */
bool ParseIniInt(IniFile& file, int32_t* out);
/** The next comma-separated item of the current value as text (leading blanks skipped, at
 *  most size - 1 characters, the rest of a longer item skipped). False when none is left. */
bool ReadIniListText(IniFile& file, char* buffer, int size);
/** With fromValue, the text of the current value; otherwise the next line of the current
 *  section. Leading blanks skipped, at most size - 1 characters. False (with an empty
 *  buffer) when there is nothing to read, the line is empty or starts a section. */
bool ReadIniLine(IniFile& file, char* buffer, int size, bool fromValue);
/** Replaces the current value's text (from its first non-blank character to the line end)
 *  by the number: in decimal, or as "0x" and lower-case hexadecimal when the old text has
 *  'x' as its second character. False when there is no current value or the text would
 *  outgrow its capacity (nothing changes then). */
bool WriteIniInt(IniFile& file, int32_t value);
/** The same with a text, written unchanged. A text holding a line break is refused, so a
 *  value can never create another line, key or section. */
bool WriteIniText(IniFile& file, const char* text);
/** The value of a run of hexadecimal digits (upper or lower case, at most 8; any other
 *  character counts as the digit -1); 0 for no digits. */
int32_t ParseHexNumber(const char* text);
/** A number item as ParseIniInt converts it ("0x" hexadecimal, else decimal). */
int32_t ParseIniNumberText(const char* item);
