/** @file config.h The installer's settings store: the script "setup.ini" and the language
 *  list "LANGUAGE.INI" held in memory as named sections of named text values, read line by
 *  line from plain files or through the library's archive layer (so a file may come from
 *  inside the installer database). Never written back. Section and key names are matched
 *  without regard to case. Main thread.
 *
 *  Text format, one line at a time (at most 255 characters; a longer line is read as
 *  several): everything from the first ";" on is a comment; "[name]" starts a section (the
 *  name trimmed; the section exists once its first key is stored); "key = value" stores a
 *  value (both trimmed, the first "=" splits) in the current section, replacing an earlier
 *  one; other lines are ignored. The current section is shared by every settings object
 *  and carries over from one file to the next ("Unknown" at first). */
#pragma once
#include "VRK/assoc.h"

/** Room of a line, section or key name, value: 255 characters and the terminator. */
constexpr int kConfigLineBytes = 256;

/** One section: keys with a pointer to their own copy of the value. */
using ConfigSection = AssocArray;

/** A settings object: sections by name. */
struct Config {
    AssocArray sections;  // data: a ConfigSection record per section
};

/** The section key lines go to (shared by all settings objects). */
extern char gCurrentSection[kConfigLineBytes];

/** A new empty settings object with room for capacity sections; 1, or 0 on failure. */
int configInit(Config** config, int capacity);
/** Frees every value, every section and the object itself. */
void configFree(Config* config);
/** Reads a file into the object: throughArchive 1 opens it with the archive layer in text
 *  mode, anything else as a plain host file (sysHostPath). 1 when it could be opened. */
int configLoad(Config* config, const char* fileName, int throughArchive);
/** Handles one line (modified in place). */
void configParseLine(Config* config, char* line);
/** Splits "key=value" into two kConfigLineBytes buffers, both trimmed; 1 when the line had
 *  an "=". The line itself is left as it was. */
int configSplitKeyValue(char* line, char* key, char* value);
/** 1 and *out = the stored value (valid until it is replaced or the object freed), 0 when
 *  missing or an argument is null. */
int configGetString(Config* config, const char* section, const char* key, const char** out);
/** Stores a copy of value (creating the section when missing); 1 or 0. */
int configSetString(Config* config, const char* section, const char* key, const char* value);
/** 1 and *out = the value read as a signed decimal (leading white space and a sign allowed,
 *  0 without digits); 0 when missing. */
int configGetInt(Config* config, const char* section, const char* key, int* out);
/** Stores the number written in decimal. */
int configSetInt(Config* config, const char* section, const char* key, int number);
/** Splits a comma list into separately allocated items (leading white space skipped, empty
 *  items dropped); null with *count 0 when the key is missing or holds no item. */
char** configSplitList(Config* config, const char* section, const char* key, int* count);
void configFreeList(char** list, int count);
/** 1 when the section exists or was created. */
int configAddSection(Config* config, const char* name);
/** Removes white space at both ends in place; 1. */
int configTrim(char* text);
