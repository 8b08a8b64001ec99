// The settings dialogs: rows built from their table, sliders dragged and stepped, switches,
// fields edited through a text entry field, Done writing and saving, Cancel undoing what
// acted at once.
#include "ui/settingsdialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "VRK/button.h"
#include "VRK/font.h"
#include "VRK/input.h"
#include "VRK/mouse.h"
#include "VRK/window.h"
#include "core/colortables.h"
#include "core/settings.h"
#include "platform/systime.h"
#include "media/soundmanager.h"
#include "ui/cursors.h"
#include "ui/gamescreen.h"
#include "ui/imagedraw.h"
#include "ui/modalloop.h"
#include "ui/sessionlinks.h"
#include "ui/textdraw.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "VRK/keycodes.h"

namespace {

/** Milliseconds the loop waits when no input came. */
constexpr uint32_t kIdleWaitMs = 5;

constexpr int kTitleFont = 1;
constexpr int kTextFont = 5;
constexpr int32_t kSoundClick = 3231;
constexpr int32_t kSoundAccepted = 3240;
constexpr int32_t kSoundRefused = 3238;
// Codes from 1 to 0x6FFF lift the guard on press sounds in run; codes from 0x7000 on are button
// presses, which handleKey answers with a sound only.
constexpr int32_t kLastPlainKey = 0x6FFF;
constexpr int32_t kFirstPressCode = 0x7000;
constexpr uint32_t kToggleFlags = 1;
constexpr int32_t kSliderMargin = 10;      ///< the slider's background reaches 10 pixels past each end
constexpr int32_t kSliderTrackInset = 20;  ///< the knob's centre travels the width less 20
constexpr int32_t kFieldInset = 5;
constexpr int16_t kFieldCapacity = SettingsDialog::SettingsRow::kTextSize;
// Twenty positions per doubling give slow and fast speeds equal room on the slider: speed 2 is
// position 20, speed 4 is position 40.
constexpr int32_t kSpeedSteps = 20;        ///< position = 20 x log2(speed)
constexpr int kMessageKindModal = 2;
/** Sound manager level types of the three volume settings. */
constexpr int32_t kVolumeMusic = 4, kVolumeEffects = 2, kVolumeVoices = 3;
constexpr int kPlayModeRealTime = 2;
constexpr int kFlagVictory = 2;

const char* const kPlayModeNames[] = {"Turn Based", "Simultaneous Moves", "Real Time"};
const char* const kOpponentNames[] = {"Clueless", "Apprentice", "Average", "Expert", "Master", "God"};

// Type 2, the flag victory, has no name here because FormatVictoryGoal words it from the flag
// settings; unknown types give an empty text.
const char* victoryName(int type) {
    switch (type) {
    case 0: return "Destroy All Enemy Mining Stations";
    case 1: return "Destroy All Enemy Units";
    case 3: return "Kill All Animals";
    case 4: return "Custom Victory Conditions";
    default: return "";
    }
}

// Volume rows act while the slider moves, so cancel uses this test to find the levels it must put
// back.
bool isVolume(int16_t setting) {
    return setting == kSettingMusicLevel || setting == kSettingFxSoundLevel || setting == kSettingVoiceLevel;
}
bool isSoundSwitch(int16_t setting) {
    return setting == kSettingDisableMusic || setting == kSettingDisableFx || setting == kSettingDisableVoice;
}

/** A decimal text as a number clamped to the range; unreadable text is 0. */
int32_t readNumber(const char* text, int32_t minimum, int32_t maximum) {
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    // With no digits at all the value is 0, but still held to the range: a minimum of 5 gives 5.
    if (end == text) return std::clamp<int32_t>(0, minimum, maximum);
    // Clamped while still 64 bits wide, so 99999999999 becomes the maximum instead of wrapping
    // when narrowed.
    return int32_t(std::clamp<long long>(value, minimum, maximum));
}

// Relies on the team name settings being numbered consecutively from the red team's, in team
// order. A team outside the range is moved to the nearest valid one.
int16_t teamNameSetting(int team) { return int16_t(kSettingRedTeamName + std::clamp(team, 0, kPlayerTeamCount - 1)); }

}  // namespace

