// The saved-game file: its 247-byte header and the whole game state in the object stream.
#include "session/mapview/mapframe.h"
#include "session/game/savedgame.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "ai/aifrontend.h"
#include "ai/planner.h"
#include "core/datafile.h"
#include "core/objectstream.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "core/ticks.h"
#include "media/soundmanager.h"
#include "multiplayer/placeholders.h"
#include "multiplayer/sessionlinks.h"
#include "platform/syscalendar.h"
#include "session/rules/objectives.h"
#include "session/menus/saveloadmenu.h"
#include "session/input/unitgroups.h"
#include "session/game/worldload.h"
#include "ui/controlpanel.h"
#include "ui/messagelog.h"
#include "world/coverage.h"
#include "world/deposits.h"
#include "world/explosions.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/mining.h"
#include "world/neighbours.h"
#include "world/reactions.h"
#include "world/teamlayers.h"
#include "world/teams.h"
#include "world/unitcatalogue.h"
#include "world/unitcensus.h"
#include "world/unitlists.h"
#include "world/unitmovement.h"
#include "session/rules/missionrules.h"
#include "session/turnflow/teamview.h"

int32_t gQuickSaveSlot = 0;

int32_t gSavedGameState = 0;
int32_t gUnitTypeRestrictions[kUnitTypeCount] = {};
uint8_t gFactoryExitPending = 0;
SmartPointer gFactoryExitUnit;

