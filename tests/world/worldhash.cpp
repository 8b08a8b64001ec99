#include "tests/world/worldhash.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "ai/aifrontend.h"
#include "core/objectstream.h"
#include "world/coverage.h"
#include "world/deposits.h"
#include "world/mapstate.h"
#include "world/mining.h"
#include "world/pathrequest.h"
#include "world/reactions.h"
#include "world/teamlayers.h"
#include "world/teams.h"
#include "world/unitcatalogue.h"
#include "world/unitlists.h"
#include "world/unitmovement.h"
#include "world/worldrandom.h"

namespace {

// The global lists in their saved order.
SmartList* const kSavedLists[] = {&gGroundCoverUnits, &gMobileUnits, &gBuildingUnits, &gAirEffectUnits,
                                  &gEffectUnits, &gFireQueue};

// One integer field of the kit's form, read or written by the visitor.
class Writer {
public:
    explicit Writer(BinaryObjectWriter& writer) : fWriter(writer) {}
    void u8(uint8_t& v) { fWriter.writeByte(v); }
    void i16(int16_t& v) { fWriter.writeShort(v); }
    void i32(int32_t& v) { fWriter.writeLong(v); }
    void bytes(std::vector<uint8_t>& v) {
        fWriter.writeLong(int32_t(v.size()));
        if (!v.empty()) fWriter.write(v.data(), v.size());
    }
    void catalogue(UnitCatalogue* catalogue) {
        fWriter.writeByte(catalogue ? 1 : 0);
        if (catalogue) catalogue->write(fWriter);
    }
    void units(SmartList& list) { WriteUnitList(list, fWriter); }
    template <class Saved>
    void saved(Saved& saved) { saved.write(fWriter); }
    void deposits() { WriteMineralDeposits(fWriter); }

private:
    BinaryObjectWriter& fWriter;
};

class Reader {
public:
    explicit Reader(BinaryObjectReader& reader) : fReader(reader) {}
    void u8(uint8_t& v) { fReader.readByte(&v); }
    void i16(int16_t& v) { fReader.readShort(&v); }
    void i32(int32_t& v) { fReader.readLong(&v); }
    // Coverage counts are rebuilt from the units after a load; the saved ones are only
    // compared through the hash, so they are read and dropped.
    void bytes(std::vector<uint8_t>&) {
        uint32_t size = 0;
        fReader.readLong(&size);
        if (size == 0 || !fReader.checkCount(size, 1)) return;
        std::vector<uint8_t> skipped(size);
        fReader.read(skipped.data(), size);
    }
    void catalogue(UnitCatalogue* catalogue) {
        uint8_t present = 0;
        fReader.readByte(&present);
        if (present && catalogue) catalogue->read(fReader);
    }
    void units(SmartList& list) { ReadUnitList(list, fReader); }
    template <class Saved>
    void saved(Saved& saved) { saved.read(fReader); }
    void deposits() { ReadMineralDeposits(fReader); }

private:
    BinaryObjectReader& fReader;
};

// The game fields of a team record (its view, bookmarks and selection belong to the screen).
template <class IO>
void visitTeamRecord(TeamRecord& r, IO& io) {
    io.u8(r.kind);
    io.u8(r.turn_ended);
    for (uint8_t& n : r.next_unit_number) io.u8(n);
    io.u8(r.clan);
    for (ResearchRecord& topic : r.research) {
        io.i16(topic.level);
        for (uint8_t& a : topic.amounts) io.u8(a);
        io.i16(topic.buildings);
        io.u8(topic.notice);
    }
    io.i16(r.score);
    io.i16(r.last_unit_id);
    for (int16_t& n : r.event_counts) io.i16(n);
    io.i16(r.gold_spent);
    for (int16_t& n : r.score_history) io.i16(n);
    for (int16_t& n : r.units_lost) io.i16(n);
    for (auto& row : r.upgrade_targets) {
        for (int16_t& n : row) io.i16(n);
    }
    io.i32(r.chosen_upgrade.attribute);
    io.i32(r.chosen_upgrade.unitType);
    io.i16(r.chosen_upgrade.cost);
    io.i16(r.upgrade_countdown);
    io.u8(r.paused);
    for (std::vector<uint8_t>* counts : {&r.sight_counts, &r.radar_counts, &r.sonar_counts, &r.agent_counts}) {
        io.bytes(*counts);
    }
}

template <class IO>
void visitGlobals(IO& io, uint32_t& seed) {
    io.i32(reinterpret_cast<int32_t&>(seed));
    io.u8(gWindStrength);
    io.u8(gWindDirection);
    io.i16(gWindTimer);
    io.i16(gReactionTeam);
    io.i32(gReactionTokenCount);
    io.u8(gReactionPending);
}

// The kit's whole form, in stream order, for the writer and the reader alike.
template <class IO>
void visitWorld(IO& io, uint32_t& seed) {
    visitGlobals(io, seed);
    for (TeamRecord& record : gTeams) {
        visitTeamRecord(record, io);
        io.catalogue(record.catalogue);
    }
    for (SmartList* list : kSavedLists) io.units(*list);
    io.saved(gUnitsBySquare);
    io.saved(gUnitsById);
    io.deposits();
    for (TeamCoverageLayers& layers : gTeamLayers) io.saved(layers);
    io.saved(gSquareTeamBits);
}

}  // namespace

