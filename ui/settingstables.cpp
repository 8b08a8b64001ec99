// The two settings dialogs as data: their rows (kind, rectangle, picture, label, font,
// setting, range) and their static texts, the title first.
#include "core/settingstable.h"
#include "ui/settingsdialog.h"

namespace {
using Row = SettingsDialog::SettingsRow;
// The kinds are copied into plain int32_t constants because row and step take the kind as an
// int32_t. kHexNumber has no short name here since neither table has such a row, and kNone comes
// only from the default Row().
constexpr int32_t kSlider = SettingsDialog::kSlider;
constexpr int32_t kNumber = SettingsDialog::kNumber;
constexpr int32_t kText = SettingsDialog::kText;
constexpr int32_t kSwitch = SettingsDialog::kSwitch;
constexpr int32_t kInfo = SettingsDialog::kInformation;
constexpr int32_t kDown = SettingsDialog::kStepDown;
constexpr int32_t kUp = SettingsDialog::kStepUp;
constexpr int32_t kSpeed = SettingsDialog::kSpeedSlider;

// Fills one table row from positional arguments. All of them but the label are integers, so the
// compiler does not notice two swapped ones. The rectangle is given by its edges, not by a size:
// 102, 109, 244, 124 is a control 142 wide and 15 high. A picture of -1 is the row's default and
// stands for no picture number.
constexpr Row row(int32_t kind, int32_t l, int32_t t, int32_t r, int32_t b, int32_t picture, const char* label,
                  int16_t font, int16_t setting, int16_t minimum, int16_t maximum) {
    // Starts from the member defaults, so the fields that belong to an open dialog (button,
    // background, text, current and initial value, slider, the two flags) stay null, zero or
    // false. The tables are const; a dialog keeps such state in its own fRows.
    Row x;
    x.kind = kind;
    x.left = l;
    x.top = t;
    x.right = r;
    x.bottom = b;
    x.picture = picture;
    x.label = label;
    x.font = font;
    x.setting = setting;
    x.minimum = minimum;
    x.maximum = maximum;
    return x;
}
// A step button's row names the setting of the slider it moves, so two or three rows of a table
// share one setting and a search must compare the kind as well. The label is null and the range is
// left at 0 to 0; the real limits stand in the slider's row, the one place to change them.
constexpr Row step(int32_t kind, int32_t l, int32_t t, int32_t r, int32_t b, int32_t picture, int16_t setting) {
    return row(kind, l, t, r, b, picture, nullptr, 0, setting, 0, 0);
}
}  // namespace

// Row 0 is an empty kNone row, so the real controls start at index 1 and an index of 0, the
// default of a step button's slider field and of fActiveRow, names no control. The size is
// repeated in the header and must be changed there too; with too few entries the array would
// silently end in more kNone rows.
const SettingsDialog::SettingsRow kMainSettingsRows[16] = {
    Row(),
    row(kSlider, 102, 109, 244, 124, -1, "Music Volume", 5, kSettingMusicLevel, 0, 100),
    row(kSlider, 102, 173, 244, 188, -1, "FX Volume", 5, kSettingFxSoundLevel, 0, 100),
    row(kSlider, 102, 242, 244, 257, -1, "Voice Volume", 5, kSettingVoiceLevel, 0, 100),
    row(kSwitch, 381, 85, 546, 125, 1135, "Disable Music", 1, kSettingDisableMusic, 0, 1),
    row(kSwitch, 381, 149, 547, 189, 1137, "Disable FX", 1, kSettingDisableFx, 0, 1),
    row(kSwitch, 381, 213, 546, 253, 1139, "Disable Voice", 1, kSettingDisableVoice, 0, 1),
    row(kSwitch, 381, 277, 545, 317, 1141, "Enhanced graphics\n(requires 32MB)", 1, kSettingEnhancedGraphics, 0, 0),
    row(kSwitch, 90, 278, 259, 317, 1133, "Auto-Save Enabled", 1, kSettingAutoSave, 0, 1),
    row(kText, 88, 376, 262, 388, -1, "Player Name:", 0, kSettingPlayerName, 5, 0),
    step(kUp, 254, 109, 268, 125, 1143, kSettingMusicLevel),
    step(kDown, 78, 108, 93, 125, 1145, kSettingMusicLevel),
    step(kUp, 254, 173, 268, 189, 1147, kSettingFxSoundLevel),
    step(kDown, 77, 172, 93, 189, 1149, kSettingFxSoundLevel),
    step(kUp, 254, 242, 268, 258, 1151, kSettingVoiceLevel),
    step(kDown, 77, 241, 93, 257, 1153, kSettingVoiceLevel),
};