namespace {

constexpr const char* kExtensions[kGameFileTypeCount] = {"dta", "tra", "cam", "hot", "mlt",
                                                        "dmo", "dbg", "txt", "sce", "mps"};
constexpr const char* kTeamColourNames[kPlayerTeamCount] = {"Red Team",    "Green Team",  "Blue Team",
                                                            "Gray Team",   "Yellow Team", "Magenta Team"};
constexpr const char* kSaveFailedText = "The game could not be saved.";
constexpr const char* kTemporarySuffix = ".tmp";

/** The display options in the order the file keeps them (by their panel buttons 15, 16,
 *  17, 12, 13, 14, 19, 21, 22, 18, 11), each taken from the record's block by name. */
constexpr int kSavedToggleOrder[kDisplayToggleCount] = {kToggleFog,    kToggleRange,          kToggleScan,
                                                       kToggleStatus, kToggleColors,         kToggleHits,
                                                       kToggleNames,  kToggleDoubledMinimap, kToggleCombatOnly,
                                                       kToggleGrid,   kToggleSurvey};

constexpr size_t kTeamBlockSize = 3214;
constexpr size_t kTeamGridBytes = size_t(kMaxMapSide) * kMaxMapSide;
/** The chosen upgrade, its countdown and the paused flag share a 24-byte block with the
 *  first bytes of the reserved block. */
constexpr size_t kUpgradeBlockReserved = 11;
constexpr uint16_t kNoUnitReference = 0xFFFF;
constexpr int kMaxClan = 9;
constexpr int kClanNineFirstLayout = 3, kClanNineLastLayout = 5;
constexpr int kLastOtherLayout = 2;
constexpr int kControlPanelLayoutSix = 6;
/** The scenario whose local units start with a quarter of their hit points. */
constexpr int kWeakenedScenario = 7;
constexpr int kHitsDivisor = 4;
/** The largest saved game read (far above any real one). */
constexpr long kMaxSaveFileBytes = 64L << 20;

/** Unit types of the mission automation rules. */
constexpr int32_t kAlwaysFireTypes[] = {kInfiltrator, kEwPod};
constexpr int32_t kHoldFireTypes[] = {kSubmarine, kPsiSpawn, kAlienSubmarine};

/** The game option rows a mission keeps from the player. */
constexpr int kMissionKeptOptions[] = {kSettingOpponent,   kSettingTimer,       kSettingEndturn,
                                       kSettingPauseMaxTime, kSettingPlayMode,  kSettingLineOfSight,
                                       kSettingStartGold,  kSettingRawResource, kSettingGoldResource,
                                       kSettingAlienLife};
constexpr int kMissionKeptCount = sizeof kMissionKeptOptions / sizeof kMissionKeptOptions[0];
constexpr int kPreferenceRowCount = kSettingPauseOnSelect - kSettingRememberPassword + 1;

/** The second marker list: the start-location markers, which live only while a start is
 *  chosen; it is written and read as a list so that the file keeps its place. */
SmartList gStartMarkers;

bool isMissionType(int type) { return type == kFileTraining || type == kFileCampaign || type == kFileScenario ||
                                      type == kFileMultiplayerScenario; }
bool isScriptedMission(int type) { return type == kFileCampaign || type == kFileScenario || type == kFileMultiplayerScenario; }

void put16(uint8_t* at, uint32_t value) {
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}
void put32(uint8_t* at, uint32_t value) {
    put16(at, value & 0xFFFF);
    put16(at + 2, value >> 16);
}
uint16_t get16(const uint8_t* at) { return uint16_t(at[0] | at[1] << 8); }
uint32_t get32(const uint8_t* at) { return uint32_t(get16(at)) | uint32_t(get16(at + 2)) << 16; }

/** Copies at most size - 1 characters and terminates (fields of 30 bytes hold 29). */
void copyField(char* to, const char* from, size_t size) {
    std::memset(to, 0, size);
    if (from) std::strncpy(to, from, size - 1);
}

SmartList* const kSavedLists[] = {&gGroundCoverUnits, &gMobileUnits,    &gBuildingUnits, &gAirEffectUnits,
                                  &gEffectUnits,      &gDrawOrderUnits, &gBuildMarkers,  &gStartMarkers};
SmartList* const kCensusLists[] = {&gGroundCoverUnits, &gBuildingUnits, &gMobileUnits, &gAirEffectUnits};
SmartList* const kTeamUnitLists[] = {&gGroundCoverUnits, &gMobileUnits, &gBuildingUnits, &gAirEffectUnits,
                                     &gEffectUnits};
SmartList* const kGroupLists[] = {&gMobileUnits, &gAirEffectUnits};

UNITINFO* unitOf(const ListNode* node) { return node->item.as<UNITINFO>(); }
uint16_t referenceOf(const SmartPointer& unit) {
    const UNITINFO* u = unit.as<UNITINFO>();
    return u ? u->id : kNoUnitReference;
}

// ----- the team block, one field list for both directions -----

/** Unit references of a team block, kept as ids until the units are read. */
struct TeamReferences {
    uint16_t bookmarks[kBookmarkCount] = {};
    uint16_t selection = kNoUnitReference;
};

class BlockWriter {
public:
    explicit BlockWriter(BinaryObjectWriter& writer) : fWriter(writer) {}
    void u8(uint8_t& v) { fWriter.writeByte(v); }
    void i16(int16_t& v) { fWriter.writeShort(v); }
    void i32(int32_t& v) { fWriter.writeLong(v); }
    void bytes(uint8_t* v, size_t n) { fWriter.write(v, n); }
    void unit(SmartPointer& unit, uint16_t&) { fWriter.writeShort(referenceOf(unit)); }

private:
    BinaryObjectWriter& fWriter;
};

class BlockReader {
public:
    explicit BlockReader(BinaryObjectReader& reader) : fReader(reader) {}
    void u8(uint8_t& v) { fReader.readByte(&v); }
    void i16(int16_t& v) { fReader.readShort(&v); }
    void i32(int32_t& v) { fReader.readLong(&v); }
    void bytes(uint8_t* v, size_t n) { fReader.read(v, n); }
    void unit(SmartPointer& unit, uint16_t& id) {
        unit = nullptr;
        fReader.readShort(&id);
    }

private:
    BinaryObjectReader& fReader;
};

template <class IO>
void visitTeamBlock(IO& io, TeamRecord& r, TeamReferences& refs) {
    io.u8(r.kind);
    io.u8(r.turn_ended);
    io.u8(r.clan);
    for (ResearchRecord& topic : r.research) {
        io.i16(topic.level);
        io.bytes(topic.amounts, sizeof topic.amounts);
        io.i16(topic.buildings);
        io.u8(topic.notice);
    }
    io.i16(r.score);
    io.i16(r.view_setting);
    io.u8(r.bookmarks_shown);
    io.u8(r.bookmark_flag);
    io.i16(r.current_bookmark);
    for (int i = 0; i < kBookmarkCount; ++i) {
        ViewBookmark& b = r.bookmarks[i];
        io.u8(b.used);
        io.i32(b.zoom);
        io.unit(b.followedUnit, refs.bookmarks[i]);
        io.i16(b.value1);
        io.i16(b.value2);
        for (int32_t& v : b.view) io.i32(v);
        io.i16(b.value3);
    }
    io.i16(r.last_unit_id);
    io.bytes(r.next_unit_number, sizeof r.next_unit_number);
    io.i32(r.chosen_upgrade.attribute);
    io.i32(r.chosen_upgrade.unitType);
    io.i16(r.chosen_upgrade.cost);
    io.i16(r.upgrade_countdown);
    io.u8(r.paused);
    io.bytes(r.reserved, kUpgradeBlockReserved);
    for (int16_t& v : r.score_history) io.i16(v);
    io.unit(r.saved_selection, refs.selection);
    for (int16_t& v : r.saved_view) io.i16(v);
    for (int index : kSavedToggleOrder) io.u8(r.display_toggles[index]);
    for (int16_t& v : r.event_counts) io.i16(v);
    for (int16_t& v : r.units_lost) io.i16(v);
    for (auto& row : r.upgrade_targets)
        for (int16_t& v : row) io.i16(v);
    io.i16(r.gold_spent);
}

// ----- groups -----

/** Writes each movement group (or pack) once, from its first member: count and ids. */
void writeGroups(BinaryObjectWriter& w, SmartList* UNITINFO::*members) {
    for (SmartList* list : kGroupLists) {
        for (ListNode* node = list->head(); node; node = node->nextNode()) {
            UNITINFO* unit = unitOf(node);
            SmartList* group = unit->*members;
            if (!group || group->headItem() != unit) continue;
            w.writeShort(group->count());
            for (ListNode* m = group->head(); m; m = m->nextNode()) w.writeShort(unitOf(m)->id);
        }
    }
    w.writeShort(0);
}

/** Reads groups (or packs) until a count of 0; ids that find no unit, and units already in
 *  a group of this kind, are skipped; a group whose leader is not found is not formed. */
void readGroups(BinaryObjectReader& r, bool packs) {
    for (;;) {
        const int16_t count = r.readShortValue();
        if (r.hasError() || count == 0) return;
        if (count < 0 || !r.checkCount(uint32_t(count), 2)) {
            r.fail(StreamError::BadCount);
            return;
        }
        UNITINFO* leader = nullptr;
        for (int i = 0; i < count; ++i) {
            UNITINFO* unit = gUnitsById.findUnit(r.readShortValue());
            if (r.hasError()) return;
            if (!unit || (packs ? unit->pack : unit->group)) {
                if (i == 0) leader = nullptr;
                continue;
            }
            if (i == 0) {
                leader = unit;
                if (packs) {
                    leader->joinPack(leader);
                } else {
                    leader->createGroup();
                    leader->joinGroup(leader);
                }
            } else if (leader) {
                if (packs) unit->joinPack(leader);
                else unit->joinGroup(leader);
            }
        }
    }
}

// ----- the whole body -----

void writeTeamGrids(BinaryObjectWriter& w, const TeamRecord& r) {
    const std::vector<uint8_t>* grids[] = {&r.radar_counts, &r.sight_counts, &r.sonar_counts, &r.agent_counts};
    static const std::vector<uint8_t> kEmpty(kTeamGridBytes, 0);
    for (const std::vector<uint8_t>* grid : grids) {
        const std::vector<uint8_t>& bytes = grid->size() == kTeamGridBytes ? *grid : kEmpty;
        w.write(bytes.data(), kTeamGridBytes);
    }
}

// The body's blocks in their order, each written by one function below and read by its
// pair after the placeholder's helpers: the game options and unit-type restrictions, the team
// blocks, the turn, the squares' grids, the preferences, the units, the mineral deposits, the
// teams' maps, the groups, the message log and the computer players.

void writeOptions(BinaryObjectWriter& w) {
    gSettings.writeSection(w, kSectionOptions);
    for (int32_t flags : gUnitTypeRestrictions) w.writeLong(flags);
}

void writeTeams(BinaryObjectWriter& w) {
    for (int slot = 0; slot < kPlayerTeamCount; ++slot) {
        TeamReferences refs;
        BlockWriter io(w);
        visitTeamBlock(io, gTeams[slot], refs);
    }
}

void writeTurn(BinaryObjectWriter& w) {
    w.writeByte(gTurnTeam);
    w.writeByte(gLocalTeam);
    w.writeLong(gTurnNumber);
    w.writeShort(gGameState);
    w.writeShort(gWindStrength);
    w.writeShort(gWindDirection);
    w.writeShort(gWindTimer);
}

void writeSquareGrids(BinaryObjectWriter& w) {
    for (MapByteGrid* grid : {&gSquareDeposit, &gSquareTeamBits})
        for (int x = 0; x < gMapWidth; ++x) w.write((*grid)[x], size_t(gMapHeight));
}

void writePreferences(BinaryObjectWriter& w) { gSettings.writeSection(w, kSectionPreferences); }

void writeUnits(BinaryObjectWriter& w) {
    for (int slot = 0; slot < kPlayerTeamCount; ++slot) gUnitCatalogues[slot].write(w);
    for (SmartList* list : kSavedLists) WriteUnitList(*list, w);
    gUnitsById.write(w);
    gUnitsBySquare.write(w);
}

void writeTeamMaps(BinaryObjectWriter& w) {
    for (int slot = 0; slot < kPlayerTeamCount; ++slot) {
        if (gTeams[slot].kind == kTeamNone) continue;
        writeTeamGrids(w, gTeams[slot]);
        gTeamLayers[slot].write(w);
    }
}

// The movement groups, the number keys' groups (by their first unit) and the packs.
void writeAllGroups(BinaryObjectWriter& w) {
    writeGroups(w, &UNITINFO::group);
    for (int slot = kNumberKeyGroupCount - 1; slot >= 0; --slot) {
        SmartList* group = gNumberKeyGroups[slot];
        const UNITINFO* first = group && group->head() ? unitOf(group->head()) : nullptr;
        w.writeShort(first ? first->id : 0);
    }
    writeGroups(w, &UNITINFO::pack);
}

bool writeBody(BinaryObjectWriter& w) {
    writeOptions(w);
    writeTeams(w);
    writeTurn(w);
    writeSquareGrids(w);
    writePreferences(w);
    writeUnits(w);
    WriteMineralDeposits(w);
    writeTeamMaps(w);
    writeAllGroups(w);
    SaveMessageLog(w);
    SaveComputerPlayers(w);
    return !w.hasError();
}

/** A placeholder taken out of the game while the game is written. */
struct KeptPlaceholder {
    bool kept = false;
    int32_t type = -1;
    int16_t x = 0;
    int16_t y = 0;
    SmartPointer parent;
};

KeptPlaceholder takeOut(SmartPointer& placeholder) {
    KeptPlaceholder kept;
    UNITINFO* unit = placeholder.as<UNITINFO>();
    if (!unit) return kept;
    // What re-creates it: its type, square and parent (a copy of the whole unit is not
    // needed, as a placeholder carries nothing else).
    kept.kept = true;
    kept.type = unit->unit_type;
    kept.x = unit->grid_x;
    kept.y = unit->grid_y;
    kept.parent = unit->parent_unit;
    RemoveUnit(unit);
    placeholder = nullptr;
    return kept;
}

void putBack(const KeptPlaceholder& kept, SmartPointer& placeholder, bool withParent) {
    if (!kept.kept) return;
    placeholder = CreateUnitInside(kept.type, gLocalTeam, kept.x, kept.y,
                                   withParent ? kept.parent.as<UNITINFO>() : nullptr);
}

std::string programPath(const std::string& name) { return gProgramDirectory + name; }

/** The whole file, or false when it is missing or larger than any saved game. */
bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
    DataFile* file = OpenDataFile(path.c_str(), "rb");
    if (!file) return false;
    bool ok = SeekDataFile(file, 0, SEEK_END) == 0;
    const long size = ok ? TellDataFile(file) : -1;
    ok = ok && size >= 0 && size <= kMaxSaveFileBytes && SeekDataFile(file, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(size_t(size));
        ok = size == 0 || ReadDataFile(bytes.data(), size_t(size), 1, file) == 1;
    }
    CloseDataFile(file);
    return ok;
}