bool WriteWorldState(const std::string& path) {
    BinaryObjectWriter writer;
    if (!writer.open(path.c_str())) return false;
    // A unit's sound is the looping sound it plays now, which every read of a unit clears
    // so that the sound starts again: not the world's state, so written as none (and put
    // back afterwards).
    std::vector<std::pair<UNITINFO*, uint8_t>> sounds;
    for (SmartList* list : kSavedLists) {
        for (ListNode* node = list->head(); node; node = node->nextNode()) {
            auto* unit = node->item.as<UNITINFO>();
            if (!unit || unit->sound == 0) continue;
            sounds.emplace_back(unit, unit->sound);
            unit->sound = 0;
        }
    }
    Writer io(writer);
    uint32_t seed = WorldRandomState();
    visitWorld(io, seed);
    for (const auto& [unit, sound] : sounds) unit->sound = sound;
    return writer.close();
}

void ClearWorldState() {
    ResetComputerPlayers();  // as a new or loaded game does: queued reminders hold their units
    ClearPathRequests();     // queued requests hold their units
    // A unit does not own its activation list or its pack: they go with the world.
    for (SmartList* list : kSavedLists) ReleaseUnitLinks(*list);
    gUnitsById.clear();  // groups left, references dropped
    for (SmartList* list : kSavedLists) ClearUnitList(*list);
    for (IndexedList& movers : gReactionMovers) movers.clear();
    gDrawOrderUnits.clear();
    gUnitsBySquare.clear();
    ResetMineralDeposits();
}

bool ReadWorldState(const std::string& path) {
    ClearWorldState();
    BinaryObjectReader reader;
    if (!reader.open(path.c_str())) return false;
    Reader io(reader);
    uint32_t seed = 0;
    visitWorld(io, seed);
    SeedWorldRandom(seed);
    const bool ok = !reader.hasError() && reader.remaining() == 0;
    reader.close();
    // The drawing order is the screen's and not saved: it is rebuilt from the lists.
    for (SmartList* list : {&gGroundCoverUnits, &gMobileUnits, &gBuildingUnits, &gEffectUnits}) {
        for (ListNode* node = list->head(); node; node = node->nextNode()) {
            auto* unit = node->item.as<UNITINFO>();
            if (!(unit->flags & kHovering) && !(unit->status & kStatusOffMap)) AddToDrawOrder(unit);
        }
    }
    RebuildTeamMaps(false, false);
    return ok;
}

uint64_t HashBytes(const std::string& bytes) {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (const char c : bytes) {
        hash ^= uint8_t(c);
        hash *= 0x100000001B3ull;
    }
    return hash;
}

uint64_t WorldStateHash(const std::string& path) {
    if (!WriteWorldState(path)) return 0;
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return HashBytes(bytes.str());
}

uint64_t NetworkWorldStateHash(const std::string& path) {
    struct Kept {
        uint8_t kind;
        int16_t countdown;
    };
    std::vector<Kept> kept;
    for (TeamRecord& team : gTeams) {
        kept.push_back({team.kind, team.upgrade_countdown});
        team.upgrade_countdown = 0;
        if (team.kind == kTeamLocalHuman) team.kind = kTeamRemoteHuman;
    }
    TeamRecord& aliens = gTeams[kTeamSlotCount - 1];
    if (aliens.kind == kTeamRemoteHuman) aliens.kind = kTeamNone;
    std::vector<uint8_t>* grids[] = {&aliens.sight_counts, &aliens.radar_counts, &aliens.sonar_counts,
                                     &aliens.agent_counts};
    std::vector<uint8_t> emptied[4];
    for (int g = 0; g < 4; ++g) {
        const bool zero = std::find_if(grids[g]->begin(), grids[g]->end(), [](uint8_t c) { return c != 0; }) ==
                          grids[g]->end();
        if (zero) grids[g]->swap(emptied[g]);
    }
    // A human team's combat footprints are kept by the machine it plays at only (they serve
    // the computer players): written as none.
    struct KeptFootprint {
        CombatFootprint* footprint;
        uint8_t known;
        uint32_t square;
    };
    std::vector<KeptFootprint> footprints;
    for (SmartList* list : kSavedLists) {
        for (ListNode* node = list->head(); node; node = node->nextNode()) {
            auto* unit = node->item.as<UNITINFO>();
            for (int t = 0; unit && t < kCombatTeamCount; ++t) {
                if (kept[size_t(t)].kind != kTeamLocalHuman && kept[size_t(t)].kind != kTeamRemoteHuman) continue;
                CombatFootprint& f = unit->combat_footprints[t];
                footprints.push_back({&f, f.known, f.square});
                f.known = 0;
                f.square = 0;
            }
        }
    }
    const uint64_t hash = WorldStateHash(path);
    for (const KeptFootprint& f : footprints) {
        f.footprint->known = f.known;
        f.footprint->square = f.square;
    }
    for (int g = 0; g < 4; ++g)
        if (!emptied[g].empty()) grids[g]->swap(emptied[g]);
    for (size_t t = 0; t < kept.size(); ++t) {
        gTeams[t].kind = kept[t].kind;
        gTeams[t].upgrade_countdown = kept[t].countdown;
    }
    return hash;
}
