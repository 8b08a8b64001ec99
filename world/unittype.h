/** @file unittype.h The fixed table of the 142 unit types: what never changes for a unit
 *  of a type (its flags, terrain, weapon kind, image, animation, portrait, icon and sound
 *  resources, and its names and texts). gUnitTypeTemplates is filled once by a static
 *  initialiser and holds resource ids; gUnitTypes, the working copy that all game code
 *  reads by `unit_type`, is copied from the templates when the resources are opened and
 *  when a game is set up, and only its image references change afterwards. Main thread. */
#pragma once
#include <cstdint>

#include "core/resourceids.h"  // kUnitTypeCount: valid types are 0 to kUnitTypeCount - 1

/** The unit type numbers, one name per row of the unit-type table (the row's name; the
 *  Kryllax rows that share a human row's name take the word Alien, the explosions are
 *  named for what they show). A unit's `unit_type` holds one of them; the table, saved
 *  games, world files and network packets carry them as these numbers. */
enum UnitTypeId : int32_t {
    kRadarStation = 0,
    kStorageUnit = 1,
    kDepot = 2,
    kHangar = 3,
    kDock = 4,
    kLargeRubble = 5,  ///< Large Rubble 1
    kSmallRubble = 6,  ///< Small Rubble1
    kLargeTape = 7,
    kSmallTape = 8,
    kLargeSlab = 9,
    kSmallSlab = 10,
    kLargeCones = 11,
    kSmallCones = 12,
    kRoad = 13,
    kShipyard = 14,
    kLightUnitsPlant = 15,
    kHeavyUnitsPlant = 16,
    kAirUnitsPlant = 17,
    kResearchCenter = 18,
    kWaterPlatform = 19,
    kGoldMiningStation = 20,
    kPowerPlant = 21,
    kGunTurret = 22,
    kAntiAircraftTurret = 23,
    kArtilleryTurret = 24,
    kMissileTurret = 25,
    kDefensiveBlock = 26,
    kBridge = 27,
    kMiningStation = 28,
    kLandMine = 29,
    kSeaMine = 30,
    kExplosionLand = 31,  ///< explosion: a destroyed land unit, or anything else destroyed
    kExplosionAir = 32,  ///< explosion: a destroyed aircraft
    kExplosionSea = 33,  ///< explosion: a destroyed ship
    kExplosionBuilding = 34,  ///< explosion: a destroyed building
    kExplosionHit = 35,  ///< explosion: a hit with no shields left
    kConstructor = 36,
    kScout = 37,
    kTank = 38,
    kAssaultGun = 39,
    kRocketLauncher = 40,
    kMissileCrawler = 41,
    kMobileAntiAircraft = 42,
    kMinelayer = 43,
    kScanner = 44,
    kEngineer = 45,
    kBulldozer = 46,
    kRepairUnit = 47,
    kApc = 48,
    kInfiltrator = 49,
    kInfantry = 50,
    kRoboticWalker = 51,  ///< Robotic Walker (Ulk Unit)
    kEscort = 52,
    kCorvette = 53,
    kGunboat = 54,
    kSubmarine = 55,
    kSeaTransport = 56,
    kMissileCruiser = 57,
    kSeaMinelayer = 58,
    kFighter = 59,
    kGroundAttackPlane = 60,
    kAirTransport = 61,
    kAwacs = 62,
    kRadarPod = 63,
    kMaterialHarvester = 64,
    kLightBreeder = 65,
    kHeavyBreeder = 66,
    kAirBreeder = 67,
    kSeaBreeder = 68,
    kGoldHarvester = 69,
    kHive = 70,
    kNest = 71,
    kSeaPen = 72,
    kResearchStations = 73,
    kMaterialStorage = 74,
    kPowerPod = 75,
    kEwPod = 76,
    kGunPod = 77,
    kBiobombPod = 78,
    kAntiAirPod = 79,
    kAlienBridge = 80,  ///< Bridge
    kPlatform = 81,
    kCasting = 82,
    kAlienRoad = 83,  ///< Road
    kCommandUnit = 84,
    kAlienScout = 85,  ///< Scout
    kAlienConstructor = 86,  ///< Constructor
    kAlienEngineer = 87,  ///< Engineer
    kAlienMobileAntiAircraft = 88,  ///< Mobile Anti-Aircraft
    kAlienBulldozer = 89,  ///< Bulldozer
    kAlienScanner = 90,  ///< Scanner
    kShockTank = 91,
    kLightningCannon = 92,
    kStasisProjector = 93,
    kBiobombCrawler = 94,
    kIncubator = 95,
    kPsiSpawn = 96,
    kSpawn = 97,
    kAlienEscort = 98,  ///< Escort
    kAlienCorvette = 99,  ///< Corvette
    kAlienSubmarine = 100,  ///< Submarine
    kAlienGunboat = 101,  ///< Gunboat
    kBiobombShip = 102,
    kAlienSeaTransport = 103,  ///< Sea Transport
    kAlienFighter = 104,  ///< Fighter
    kAlienGroundAttackPlane = 105,  ///< Ground Attack Plane
    kAlienAirTransport = 106,  ///< Air Transport
    kAlienAwacs = 107,  ///< AWACS
    kZuverodGunboat = 108,
    kZuverodTank = 109,
    kZuverodAssaultGun = 110,
    kZuverodAttackPlane = 111,
    kAlienExplosionLand = 112,  ///< explosion: Kryllax: a destroyed land unit, or anything else destroyed
    kAlienExplosionAir = 113,  ///< explosion: Kryllax: a destroyed aircraft
    kAlienExplosionSea = 114,  ///< explosion: Kryllax: a destroyed ship
    kAlienExplosionBuilding = 115,  ///< explosion: Kryllax: a destroyed building
    kAlienExplosionHit = 116,  ///< explosion: Kryllax: a hit with no shields left
    kExplosionElectric = 117,  ///< explosion: a hit by an electric weapon
    kExplosionElectricBuilding = 118,  ///< explosion: a building hit by an electric weapon
    kExplosionShield = 119,  ///< explosion: a hit on shields
    kExplosionShieldBuilding = 120,  ///< explosion: a building hit on shields
    kMissile = 121,
    kTorpedo = 122,
    kAlienMissile = 123,
    kTankPlasmaBall = 124,
    kArtilleryPlasmaBall = 125,
    kGasCloud = 126,
    kSmokeTrail = 127,
    kBubbleTrail = 128,
    kDust = 129,
    kStasisBubble = 130,
    kMaterialDeposit = 131,  ///< material
    kGoldDeposit = 132,
    kStationaryFlag = 133,
    kMobileFlag = 134,
    kFlagBase = 135,
    kTree = 136,
    kEenok = 137,
    kBabyEenok = 138,
    kKnib = 139,
    kHopperSeal = 140,
    kSnowDevil = 141,
};

