/** @file teamsetupmenu.h The game options menu that comes before every game ("Options Menu":
 *  computer opponent, turn timers or pause time, play mode, line of sight, alien animals,
 *  starting credit, resource levels, victory conditions), by mode: 1 custom game, 2 campaign
 *  mission, 3 hot seat, 4 and 5 network games (new, continued from a save). Also the two
 *  resource levels turned into the resource generator's settings, and the table of worlds
 *  with their display names and pictures. Main thread. */
#pragma once
#include <cstdint>

/** Modes of the options menu. */
constexpr int kOptionsCustom = 1;
constexpr int kOptionsCampaign = 2;
constexpr int kOptionsHotSeat = 3;
constexpr int kOptionsNetworkNew = 4;
constexpr int kOptionsNetworkSaved = 5;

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
