// The fixed table of the 142 unit types: what never changes for a unit of a type.
#include "world/unittype.h"

#include <cstring>
#include <string>

#include "core/clans.h"
#include "core/resources.h"

// Keeps two tables of unit types: templates filled from fixed rows during static initialisation,
// and working rows into which copyFrom puts a template together with its loaded animation data.
// The initialiser objects run in the order of their definitions, so the templates are filled
// before the key function is installed. Keys are built from the template names at the first
// request and then kept. The lookups for turret offsets, frame counts and sounds read a row's own
// pointers and give 0 or -1 when the data is absent.
UnitType gUnitTypeTemplates[kUnitTypeCount];
UnitType gUnitTypes[kUnitTypeCount];

namespace {

/** Fills the templates before the program's main function runs. */
struct UnitTypeTableInit {
    UnitTypeTableInit() { InitUnitTypeTable(); }
};
const UnitTypeTableInit gUnitTypeTableInit;

/** Starts every row of the working table with empty image references. */
struct WorkingTableClear {
    WorkingTableClear() {
        for (UnitType& type : gUnitTypes) {
            type.images = nullptr;
            type.shadowImages = nullptr;
            type.effectImages = nullptr;
        }
    }
};
const WorkingTableClear gWorkingTableClear;

constexpr int kFacingCount = 8;

/** The clan-definition key of a type: its name, with alien types that share a human type's
 *  name told apart. */
const char* unitTypeClanKey(int type) {
    static std::string keys[kUnitTypeCount];
    static bool made = false;
    if (!made) {
        for (int t = 0; t < kUnitTypeCount; ++t) {
            const UnitType& row = gUnitTypeTemplates[t];
            const bool alien = (row.flags & kAlienClanUnit) != 0;
            bool shared = false;
            // An alien name is compared with the human rows until one is equal: row 85, Scout,
            // meets row 37 and counts as shared, while row 91, Shock Tank, finds none. Human rows
            // skip the search.
            for (int h = 0; h < kUnitTypeCount && alien && !shared; ++h) {
                shared = !(gUnitTypeTemplates[h].flags & kAlienClanUnit) &&
                         std::strcmp(gUnitTypeTemplates[h].singularName, row.singularName) == 0;
            }
            keys[t] = ClanUnitKey(row.singularName, alien, shared);
        }
        // The keys are not rebuilt, so pointers handed out stay valid and a later change of a
        // template name does not reach them.
        made = true;
    }
    return IsValidUnitType(type) ? keys[type].c_str() : nullptr;
}

/** Gives the clan definitions the unit types' keys. */
struct ClanKeyInstall {
    ClanKeyInstall() { gUnitTypeClanKey = unitTypeClanKey; }
};
const ClanKeyInstall gClanKeyInstall;

}  // namespace

void UnitType::set(uint32_t typeFlags, uint32_t typeFlags2, uint32_t voice, int32_t imagesResource,
                   int32_t shadowResource, int32_t effectResource, int32_t animationResource,
                   const int8_t* damage, int32_t portrait, int32_t icon, const UnitSound* sounds,
                   uint8_t terrain, int32_t weapon, int32_t storage, char genderLetter,
                   const char* singular, const char* plural, const char* descriptionText,
                   const char* hintText) {
    flags = typeFlags;
    flags2 = typeFlags2;
    voiceClass = voice;
    imagesId = imagesResource;
    shadowImagesId = shadowResource;
    effectImagesId = effectResource;
    animationDataId = animationResource;
    damageOffsets = damage;
    portraitId = portrait;
    iconId = icon;
    soundTable = sounds;
    terrainMask = terrain;
    weaponKind = weapon;
    storageKind = storage;
    switch (genderLetter) {
    case 'N': nameGender = kGenderNeuter; break;
    case 'M': nameGender = kGenderMasculine; break;
    case 'F': nameGender = kGenderFeminine; break;
    default: break;
    }
    // A null text becomes an empty string, which lets the key search compare names without a null
    // test.
    singularName = singular ? singular : "";
    pluralName = plural ? plural : "";
    description = descriptionText ? descriptionText : "";
    hint = hintText ? hintText : "";
}

void UnitType::clearSprites() {
    images = nullptr;
    shadowImages = nullptr;
    effectImages = nullptr;
}

void UnitType::copyFrom(const UnitType& source) {
    *this = source;
    // Animation data shorter than its four counts and eight offsets is not bound.
    const void* animation = GetResourceData(animationDataId);
    // At least 4 + 2 * 8 = 20 bytes must be there; otherwise the pointer is null, and the readers
    // need no length test of their own.
    animationData = animation && GetResourceDataSize(animationDataId) >= uint32_t(kAnimDataSize)
                        ? static_cast<const uint8_t*>(animation)
                        : nullptr;
    // The assignment also copied the source's image pointers; they are dropped here and nothing is
    // freed.
    clearSprites();
}

int8_t UnitType::turretOffsetX(int facing) const {
    if (!animationData || facing < 0 || facing >= kFacingCount) return 0;
    // Facing 3 reads byte 4 + 2 * 3 = 10 and its y is byte 11. The cast restores the sign, so 0xFE
    // gives -2.
    return int8_t(animationData[kAnimTurretOffsets + 2 * facing]);
}

int8_t UnitType::turretOffsetY(int facing) const {
    if (!animationData || facing < 0 || facing >= kFacingCount) return 0;
    return int8_t(animationData[kAnimTurretOffsets + 2 * facing + 1]);
}

int16_t UnitType::imageCount() const {
    if (!images) return 0;
    // The low byte comes first: bytes 0x10 and 0x01 give 0x0110, which is 272 frames.
    return int16_t(images[0] | (images[1] << 8));
}

int32_t UnitType::soundFor(int32_t event) const {
    if (!soundTable || event == 0) return -1;
    for (const UnitSound* s = soundTable; s->event != 0; ++s) {
        if (s->event == event) return s->resourceId;
    }
    return -1;
}
