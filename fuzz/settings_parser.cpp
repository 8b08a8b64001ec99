// Fuzz target: the settings store and the INI editor over an arbitrary settings text:
// loading (which rewrites every integer it finds), text reads and edits of rows, and line,
// list and number reading of every section. Each row look-up scans the whole text, and
// every row runs the same code, so an input reads and edits one row in kRowStride (which
// ones follows from its length) rather than all of them: the fuzzer tries many more texts.
// The store, the INI image and the text copy live across inputs: each load replaces all
// they hold, and their buffers, once grown, are not allocated again for every input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/inifile.h"
#include "core/settings.h"

namespace {

constexpr int kReadBufferSize = 40;
constexpr int kMaxLinesPerSection = 256;
constexpr int kRowStride = 16;

SettingsStore gStore;
IniFile gFile;
std::string gText;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SettingsStore& store = gStore;
    if (!store.loadText(reinterpret_cast<const char*>(data), size)) return 0;
    char buffer[kReadBufferSize];
    for (int row = int(size % kRowStride); row < kSettingsRowCount; row += kRowStride) {
        store.getText(row, buffer, sizeof buffer);
        store.getText(row, buffer, 1);
        if (gSettingsTable[row].kind == SettingKind::Integer) store.setInt(row, int32_t(uint32_t(store.getInt(row)) * 3u - 7u));
    }
    store.setText(kSettingPlayerName, "Fuzz [name], 1");
    store.setText(kSettingPassword, "secret");
    store.getText(kSettingPassword, buffer, sizeof buffer);

    IniFile& file = gFile;
    LoadIniBuffer(file, reinterpret_cast<const char*>(data), size, 0);
    for (const SettingsRow& row : gSettingsTable) {
        if (row.kind != SettingKind::Section || !FindIniSection(file, row.key)) continue;
        for (int line = 0; line < kMaxLinesPerSection && ReadIniLine(file, buffer, sizeof buffer, false); ++line) {
        }
        if (!FindIniKey(file, "values")) continue;
        int32_t value;
        while (ReadNextIniInt(file, &value)) {
        }
        FindIniKey(file, "values");
        while (ReadIniListText(file, buffer, 4)) {
        }
        FindIniKey(file, "values");
        WriteIniInt(file, -12345);
    }
    gText.assign(reinterpret_cast<const char*>(data), size);
    ParseHexNumber(gText.c_str());
    ParseIniNumberText(gText.c_str());
    // What dropping the texts would do: neither has a file to write.
    store.save();
    SaveIniFile(file);
    return 0;
}
