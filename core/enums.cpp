// Enum tables of the text object format: each kind of enum-typed field.
#include "core/enums.h"

#include "core/resourceids.h"

EnumEntry::EnumEntry(const char* name, int16_t value) : fText(name ? name : ""), fName(nullptr), fValue(value) {
    fName.setText(fText.c_str());
}

EnumEntry::EnumEntry(const EnumEntry& other) : EnumEntry(other.name(), other.value()) {}

const SortKey& EnumsSortedByValue::keyOf(SmartObject* item) const {
    return static_cast<EnumEntry*>(item)->valueKey();
}

const SortKey& EnumsSortedByName::keyOf(SmartObject* item) const { return static_cast<EnumEntry*>(item)->nameKey(); }

bool EnumsSortedByName::add(const char* name, int16_t value) {
    if (!name || findIndex(CharSortKey(name)) >= 0) return false;
    SmartPointer entry(new EnumEntry(name, value));
    if (insertSorted(entry) < 0) return false;
    if (fByValue.insertSorted(entry) < 0) {
        removeAt(findIndex(CharSortKey(name)));
        return false;
    }
    return true;
}

bool EnumsSortedByName::valueOf(const char* name, int16_t* value) const {
    auto* entry = static_cast<EnumEntry*>(find(CharSortKey(name ? name : "")));
    if (!entry) return false;
    *value = entry->value();
    return true;
}

const char* EnumsSortedByName::nameOf(int16_t value) const {
    auto* entry = static_cast<EnumEntry*>(fByValue.find(ShortSortKey(value)));
    return entry ? entry->name() : nullptr;
}

void FillEnumTable(EnumsSortedByName& table, const EnumName* names, int count) {
    for (int i = 0; i < count; ++i) table.add(names[i].name, names[i].value);
}

EnumsSortedByName::EnumsSortedByName(int16_t growStep, const EnumName* names, int count)
    : EnumsSortedByName(growStep) {
    FillEnumTable(*this, names, count);
}

EnumsSortedByName::EnumsSortedByName(int16_t growStep, const char* const* names, int count)
    : EnumsSortedByName(growStep) {
    for (int i = 0; i < count; ++i) add(names[i], int16_t(i));
}

namespace {

/** Grow steps of the tables. */
constexpr int16_t kLargeTableStep = 5;
constexpr int16_t kSmallTableStep = 1;

}  // namespace

// Built before the default-priority initialisers of other files, so that those may fill
// the tables that start empty.
#define QEL2_EARLY_INIT __attribute__((init_priority(1000)))

// The unit types are named by the fixed names of their sprite resources (unit type n has
// its sprites at id n): unique words, so that human and alien types with the same display
// name stay apart in text files.
QEL2_EARLY_INIT EnumsSortedByName gUnitTypeEnum(kLargeTableStep, kResourceNameTable, kUnitTypeCount);
QEL2_EARLY_INIT EnumsSortedByName gTeamEnum(kSmallTableStep, kTeamNames, kTeamNameCount);
QEL2_EARLY_INIT EnumsSortedByName gSoundEnum(kSmallTableStep);
QEL2_EARLY_INIT EnumsSortedByName gOrdersEnum(kLargeTableStep, kOrderNames, kOrderNameCount);
QEL2_EARLY_INIT EnumsSortedByName gStateEnum(kLargeTableStep, kStateNames, kStateNameCount);
QEL2_EARLY_INIT EnumsSortedByName gLayingStateEnum(kSmallTableStep);
QEL2_EARLY_INIT EnumsSortedByName gCursorEnum(kSmallTableStep);
QEL2_EARLY_INIT EnumsSortedByName gResearchTopicEnum(kSmallTableStep);
QEL2_EARLY_INIT EnumsSortedByName gAutoMoveEnum(kSmallTableStep);
QEL2_EARLY_INIT EnumsSortedByName gAutoFireEnum(kSmallTableStep);