// The switches have no label here, their words being in kGameSettingsLabels. The speed slider's 0
// to 86 are positions, which SpeedOfPosition turns into speeds, while the other sliders' ranges
// are in the setting's own units, such as 4 to 64 for scrolling. The labels of the information
// rows are formats: the number of %s must match the strings supplied, one for the play mode and
// five for the victory line.
const SettingsDialog::SettingsRow kGameSettingsRows[32] = {
    Row(),
    row(kSlider, 92, 110, 234, 129, -1, "Music Volume", 5, kSettingMusicLevel, 0, 100),
    row(kSlider, 92, 167, 234, 185, -1, "FX Volume", 5, kSettingFxSoundLevel, 0, 100),
    row(kSlider, 92, 222, 234, 240, -1, "Voice Volume", 5, kSettingVoiceLevel, 0, 100),
    row(kSlider, 92, 277, 234, 295, -1, "Scroll Speed", 5, kSettingQuickScroll, 4, 64),
    row(kSpeed, 92, 331, 234, 356, -1, "Game Speed", 5, kSettingGameSpeed, 0, 86),
    row(kSwitch, 337, 84, 354, 101, 1089, nullptr, 0, kSettingDisableMusic, 0, 1),
    row(kSwitch, 337, 113, 354, 130, 1091, nullptr, 0, kSettingDisableFx, 0, 1),
    row(kSwitch, 337, 142, 354, 159, 1093, nullptr, 0, kSettingDisableVoice, 0, 1),
    row(kSwitch, 337, 170, 354, 187, 1095, nullptr, 0, kSettingAutoSave, 0, 1),
    row(kSwitch, 337, 198, 354, 215, 1097, nullptr, 0, kSettingClickScroll, 0, 1),
    row(kSwitch, 337, 225, 354, 242, 1099, nullptr, 0, kSettingFollowUnit, 0, 1),
    row(kSwitch, 337, 252, 354, 269, 1101, nullptr, 0, kSettingAutoSelect, 0, 1),
    row(kSwitch, 337, 279, 354, 296, 1103, nullptr, 0, kSettingPauseOnSelect, 0, 1),
    row(kSwitch, 337, 308, 354, 325, 1105, nullptr, 0, kSettingEnemyHalt, 0, 1),
    row(kSwitch, 337, 337, 354, 354, 1107, nullptr, 0, kSettingEffects, 0, 1),
    row(kText, 326, 46, 500, 59, -1, "Player Name:", 5, kSettingPlayerName, 0, 0),
    row(kNumber, 495, 371, 569, 383, -1, "Turn Time:", 5, kSettingTimer, 0, 32767),
    row(kNumber, 495, 403, 569, 415, -1, "End Turn Time:", 5, kSettingEndturn, 0, 32767),
    row(kInfo, 35, 395, 300, 410, -1, "Play Mode: %s", 5, kSettingPlayMode, 0, 0),
    row(kInfo, 35, 410, 300, 425, -1, "Computer Player(s): %s", 5, kSettingOpponent, 0, 0),
    row(kInfo, 35, 425, 300, 466, -1, "Game ends when %s %s %s %s %s", 5, kSettingVictoryType, 0, 0),
    step(kUp, 244, 112, 258, 128, 1109, kSettingMusicLevel),
    step(kDown, 68, 111, 234, 121, 1111, kSettingMusicLevel),
    step(kUp, 244, 168, 259, 184, 1113, kSettingFxSoundLevel),
    step(kDown, 68, 168, 234, 178, 1115, kSettingFxSoundLevel),
    step(kUp, 244, 224, 258, 239, 1117, kSettingVoiceLevel),
    step(kDown, 67, 223, 234, 234, 1119, kSettingVoiceLevel),
    step(kUp, 244, 279, 258, 294, 1121, kSettingQuickScroll),
    step(kDown, 67, 278, 234, 289, 1123, kSettingQuickScroll),
    step(kUp, 243, 335, 258, 351, 1125, kSettingGameSpeed),
    step(kDown, 67, 335, 234, 346, 1127, kSettingGameSpeed),
};

// The title must stay first. Nothing but the coordinates ties a text to its control, so moving a
// row means moving its text here as well: the "Music Volume" text ends at 97, just above its
// slider at 109.
const SettingsLabel kMainSettingsLabels[5] = {
    {152, 10, 488, 30, "Setup"},
    {89, 340, 259, 358, "Player Name:"},
    {88, 79, 259, 97, "Music Volume"},
    {89, 144, 260, 162, "FX Volume"},
    {88, 211, 260, 229, "Voice Volume"},
};

// Each switch of the game table has its words here, beginning at 369, to the right of buttons that
// end at 354. The slider and field names occur both here and as row labels, so a renamed one has
// to be changed in both places.
const SettingsLabel kGameSettingsLabels[19] = {
    {154, 5, 485, 33, "Preferences"},
    {136, 47, 303, 60, "Player Name:"},
    {80, 87, 250, 106, "Music Volume"},
    {80, 144, 251, 162, "FX Volume"},
    {79, 200, 250, 218, "Voice Volume"},
    {79, 255, 250, 273, "Scroll Speed"},
    {80, 312, 250, 330, "Game Speed"},
    {369, 83, 597, 101, "Disable Music"},
    {369, 112, 597, 130, "Disable FX"},
    {369, 141, 597, 159, "Disable Voice"},
    {369, 170, 597, 188, "Enable Auto-Save"},
    {369, 197, 597, 215, "Click to Scroll"},
    {369, 225, 597, 243, "Track Selected Unit"},
    {369, 252, 597, 270, "Auto-Select Next Unit"},
    {369, 279, 597, 297, "Pause When Unit Selected"},
    {369, 308, 597, 326, "Pause When Enemy Sighted"},
    {369, 338, 597, 356, "Animate Effects"},
    {362, 369, 466, 388, "Turn Time:"},
    {362, 402, 466, 420, "End Turn Time:"},
};