/** The header's own checks: version, type, kinds, clans and world. */
bool headerIsSound(const uint8_t* h) {
    if (h[kHeaderType] >= kGameFileTypeCount) return false;
    for (int slot = 0; slot < kPlayerTeamCount; ++slot) {
        if (h[kHeaderTeamKinds + slot] > kTeamEliminated) return false;
        if (h[kHeaderTeamClans + slot] > kMaxClan) return false;
    }
    return WorldExists(h[kHeaderWorld]);
}

/** Every unit of the team leaves the five game lists. */
void removeTeamUnits(int team) {
    for (SmartList* list : kTeamUnitLists) {
        std::vector<SmartPointer> units;
        for (ListNode* node = list->head(); node; node = node->nextNode())
            if (unitOf(node)->team == team) units.emplace_back(node->item);
        for (SmartPointer& unit : units) RemoveUnit(unit.as<UNITINFO>());
    }
}

UNITINFO* findReference(uint16_t id) { return id == kNoUnitReference ? nullptr : gUnitsById.findUnit(id); }

bool readTeamGrids(BinaryObjectReader& r, TeamRecord& record, bool keep) {
    std::vector<uint8_t>* grids[] = {&record.radar_counts, &record.sight_counts, &record.sonar_counts,
                                     &record.agent_counts};
    std::vector<uint8_t> discard(kTeamGridBytes);
    for (std::vector<uint8_t>* grid : grids) {
        if (keep) grid->assign(kTeamGridBytes, 0);
        r.read(keep ? grid->data() : discard.data(), kTeamGridBytes);
    }
    return !r.hasError();
}

