// The two INI-style game-data texts: the clan definitions.
#include "core/clans.h"

#include <cctype>
#include <cstring>

#include "VRK/memory.h"
#include "core/resources.h"

// Reads clan definitions and sound volumes out of INI text loaded from resources. The IniFile
// keeps a current section and key, and the reading methods depend on it: findClan selects the
// section, a key lookup selects the line, and list reads then take one item after another. So
// hasUnit or hasUnitKey has to succeed before readBonus is called in a loop, and another lookup on
// the same object in between moves that position.
ClanAttributes gClanAttributes;
const char* (*gUnitTypeClanKey)(int unitType) = nullptr;

namespace {

const char* const kClanSections[kClanCount] = {"Clan ?", "Clan A", "Clan B", "Clan C", "Clan D",
                                                "Clan E", "Clan F", "Clan G", "Clan H", "Clan I"};
// The order must match ClanAttribute, since readBonus returns the position in this table as the
// attribute.
const char* const kAttributeNames[kClanNoAttribute] = {"turns", "hits",   "armor",   "attack", "reload", "speed",
                                                       "range", "rounds", "scan", "storage", "area",   "disable"};
constexpr const char* kAlienKeyPrefix = "Kryllax ";
constexpr const char* kVolumeSection = "Unit Volumes";
constexpr int kVolumeCount = 3;

bool equalNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    // True only if both texts ended together, so a mere prefix does not match.
    return *a == *b;
}

}  // namespace

bool LoadIniResource(IniFile& file, int resourceId) {
    // The old contents go first, so a missing resource leaves the file empty rather than stale.
    FreeIniFile(file);
    char* text = LoadTextResource(resourceId);
    if (!text) return false;
    bool ok = LoadIniBuffer(file, text, GetResourceSize(resourceId), 0);
    memFree(text);
    return ok;
}

std::string ClanUnitKey(const char* singularName, bool alienType, bool nameSharedWithHumanType) {
    std::string key = singularName ? singularName : "";
    return alienType && nameSharedWithHumanType ? kAlienKeyPrefix + key : key;
}

void ClanAttributes::load() { LoadIniResource(fIni, CLANATRB_ENGLISH); }

bool ClanAttributes::findClan(int clan) {
    // The range check comes before the table access, and a successful call leaves the clan's
    // section current for the reads that follow.
    return fIni.loaded && clan >= 0 && clan < kClanCount && FindIniSection(fIni, kClanSections[clan]);
}

void ClanAttributes::name(int clan, char* buffer, int size) {
    if (!findClan(clan) || !FindIniKey(fIni, "Name")) return;
    ReadIniListText(fIni, buffer, size);
}

void ClanAttributes::description(int clan, char* buffer, int size) {
    if (size <= 0) return;
    if (findClan(clan) && FindIniKey(fIni, "Text") && ReadIniListText(fIni, buffer, size)) return;
    // strncpy writes no terminator when the text fills the space, so the last byte is set by hand.
    std::strncpy(buffer, kNoClanDescription, size_t(size) - 1);
    buffer[size - 1] = '\0';
}

bool ClanAttributes::readLine(char* buffer, int size) { return fIni.loaded && ReadIniLine(fIni, buffer, size, false); }

int32_t ClanAttributes::gold(int clan) {
    int32_t value = 0;
    return findClan(clan) && ReadIniInt(fIni, "Gold", &value) ? value : 0;
}

bool ClanAttributes::allUnits(int clan, char* buffer, int size) {
    return findClan(clan) && FindIniKey(fIni, "All Units") && ReadIniListText(fIni, buffer, size);
}

bool ClanAttributes::hasUnit(int clan, int unitType) {
    const char* key = gUnitTypeClanKey ? gUnitTypeClanKey(unitType) : nullptr;
    // An empty key counts as no key, so such a type never matches.
    return key && *key && hasUnitKey(clan, key);
}

bool ClanAttributes::hasUnitKey(int clan, const char* key) { return findClan(clan) && FindIniKey(fIni, key); }

// An item is a signed number, a blank and an attribute name: "-5 Hits" gives amount -5 and
// attribute kClanHits, as case is ignored.
bool ClanAttributes::readBonus(int16_t* attribute, int16_t* amount) {
    if (!fIni.loaded || !ReadIniListText(fIni, fScratch, sizeof fScratch) || fScratch[0] == '\0') return false;
    const char* p = fScratch;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    int32_t value = 0;
    // Masking to 16 bits each round keeps a long digit string from overflowing the 32-bit value;
    // 70000 becomes 4464.
    for (; *p >= '0' && *p <= '9'; ++p) value = (value * 10 + (*p - '0')) & 0xFFFF;
    *amount = int16_t(negative ? -value : value);
    *attribute = kClanNoAttribute;
    const char* blank = std::strchr(fScratch, ' ');
    // An item without a name still counts as read, with kClanNoAttribute, so a caller's loop goes
    // on to the next one.
    if (!blank) return true;
    for (int16_t i = 0; i < kClanNoAttribute; ++i)
        if (equalNoCase(blank + 1, kAttributeNames[i])) {
            *attribute = i;
            break;
        }
    return true;
}

void SoundVolumeFile::load() { LoadIniResource(fIni, SOUNDVOL); }

void SoundVolumeFile::volumesFor(int resourceId, uint8_t* volumes) {
    // The defaults are written first, so every early return leaves a usable result; the caller's
    // array needs room for three.
    volumes[0] = kDefaultVolume;
    volumes[1] = volumes[2] = 0;
    const char* key = ResourceName(resourceId);
    if (!fIni.loaded || !key || !ResourcePresent(resourceId) || !FindIniSection(fIni, kVolumeSection)) return;
    int32_t value = 0;
    if (!ReadIniInt(fIni, key, &value)) return;
    volumes[0] = uint8_t(value);
    // Stops at the first missing number, leaving the rest 0: "80, 5" yields 80, 5, 0.
    for (int i = 1; i < kVolumeCount && ReadNextIniInt(fIni, &value); ++i) volumes[i] = uint8_t(value);
}