// ---- helpers that tests reach ----

int16_t SettingsDialog::SpeedPosition(int32_t speed) {
    // Speeds of 1 and below share position 0, which also keeps zero and negative values away from
    // the logarithm.
    if (speed <= 1) return 0;
    return int16_t(std::lround(kSpeedSteps * std::log2(double(speed))));
}

// Undoes SpeedPosition up to rounding: speed 100 gives 20 x 6.64, position 133, and 2 to the power
// 133 / 20 is 100.4, which rounds back to 100.
int32_t SettingsDialog::SpeedOfPosition(int32_t position) {
    return int32_t(std::lround(std::pow(2.0, double(position) / kSpeedSteps)));
}

// One step moves the knob by about its own width. A slider 221 wide with a knob of 20 holds 202 /
// 20 = 10 knobs, so a range of 0 to 100 steps by 10. A knob without width, a slider too narrow for
// one, or a range smaller than the knob count falls back to a step of 1, so the buttons still move
// the value.
int32_t SettingsDialog::StepSize(int32_t minimum, int32_t maximum, int32_t sliderWidth, int32_t knobWidth) {
    const int32_t knobs = knobWidth > 0 ? (sliderWidth - knobWidth + 1) / knobWidth : 0;
    const int32_t d = knobs != 0 ? (maximum - minimum) / knobs : 0;
    return d != 0 ? d : 1;
}

void FormatVictoryGoal(char* out, size_t size, int teamCount, int victoryType) {
    if (!out || size == 0) return;
    out[0] = '\0';
    if (victoryType != kFlagVictory) {
        std::snprintf(out, size, "%s", victoryName(victoryType));
        return;
    }
    // A nonzero flag count setting asks for as many flags as there are teams, otherwise for a
    // majority: 4 teams give 3 flags, 5 teams also 3.
    const int n = gSettings.getInt(kSettingFlagCount) != 0 ? teamCount : teamCount / 2 + 1;
    const char* format = nullptr;
    switch (gSettings.getInt(kSettingFlagTime)) {
    case 0: format = gPlayMode == kPlayModeRealTime ? "Hold %i flags for 2 minutes" : "Hold %i flags for 10 turns"; break;
    case 1: format = "Capture %i flags"; break;
    case 2: format = "Move %i flags to your base"; break;
    // The buffer was emptied at the start, so an unknown flag rule leaves an empty string.
    default: return;
    }
    std::snprintf(out, size, format, n);
}

// ---- the dialog ----