/** Set by readBody when the file names a team slot that cannot play: the player is told. */
bool gTeamIndexRefused = false;

/** What the readers of the body's blocks share: the file's header and how it is loaded,
 *  the team blocks' unit references (resolved once the units are read) and the team kinds
 *  the file was saved with. */
struct BodyLoad {
    const uint8_t* header;
    int slot;
    int type;
    bool applyOptions;
    bool panelLayoutSix;
    TeamReferences refs[kPlayerTeamCount];
    uint8_t savedKinds[kPlayerTeamCount] = {};
};

// Game options: a mission keeps the player's own.
bool readOptions(BinaryObjectReader& r, BodyLoad& load) {
    int32_t kept[kMissionKeptCount];
    for (int i = 0; i < kMissionKeptCount; ++i) kept[i] = gSettings.getInt(kMissionKeptOptions[i]);
    if (!gSettings.readSection(r, kSectionOptions, load.applyOptions)) return false;
    if (isMissionType(load.type))
        for (int i = 0; i < kMissionKeptCount; ++i) gSettings.setInt(kMissionKeptOptions[i], kept[i]);
    gPlayMode = uint8_t(gSettings.getInt(kSettingPlayMode));
    gGameClock.savedSeconds = int32_t(get32(load.header + kHeaderPlayingTime));
    gGameClock.startTick = GetTicks();
    for (int32_t& flags : gUnitTypeRestrictions) r.readLong(&flags);
    return true;
}

void readTeams(BinaryObjectReader& r, BodyLoad& load) {
    ResetTeams();
    for (int team = 0; team < kPlayerTeamCount; ++team) {
        TeamRecord& record = gTeams[team];
        BlockReader io(r);
        visitTeamBlock(io, record, load.refs[team]);
        std::memset(record.reserved, 0xFF, sizeof record.reserved);
        if (record.kind > kTeamEliminated || record.clan > kMaxClan) r.fail(StreamError::BadValue);
        const bool clanNine = record.clan == kMaxClan;
        const int low = clanNine ? kClanNineFirstLayout : 0, high = clanNine ? kClanNineLastLayout : kLastOtherLayout;
        if (record.view_setting < low || record.view_setting > high) record.view_setting = int16_t(low);
    }
}

