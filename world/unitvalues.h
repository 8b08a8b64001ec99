/** @file unitvalues.h The upgradeable values of one unit type for one team (UnitValues) and
 *  one team's economy totals (Complex), both persistent objects with a binary and a text
 *  form. Every unit points to the UnitValues it was built with; upgrades and clan changes
 *  replace a team's object of a type by a changed copy, so older units keep their values.
 *  Both are reached through the team's UnitCatalogue (unitcatalogue.h). Main thread. */
#pragma once
#include <cstdint>

#include "core/registry.h"

/** Upgradeable attributes by index (the order of research topics and upgrade targets). */
enum UnitAttribute : int {
    kAttributeAttack = 0,
    kAttributeRounds = 1,
    kAttributeRange = 2,
    kAttributeShields = 3,
    kAttributeArmor = 4,
    kAttributeHits = 5,
    kAttributeSpeed = 6,
    kAttributeScan = 7,
};
/** Number of upgradeable attributes. */
constexpr int kUpgradeAttributeCount = 8;

/** The class id registered for "UnitValues". */
extern uint16_t gUnitValuesClassId;
/** The class id registered for "Complex". */
extern uint16_t gComplexClassId;

/** The values of one unit type as one team has them. */
class UnitValues : public TextFileObject {
public:
    /** The experience multiplier of a new object. */
    static constexpr int16_t kDefaultExperienceMultiplier = 10;
    /** Size of the binary form. */
    static constexpr int kBinarySize = 37;

    /** Every value 0 but the experience multiplier (10). */
    UnitValues() = default;
    /** A copy of every value; a new object to any stream. */
    UnitValues(const UnitValues& other) = default;
    ~UnitValues() override = default;

    /** The attribute of an index (UnitAttribute); any other index gives `hits`. */
    int16_t& attribute(int index);
    int16_t attribute(int index) const { return const_cast<UnitValues*>(this)->attribute(index); }
    /** True when none of hits, armor, shields, attack, speed, range, rounds and scan is
     *  below the other's. */
    bool isAtLeast(const UnitValues& other) const;

    uint16_t getClassId() const override { return gUnitValuesClassId; }
    void readBinary(BinaryObjectReader& reader) override;
    void writeBinary(BinaryObjectWriter& writer) override;
    void readText(TextStructure& structure) override;
    void writeText(TextObjectWriter& writer) override;

    int16_t turns = 0;                  ///< turns to build
    int16_t armor = 0;
    int16_t range = 0;
    int16_t rounds = 0;
    uint8_t move_and_fire = 0;          ///< flag
    int16_t scan = 0;
    int16_t storage = 0;
    int16_t training = 0;
    int16_t attack_radius = 0;
    int16_t agent_adjust = 0;
    int16_t power = 0;                  ///< produced (positive) or used (negative)
    int16_t experience_multiplier = kDefaultExperienceMultiplier;
    int32_t missionFlags = 0;           ///< bit set
    int16_t attack = 0;
    int16_t shields = 0;
    int16_t hits = 0;
    int16_t speed = 0;
    int16_t build_cost_per_turn = 0;    ///< material used per turn of building
};

/** Production, consumption, storage and capacity of raw material or of gold. */
struct ResourceLedger {
    /** Storage is kept in 1/1280 of a unit. */
    static constexpr int32_t kStorageUnit = 1280;

    int16_t production = 0;     ///< per turn
    int16_t consumption = 0;    ///< per turn
    int32_t lastStorage = 0;    ///< storage as last spread over the storage buildings
    int32_t storage = 0;        ///< current storage in 1/1280 units
    int16_t capacity = 0;       ///< capacity of the storage buildings, in whole units

    /** A rate of a building: rate <= 0 adds rate x sign to production, a positive rate
     *  takes rate x sign from consumption. */
    void addRate(int16_t rate, int16_t sign);
    /** Production, consumption and capacity 0; storage keeps only its part below one whole
     *  unit. */
    void reset();
};

/** The totals of a Complex that a network update carries. */
struct ComplexTotals {
    ResourceLedger material;
    ResourceLedger gold;
    int16_t power_consumption = 0;
    int16_t power_production = 0;
    int16_t power_capacity = 0;
    int16_t usable_power = 0;
    int16_t mine_construction = 0;
};

/** One team's economy totals. */
class Complex : public TextFileObject {
public:
    /** Size of the binary form. */
    static constexpr int kBinarySize = 38;

    Complex() = default;
    Complex(const Complex& other) = default;
    ~Complex() override = default;

    /** Takes both ledgers, the four power values and the mines under construction from a
     *  network update; the flags, the spare value and `buildings` stay. */
    void assignTotals(const ComplexTotals& totals);

    uint16_t getClassId() const override { return gComplexClassId; }
    void readBinary(BinaryObjectReader& reader) override;
    void writeBinary(BinaryObjectWriter& writer) override;
    void readText(TextStructure& structure) override;
    void writeText(TextObjectWriter& writer) override;

    ResourceLedger material;
    ResourceLedger gold;
    int16_t power_consumption = 0;   ///< used by the team's buildings
    int16_t power_production = 0;
    int16_t power_capacity = 0;      ///< what the team's generators can give
    int16_t usable_power = 0;        ///< available to the team, at most power_capacity
    uint8_t flag1 = 0;               ///< 0 after construction and after reading
    uint8_t flag2 = 0;
    int16_t mine_construction = 0;   ///< mines under construction
    int16_t spare_value = 0;         ///< not persisted
    int16_t buildings = 0;           ///< number of buildings
};