SettingsDialog::SettingsDialog(int team, int32_t background) : fTeam(int16_t(team)), fBackground(background) {
    SetCursorShape(1);
    if (const DrawTarget* region = GetLayoutRegion(0)) fTarget = *region;
    const bool main = background == kMainBackground;
    // The rows are copied from the constant tables, because the dialog writes values, texts and
    // pointers into them.
    if (main)
        fRows.assign(std::begin(kMainSettingsRows), std::end(kMainSettingsRows));
    else
        fRows.assign(std::begin(kGameSettingsRows), std::end(kGameSettingsRows));
    mouseHide();
    DrawImageResource(background, &fTarget, fTarget.pitch, false, 0, 0);
    // The static texts, the title last.
    const SettingsLabel* labels = main ? kMainSettingsLabels : kGameSettingsLabels;
    const size_t labelCount = main ? std::size(kMainSettingsLabels) : std::size(kGameSettingsLabels);
    fontSet(kTextFont);
    // Label 0 is the title; it waits until after the loop because it needs the other font.
    for (size_t i = 1; i < labelCount; ++i)
        DrawTextInRect(fTarget, LabelledRect{labels[i].left, labels[i].top, labels[i].right, labels[i].bottom,
                                             labels[i].text},
                       gColorText, false, true);
    fontSet(kTitleFont);
    DrawTextInRect(fTarget, LabelledRect{labels[0].left, labels[0].top, labels[0].right, labels[0].bottom,
                                         labels[0].text},
                   gColorYellow, true, true);
    // Done and Cancel.
    fCancel = main ? std::make_unique<Button>(1131, 1132, 172, 424) : std::make_unique<Button>(1085, 1086, 458, 451);
    fDone = main ? std::make_unique<Button>(1129, 1130, 345, 425) : std::make_unique<Button>(1087, 1088, 551, 451);
    fontSet(kTitleFont);
    fDone->drawCaption("Done", 0, 0, gCaptionBlue, gCaptionGold, gCaptionGrey, gCaptionGrey);
    fCancel->drawCaption("Cancel", 0, 0, gCaptionBlue, gCaptionGold, gCaptionGrey, gCaptionGrey);
    fDone->setCodes(kPressDone, kCodeDone);
    fDone->setSound(kSoundAccepted);
    fCancel->setCodes(kPressCancel, kCodeCancel);
    fCancel->setSound(kSoundRefused);
    // The knob picture must be loaded before the rows are built, since building a slider row
    // already places the knob.
    fKnob.loadResource(kKnobPicture, 0, 0);
    // Row 0 is never built. That leaves index 0 free to mean "no row" in fActiveRow and in the
    // slider link of a step row.
    for (int i = 1; i < int(fRows.size()); ++i) buildRow(i);
    fDone->create(fTarget.window);
    fCancel->create(fTarget.window);
    // The buttons enter the window only after every row has grabbed its background and drawn its
    // content.
    for (auto& button : fButtons) button->create(fTarget.window);
    for (SettingsRow& r : fRows)
        if (r.kind == kSwitch && r.button) r.button->setPressed(r.current != 0);
    if (fTarget.window > 0) windowDraw(fTarget.window);
    mouseShow();
}

// The entry field goes first, as it works on a row's text. The rows hold plain pointers into the
// button and background vectors, so no row may be used once these are cleared.
SettingsDialog::~SettingsDialog() {
    fEntry.reset();
    fButtons.clear();
    fBackgrounds.clear();
}

// The kind is part of the search because a slider and its two step buttons carry the same setting.
// Gives -1 when there is no such row.
int SettingsDialog::rowOf(int16_t setting, int32_t kind) const {
    for (int i = 1; i < int(fRows.size()); ++i)
        if (fRows[size_t(i)].setting == setting && fRows[size_t(i)].kind == kind) return i;
    return -1;
}