bool readTurn(BinaryObjectReader& r) {
    uint8_t turnTeam = 0, localTeam = 0;
    r.readByte(&turnTeam);
    r.readByte(&localTeam);
    int32_t turnNumber = 0;
    r.readLong(&turnNumber);
    const int16_t savedState = r.readShortValue();
    const int16_t windStrength = r.readShortValue(), windDirection = r.readShortValue();
    const int16_t windTimer = r.readShortValue();
    if (r.hasError()) return false;
    // The turn team of turn-based play must name a team (an eliminated one is passed over by
    // the round loop), and the local team always must: a file that names an empty slot would
    // resume a turn nobody can play.
    if (turnTeam >= kPlayerTeamCount || localTeam >= kPlayerTeamCount || gTeams[localTeam].kind == kTeamNone ||
        (gPlayMode == kPlayTurnBased && gTeams[turnTeam].kind == kTeamNone)) {
        r.fail(StreamError::BadValue);
        gTeamIndexRefused = true;
        return false;
    }
    gTurnTeam = turnTeam;
    gLocalTeam = localTeam;
    gTurnNumber = turnNumber;
    gSavedGameState = savedState;
    gWindStrength = uint8_t(windStrength);
    gWindDirection = uint8_t(windDirection);
    gWindTimer = windTimer;
    return true;
}

// The world is loaded first: its size gives the grids'.
void readSquareGrids(BinaryObjectReader& r, const BodyLoad& load) {
    LoadWorld(load.header[kHeaderWorld]);
    for (MapByteGrid* grid : {&gSquareDeposit, &gSquareTeamBits})
        for (int x = 0; x < gMapWidth; ++x) r.read((*grid)[x], size_t(gMapHeight));
}

// The preferences: a mission keeps the player's own.
bool readPreferences(BinaryObjectReader& r, const BodyLoad& load) {
    int32_t preferences[kPreferenceRowCount];
    for (int i = 0; i < kPreferenceRowCount; ++i) preferences[i] = gSettings.getInt(kSettingRememberPassword + i);
    if (!gSettings.readSection(r, kSectionPreferences, true)) return false;
    if (isMissionType(load.type))
        for (int i = 0; i < kPreferenceRowCount; ++i) gSettings.setInt(kSettingRememberPassword + i, preferences[i]);
    return true;
}

// The units, then the census counted from them and a mission's automation.
bool readUnits(BinaryObjectReader& r, const BodyLoad& load) {
    for (int team = 0; team < kPlayerTeamCount; ++team) gUnitCatalogues[team].read(r);
    ResetUnitQueues();
    for (SmartList* list : kSavedLists) ReadUnitList(*list, r);
    gUnitsById.read(r);
    gUnitsBySquare.read(r);
    ClearUnitList(gStartMarkers);
    if (r.hasError()) return false;

    for (UnitCensus& census : gUnitCensus) census.clear();
    for (SmartList* list : kCensusLists)
        for (ListNode* node = list->head(); node; node = node->nextNode()) {
            const UNITINFO* unit = unitOf(node);
            if (unit->unit_id != 0 && unit->team < kTeamSlotCount) gUnitCensus[unit->team].addUnit(unit->unit_type);
        }
    if (isScriptedMission(load.type)) {
        SetMissionUnitAutomation(gBuildingUnits);
        SetMissionUnitAutomation(gMobileUnits);
        SetMissionUnitAutomation(gAirEffectUnits);
    }
    return true;
}

bool readMineralDeposits(BinaryObjectReader& r) {
    gMineralDeposits.clear();
    if (!ReadMineralDeposits(r)) return false;
    for (int team = 0; team < kPlayerTeamCount; ++team) gTeams[team].catalogue = &gUnitCatalogues[team];
    return true;
}

// Team kinds at this machine (no bytes of the file): each team's saved kind is kept for the
// team maps' block, which holds the maps of the teams saved as present.
void takeTeamKinds(BodyLoad& load) {
    const uint8_t* header = load.header;
    bool localChosen = false;
    char name[kSaveTeamNameSize];
    for (int team = 0; team < kPlayerTeamCount; ++team) {
        TeamRecord& record = gTeams[team];
        load.savedKinds[team] = record.kind;
        if (record.kind != kTeamNone) {
            const int playerKind = gSettings.getInt(kSettingRedTeamPlayer + team);
            if (gRemotePlay) {
                record.kind = uint8_t(playerKind);
                if (record.kind == kTeamLocalHuman) {
                    gLocalTeam = uint8_t(team);
                    copyField(name, reinterpret_cast<const char*>(header + kHeaderTeamNames + team * kSaveTeamNameSize),
                              sizeof name);
                    gSettings.setText(kSettingPlayerName, name);
                }
            } else if (load.type == kFileMultiplayerScenario) {
                record.kind = uint8_t(playerKind);
                if (record.kind == kTeamLocalHuman && !localChosen) {
                    gLocalTeam = uint8_t(team);
                    localChosen = true;
                }
            } else if (record.kind == kTeamLocalHuman) {
                if (load.type != kFileHotSeat && gSettings.getText(kSettingPlayerName, name, sizeof name))
                    gSettings.setText(kSettingRedTeamName + team, name);
            } else if (record.kind == kTeamComputer) {
                gSettings.setText(kSettingRedTeamName + team, kTeamColourNames[team]);
            } else if (record.kind == kTeamRemoteHuman) {
                record.kind = kTeamLocalHuman;
            }
            if (record.kind > kTeamEliminated) record.kind = kTeamNone;  // a damaged player setting
        }
        gSettings.setInt(kSettingRedTeamPlayer + team, record.kind);
    }
    gControlPanel.reset(load.panelLayoutSix ? kControlPanelLayoutSix : gTeams[gLocalTeam].view_setting);
    AllocateTeamMaps();
}

