#include "world/unittype.h"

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
    singularName = singular ? singular : "";
    pluralName = plural ? plural : "";
    description = descriptionText ? descriptionText : "";
    hint = hintText ? hintText : "";
}

int8_t UnitType::turretOffsetX(int facing) const {
    if (!animationData || facing < 0 || facing >= kFacingCount) return 0;
    return int8_t(animationData[kAnimTurretOffsets + 2 * facing]);
}

int8_t UnitType::turretOffsetY(int facing) const {
    if (!animationData || facing < 0 || facing >= kFacingCount) return 0;
    return int8_t(animationData[kAnimTurretOffsets + 2 * facing + 1]);
}

int16_t UnitType::imageCount() const {
    if (!images) return 0;
    return int16_t(images[0] | (images[1] << 8));
}

int32_t UnitType::soundFor(int32_t event) const {
    if (!soundTable || event == 0) return -1;
    for (const UnitSound* s = soundTable; s->event != 0; ++s) {
        if (s->event == event) return s->resourceId;
    }
    return -1;
}