void SettingsDialog::buildRow(int index) {
    SettingsRow& r = fRows[size_t(index)];
    if (r.kind == kNone) return;
    if (r.label) fontSet(r.font);
    // The value is kept twice: current follows the player, initial is what cancel compares with
    // and restores.
    r.current = r.initial = int16_t(gSettings.getInt(r.setting));
    const int32_t w = r.right - r.left, h = r.bottom - r.top;
    const int32_t rowCode = kCodeFirstRow + index;
    // Lays a button without a picture over a slider or field. It sends the row code on the press,
    // so a slider can be dragged while the mouse button is still down. The vector owns the button
    // through a pointer, so r.button stays valid when the vector grows.
    auto invisibleButton = [&](int32_t x, int32_t y, int32_t bw, int32_t bh) {
        fButtons.push_back(std::make_unique<Button>(int16_t(x), int16_t(y), int16_t(bw), int16_t(bh)));
        r.button = fButtons.back().get();
        r.button->setCodes(rowCode, -1);
        r.button->setSound(kSoundClick);
    };
    auto grab = [&](int32_t x, int32_t y, int32_t bw, int32_t bh) {
        fBackgrounds.push_back(std::make_unique<ImageBuffer>(int16_t(x), int16_t(y), int16_t(bw), int16_t(bh)));
        r.background = fBackgrounds.back().get();
        // Must run before anything of the row is drawn: these pixels are what later wipes out the
        // old knob or text.
        r.background->grab(fTarget);
    };
    switch (r.kind) {
    case kSlider:
    case kSpeedSlider:
        // From here on the row counts in slider positions, not speeds, and its minimum and maximum
        // are positions too. Only done converts back.
        if (r.kind == kSpeedSlider) r.current = r.initial = SpeedPosition(r.current);
        // The right edge is included, hence the extra 1: a slider from 100 to 300 grabs 221 pixels
        // from x 90 on.
        grab(r.left - kSliderMargin, r.top, w + 2 * kSliderMargin + 1, h + 1);
        placeKnob(index, r.current);
        invisibleButton(r.left - kSliderMargin, r.top, w + 2 * kSliderMargin + 1, h + 1);
        break;
    case kNumber:
    case kHexNumber:
    case kText:
        // Returning here skips the built flag, so pressRow ignores the row and done leaves its
        // setting as it was.
        if ((r.setting == kSettingTimer || r.setting == kSettingEndturn) && gPlayMode == kPlayModeRealTime)
            return;  // no turn times in real-time play
        if (r.kind == kText) {
            const int16_t key = fBackground == kGameBackground ? teamNameSetting(fTeam) : r.setting;
            if (!gSettings.getText(key, r.text, int(sizeof r.text))) r.text[0] = '\0';
        } else {
            std::snprintf(r.text, sizeof r.text, r.kind == kHexNumber ? "%x" : "%d", int(r.current));
        }
        // Grabbed before the text is drawn, so that each redraw starts from the empty field.
        grab(r.left, r.top, w, h);
        drawFieldText(r);
        invisibleButton(r.left, r.top, w, h);
        break;
    case kSwitch: {
        fButtons.push_back(std::make_unique<Button>(r.picture, r.picture + 1, int16_t(r.left), int16_t(r.top)));
        r.button = fButtons.back().get();
        if (r.label)
            r.button->drawOutlinedCaption(r.label, 0, 0, gCaptionBlue, gCaptionGold, gCaptionGrey, gCaptionGrey);
        r.button->setFlags(kToggleFlags);
        // These switches send the row code on both changes of the toggle, so pressRow acts at once
        // each time. The others send a code that only plays the sound, and done reads their state
        // from the button.
        if (isSoundSwitch(r.setting) || r.setting == kSettingEnhancedGraphics)
            r.button->setCodes(rowCode, rowCode);
        else
            r.button->setCodes(kPressFirstSwitch + index, -1);
        r.button->setSound(kSoundClick);
        break;
    }
    case kInformation: {
        char value[96] = {};
        char line[160] = {};
        if (r.setting == kSettingPlayMode) {
            std::snprintf(line, sizeof line, r.label, kPlayModeNames[std::clamp<int>(gPlayMode, 0, 2)]);
        } else if (r.setting == kSettingOpponent) {
            std::snprintf(line, sizeof line, r.label, kOpponentNames[std::clamp(gSettings.getInt(kSettingOpponent), 0, 5)]);
        } else {
            int present = 0;
            for (int team = 0; team < kPlayerTeamCount; ++team) present += gTeams[team].kind != kTeamNone ? 1 : 0;
            FormatVictoryGoal(value, sizeof value, present, gSettings.getInt(kSettingVictoryType));
            // The label is the format string; the empty strings fill further text places that it
            // may have after the goal.
            std::snprintf(line, sizeof line, r.label, value, "", "", "", "");
        }
        std::memcpy(r.text, line, sizeof r.text - 1);  // kept for tests and redraws, cut to the buffer
        DrawOutlinedText(fTarget, line, r.left, r.top, w, h, false, true,
                         gCaptionGold.edge | (uint32_t(gCaptionGold.body) << 16), gCaptionGold.shadow);
        break;
    }
    case kStepDown:
    case kStepUp:
        fButtons.push_back(std::make_unique<Button>(r.picture, r.picture + 1, int16_t(r.left), int16_t(r.top)));
        r.button = fButtons.back().get();
        r.button->setFlags(0);
        r.button->setCodes(rowCode, -1);
        r.button->setSound(kSoundClick);
        // At most one of the two searches is expected to hit, and the larger result picks it over
        // the -1 of the other. With neither found the link is -1, and pressRow ignores the step.
        r.slider = int16_t(std::max(rowOf(r.setting, kSlider), rowOf(r.setting, kSpeedSlider)));
        break;
    default: return;
    }
    // Set only for rows that got this far; pressRow, done and cancel skip the rest.
    r.built = true;
}