// A team saved as present but not playing at this machine: its maps are read past and its
// units leave the game.
bool readTeamMaps(BinaryObjectReader& r, const BodyLoad& load) {
    for (int team = 0; team < kPlayerTeamCount; ++team) {
        if (load.savedKinds[team] == kTeamNone) continue;
        const bool present = gTeams[team].kind != kTeamNone;
        if (!readTeamGrids(r, gTeams[team], present)) return false;
        if (present) {
            if (!gTeamLayers[team].read(r)) return false;
            continue;
        }
        TeamCoverageLayers discard;
        if (!discard.read(r)) return false;
        removeTeamUnits(team);
        if (gReactionTeam == team) gReactionTeam = int16_t((team + 1) % kPlayerTeamCount);
    }
    return true;
}

bool readAllGroups(BinaryObjectReader& r) {
    readGroups(r, false);
    for (int key = kNumberKeyGroupCount - 1; key >= 0; --key) {
        const uint16_t id = uint16_t(r.readShortValue());
        UNITINFO* unit = id ? gUnitsById.findUnit(id) : nullptr;
        gNumberKeyGroups[key] = unit ? unit->group : nullptr;
    }
    readGroups(r, true);
    return !r.hasError();
}

// A multiplayer scenario's computer players start afresh: the file holds none for them.
bool readComputerPlayers(BinaryObjectReader& r, const BodyLoad& load) {
    if (load.type == kFileMultiplayerScenario) ResetComputerPlayers();
    else LoadComputerPlayers(r);
    return !r.hasError();
}

// What follows from the whole body: the teams' maps rebuilt, the team blocks' references
// resolved, the quick-save slot, the weakened scenario's units, the objectives.
void finishBodyLoad(const BodyLoad& load) {
    InvalidateMapView();
    RebuildTeamMaps(gAllSquaresVisible != 0, false);
    ForgetReactionMovers();  // the rebuild spots every unit again; none of them moved
    for (int team = 0; team < kPlayerTeamCount; ++team) {
        TeamRecord& record = gTeams[team];
        for (int i = 0; i < kBookmarkCount; ++i)
            record.bookmarks[i].followedUnit = findReference(load.refs[team].bookmarks[i]);
        record.saved_selection = findReference(load.refs[team].selection);
    }
    gSelectedUnit = nullptr;
    if (!isScriptedMission(load.header[kHeaderType])) gQuickSaveSlot = load.slot;
    if (load.type == kFileScenario && load.slot == kWeakenedScenario) {
        for (SmartList* list : kCensusLists)
            for (ListNode* node = list->head(); node; node = node->nextNode()) {
                UNITINFO* unit = unitOf(node);
                if (unit->team == gLocalTeam && unit->hits > 0)
                    unit->hits = uint8_t((unit->max_hits & 0xFF) / kHitsDivisor);
            }
    }
    ResetObjectives();
}

/** The body of a loaded game from its stream, block by block as writeBody wrote it; false
 *  when the stream is damaged. */
bool readBody(BinaryObjectReader& r, const uint8_t* header, int slot, int type, bool applyOptions,
              bool panelLayoutSix) {
    BodyLoad load{header, slot, type, applyOptions, panelLayoutSix, {}, {}};
    if (!readOptions(r, load)) return false;
    readTeams(r, load);
    if (!readTurn(r)) return false;
    readSquareGrids(r, load);
    if (!readPreferences(r, load)) return false;
    if (!readUnits(r, load)) return false;
    if (!readMineralDeposits(r)) return false;
    takeTeamKinds(load);
    if (!readTeamMaps(r, load)) return false;
    if (!readAllGroups(r) || !LoadMessageLog(r)) return false;
    if (!readComputerPlayers(r, load)) return false;
    finishBodyLoad(load);
    return true;
}

}  // namespace

const char* SaveFileExtension(int type) {
    return type >= 0 && type < kGameFileTypeCount ? kExtensions[type] : kExtensions[kFileCustom];
}

std::string SaveFileName(int slot, int type) {
    return "save" + std::to_string(slot) + "." + SaveFileExtension(type);
}

int SaveFileType() {
    const int type = gSettings.getInt(kSettingGameFileType);
    switch (type) {
        case kFileTraining:
        case kFileCampaign:
        case kFileScenario:
            return kFileCustom;
        case kFileMultiplayerScenario:
            if (gRemotePlay) return kFileMultiplayer;
            return gHotSeatPlayers ? kFileHotSeat : kFileCustom;
        default:
            return type;
    }
}

uint8_t SavedTeamKind(int fileType, int slot, uint8_t kind) {
    if (kind == kTeamNone) return kind;
    if (fileType == kFileDemo) return kTeamComputer;
    if ((fileType == kFileTraining || fileType == kFileCampaign || fileType == kFileScenario) && slot >= 1 &&
        kind == kTeamLocalHuman)
        return kTeamComputer;
    return kind;
}