/** Bridges of either side. */
inline bool IsBridgeType(int32_t type) { return type == kBridge || type == kAlienBridge; }
/** Water platforms of either side. */
inline bool IsPlatformType(int32_t type) { return type == kWaterPlatform || type == kPlatform; }
/** Land and sea mines. */
inline bool IsMineType(int32_t type) { return type == kLandMine || type == kSeaMine; }
/** The two tapes that mark a building site. */
inline bool IsTapeType(int32_t type) { return type == kLargeTape || type == kSmallTape; }
/** Slabs and roads of either side. */
inline bool IsRoadOrSlabType(int32_t type) {
    return type == kLargeSlab || type == kSmallSlab || type == kRoad || type == kAlienRoad;
}

/** Type flags (the first flag word). Bits 0x0400-0x8000 are free in the table: a unit's
 *  `flags` carries its team catalogue's team bit there. */
enum UnitTypeFlag : uint32_t {
    kAlienClanUnit = 0x80000000,     ///< Kryllax building, unit or effect
    kRegeneratingUnit = 0x40000000,  ///< regenerates hits; starts disabled on the alien team
    kSpinningTurret = 0x20000000,    ///< continuously turning turret
    kSentryUnit = 0x10000000,        ///< armed unit: offered the continue action
    kTurretSprite = 0x08000000,      ///< separate turret images
    kRequiresSlab = 0x04000000,      ///< kept in the text form only
    kStandalone = 0x02000000,        ///< kept in the text form only
    kSelectable = 0x01000000,        ///< the player can select it; team-coloured images
    kElectronicUnit = 0x00800000,    ///< can be disabled or stolen by an Infiltrator
    kConstructorUnit = 0x00400000,   ///< builds other units
    kFiresMissiles = 0x00200000,     ///< its shots fly as units
    kDirectFire = 0x00100000,        ///< needs a line of sight to its target
    kHasFiringSprite = 0x00080000,   ///< has firing images
    kHovering = 0x00040000,          ///< above the ground: kept out of the drawing order
    kGroundCover = 0x00020000,       ///< lies on the ground under other units
    kUpgradeable = 0x00010000,       ///< its values can be upgraded
    kStationary = 0x00000200,        ///< never moves
    kMobileLandUnit = 0x00000100,    ///< moves on land
    kMobileSeaUnit = 0x00000080,     ///< moves on water
    kMobileAirUnit = 0x00000040,     ///< flies
    kMissileUnit = 0x00000020,       ///< projectile or effect
    kBuilding = 0x00000010,          ///< large building of 2x2 squares
    kWalkingUnit = 0x00000008,       ///< walks
    kTreeCover = 0x00000004,         ///< tree
    kExploding = 0x00000002,         ///< plays once and disappears
    kAlienLifeFormUnit = 0x00000001, ///< never in the table: the alien team's catalogue bit
};

/** Second flag word. */
enum UnitTypeFlag2 : uint32_t {
    kGainsExperience = 0x001,     ///< gains experience from combat
    kLiving = 0x002,              ///< can be infected; the Incubator may attack it
    kUsesCommandCoverage = 0x004, ///< bonuses and refresh from its team's command coverage
    kElectricKills = 0x008,       ///< its kills use the electric explosion
    kAnimatedEveryStep = 0x010,   ///< animated every step
    kLeavesGasCloud = 0x020,      ///< its missiles leave a Gas Cloud
    kFlyingImages = 0x040,        ///< aircraft images and take-off rules
    kSwitchablePower = 0x200,     ///< powered building that switches on and off
};