void SettingsDialog::refreshRow(const SettingsRow& r) {
    if (fTarget.window <= 0) return;
    if (r.background) {
        const Rect b = r.background->getRect();
        // The grabbed rectangle counts from the target's corner, while the window wants its own
        // coordinates, so the target's left and top are added.
        windowDrawRect(fTarget.window,
                       ScreenRect{fTarget.left + b.left, fTarget.top + b.top, fTarget.left + b.right, fTarget.top + b.bottom});
    }
}

// The left edge of the knob for a value. With a background at x 90, 221 wide, a knob of 20 and a
// range of 0 to 100, the value 50 lies 50 x 201 / 100 = 100 along, so the knob starts at 90 + 100
// - 10 + 10 = 190 and its centre is at 200. An empty range puts it at the start.
int32_t SettingsDialog::knobX(int index, int32_t value) const {
    const SettingsRow& r = fRows[size_t(index)];
    const int32_t range = r.maximum - r.minimum;
    const int32_t bx = r.background ? r.background->x() : r.left - kSliderMargin;
    const int32_t bw = r.background ? r.background->width() : r.right - r.left + 2 * kSliderMargin + 1;
    const int32_t along = range > 0 ? (value - r.minimum) * (bw - kSliderTrackInset) / range : 0;
    return bx + along - fKnob.width() / 2 + kSliderMargin;
}

// Moves the knob in three steps: the saved background wipes out the old one, the value is stored,
// and the new knob is mixed with the pixels now below it. The clamp lets callers pass a value
// beyond either end, as the step buttons do. It changes only the row and the picture; volumes need
// applyVolume afterwards.
void SettingsDialog::placeKnob(int index, int32_t value) {
    SettingsRow& r = fRows[size_t(index)];
    if (r.background) r.background->draw(fTarget);
    r.current = int16_t(std::clamp<int32_t>(value, r.minimum, r.maximum));
    if (r.background && fKnob.pixels()) {
        const int32_t y = r.background->y() + (r.background->height() - fKnob.height()) / 2;
        // A copy is moved, so the loaded knob keeps its place and serves the other sliders as
        // well.
        ImageBuffer knob = fKnob;
        knob.moveTo(int16_t(knobX(index, r.current)), int16_t(y));
        // The knob over the slider's own pixels, its first pixel the colour key.
        ImageBuffer under(knob.x(), knob.y(), knob.width(), knob.height());
        under.grab(fTarget);
        under.overlay(knob);
        under.draw(fTarget);
    }
    refreshRow(r);
}

// The level is heard at once and also put into the settings in memory. Nothing is saved here; done
// saves, and cancel calls this again with the initial level.
void SettingsDialog::applyVolume(const SettingsRow& r) {
    const int32_t type = r.setting == kSettingMusicLevel ? kVolumeMusic
                         : r.setting == kSettingFxSoundLevel ? kVolumeEffects
                                                              : kVolumeVoices;
    gSoundManager.setVolume(type, r.current);
    gSettings.setInt(r.setting, r.current);
}

// These settings say "disabled", so a switch that is down stores 1 and turns the sound off.
void SettingsDialog::applySoundSwitch(const SettingsRow& r, bool off) {
    gSettings.setInt(r.setting, off ? 1 : 0);
    if (r.setting == kSettingDisableMusic) gSoundManager.setMusicOff(off);
    if (r.setting == kSettingDisableFx) gSoundManager.setEffectsOff(off);
    if (r.setting == kSettingDisableVoice) gSoundManager.setVoiceOff(off);
}