void BuildSaveHeader(uint8_t* h, const char* fileName, const char* description, const uint8_t savedKinds[6]) {
    std::memset(h, 0, kSaveHeaderSize);
    put16(h + kHeaderVersion, kSaveVersion);
    const bool diagnostic = fileName && std::strcmp(fileName, kDiagnosticSaveName) == 0;
    h[kHeaderType] = uint8_t(diagnostic ? kFileDiagnostic : gSettings.getInt(kSettingGameFileType));
    copyField(reinterpret_cast<char*>(h + kHeaderDescription), description, kSaveDescriptionSize);
    h[kHeaderWorld] = uint8_t(gSettings.getInt(kSettingWorld));
    put16(h + kHeaderMission, uint16_t(gMissionNumber));
    for (int team = 0; team < kPlayerTeamCount; ++team) {
        h[kHeaderTeamKinds + team] = savedKinds[team];
        h[kHeaderTeamClans + team] = gTeams[team].clan;
        if (savedKinds[team] == kTeamNone) continue;
        char name[kSaveTeamNameSize] = {};
        gSettings.getText(kSettingRedTeamName + team, name, sizeof name);
        copyField(reinterpret_cast<char*>(h + kHeaderTeamNames + team * kSaveTeamNameSize), name, kSaveTeamNameSize);
    }
    uint32_t number = gRemotePlay ? uint32_t(gGameNumber) : uint32_t(sysCalendarSeconds());
    for (const char* c = fileName; c && *c; ++c) number += uint8_t(*c);
    put32(h + kHeaderGameNumber, number);
    h[kHeaderOpponent] = uint8_t(gSettings.getInt(kSettingOpponent));
    put16(h + kHeaderTimer, uint16_t(gSettings.getInt(kSettingTimer)));
    put16(h + kHeaderEndTurn, uint16_t(gSettings.getInt(kSettingEndturn)));
    put16(h + kHeaderPauseMaxTime, uint16_t(gSettings.getInt(kSettingPauseMaxTime)));
    h[kHeaderPlayMode] = uint8_t(gSettings.getInt(kSettingPlayMode));
    h[kHeaderLineOfSight] = uint8_t(gSettings.getInt(kSettingLineOfSight));
    put32(h + kHeaderPlayingTime, uint32_t(gGameClock.elapsedSeconds()));
}

bool SaveGame(const char* fileName, const char* description, bool announce) {
    // A plain file name of the program folder only: a name can come with a network save
    // request, and no save may be written outside the folder.
    if (!fileName || !*fileName || std::strpbrk(fileName, "/\\:") || std::strstr(fileName, "..")) return false;
    const std::string target = programPath(fileName);
    const std::string temporary = target + kTemporarySuffix;
    BinaryObjectWriter writer;
    if (!writer.open(temporary.c_str())) {
        // Nothing of the game was touched; the player's own save says it failed.
        if (announce) ShowMessage(kSaveFailedText, 2, 1, 1, 0);
        return false;
    }

    // The placeholders are out of the game while it is written; the selection follows them.
    const bool placementSelected = gPlacementUnit.isNotNull() && gSelectedUnit.get() == gPlacementUnit.get();
    KeptPlaceholder placement = takeOut(gPlacementUnit);
    KeptPlaceholder factoryExit;
    if (gFactoryExitPending) factoryExit = takeOut(gFactoryExitUnit);
    SaveTeamView(gLocalTeam);

    // The kinds as saved go into the header and the team blocks; the live ones come back.
    const int fileType = std::strcmp(fileName, kDiagnosticSaveName) == 0 ? int(kFileDiagnostic)
                                                                        : gSettings.getInt(kSettingGameFileType);
    uint8_t liveKinds[kPlayerTeamCount], savedKinds[kPlayerTeamCount];
    for (int team = 0; team < kPlayerTeamCount; ++team) {
        liveKinds[team] = gTeams[team].kind;
        savedKinds[team] = SavedTeamKind(fileType, team, liveKinds[team]);
    }
    uint8_t header[kSaveHeaderSize];
    BuildSaveHeader(header, fileName, description, savedKinds);
    for (int team = 0; team < kPlayerTeamCount; ++team) gTeams[team].kind = savedKinds[team];
    writer.write(header, sizeof header);
    const bool written = writeBody(writer);
    for (int team = 0; team < kPlayerTeamCount; ++team) gTeams[team].kind = liveKinds[team];
    // Only a whole file replaces the slot.
    const bool saved = writer.close() && written && ReplaceDataFile(temporary.c_str(), target.c_str());
    if (!saved) RemoveDataFile(temporary.c_str());

    if (announce) {
        if (saved) gSoundManager.playVoice(kSavedVoice, kSavedVoice, 0);
        else ShowMessage(kSaveFailedText, 2, 1, 1, 0);
    }
    putBack(placement, gPlacementUnit, true);
    if (placementSelected) gSelectedUnit = gPlacementUnit;
    if (gFactoryExitPending) putBack(factoryExit, gFactoryExitUnit, false);
    if (gRemotePlay) gFrameStartTick = GetTicks();
    return saved;
}