/** Weapon kinds. */
enum WeaponKind : int32_t {
    kWeaponNone = 0,
    kWeaponDamage = 1,
    kWeaponStasis = 2,
    kWeaponArmorDestroying = 3,
    kWeaponInfection = 4,
};

/** What a unit's `storage` counts. */
enum StorageKind : int32_t {
    kStorageNothing = 0,
    kStorageMaterial = 1,
    kStorageLandUnits = 3,
    kStorageSeaUnits = 4,
    kStorageAirUnits = 5,
};

/** Grammatical gender of a type's name. */
enum NameGender : int32_t {
    kGenderNeuter = 0,
    kGenderMasculine = 1,
    kGenderFeminine = 2,
};

/** One entry of a type's sound table; the table ends with an entry of event 0. */
struct UnitSound {
    int32_t event;       ///< sound event of the sound system
    int32_t resourceId;  ///< the sound resource played for it (FXS_END ends the table)
};

/** Byte offsets in a type's animation data. */
constexpr int kAnimBodyCount = 0;
constexpr int kAnimTurretCount = 1;
constexpr int kAnimFiringCount = 2;
constexpr int kAnimDelay = 3;
/** First turret offset pair (x, y signed bytes for facing 0; facing f at 4 + 2f). */
constexpr int kAnimTurretOffsets = 4;
/** Size of the animation data: four counts and eight turret offset pairs. */
constexpr int kAnimDataSize = kAnimTurretOffsets + 2 * 8;

/** One row of the unit-type table. */
struct UnitType {
    uint32_t flags = 0;          ///< UnitTypeFlag bits
    uint32_t flags2 = 0;         ///< UnitTypeFlag2 bits
    uint32_t voiceClass = 0;     ///< voice-table bits; 0 = no voice
    int32_t weaponKind = 0;      ///< WeaponKind
    int32_t animationDataId = -1;
    /** The loaded animation data (working copy only): body, turret and firing image
     *  counts, the animation delay, then x, y turret offsets per facing. */
    const uint8_t* animationData = nullptr;
    /** Damage overlay offsets: a count byte n (1), then n signed x, y pairs per facing;
     *  null for types that never show damage. */
    const int8_t* damageOffsets = nullptr;
    int32_t portraitId = -1;
    int32_t iconId = -1;
    const UnitSound* soundTable = nullptr;  ///< null: the type makes no sounds
    uint8_t terrainMask = 0;     ///< terrain kinds the type may stand on (255: any)
    int32_t storageKind = 0;     ///< StorageKind
    int32_t nameGender = 0;      ///< NameGender
    const char* singularName = "";
    const char* pluralName = "";
    const char* description = "";
    const char* hint = "";
    int32_t imagesId = -1;       ///< the body image set: resource id = type number
    int32_t shadowImagesId = -1;
    int32_t effectImagesId = -1;
    /** The loaded image sets for the current zoom (working copy only; null until a unit of
     *  the type is created). Each starts with its 16-bit little-endian frame count. */
    uint8_t* images = nullptr;
    uint8_t* shadowImages = nullptr;
    uint8_t* effectImages = nullptr;

    /** Fills the row from its 19 template values. A gender letter other than 'N', 'M' or
     *  'F' leaves the gender as it was. */
    void set(uint32_t typeFlags, uint32_t typeFlags2, uint32_t voice, int32_t imagesResource,
             int32_t shadowResource, int32_t effectResource, int32_t animationResource,
             const int8_t* damage, int32_t portrait, int32_t icon, const UnitSound* sounds,
             uint8_t terrain, int32_t weapon, int32_t storage, char genderLetter,
             const char* singular, const char* plural, const char* descriptionText,
             const char* hintText);

    /** The three loaded image sets become empty. */
    void clearSprites();
    /** Copies every field of the template, binds the animation data (the cached resource of
     *  its id) and empties the three image sets. */
    void copyFrom(const UnitType& source);

    /** The animation count at a byte offset (kAnimBodyCount...); 0 while not loaded. */
    int animationByte(int offset) const { return animationData ? animationData[offset] : 0; }
    /** The turret offset of a facing 0-7 from the animation data; (0, 0) while not loaded. */
    int8_t turretOffsetX(int facing) const;
    int8_t turretOffsetY(int facing) const;
    /** The number of frames of the loaded body image set; 0 while not loaded. */
    int16_t imageCount() const;
    /** The sound resource of a sound event, or -1 when the table has none for it. */
    int32_t soundFor(int32_t event) const;
};

/** The templates, filled with resource ids before the program's main function. */
extern UnitType gUnitTypeTemplates[kUnitTypeCount];
/** The working table that game code reads. */
extern UnitType gUnitTypes[kUnitTypeCount];

/** Fills the 142 templates in type order (the static initialiser runs it; calling it again
 *  refills them the same way). */
void InitUnitTypeTable();
/** True for a valid unit type number. */
inline bool IsValidUnitType(int type) { return type >= 0 && type < kUnitTypeCount; }