// Once the button exists in the window library, the library knows its state best; before that the
// Button object is asked, and a row without a button answers with its stored value.
bool SettingsDialog::switchIsDown(const SettingsRow& r) const {
    if (!r.button) return r.current != 0;
    if (r.button->libraryId() > 0) return buttonIsDown(r.button->libraryId()) != 0;
    return r.button->pressed();
}

// Turns the pointer's place into a value for the active slider and moves the knob there; pressRow
// calls it for the first jump and handleKey while the drag lasts.
void SettingsDialog::followMouse() {
    if (fActiveRow <= 0) return;
    SettingsRow& r = fRows[size_t(fActiveRow)];
    if (!r.background) return;
    int32_t x = 0, y = 0;
    mouseGetPosition(&x, &y);
    // In 32 bits, the pointer held to the slider: past its right end is the maximum.
    const int32_t left = fTarget.left + r.background->x() + kSliderMargin;
    // At least 1, because the track is divided by below.
    const int32_t track = std::max(1, r.background->width() - kSliderTrackInset);
    const int32_t along = std::clamp(x - left, 0, track);
    // With a track of 201 and a range of 0 to 100, a pointer 100 pixels along gives 10000 / 201 =
    // 49, rounded down; 201 or more gives exactly 100.
    const int32_t v = r.minimum + (r.maximum - r.minimum) * along / track;
    placeKnob(fActiveRow, v);
    if (isVolume(r.setting)) applyVolume(r);
}

void SettingsDialog::drawFieldText(const SettingsRow& r) {
    if (r.background) r.background->draw(fTarget);
    fontSet(kTextFont);
    DrawTextInRect(fTarget, LabelledRect{r.left, r.top, r.right, r.bottom, r.text}, gColorYellow, true, true);
    refreshRow(r);
}

// Puts an entry field over the row. The old text is wiped from the screen before saveBackground,
// otherwise the field would keep it as part of its background. The field edits r.text, which
// endEntry reads after the field is gone.
void SettingsDialog::openEntry(int index) {
    SettingsRow& r = fRows[size_t(index)];
    fActiveRow = int16_t(index);
    if (r.button) r.button->playSound();
    if (r.background) r.background->draw(fTarget);
    fEntry = std::make_unique<TextEntryField>(fTarget, r.text, kFieldCapacity, r.left + kFieldInset, r.top,
                                              r.right - r.left - kFieldInset, r.bottom - r.top, Pixel(gColorYellow),
                                              int16_t(kTextFont));
    fEntry->setMode(r.kind == kNumber ? TextEntryField::kDigits
                    : r.kind == kHexNumber ? TextEntryField::kHexDigits
                                           : TextEntryField::kAnyText);
    fEntry->saveBackground();
    fEntry->activate();
}

// Closes the open field with Enter to accept or Esc to give up, and does nothing when none is
// open. The key goes to the field before it is destroyed, and the row is redrawn only afterwards,
// over its own background.
void SettingsDialog::endEntry(int32_t key) {
    if (!fEntry || fActiveRow <= 0) return;
    SettingsRow& r = fRows[size_t(fActiveRow)];
    fEntry->handleKey(key);
    // Only Enter marks the row as edited, and done writes a text row only with that mark.
    if (key == kKeyEnter) r.edited = true;
    fEntry.reset();
    // Shows the number as it will be stored: "007" becomes "7", and a value above the maximum
    // becomes the maximum.
    if (r.kind == kNumber)
        std::snprintf(r.text, sizeof r.text, "%d", int(readNumber(r.text, r.minimum, r.maximum)));
    drawFieldText(r);
    fActiveRow = 0;
}

