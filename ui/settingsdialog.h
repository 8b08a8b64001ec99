/** @file settingsdialog.h The table-driven dialog that edits the player's settings
 *  ("qel2.ini"): "Setup" from the main menu (volumes, sound switches, enhanced graphics,
 *  auto-save, player name) and "Preferences" from the game (also scroll and game speed, play
 *  options, turn times and three lines about the game). Each row of a dialog's table names
 *  a control and the setting it edits. Volume sliders and sound switches act at once and
 *  Cancel undoes them; the rest is written by Done, which saves the file. The tables are in
 *  settingstables.cpp. Main thread. */
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/button.h"
#include "ui/drawtarget.h"
#include "ui/imagebuffer.h"
#include "ui/textentry.h"

/** A static text of a dialog: its rectangle and the text. */
struct SettingsLabel {
    int32_t left, top, right, bottom;
    const char* text;
};

class SettingsDialog {
public:
    /** Row kinds. */
    enum Kind : int32_t {
        kNone = 0,
        kSlider = 1,
        kNumber = 2,
        kHexNumber = 3,
        kText = 4,
        kSwitch = 5,
        kInformation = 6,
        kStepDown = 7,
        kStepUp = 8,
        kSpeedSlider = 9,
    };
    /** One row of a dialog's table (the settings file has its own table rows). */
    struct SettingsRow {
        static constexpr int kTextSize = 30;
        int32_t kind = kNone;
        int32_t left = 0, top = 0, right = 0, bottom = 0;
        int32_t picture = -1;
        const char* label = nullptr;
        int16_t font = 0;
        int16_t setting = 0;
        int16_t minimum = 0, maximum = 0;
        // Built while the dialog is open.
        Button* button = nullptr;
        ImageBuffer* background = nullptr;
        char text[kTextSize] = {};
        int16_t current = 0, initial = 0;
        int16_t slider = 0;   ///< a step button's slider row
        bool built = false;
        bool edited = false;  ///< a field's text was committed with Enter
    };

    static constexpr int32_t kMainBackground = 3429;
    static constexpr int32_t kGameBackground = 3430;
    static constexpr int32_t kKnobPicture = 1208;
    static constexpr int32_t kCodeDone = 1000;
    static constexpr int32_t kCodeCancel = 1001;
    static constexpr int32_t kCodeFirstRow = 1002;
    static constexpr int32_t kPressDone = 0x73E8;
    static constexpr int32_t kPressCancel = 0x73E9;
    static constexpr int32_t kPressFirstSwitch = 0x73EA;
    /** Physical memory at or below which enhanced graphics draws a warning. */
    static constexpr uint64_t kLowMemoryBytes = 13311999;

    /** Builds and draws the dialog (team: whose name the game dialog shows). */
    SettingsDialog(int team, int32_t background);
    SettingsDialog(const SettingsDialog&) = delete;
    SettingsDialog& operator=(const SettingsDialog&) = delete;
    ~SettingsDialog();

    /** Runs until Done or Cancel (no game tick). */
    void run();
    /** One input code (-1 and -2 included). */
    void handleKey(int32_t code);

    bool closed() const { return fClose != 0; }
    bool dragging() const { return fDragging != 0; }
    int16_t activeRow() const { return fActiveRow; }
    const std::vector<SettingsRow>& rows() const { return fRows; }
    const SettingsRow& row(int i) const { return fRows[size_t(i)]; }
    /** The row of a setting, -1 when the dialog has none (first match). */
    int rowOf(int16_t setting, int32_t kind) const;
    const TextEntryField* entry() const { return fEntry.get(); }
    /** The knob's position for a value of a row (x in the dialog). */
    int32_t knobX(int row, int32_t value) const;

    /** The game-speed slider's position of a speed, and the speed of a position. */
    static int16_t SpeedPosition(int32_t speed);
    static int32_t SpeedOfPosition(int32_t position);
    /** A step button's move of its slider: range / whole knob widths along the slider, at
     *  least 1. */
    static int32_t StepSize(int32_t minimum, int32_t maximum, int32_t sliderWidth, int32_t knobWidth);

private:
    void buildRow(int index);
    void placeKnob(int index, int32_t value);
    void refreshRow(const SettingsRow& row);
    void followMouse();
    void applyVolume(const SettingsRow& row);
    void applySoundSwitch(const SettingsRow& row, bool off);
    void pressRow(int index);
    void openEntry(int index);
    void endEntry(int32_t key);
    void drawFieldText(const SettingsRow& row);
    void done();
    void cancel();
    bool switchIsDown(const SettingsRow& row) const;

    DrawTarget fTarget{};
    std::vector<SettingsRow> fRows;
    std::vector<std::unique_ptr<Button>> fButtons;
    std::vector<std::unique_ptr<ImageBuffer>> fBackgrounds;
    std::unique_ptr<Button> fDone, fCancel;
    std::unique_ptr<TextEntryField> fEntry;
    ImageBuffer fKnob;
    int16_t fActiveRow = 0;
    uint8_t fClose = 0;
    uint8_t fDragging = 0;
    uint8_t fSoundGuard = 0;
    int16_t fTeam = 0;
    int32_t fBackground = kMainBackground;
};

/** The two tables and their static texts (the first text is the title). */
extern const SettingsDialog::SettingsRow kMainSettingsRows[16];
extern const SettingsDialog::SettingsRow kGameSettingsRows[32];
extern const SettingsLabel kMainSettingsLabels[5];
extern const SettingsLabel kGameSettingsLabels[19];

/** "Setup" from the main menu. */
void RunMainSettingsDialog();
/** "Preferences" from the game, showing the team's name. */
void RunGameSettingsDialog(int team);
/** The flag goal or the name of a victory type, for the team count. */
void FormatVictoryGoal(char* out, size_t size, int teamCount, int victoryType);
