/** @file enums.h Enum tables of the text object format: each kind of enum-typed field
 *  (unit type, team, orders, state, ...) has one table of names and 16-bit values, kept
 *  sorted by name for reading and by value for writing. The global tables are built by
 *  static initialisers before any other game object (so other initialisers may fill them)
 *  and live for the whole program. The order, state, team and unit-type tables come
 *  filled; the others start empty (every value then writes as "UNKNOWN" and reads as 0)
 *  until the module owning those values adds its names. Main thread. */
#pragma once
#include <cstdint>
#include <string>

#include "core/arrays.h"

/** A name and value of a fixed enum list (the data files of the filled tables). */
struct EnumName {
    int16_t value;
    const char* name;
};

/** One name and its value. */
class EnumEntry : public SmartObject {
public:
    EnumEntry(const char* name, int16_t value);
    EnumEntry(const EnumEntry& other);
    ~EnumEntry() override = default;

    const char* name() const { return fText.c_str(); }
    int16_t value() const { return fValue.value(); }
    const CharSortKey& nameKey() const { return fName; }
    const ShortSortKey& valueKey() const { return fValue; }

private:
    std::string fText;
    CharSortKey fName;
    ShortSortKey fValue;
};

/** The entries of a table ordered by value. */
class EnumsSortedByValue : public SortedArray {
public:
    explicit EnumsSortedByValue(int16_t growStep) : SortedArray(growStep) {}
    const SortKey& keyOf(SmartObject* item) const override;
};

/** The entries of a table ordered by name (case-sensitive byte order), with the same
 *  entries ordered by value. */
class EnumsSortedByName : public SortedArray {
public:
    explicit EnumsSortedByName(int16_t growStep) : SortedArray(growStep), fByValue(growStep) {}
    /** A table filled from a list of names and values. */
    EnumsSortedByName(int16_t growStep, const EnumName* names, int count);
    /** A table filled from a list of names whose values are their indexes. */
    EnumsSortedByName(int16_t growStep, const char* const* names, int count);
    const SortKey& keyOf(SmartObject* item) const override;

    /** Adds a name with its value; false when the name is already in the table or the
     *  table is full. */
    bool add(const char* name, int16_t value);
    /** The value of exactly this name (case-sensitive); false when it is not in the table. */
    bool valueOf(const char* name, int16_t* value) const;
    /** The name of a value, or null when the value has no entry. */
    const char* nameOf(int16_t value) const;
    const EnumsSortedByValue& byValue() const { return fByValue; }

private:
    EnumsSortedByValue fByValue;
};

/** The global tables, by the fields that use them. */
extern EnumsSortedByName gUnitTypeEnum;        ///< unit_type, explosion_id, type
extern EnumsSortedByName gTeamEnum;            ///< team, original_team
extern EnumsSortedByName gSoundEnum;           ///< sound
extern EnumsSortedByName gOrdersEnum;          ///< orders, prior_orders
extern EnumsSortedByName gStateEnum;           ///< state, prior_state
extern EnumsSortedByName gLayingStateEnum;     ///< laying_state
extern EnumsSortedByName gCursorEnum;          ///< cursor
extern EnumsSortedByName gResearchTopicEnum;   ///< research_topic
extern EnumsSortedByName gAutoMoveEnum;        ///< auto_move
extern EnumsSortedByName gAutoFireEnum;        ///< auto_fire

/** The unit orders 0-26 and the unit states (ordernames.cpp). */
extern const EnumName kOrderNames[];
extern const int kOrderNameCount;
extern const EnumName kStateNames[];
extern const int kStateNameCount;
/** The teams 0-6. */
extern const EnumName kTeamNames[];
extern const int kTeamNameCount;

/** Adds every name of a list to a table. */
void FillEnumTable(EnumsSortedByName& table, const EnumName* names, int count);