// Writes the built rows into the settings, then saves them. A field still open counts as accepted,
// so its text is closed first and is part of what the loop reads.
void SettingsDialog::done() {
    endEntry(kKeyEnter);
    for (SettingsRow& r : fRows) {
        if (!r.built) continue;
        switch (r.kind) {
        case kSlider: gSettings.setInt(r.setting, r.current); break;
        case kSpeedSlider: gSettings.setInt(r.setting, SpeedOfPosition(r.current)); break;
        case kNumber: gSettings.setInt(r.setting, readNumber(r.text, r.minimum, r.maximum)); break;
        case kHexNumber: {
            // Two characters longer than the row's text, to make room for the 0x in front.
            char text[SettingsRow::kTextSize + 2];
            std::snprintf(text, sizeof text, "0x%s", r.text);
            gSettings.setText(r.setting, text);
            gSettings.setInt(r.setting, int32_t(std::strtol(r.text, nullptr, 16)));
            break;
        }
        case kText:
            if (!r.edited) break;  // an untouched row renames nothing
            if (r.setting == kSettingPlayerName)
                RMT_SetPlayerName(r.text);
            else
                gSettings.setText(r.setting, r.text);
            break;
        // Asked from the button, because switches that only play a sound on a press never update
        // r.current.
        case kSwitch: gSettings.setInt(r.setting, switchIsDown(r) ? 1 : 0); break;
        default: break;
        }
    }
    // Read back after the loop has stored the switch; the flag is the opposite of the setting.
    if (fBackground == kMainBackground) gReducedGraphics = gSettings.getInt(kSettingEnhancedGraphics) ? 0 : 1;
    gSettings.save();
    // Only asks for the end: run's loop stops once the current code has been handled.
    fClose = 1;
}

// Undoes what was heard at once, the volumes and the sound switches, by applying their initial
// values again. Other sliders and the fields need no undoing, as they reach the settings only
// through done.
void SettingsDialog::cancel() {
    if (fEntry) endEntry(kKeyEsc);
    for (SettingsRow& r : fRows) {
        if (!r.built || r.current == r.initial) continue;
        if (r.kind == kSlider && isVolume(r.setting)) {
            r.current = r.initial;
            applyVolume(r);
        } else if (r.kind == kSwitch && isSoundSwitch(r.setting)) {
            r.current = r.initial;
            applySoundSwitch(r, r.initial != 0);
        }
    }
    fClose = 1;
}

void SettingsDialog::pressRow(int index) {
    SettingsRow& r = fRows[size_t(index)];
    if (!r.built) return;
    // Pressing another row accepts the open field first, so there is never more than one field and
    // fActiveRow is free for the new row.
    if (fEntry) endEntry(kKeyEnter);
    switch (r.kind) {
    case kSlider:
    case kSpeedSlider:
        // The active row must be set before followMouse, which returns at once without one. The
        // knob jumps to the pointer on the press, and fDragging then makes handleKey keep it
        // there.
        fActiveRow = int16_t(index);
        followMouse();
        fDragging = 1;
        break;
    case kSwitch: {
        if (r.button) r.button->playSound();
        r.current = switchIsDown(r) ? 1 : 0;
        if (isSoundSwitch(r.setting)) {
            applySoundSwitch(r, r.current != 0);
        } else {
            gSettings.setInt(r.setting, r.current);
        }
        // Warns only when the switch goes on, not off. The shift by 20 turns bytes into megabytes:
        // 67108864 gives 64.
        if (r.setting == kSettingEnhancedGraphics && r.current != 0) {
            const uint64_t bytes = GetPhysicalMemorySize();
            if (bytes <= kLowMemoryBytes) {
                char text[160];
                std::snprintf(text, sizeof text,
                              "Warning: You have only %iMB XMS.  Enabling enhanced graphics will likely result in "
                              "the game crashing.",
                              int(bytes >> 20));
                ShowMessage(text, kMessageKindModal, 1, fBackground == kMainBackground ? 1 : 0, 0);
            }
        }
        break;
    }
    case kStepDown:
    case kStepUp: {
        if (r.slider <= 0) break;
        SettingsRow& s = fRows[size_t(r.slider)];
        // The grabbed width includes the margins on both ends, the same width that knobX and
        // followMouse measure with.
        const int32_t width = s.background ? s.background->width() : s.right - s.left;
        const int32_t d = StepSize(s.minimum, s.maximum, width, fKnob.width());
        // May step past either end; placeKnob holds the value to the range.
        placeKnob(r.slider, s.current + (r.kind == kStepUp ? d : -d));
        if (isVolume(s.setting)) applyVolume(s);
        break;
    }
    case kNumber:
    case kHexNumber:
    case kText: openEntry(index); break;
    default: break;
    }
}

