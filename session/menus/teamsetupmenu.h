/** @file teamsetupmenu.h The game options menu that comes before every game ("Options Menu":
 *  computer opponent, turn timers or pause time, play mode, line of sight, alien animals,
 *  starting credit, resource levels, victory conditions), by mode: 1 custom game, 2 campaign
 *  mission, 3 hot seat, 4 and 5 network games (new, continued from a save). Also the two
 *  resource levels turned into the resource generator's settings, and the table of worlds
 *  with their display names and pictures. Main thread. */
#pragma once
#include <cstdint>

#include "session/menus/menuloop.h"
#include "ui/imagebuffer.h"

/** Modes of the options menu. */
constexpr int kOptionsCustom = 1;
constexpr int kOptionsCampaign = 2;
constexpr int kOptionsHotSeat = 3;
constexpr int kOptionsNetworkNew = 4;
constexpr int kOptionsNetworkSaved = 5;

/** The options menu's record while it runs: 56 buttons (54 options in their groups, Cancel,
 *  Done) with their handler rows, the settings as they were clamped at the start (for
 *  Cancel) and the nine section backgrounds each group is redrawn over. No option of the page
 *  takes typed text, so it has no text-entry field. */
struct OptionsMenu {
    static constexpr int kButtonCount = 56;
    static constexpr int kCancelButton = 54;
    static constexpr int kDoneButton = 55;
    static constexpr int kClampCount = 15;
    static constexpr int kSectionCount = 9;

    MenuRecord record;
    DrawTarget* region = nullptr;
    int mode = kOptionsCustom;
    int32_t remembered[kClampCount] = {};
    ImageBuffer sections[kSectionCount];

    /** Clamps and keeps the settings, draws the page and makes the mode's buttons. */
    void open(int openMode);
    void destroy();
    void createButton(int n);
    /** Turn timers enabled unless in real-time play, the pause rows only then. */
    void enableTimerRows();
    /** Whether button n is offered in this mode and game (rows of groups it lacks, victory
     *  rows beyond the mode's, the flag groups of the custom game, the hot seat's other play
     *  modes are not). */
    bool offered(int button) const;
    void drawOpponent() const;
    void drawTimers() const;
    void drawPlayMode() const;
    void drawSightAndAliens() const;
    void drawStartGold() const;
    void drawResources() const;
    void drawVictory() const;
    /** The handler of button n: writes its setting and redraws its group; Cancel and Done. */
    void onOption(int n);
};

/** Runs the options menu in the mode; true when the player accepted (Done), false on Cancel
 *  or when the network lobby closed. */
bool RunTeamSetupMenu(int mode);

/** The two resource levels (raw_resource, gold_resource) become the resource generator's
 *  settings; alien_unit_value becomes 0. */
void ApplyResourceLevels();

/** One world of the game: its file (text resource 3635 + world), its two pictures (the large
 *  one and the one the thumbnails are made from), display name and description. */
struct WorldRow {
    int32_t fileResource;
    int32_t picture;
    int32_t secondPicture;
    const char* name;
    const char* description;
};
/** The first world file's resource: world n is this + n. */
constexpr int32_t kFirstWorldResource = 3635;
extern const WorldRow gWorldTable[];
extern const int gWorldCount;
/** The row of the world whose file is resource 3635 + world, or null. */
const WorldRow* FindWorld(int world);
/** The display name of the world, or null when the table has no such world. */
const char* GetWorldName(int world);

/** The settings the options menu clamps when it opens: a negative value becomes 0 and one
 *  above the range its top. withVictory: the victory and flag settings too (all modes but 4
 *  and 5). */
void ClampOptionSettings(bool withVictory);

/** What the options menu shows of a group in a mode. */
enum class OptionGroup : uint8_t {
    kOpponent, kTimers, kPlayMode, kLineOfSight, kAlienLife, kStartGold, kResources, kVictory,
};
/** Whether the group's buttons exist in the mode. */
bool OptionGroupOffered(OptionGroup group, int mode);
/** The option a group frames for a value, by the group's rule: the equal value; for the turn
 *  limit, the end turn and the starting credit the last option whose value the setting
 *  reaches; for the pause time the first whose value is at least the setting (the last when
 *  none). first/count are the group's buttons; -1 when no option is framed. */
int FramedOption(int firstButton, int count, int32_t value);
/** The value of the options menu's button (0-53), or -1 for a button without one. */
int32_t OptionValue(int button);
/** The victory rows offered in the mode: 3 (all but the network games' five), 2 in mode 1. */
int VictoryRowsOffered(int mode);