bool ReadSaveHeader(int slot, int type, uint8_t* header, bool applyOptions) {
    std::vector<uint8_t> bytes;
    if (!readWholeFile(programPath(SaveFileName(slot, type)), bytes) || bytes.size() < kSaveHeaderSize) return false;
    std::memcpy(header, bytes.data(), kSaveHeaderSize);
    if (get16(header + kHeaderVersion) != kSaveVersion) return false;
    // The file's texts end within their fields, whatever the file holds.
    header[kHeaderDescription + kSaveDescriptionSize - 1] = 0;
    for (int team = 0; team < kPlayerTeamCount; ++team)
        header[kHeaderTeamNames + size_t(team + 1) * kSaveTeamNameSize - 1] = 0;
    if (type == kFileMultiplayerScenario)
        for (int team = 0; team < kPlayerTeamCount; ++team)
            gSettings.setInt(kSettingRedTeamPlayer + team, header[kHeaderTeamKinds + team]);
    if (applyOptions) {
        BinaryObjectReader reader;
        reader.openMemory(bytes.data() + kSaveHeaderSize, bytes.size() - kSaveHeaderSize);
        gSettings.readSection(reader, kSectionOptions, true);
        reader.close();
    }
    return true;
}

bool CheckSavedGame(int slot, int type) {
    std::vector<uint8_t> bytes;
    if (!readWholeFile(programPath(SaveFileName(slot, type)), bytes)) return false;
    if (bytes.size() < kSaveHeaderSize) return false;
    if (get16(bytes.data() + kHeaderVersion) != kSaveVersion) {
        ShowMessage(kWrongSaveVersionText, 2, 1, 1, 0);
        return false;
    }
    return headerIsSound(bytes.data()) && bytes.size() > kSaveHeaderSize;
}

int LoadGame(int slot, int type, bool applyOptions, bool panelLayoutSix) {
    std::vector<uint8_t> bytes;
    if (!readWholeFile(programPath(SaveFileName(slot, type)), bytes)) return 0;
    return LoadGameFromBytes(bytes.data(), bytes.size(), slot, type, applyOptions, panelLayoutSix);
}

int LoadGameFromBytes(const uint8_t* data, size_t size, int slot, int type, bool applyOptions, bool panelLayoutSix) {
    if (!data || size < kSaveHeaderSize) return 0;
    const uint8_t* header = data;
    if (get16(header + kHeaderVersion) != kSaveVersion) {
        ShowMessage(kWrongSaveVersionText, 2, 1, 1, 0);
        return 0;
    }
    if (!headerIsSound(header)) return 0;

    char text[kSaveTeamNameSize];
    if (!gRemotePlay) {
        for (int team = 0; team < kPlayerTeamCount; ++team) {
            copyField(text, reinterpret_cast<const char*>(header + kHeaderTeamNames + team * kSaveTeamNameSize),
                      sizeof text);
            gSettings.setText(kSettingRedTeamName + team, text);
        }
    }
    const int fileType = header[kHeaderType];
    gSettings.setInt(kSettingGameFileType, fileType);
    gMissionNumber = isScriptedMission(type) ? int16_t(slot) : int16_t(get16(header + kHeaderMission));
    for (int team = 0; team < kPlayerTeamCount; ++team)
        gSettings.setInt(kSettingRedTeamClan + team, header[kHeaderTeamClans + team]);

    BinaryObjectReader reader;
    reader.openMemory(data + kSaveHeaderSize, size - kSaveHeaderSize);
    // While the body is read the game is loading (the units' alerts keep quiet); the
    // caller's state comes back unless the load changed it.
    const int32_t state = gGameState;
    gGameState = kGameStateLoading;
    gTeamIndexRefused = false;
    const bool loaded = readBody(reader, header, slot, type, applyOptions, panelLayoutSix) && !reader.hasError();
    if (gGameState == kGameStateLoading) gGameState = state;
    reader.close();
    if (!loaded) {
        ClearGameWorld();
        if (gTeamIndexRefused) ShowMessage(kWrongSaveVersionText, 2, 1, 1, 0);
        return 0;
    }
    return 1;
}

void SetMissionUnitAutomation(SmartList& list) {
    const auto listed = [](const int32_t* begin, const int32_t* end, int32_t type) {
        return std::find(begin, end, type) != end;
    };
    for (ListNode* node = list.head(); node; node = node->nextNode()) {
        UNITINFO* unit = unitOf(node);
        if (unit->unit_id == 0 || unit->team >= kTeamSlotCount) continue;
        const UnitValues* values = gUnitCatalogues[unit->team].currentValues(unit->unit_type);
        const bool fights = values && values->attack > 0 && values->speed > 0;
        const bool alwaysFire = listed(std::begin(kAlwaysFireTypes), std::end(kAlwaysFireTypes), unit->unit_type);
        const bool holdFire = listed(std::begin(kHoldFireTypes), std::end(kHoldFireTypes), unit->unit_type);
        if (IsComputerTeam(unit->team)) {
            unit->auto_move = fights ? 2 : 0;
            unit->auto_fire = alwaysFire ? 3 : holdFire ? 0 : 2;
        } else {
            unit->auto_move = fights ? 0 : 1;
            unit->auto_fire = alwaysFire ? 3 : holdFire ? 1 : gPlayMode == kPlayRealTime ? 2 : 1;
        }
    }
}

bool IsSaveSlot(int slot) { return slot >= 1 && slot <= kSaveSlotCount; }

bool SaveGameToSlot(int slot, const char* description) {
    if (!IsSaveSlot(slot)) return false;
    return SaveGame(SaveFileName(slot, kFileMultiplayer).c_str(), description, true);
}

void WriteDiagnosticSave() { SaveGame(kDiagnosticSaveName, "debug save", false); }