// Takes each code of the modal loop, including the "no input" one. The order of the tests matters:
// a drag is served first, then the keys that close a field or the dialog, then typed keys, row
// codes and press codes.
void SettingsDialog::handleKey(int32_t code) {
    if (fDragging) {
        const int buttons = mouseGetButtons();
        // The drag ends on a reported release, and also when no button is down any more, so a
        // release that was not seen cannot leave the knob stuck to the pointer.
        if ((buttons & kMouseLeftReleased) || !(buttons & (kMouseLeftPressed | kMouseLeftHeld))) {
            fDragging = 0;
            fActiveRow = 0;
        } else {
            followMouse();
        }
    }
    // With a field open Enter accepts only the field; it takes another Enter to finish the dialog.
    // Esc below works the same way for cancelling.
    if (code == kKeyEnter) {
        if (fEntry)
            endEntry(kKeyEnter);
        else
            done();
        return;
    }
    if (code == kCodeDone) {
        done();
        return;
    }
    if (code == kKeyEsc) {
        if (fEntry)
            endEntry(kKeyEsc);
        else
            cancel();
        return;
    }
    if (code == kCodeCancel) {
        cancel();
        return;
    }
    if (code == kKeyAltP) {
        if (!gGamePaused) PauseGame(gLocalTeam);
        return;
    }
    // What is left below the row codes is typing, and is dropped when no field is open.
    if (code < kCodeFirstRow) {
        if (fEntry) fEntry->handleKey(code);
        return;
    }
    if (code < kCodeFirstRow + int32_t(fRows.size())) {
        const int index = code - kCodeFirstRow;
        // A press on the active row is ignored, so clicking into the open field does not close and
        // reopen it.
        if (index != fActiveRow) pressRow(index);
        return;
    }
    // Press codes only make a sound; the action follows with the release code. The guard lets a
    // held Done or Cancel sound once, until run sees a plain code and lifts it.
    if (code >= kFirstPressCode && !fSoundGuard) {
        if (code == kPressDone || code == kPressCancel) {
            (code == kPressDone ? fDone : fCancel)->playSound();
            fSoundGuard = 1;
        } else if (code >= kPressFirstSwitch && code < kPressFirstSwitch + int32_t(fRows.size())) {
            const SettingsRow& r = fRows[size_t(code - kPressFirstSwitch)];
            if (r.button) r.button->playSound();
        }
    }
}

void SettingsDialog::run() {
    fClose = 0;
    fSoundGuard = 0;
    const bool game = fBackground == kGameBackground;
    const ModalStyle style{game ? (gRemotePlay ? kCodeCancel : kTimeoutEsc) : 0, KeepAlive::kNone, false, false};
    RunModalLoop(style, [this](int32_t code, ModalLoop&) {
        // Lifted before the code is handled, and not by "no input", so an idle pass during a held
        // button does not repeat its sound.
        if (code >= 1 && code <= kLastPlainKey) fSoundGuard = 0;
        handleKey(code);
        if (code == kInputNone) sysSleep(kIdleWaitMs);  // wait for input on the clock, not spinning
        return !fClose;
    });
    // Drops mouse events still queued, so that clicks meant for the dialog do not act on the
    // screen behind it.
    ClearMouseEvents();
}

void RunMainSettingsDialog() {
    // The constructor already draws the whole dialog; run only handles input. The team 0 has no
    // effect here, as only the game dialog looks up a team's name.
    SettingsDialog dialog(0, SettingsDialog::kMainBackground);
    dialog.run();
}

void RunGameSettingsDialog(int team) {
    SettingsDialog dialog(team, SettingsDialog::kGameBackground);
    dialog.run();
}
