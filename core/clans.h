/** @file clans.h The two INI-style game-data texts: the clan definitions (resource
 *  CLANATRB_ENGLISH: per clan a name, a description, a gold bonus, the power-saving key and
 *  per unit type a list of attribute changes) and the sound volumes (resource SOUNDVOL: up
 *  to three numbers per sound resource). The clan menu, the purchase menu, the computer
 *  player and the unit catalogues read gClanAttributes; the sound manager reads the volumes
 *  once at its start. Main thread. */
#pragma once
#include <cstdint>
#include <string>

#include "core/inifile.h"

/** Clans 1-9; 0 means "no clan chosen". */
constexpr int kClanCount = 10;
/** Attribute indexes of readBonus; kClanNoAttribute for an item that names none. */
enum ClanAttribute : int16_t {
    kClanTurns = 0, kClanHits, kClanArmor, kClanAttack, kClanReload, kClanSpeed, kClanRange, kClanRounds,
    kClanScan, kClanStorage, kClanArea, kClanDisable, kClanNoAttribute,
};
/** Longest list item readBonus takes (the rest of a longer item is skipped). */
constexpr int kClanItemMax = 19;
constexpr const char* kNoClanDescription = "No clan chosen - computer will choose a clan at random.";

/** Loads a text resource into an IniFile (no path, no room for edits); false when the
 *  resource is absent (the file is then left without text). */
bool LoadIniResource(IniFile& file, int resourceId);

/** The clan-definition key of each unit type, installed by the unit-type table; while it is
 *  null no unit type has a key. */
extern const char* (*gUnitTypeClanKey)(int unitType);
/** The key rule for unit types: the singular name, except that an alien type whose name a
 *  human type bears too is keyed "Kryllax " + name, so a bonus for one side's "Scout" never
 *  reaches the other side's. */
std::string ClanUnitKey(const char* singularName, bool alienType, bool nameSharedWithHumanType);

class ClanAttributes {
public:
    /** Loads resource CLANATRB_ENGLISH. */
    void load();
    void free() { FreeIniFile(fIni); }

    /** The clan's "Name" item; the buffer is left alone when the section or key is missing. */
    void name(int clan, char* buffer, int size);
    /** The clan's "Text" item, or kNoClanDescription. */
    void description(int clan, char* buffer, int size);
    /** The next line of the section found last; false at its end or at an empty line. */
    bool readLine(char* buffer, int size);
    /** The clan's "Gold" number, 0 when missing. */
    int32_t gold(int clan);
    /** True when the clan has an "All Units" key with an item (copied into the buffer). */
    bool allUnits(int clan, char* buffer, int size);
    /** True when the clan has a key for the unit type (gUnitTypeClanKey); it becomes current. */
    bool hasUnit(int clan, int unitType);
    /** The same for a key given directly. */
    bool hasUnitKey(int clan, const char* key);
    /** The next attribute change of the current key: its attribute index and amount; false
     *  when no item is left or it is empty. */
    bool readBonus(int16_t* attribute, int16_t* amount);

    IniFile& ini() { return fIni; }

private:
    bool findClan(int clan);
    IniFile fIni;
    char fScratch[kClanItemMax + 1] = {};
};
extern ClanAttributes gClanAttributes;

/** The sound-volume text, made and freed by its user. */
class SoundVolumeFile {
public:
    static constexpr uint8_t kDefaultVolume = 100;

    SoundVolumeFile() = default;
    ~SoundVolumeFile() { FreeIniFile(fIni); }
    SoundVolumeFile(const SoundVolumeFile&) = delete;
    SoundVolumeFile& operator=(const SoundVolumeFile&) = delete;

    /** Loads resource SOUNDVOL. */
    void load();
    /** 100, 0, 0, replaced by the numbers of the sound's key in "Unit Volumes" (low 8 bits). */
    void volumesFor(int resourceId, uint8_t* volumes);

private:
    IniFile fIni;
};
