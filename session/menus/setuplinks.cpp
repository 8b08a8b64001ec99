// What the multiplayer set-up menus and the file chooser read of the game session: a saved
// game's header with the options it was saved with, file extensions, the victory texts.
#include <cstring>
#include <string>
#include <vector>

#include "core/settings.h"
#include "multiplayer/sessionlinks.h"
#include "session/game/savedgame.h"

namespace {

// Indexed by victory type, 0 to 4, in the same order as the victory labels of the options menu, so
// the two lists must change together.
constexpr const char* kVictoryTexts[] = {"Kill All Mining Stations", "Kill All Enemy Units", "Capture The Flag",
                                         "Kill All Animals", "Custom Victory Conditions"};

/** The settings a header read with its options may change, kept to be put back. */
struct KeptSettings {
    struct Row {
        int row;
        int32_t value;
        std::string text;
    };
    std::vector<Row> rows;
    int16_t victory = 0;

    // Copies the victory type, the rows after the options section's own row up to the next section
    // row, and the six team player rows. Rows that are neither integer nor text are passed over by
    // keep.
    KeptSettings() {
        victory = gVictoryType;
        for (int row = kSectionOptions + 1; row < kSettingsRowCount && gSettingsTable[row].kind != SettingKind::Section;
             ++row)
            keep(row);
        for (int team = 0; team < 6; ++team) keep(kSettingRedTeamPlayer + team);
    }
    void keep(int row) {
        if (gSettingsTable[row].kind == SettingKind::Integer) {
            rows.push_back({row, gSettings.getInt(row), {}});
        } else if (gSettingsTable[row].kind == SettingKind::Text) {
            char text[kSavedSettingsTextSize + 1] = {};
            gSettings.getText(row, text, sizeof text);
            rows.push_back({row, 0, text});
        }
    }
    void putBack() const {
        gVictoryType = victory;
        for (const Row& r : rows) {
            if (gSettingsTable[r.row].kind == SettingKind::Integer) {
                // Compares before writing, so a row the header read left alone is not set again.
                if (gSettings.getInt(r.row) != r.value) gSettings.setInt(r.row, r.value);
                continue;
            }
            char text[kSavedSettingsTextSize + 1] = {};
            gSettings.getText(r.row, text, sizeof text);
            if (r.text != text) gSettings.setText(r.row, r.text.c_str());
        }
    }
};

}  // namespace

const char* VictoryConditionText(int type) {
    return type >= 0 && type < int(std::size(kVictoryTexts)) ? kVictoryTexts[type] : "";
}

const char* SavedGameExtension(int type) { return SaveFileExtension(type); }

// Fills info, which may be null, only when the header was read; a failed read leaves it as it was.
bool ReadSavedGameInfo(int slot, int type, SavedGameInfo* info, bool applyOptions) {
    uint8_t header[kSaveHeaderSize] = {};
    // Must be built before the header is read, since the read itself may overwrite these settings.
    const KeptSettings kept;
    const bool read = ReadSaveHeader(slot, type, header, true);
    if (read && info) {
        info->type = header[kHeaderType];
        info->description = reinterpret_cast<const char*>(header + kHeaderDescription);
        info->world = header[kHeaderWorld];
        for (int team = 0; team < 6; ++team) {
            info->teamNames[size_t(team)] =
                std::string(reinterpret_cast<const char*>(header + kHeaderTeamNames + size_t(team) * kSaveTeamNameSize));
            info->teamKinds[size_t(team)] = header[kHeaderTeamKinds + size_t(team)];
            info->teamClans[size_t(team)] = header[kHeaderTeamClans + size_t(team)];
        }
        uint32_t number = 0;
        // The number is stored lowest byte first, so the loop goes from byte 3 down to 0: bytes
        // 44, 1, 0, 0 give 300.
        for (int i = 3; i >= 0; --i) number = (number << 8) | header[kHeaderGameNumber + size_t(i)];
        info->gameNumber = int32_t(number);
        // The victory type and both resource levels come from the live settings the read has just
        // changed, so they must be taken before putBack.
        info->victoryType = gVictoryType;
        info->rawLevel = gSettings.getInt(kSettingRawResource);
        info->goldLevel = gSettings.getInt(kSettingGoldResource);
    }
    // A failed read restores the settings even when applyOptions is set; a successful one leaves
    // the saved options in force only if the caller asked for that.
    if (!read || !applyOptions) kept.putBack();
    return read;
}
