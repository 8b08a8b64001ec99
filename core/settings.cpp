// The settings store: all configuration of the game from "qel2.ini".
#include "core/settings.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/objectstream.h"
#include "platform/sysprivatefile.h"

// Loads an ini image into fIni, then works from it in two ways. cacheValues() walks gSettingsTable
// once after each successful load and copies the integers into fValues, from which getInt()
// answers without touching the image. Text is fetched on each call, after findRow() has moved fIni
// to the right section and key, so a lookup must come directly before the read or write that
// relies on it. The password row branches off to a private file. writeSection() and readSection()
// walk the same rows in the same order, which is what keeps saved blocks readable.
std::string gProgramDirectory;
int16_t gVictoryType = 0;
SettingsStore gSettings;

namespace {

bool validRow(int row) { return row >= 0 && row < kSettingsRowCount; }

// Indexes the table unchecked, so callers test validRow() or stay within the loop bounds first.
SettingKind kindOf(int row) { return gSettingsTable[row].kind; }

/** The section row that a row belongs to, or -1. */
int sectionOf(int row) {
    while (row >= 0 && kindOf(row) != SettingKind::Section) --row;
    // A section row is returned as its own section; findRow() uses this to refuse header rows.
    return row;
}

}  // namespace

// Rows come out in table order, so a section row must precede its keys in the table. A section A
// with key x=1 followed by a section B gives "[A]", "x=1", an empty line, "[B]".
std::string DefaultSettingsText() {
    std::string text;
    bool firstSection = true;
    for (const SettingsRow& row : gSettingsTable) {
        switch (row.kind) {
        case SettingKind::Unused:
            break;
        case SettingKind::Section:
            if (!firstSection) text += "\r\n";
            firstSection = false;
            text += std::string("[") + row.key + "]\r\n";
            break;
        case SettingKind::Integer:
        case SettingKind::Text:
            text += std::string(row.key) + "=" + row.defaultText + "\r\n";
            break;
        }
    }
    return text;
}

SettingsStore::~SettingsStore() { FreeIniFile(fIni); }

// On failure the cache is not refilled, so fValues keeps what it held before the call.
bool SettingsStore::loadFile(const char* path) {
    if (!LoadIniFile(fIni, path)) return false;
    cacheValues();
    return true;
}

bool SettingsStore::loadText(const char* text, size_t size) {
    if (!LoadIniBuffer(fIni, text, size, kIniGrowRoom)) return false;
    cacheValues();
    return true;
}

// Relies on table order: sectionFound describes the latest section row and holds for the rows up
// to the next one. Rows that are not integers are left at 0, which is why getInt() needs no check
// of the kind.
void SettingsStore::cacheValues() {
    bool sectionFound = false;
    for (int row = 0; row < kSettingsRowCount; ++row) {
        const SettingsRow& entry = gSettingsTable[row];
        fValues[row] = 0;
        if (entry.kind == SettingKind::Section) {
            // A missing section gives its rows their defaults (never another section's keys).
            sectionFound = FindIniSection(fIni, entry.key);
            continue;
        }
        if (entry.kind != SettingKind::Integer) continue;
        int32_t value = ParseIniNumberText(entry.defaultText);
        bool keyFound = sectionFound && FindIniKey(fIni, entry.key);
        int32_t parsed;
        // A key whose text does not parse keeps the default, and the write below then puts that
        // default into the image.
        if (keyFound && ParseIniInt(fIni, &parsed)) value = parsed;
        fValues[row] = value;
        // Every integer the file holds is rewritten in its normal form.
        if (keyFound) WriteIniInt(fIni, value);
    }
}

// Leaves fIni at the row's key when it returns true. The section is searched first because the
// same key name could stand in several sections. The row must already be valid.
bool SettingsStore::findRow(int row) {
    int section = sectionOf(row);
    return section >= 0 && kindOf(row) != SettingKind::Unused && row != section &&
           FindIniSection(fIni, gSettingsTable[section].key) && FindIniKey(fIni, gSettingsTable[row].key);
}

int32_t SettingsStore::getInt(int row) const { return validRow(row) ? fValues[row] : 0; }

// The cache changes even when the key has no line in the file; such a value is seen by getInt()
// but is not written to the image.
int32_t SettingsStore::setInt(int row, int32_t value) {
    if (!validRow(row) || kindOf(row) != SettingKind::Integer) return 0;
    int32_t old = fValues[row];
    fValues[row] = value;
    if (findRow(row)) WriteIniInt(fIni, value);
    return old;
}

