/*
 * Checks the global table of unit type templates, partly by sweeping all rows for rules they share
 * and partly by comparing chosen rows, picked by number, with literal values. The tests only read
 * that table; where a row has to be filled or given animation data, a local UnitType is used
 * instead. No test depends on another having run first.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "world/unittype.h"

TEST(UnitTypes, EveryRowHasItsImagesAtItsTypeNumber) {
    for (int type = 0; type < kUnitTypeCount; ++type) {
        // Ties a row's position to its own number, so two swapped rows fail here even though each
        // is intact in itself.
        EXPECT_EQ(gUnitTypeTemplates[type].imagesId, type);
        EXPECT_GT(std::strlen(gUnitTypeTemplates[type].singularName), 0u) << type;
    }
}

TEST(UnitTypes, RowsCarryTheirFlagsAndResources) {
    const UnitType& tank = gUnitTypeTemplates[38];
    EXPECT_STREQ(tank.singularName, "Tank");
    EXPECT_STREQ(tank.pluralName, "Tanks");
    EXPECT_EQ(tank.flags, 0x19990100u);
    EXPECT_EQ(tank.voiceClass, 0x880100u);
    EXPECT_EQ(tank.nameGender, kGenderMasculine);
    EXPECT_EQ(tank.terrainMask, 17);
    EXPECT_EQ(tank.shadowImagesId, 174);
    EXPECT_EQ(tank.animationDataId, 1763);
    EXPECT_EQ(tank.portraitId, 3541);
    EXPECT_EQ(tank.iconId, 1974);
    const UnitType& walker = gUnitTypeTemplates[51];
    EXPECT_STREQ(walker.pluralName, "Robotic Walkers (Ulk Units)");
    const UnitType& explosion = gUnitTypeTemplates[117];
    EXPECT_STREQ(explosion.singularName, "explosion");
    EXPECT_STREQ(explosion.pluralName, "");
    EXPECT_EQ(explosion.effectImagesId, 261);
    EXPECT_EQ(explosion.portraitId, -1);
    EXPECT_EQ(gUnitTypeTemplates[48].storageKind, kStorageLandUnits);
    EXPECT_EQ(gUnitTypeTemplates[95].weaponKind, kWeaponInfection);
}

TEST(UnitTypes, NoRowIsHoveringAndNoRowCarriesTheAlienTeamBit) {
    for (int type = 0; type < kUnitTypeCount; ++type) {
        const uint32_t flags = gUnitTypeTemplates[type].flags;
        // The three exempted types skip only the hovering check; both checks below still apply to
        // them.
        if (type != kMissile && type != kAlienMissile && type != kSmokeTrail) {
            EXPECT_FALSE(flags & kHovering) << type;
        }
        EXPECT_FALSE(flags & kAlienLifeFormUnit) << type;
        EXPECT_EQ(flags & 0xFC00u, 0u) << type;
    }
}

TEST(UnitTypes, SoundTablesAreSearchedByEvent) {
    const UnitType& tank = gUnitTypeTemplates[38];
    EXPECT_EQ(tank.soundFor(1), 2758);   // TANK1
    EXPECT_EQ(tank.soundFor(12), 2761);  // TANK14
    // An event with no entry in the table gives -1.
    EXPECT_EQ(tank.soundFor(8), -1);
    EXPECT_EQ(gUnitTypeTemplates[59].soundFor(18), 2892);  // FIGHT20
    EXPECT_EQ(gUnitTypeTemplates[136].soundFor(13), 3172); // TREES15
    const int silent[] = {5, 9, 31, 121, 126, 131, 133, 134};
    for (int type : silent) EXPECT_EQ(gUnitTypeTemplates[type].soundTable, nullptr) << type;
}

TEST(UnitTypes, DamageOffsetsGiveOnePairPerFacing) {
    int withDamage = 0;
    for (const UnitType& type : gUnitTypeTemplates) {
        if (type.damageOffsets) {
            ++withDamage;
            // The leading byte is 1 in each table; the offset pairs begin at index 1.
            EXPECT_EQ(type.damageOffsets[0], 1);
        }
    }
    EXPECT_EQ(withDamage, 88);
    const int8_t* hangar = gUnitTypeTemplates[3].damageOffsets;
    EXPECT_EQ(hangar[1], 0);
    EXPECT_EQ(hangar[2], -51);
    // Index 16: past the leading byte and seven pairs, then the second value of pair 7.
    EXPECT_EQ(hangar[1 + 2 * 7 + 1], -51);
}

TEST(UnitTypes, AnUnknownGenderLetterKeepsTheGender) {
    UnitType row;
    row.set(0, 0, 0, 0, -1, -1, 1754, nullptr, -1, -1, nullptr, 1, 0, 0, 'F', "a", "", "", "");
    EXPECT_EQ(row.nameGender, kGenderFeminine);
    // The same row is set again, so the feminine gender from the first call has to survive the
    // unknown letter.
    row.set(0, 0, 0, 0, -1, -1, 1754, nullptr, -1, -1, nullptr, 1, 0, 0, 'X', "a", "", "", "");
    EXPECT_EQ(row.nameGender, kGenderFeminine);
    UnitType fresh;
    // A new object shows the starting gender, since the unknown letter again changes nothing.
    fresh.set(0, 0, 0, 0, -1, -1, 1754, nullptr, -1, -1, nullptr, 1, 0, 0, '?', "a", "", "", "");
    EXPECT_EQ(fresh.nameGender, kGenderNeuter);
}

TEST(UnitTypes, TurretOffsetsComeFromTheAnimationData) {
    const uint8_t data[kAnimDataSize] = {8, 8, 0, 2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0xFF, 0xFE};
    UnitType row;
    // With no animation data attached the offset is 0.
    EXPECT_EQ(row.turretOffsetX(3), 0);
    row.animationData = data;
    // Pairs start at byte 4, two bytes per facing: facing 3 reads bytes 10 and 11, which hold 7
    // and 8. Facing 7 reads bytes 18 and 19 as signed values, so 0xFF is -1 and 0xFE is -2.
    EXPECT_EQ(row.turretOffsetX(3), 7);
    EXPECT_EQ(row.turretOffsetY(3), 8);
    EXPECT_EQ(row.turretOffsetX(7), -1);
    EXPECT_EQ(row.turretOffsetY(7), -2);
}

TEST(UnitTypes, DescriptionsForEveryBuildableType) {
    for (const UnitType& type : gUnitTypeTemplates) {
        // Rows with an empty plural name, such as the explosion, need no description.
        if (type.pluralName[0]) {
            EXPECT_GT(std::strlen(type.description), 10u) << type.singularName;
        }
    }
    int hints = 0;
    for (const UnitType& type : gUnitTypeTemplates) hints += type.hint[0] != 0;
    EXPECT_EQ(hints, 4);
}
