/** @file settings.h The settings store: all configuration of the game from "qel2.ini".
 *  gSettings reads the file once at start-up (creating it from the defaults when it is
 *  missing), caches every integer setting by its row in the settings table, reads text
 *  settings from the file image on demand, edits the image in place and writes it back
 *  after a change. Two sections travel inside every saved game. Main thread only. */
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/inifile.h"
#include "core/settingstable.h"

class BinaryObjectReader;
class BinaryObjectWriter;

/** The program's directory with a trailing separator; empty when the game starts, so the
 *  settings file is taken from the working directory. The game session sets it later. */
extern std::string gProgramDirectory;
/** The victory condition of the running game (the game session's value): saved games carry
 *  it in place of the `victory_type` setting. */
extern int16_t gVictoryType;

/** The settings file's name after gProgramDirectory. */
constexpr const char* kSettingsFileName = "qel2.ini";
/** Size of a text field of a settings block in a saved game (text and its NUL). */
constexpr int kSavedSettingsTextSize = 30;
/** The fatal exit code when the settings file can be neither read nor created. */
constexpr int kSettingsFatalCode = 12;

/** Integer and text settings addressed by their row in the settings table. */
class SettingsStore {
public:
    SettingsStore() = default;
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;
    /** Writes the file when it changed, then drops the text. */
    ~SettingsStore();

    /** Reads gProgramDirectory + "qel2.ini", creating it from the defaults when it does not
     *  exist, and fills the cache. Ends the program (fatal code 12) when the file can be
     *  neither created nor read. */
    void load();
    /** Reads a settings file and fills the cache; false when it cannot be read. */
    bool loadFile(const char* path);
    /** Takes a settings text from memory (no file behind it) and fills the cache. */
    bool loadText(const char* text, size_t size);

    /** The cached value of an integer row; 0 for other rows and rows out of range. */
    int32_t getInt(int row) const;
    /** Replaces an integer row's value and, when its key line is in the file, the value
     *  text. Returns the old value; rows out of range or not integer rows: 0, no change. */
    int32_t setInt(int row, int32_t value);
    /** Copies a row's value text (at most size - 1 characters). False with the buffer
     *  untouched when the section or key is missing; false with an empty buffer for an
     *  empty value. The remembered password (row 50) comes from its own file (see
     *  setPasswordFile); false with an empty buffer when there is none or it is unreadable. */
    bool getText(int row, char* buffer, int size);
    /** Replaces a text row's value. False when the section or key is missing, the text
     *  holds a line break or does not fit. The password (row 50) goes to its own file,
     *  never to the settings file; an empty password deletes that file. */
    bool setText(int row, const char* text);
    /** Where the remembered password lives: a file only its owner can read. load() names
     *  the user's own ("password" in the configuration folder); until a file is named, no
     *  password is remembered. */
    void setPasswordFile(const std::string& path) { fPasswordFile = path; }
    /** Writes the file when a setting changed since it was read or last saved. */
    bool save();

    /** Writes the rows of a section (integers as 4 bytes, texts as 30-byte fields) into a
     *  saved game; `victory_type` carries gVictoryType. False when the stream failed. */
    bool writeSection(BinaryObjectWriter& writer, int sectionRow);
    /** Reads them back. With apply, the values become the settings, except that the saved
     *  `victory_type` becomes gVictoryType and the setting keeps its value. Nothing is
     *  applied from a stream that failed (false). */
    bool readSection(BinaryObjectReader& reader, int sectionRow, bool apply);

    /** The file image (for tests and the settings dialog's diagnostics). */
    const IniFile& file() const { return fIni; }

private:
    bool findRow(int row);
    void cacheValues();
    bool setPassword(const char* text);

    IniFile fIni;
    int32_t fValues[kSettingsRowCount] = {};
    std::string fPasswordFile;
};

/** The one settings store. */
extern SettingsStore gSettings;

/** The settings file as created from the defaults: one line per row, CR LF line ends,
 *  an empty line before every section header but the first. */
std::string DefaultSettingsText();