bool SettingsStore::getText(int row, char* buffer, int size) {
    if (!validRow(row) || !buffer || size <= 0 || !findRow(row)) return false;
    if (row != kSettingPassword) return ReadIniLine(fIni, buffer, size, true);
    // The remembered password lives in its own owner-only file, never in the settings file;
    // a file that cannot be read, or that this store did not write, reads as none.
    buffer[0] = 0;
    std::string stored;
    // The explicit length 3 makes the NUL part of the searched set; without it the string would
    // end before the NUL.
    if (!sysReadPrivateFile(fPasswordFile, &stored) || stored.empty() ||
        stored.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
        return false;
    // Keeps one byte for the NUL: with size 30, a stored text of 40 characters is cut to 29.
    size_t n = std::min(stored.size(), size_t(size - 1));
    std::memcpy(buffer, stored.data(), n);
    buffer[n] = 0;
    return true;
}

bool SettingsStore::setText(int row, const char* text) {
    if (!validRow(row) || kindOf(row) != SettingKind::Text) return false;
    if (row == kSettingPassword) return setPassword(text);
    if (!findRow(row)) return false;
    return WriteIniText(fIni, text);
}

// Line breaks are refused before anything is changed, matching getText(), which rejects a stored
// password that contains one.
bool SettingsStore::setPassword(const char* text) {
    if (text && std::strpbrk(text, "\r\n")) return false;
    // A value an older version left in the settings file goes.
    char old[2] = {};
    // Two bytes are enough to learn whether a value is present. The row is looked up again after
    // the read so that the write starts from the key.
    if (findRow(kSettingPassword) && ReadIniLine(fIni, old, sizeof old, true) && findRow(kSettingPassword))
        WriteIniText(fIni, "");
    // Tested only after the old value was cleared, so that clearing happens even while no password
    // file is named.
    if (fPasswordFile.empty()) return false;
    if (!text || !*text) return sysRemovePrivateFile(fPasswordFile);  // not remembered: gone at once
    return sysWritePrivateFile(fPasswordFile, text);
}

bool SettingsStore::save() { return SaveIniFile(fIni); }

// Unused rows write nothing. The layout has no row numbers or lengths, so reader and writer must
// agree on the table's rows, their order and their kinds.
bool SettingsStore::writeSection(BinaryObjectWriter& writer, int sectionRow) {
    if (!validRow(sectionRow) || kindOf(sectionRow) != SettingKind::Section) return false;
    for (int row = sectionRow + 1; row < kSettingsRowCount && kindOf(row) != SettingKind::Section; ++row) {
        if (kindOf(row) == SettingKind::Integer) {
            writer.writeLong(row == kSettingVictoryType ? gVictoryType : fValues[row]);
        } else if (kindOf(row) == SettingKind::Text) {
            // Zero-filled for each row, so a missing key or a short value still gives a full field
            // with no leftover bytes.
            char field[kSavedSettingsTextSize] = {};
            getText(row, field, kSavedSettingsTextSize);
            writer.write(field, sizeof field);
        }
    }
    return !writer.hasError();
}

bool SettingsStore::readSection(BinaryObjectReader& reader, int sectionRow, bool apply) {
    if (!validRow(sectionRow) || kindOf(sectionRow) != SettingKind::Section) return false;
    struct Field {
        int row;
        int32_t value;
        char text[kSavedSettingsTextSize];
    };
    // Values are collected first and applied only after the error check, so a block that breaks
    // off halfway changes no setting.
    std::vector<Field> fields;
    for (int row = sectionRow + 1; row < kSettingsRowCount && kindOf(row) != SettingKind::Section; ++row) {
        Field field{row, 0, {}};
        if (kindOf(row) == SettingKind::Integer) {
            field.value = reader.readLongValue();
        } else if (kindOf(row) == SettingKind::Text) {
            reader.read(field.text, sizeof field.text);
            // Ends the text within the field even if the saved bytes hold no NUL, since setText()
            // takes a C string.
            field.text[kSavedSettingsTextSize - 1] = 0;
        } else {
            continue;
        }
        fields.push_back(field);
    }
    if (reader.hasError()) return false;
    // Without apply the block has still been consumed, so the reader stands at the data that
    // follows it.
    if (!apply) return true;
    for (const Field& field : fields) {
        if (field.row == kSettingVictoryType) {
            gVictoryType = int16_t(field.value);
        } else if (kindOf(field.row) == SettingKind::Integer) {
            setInt(field.row, field.value);
        } else {
            setText(field.row, field.text);
        }
    }
    return true;
}
