// The settings store: all configuration of the game from "qel2.ini".
#include "core/settings.h"

#include <cstring>
#include <vector>

#include "core/objectstream.h"

std::string gProgramDirectory;
int16_t gVictoryType = 0;
SettingsStore gSettings;

namespace {

bool validRow(int row) { return row >= 0 && row < kSettingsRowCount; }

SettingKind kindOf(int row) { return gSettingsTable[row].kind; }

/** The section row that a row belongs to, or -1. */
int sectionOf(int row) {
    while (row >= 0 && kindOf(row) != SettingKind::Section) --row;
    return row;
}

// The remembered password is kept as hexadecimal digits of its bytes mixed with a fixed
// key stream: it never stands in the file as typed, and its stored form can hold no line
// break or bracket whatever the player typed.
constexpr uint32_t kPasswordKeySeed = 0x51E7C0DEu;
constexpr uint32_t kPasswordKeyMultiplier = 1103515245u;
constexpr uint32_t kPasswordKeyIncrement = 12345u;

uint8_t passwordKeyByte(uint32_t& state) {
    state = state * kPasswordKeyMultiplier + kPasswordKeyIncrement;
    return uint8_t(state >> 16);
}

std::string protectPassword(const char* text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string stored;
    uint32_t state = kPasswordKeySeed;
    for (const char* c = text; *c; ++c) {
        uint8_t byte = uint8_t(*c) ^ passwordKeyByte(state);
        stored += kHex[byte >> 4];
        stored += kHex[byte & 15];
    }
    return stored;
}

/** Recovers the password into the buffer; false (empty buffer) for a form that is not
 *  one this store wrote. */
bool revealPassword(const char* stored, char* buffer, int size) {
    size_t length = std::strlen(stored);
    buffer[0] = 0;
    if (length % 2 != 0 || std::strspn(stored, "0123456789ABCDEF") != length) return false;
    uint32_t state = kPasswordKeySeed;
    int n = 0;
    for (size_t i = 0; i < length && n < size - 1; i += 2) {
        char pair[3] = {stored[i], stored[i + 1], 0};
        char c = char(uint8_t(ParseHexNumber(pair)) ^ passwordKeyByte(state));
        if (c == 0) break;
        buffer[n++] = c;
    }
    buffer[n] = 0;
    return n > 0;
}

}  // namespace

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
        if (keyFound && ParseIniInt(fIni, &parsed)) value = parsed;
        fValues[row] = value;
        // Every integer the file holds is rewritten in its normal form.
        if (keyFound) WriteIniInt(fIni, value);
    }
}

bool SettingsStore::findRow(int row) {
    int section = sectionOf(row);
    return section >= 0 && kindOf(row) != SettingKind::Unused && row != section &&
           FindIniSection(fIni, gSettingsTable[section].key) && FindIniKey(fIni, gSettingsTable[row].key);
}

int32_t SettingsStore::getInt(int row) const { return validRow(row) ? fValues[row] : 0; }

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
    std::vector<char> stored(fIni.text.size() + 1);
    ReadIniLine(fIni, stored.data(), int(stored.size()), true);
    return revealPassword(stored.data(), buffer, size);
}

bool SettingsStore::setText(int row, const char* text) {
    if (!validRow(row) || kindOf(row) != SettingKind::Text || !findRow(row)) return false;
    if (row != kSettingPassword) return WriteIniText(fIni, text);
    if (text && std::strpbrk(text, "\r\n")) return false;
    return WriteIniText(fIni, protectPassword(text ? text : "").c_str());
}

bool SettingsStore::save() { return SaveIniFile(fIni); }

bool SettingsStore::writeSection(BinaryObjectWriter& writer, int sectionRow) {
    if (!validRow(sectionRow) || kindOf(sectionRow) != SettingKind::Section) return false;
    for (int row = sectionRow + 1; row < kSettingsRowCount && kindOf(row) != SettingKind::Section; ++row) {
        if (kindOf(row) == SettingKind::Integer) {
            writer.writeLong(row == kSettingVictoryType ? gVictoryType : fValues[row]);
        } else if (kindOf(row) == SettingKind::Text) {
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
    std::vector<Field> fields;
    for (int row = sectionRow + 1; row < kSettingsRowCount && kindOf(row) != SettingKind::Section; ++row) {
        Field field{row, 0, {}};
        if (kindOf(row) == SettingKind::Integer) {
            field.value = reader.readLongValue();
        } else if (kindOf(row) == SettingKind::Text) {
            reader.read(field.text, sizeof field.text);
            field.text[kSavedSettingsTextSize - 1] = 0;
        } else {
            continue;
        }
        fields.push_back(field);
    }
    if (reader.hasError()) return false;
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
