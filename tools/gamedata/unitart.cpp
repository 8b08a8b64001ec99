/*
 * Draws every unit type's sprites, shadows, icon and large picture with vector shapes and writes
 * them, with the animation data, to a resource file. gamedataAddUnitArt walks the types;
 * UnitArtFrame renders one frame on its own canvas, and UnitArtDrawFrame sorts the frame number
 * into body, turret, firing or death images. drawBase then picks a drawing function by type id.
 * Those functions work in units centred on the origin and facing up, with y growing downwards,
 * while the callers set position, scale and rotation through cairo's save and restore. The frame
 * counts and the drawing must agree on the same frame layout.
 */
#include "tools/gamedata/unitart.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/resourceids.h"
#include "world/unittype.h"

namespace {

// Colours of the drawings (0xRRGGBB), chosen near the palette's cube so shapes stay clean.
constexpr ArtRgb kInk = 0x1E1E1E;
// Shapes in this colour become the team's part of the image. Map sprites are converted with
// indices() as it stands, while icons and large pictures hand it a fixed menu team index instead.
constexpr ArtRgb kTeam = kArtTeam;
constexpr ArtRgb kSteel = 0x999999;
constexpr ArtRgb kSteelLight = 0xCCCCCC;
constexpr ArtRgb kSteelDark = 0x666666;
constexpr ArtRgb kIron = 0x333333;
constexpr ArtRgb kTread = 0x4C4C4C;
constexpr ArtRgb kConcrete = 0xB2B2A0;
constexpr ArtRgb kConcreteDark = 0x808070;
constexpr ArtRgb kOlive = 0x666633;
constexpr ArtRgb kKhaki = 0x999966;
constexpr ArtRgb kGlass = 0x66CCFF;
constexpr ArtRgb kYellow = 0xFFCC00;
constexpr ArtRgb kOrange = 0xFF6600;
constexpr ArtRgb kRed = 0xCC0000;
constexpr ArtRgb kWhite = 0xFFFFFF;
constexpr ArtRgb kWood = 0x996633;
constexpr ArtRgb kWoodDark = 0x663300;
constexpr ArtRgb kGoldColour = 0xFFCC33;
constexpr ArtRgb kWater = 0x336699;
constexpr ArtRgb kFoam = 0xCCFFFF;
// The alien faction: living tissue, chitin and glowing sacs.
constexpr ArtRgb kFlesh = 0x996699;
constexpr ArtRgb kFleshDark = 0x663366;
constexpr ArtRgb kChitin = 0x336633;
constexpr ArtRgb kChitinLight = 0x669966;
constexpr ArtRgb kGlow = 0x99FF66;
// The Zuverod: faceted bronze plates.
constexpr ArtRgb kBronze = 0xCC9933;
constexpr ArtRgb kBronzeDark = 0x996633;
constexpr ArtRgb kTeal = 0x336666;

constexpr double kLine = 1.2;  // outline width at full zoom

// Decides the canvas side, 128 against 64, the shadow offset and the picture scale, and staged()
// counts all of these types as staged. A type drawn at large size but left out here would get the
// 64-pixel canvas, where a plinth of half size 60 is cut off at the edges.
bool isLarge(int type) {
    switch (type) {
        case kDepot: case kHangar: case kDock: case kLargeRubble: case kLargeTape: case kLargeSlab:
        case kLargeCones: case kShipyard: case kLightUnitsPlant: case kHeavyUnitsPlant: case kAirUnitsPlant: case kResearchCenter:
        case kGoldMiningStation: case kMiningStation: case kFlagBase:
        case kMaterialHarvester: case kLightBreeder: case kHeavyBreeder: case kAirBreeder: case kSeaBreeder:
        case kGoldHarvester: case kHive: case kNest: case kSeaPen: case kResearchStations:
            return true;
        default:
            return false;
    }
}

// These types get an extra block of turret images after the body images. Each one needs a case in
// tankTurret as well, since its default draws nothing and the turret images would come out blank.
bool hasTurret(int type) {
    switch (type) {
        case kTank: case kMobileAntiAircraft: case kEscort: case kGunboat: case kBiobombPod:
        case kBiobombCrawler: case kAlienGunboat: case kZuverodTank:
            return true;
        default:
            return false;
    }
}

/** Types whose eight images are stages (explosions, effects, trees, buildings' animation)
 *  rather than facings: they are not turned. */
bool staged(int type) {
    // The range tests lean on the order of the type ids, so a type inserted inside one of these
    // ranges becomes staged without being named here.
    if (type >= kExplosionLand && type <= kExplosionHit) return true;
    if (type >= kAlienExplosionLand && type <= kExplosionShieldBuilding) return true;
    if (type >= kGasCloud && type <= kTree) return true;
    if (isLarge(type)) return true;
    switch (type) {
        case kRadarStation: case kStorageUnit: case kSmallRubble: case kSmallTape: case kSmallSlab: case kSmallCones:
        case kRoad: case kWaterPlatform: case kPowerPlant: case kDefensiveBlock: case kBridge: case kLandMine: case kSeaMine:
        case kGunTurret: case kAntiAircraftTurret: case kArtilleryTurret: case kMissileTurret:
        case kGunPod: case kBiobombPod: case kAntiAirPod:
        case kRadarPod: case kMaterialStorage: case kPowerPod: case kEwPod: case kAlienBridge:
        case kPlatform: case kCasting: case kAlienRoad:
            return true;
        default:
            return false;
    }
}

/** A small integer hash for scattered details (rubble, grain). */
double noise(int a, int b, int c) {
    // The unsigned products wrap, which is well defined, so the same three numbers give the same
    // value on every run and the art stays reproducible. Callers pass the type, an item number and
    // a channel: 1 and 2 for position, 3 for size, 4 for turn.
    uint32_t h = uint32_t(a) * 0x9E3779B1u ^ uint32_t(b) * 0x85EBCA77u ^ uint32_t(c) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    // The result lies from 0 up to 0.9999 and does not reach 1, so -22 + 44 * noise(...) stays
    // below 22.
    return (h % 10000) / 10000.0;
}

/** Points of a regular polygon or star around (cx, cy). */
ArtPoints star(double cx, double cy, int points, double outer, double inner, double turn = 0) {
    ArtPoints p;
    // An inner radius of 0 gives a plain polygon with the stated number of corners; a positive one
    // doubles the corners and alternates the two radii. star(0, 0, 6, 10, 6) has 12 points,
    // star(0, 2, 6, 10, 0) is a hexagon.
    const int n = inner > 0 ? points * 2 : points;
    for (int i = 0; i < n; ++i) {
        const double r = inner > 0 && (i % 2) ? inner : outer;
        // Subtracting a quarter turn puts the first corner straight up when turn is 0. A hexagon
        // turned by M_PI / 6 therefore has a flat edge at the top.
        const double a = turn + i * 2 * M_PI / n - M_PI / 2;
        p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return p;
}

// Scope guard for a moved and rotated drawing space: the constructor saves the cairo state and the
// destructor restores it. It must be a named local, because a temporary would be undone at once.
// Whatever is drawn before it in the block stays unturned, and whatever follows until the closing
// brace turns with it.
struct Turn {
    cairo_t* cr;
    Turn(const ArtCanvas& c, double x, double y, double angle) : cr(c.cr()) {
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_rotate(cr, angle);
    }
    ~Turn() { cairo_restore(cr); }
};

// ---- parts of vehicles ------------------------------------------------------------------

/** Two tracks along the sides of a hull of the given half length and width; the treads'
 *  links move with phase. */
void tracks(const ArtCanvas& c, double halfLength, double halfWidth, double trackWidth, int phase) {
    for (int side = -1; side <= 1; side += 2) {
        // Both tracks are measured from their left edge, so the right one starts a track's width
        // inside halfWidth. With halfWidth 17 and trackWidth 6 they cover -17 to -11 and 11 to 17.
        const double x = side < 0 ? -halfWidth : halfWidth - trackWidth;
        c.roundRect(x, -halfLength, trackWidth, 2 * halfLength, 2, kIron, kLine, kInk);
        // Links are 4 units apart and an odd phase shifts them by 2, half a pitch, so neighbouring
        // images show the tread moved.
        for (double y = -halfLength + 2 + (phase % 2) * 2; y < halfLength - 1; y += 4)
            c.line(x + 1, y, x + trackWidth - 1, y, 1.0, kTread);
    }
}

void wheels(const ArtCanvas& c, double halfLength, double halfWidth, int perSide) {
    for (int i = 0; i < perSide; ++i) {
        // Axles are spread evenly between 5 units inside each end: a half length of 15 with three
        // wheels gives -10, 0 and 10. The max keeps the division valid for a single wheel, which
        // then sits at the front.
        const double y = -halfLength + 5 + i * (2 * halfLength - 10) / std::max(1, perSide - 1);
        for (int side = -1; side <= 1; side += 2) c.roundRect(side * halfWidth - 3.5, y - 4, 7, 8, 2.5, kIron, kLine, kInk);
    }
}

/** A hull plate with the team colour on its deck and a light glacis at the front. */
void hull(const ArtCanvas& c, double halfLength, double halfWidth, ArtRgb body = kOlive) {
    c.roundRect(-halfWidth, -halfLength, 2 * halfWidth, 2 * halfLength, 3, body, kLine, kInk);
    c.polygon({{-halfWidth + 1, -halfLength + 1}, {halfWidth - 1, -halfLength + 1}, {halfWidth - 3, -halfLength + 5},
               {-halfWidth + 3, -halfLength + 5}},
              kKhaki);
    // The team panel starts behind the glacis and stops 3 units short of the rear. For a half
    // length of 20 it runs from -13 to 17.
    c.roundRect(-halfWidth + 2.5, -halfLength + 7, 2 * halfWidth - 5, 2 * halfLength - 10, 2, kTeam);
}

// The point (x, y) is the breech, and the gun runs up from there: the tank's, at y = -4 with
// length 22, ends at -26. Callers that want the breech hidden draw the barrel before the turret or
// body that covers it. The darker band marks the last 2.5 units at the mouth.
void barrel(const ArtCanvas& c, double x, double y, double length, double width, ArtRgb colour = kSteelDark) {
    c.rect(x - width / 2, y - length, width, length, colour, 0.8, kInk);
    c.rect(x - width / 2 - 0.6, y - length, width + 1.2, 2.5, kIron);
}

/** The tank's turret (its own images): a dome with its gun, drawn facing up. */
void tankTurret(const ArtCanvas& c, int type) {
    // Holds one case for every type in hasTurret. The drawing faces up, and drawBase has already
    // rotated the canvas to the facing, so nothing here depends on the direction.
    switch (type) {
        case kTank:
            barrel(c, 0, -4, 22, 3.2);
            c.ellipse(0, 2, 9, 10, kSteel, kLine, kInk);
            c.circle(0, 2, 5.5, kTeam);
            c.circle(2.5, 5, 2, kSteelDark, 0.8, kInk);
            break;
        case kMobileAntiAircraft:
            barrel(c, -3, -3, 16, 2);
            barrel(c, 3, -3, 16, 2);
            c.roundRect(-8, -5, 16, 13, 3, kSteel, kLine, kInk);
            c.rect(-5, -1, 10, 6, kTeam);
            break;
        case kEscort:
            barrel(c, 0, -3, 13, 2.2);
            c.circle(0, 0, 5, kSteelLight, kLine, kInk);
            break;
        case kGunboat:
            barrel(c, -2.2, -3, 15, 2);
            barrel(c, 2.2, -3, 15, 2);
            c.roundRect(-6, -5, 12, 11, 3, kSteelLight, kLine, kInk);
            break;
        case kBiobombPod:
            c.ellipse(0, 0, 7, 10, kFleshDark, kLine, kInk);
            for (int i = -1; i <= 1; ++i) c.circle(i * 3.2, -5, 2, kGlow, 0.6, kInk);
            c.ellipse(0, 3, 4, 4, kTeam);
            break;
        case kBiobombCrawler:
            c.ellipse(0, 0, 6, 9, kFlesh, kLine, kInk);
            c.circle(0, -6, 2.6, kGlow, 0.6, kInk);
            c.circle(0, 2, 2.5, kFleshDark);
            break;
        case kAlienGunboat:
            c.polygon({{0, -16}, {3, -4}, {-3, -4}}, kChitinLight, 0.8, kInk);
            c.ellipse(0, 0, 5, 6, kFleshDark, kLine, kInk);
            c.circle(0, 0, 2.5, kGlow);
            break;
        case kZuverodTank:
            barrel(c, 0, -5, 20, 3.6, kBronzeDark);
            // With an inner radius of 0 and a turn of M_PI / 6 this is a hexagon with a flat
            // front, whose edge at about y = -6.7 covers the breech at -5.
            c.polygon(star(0, 2, 6, 10, 0, M_PI / 6), kBronze, kLine, kInk);
            c.polygon(star(0, 2, 6, 5.5, 0, M_PI / 6), kTeam);
            break;
        default:
            break;
    }
}

// ---- mobile land units -----------------------------------------------------------------

void landVehicle(const ArtCanvas& c, int type, int phase) {
    // Phase is the facing number, and just its parity is used, so tracks and legs alternate from
    // one facing to the next. Types with a turret get their hull alone here, because the gun
    // belongs to separate images.
    switch (type) {
        case kConstructor:
            tracks(c, 22, 19, 6, phase);
            hull(c, 22, 13, kKhaki);
            c.rect(-9, 8, 18, 10, kYellow, kLine, kInk);  // the builder's bay
            for (int i = 0; i < 4; ++i) c.line(-8 + i * 5, 9, -5 + i * 5, 17, 1.5, kInk);
            c.roundRect(-6, -18, 12, 8, 2, kGlass, kLine, kInk);  // the cab
            c.line(0, -4, 10, 4, 2.5, kYellow);                  // the crane's jib
            c.circle(0, -4, 3, kSteelDark, kLine, kInk);
            break;
        case kScout:
            wheels(c, 15, 10, 3);
            c.polygon({{0, -19}, {8, -10}, {8, 15}, {-8, 15}, {-8, -10}}, kKhaki, kLine, kInk);
            c.polygon({{0, -14}, {5, -8}, {5, 11}, {-5, 11}, {-5, -8}}, kTeam);
            barrel(c, 0, -4, 14, 1.6);
            c.circle(0, -3, 3, kSteel, 0.8, kInk);
            break;
        case kTank:
            tracks(c, 21, 17, 6, phase);
            hull(c, 20, 12);
            c.rect(-6, 15, 12, 3, kIron);  // the engine deck
            break;
        case kAssaultGun:
            tracks(c, 21, 17, 6, phase);
            hull(c, 20, 12);
            barrel(c, 0, -10, 20, 4);
            c.polygon({{-9, -12}, {9, -12}, {7, 4}, {-7, 4}}, kSteel, kLine, kInk);
            c.rect(-4, -8, 8, 8, kTeam);
            break;
        case kRocketLauncher:
            wheels(c, 18, 13, 3);
            hull(c, 20, 11);
            c.rect(-9, -6, 18, 20, kSteelDark, kLine, kInk);
            // Nine tubes on a grid with centres at x = -5.5, 0, 5.5 and y = -2, 4, 10, all within
            // the launcher box drawn above.
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 3; ++col) c.circle(-5.5 + col * 5.5, -2 + row * 6, 2, kOrange, 0.6, kInk);
            break;
        case kMissileCrawler:
            tracks(c, 22, 17, 6, phase);
            hull(c, 21, 12);
            for (int side = -1; side <= 1; side += 2) {
                c.roundRect(side * 5 - 2.5, -16, 5, 28, 2.5, kWhite, kLine, kInk);
                c.polygon({{side * 5 - 2.5, -13}, {side * 5 + 2.5, -13}, {side * 5, -19}}, kRed, 0.6, kInk);
            }
            break;
        case kMobileAntiAircraft:
            tracks(c, 19, 16, 6, phase);
            hull(c, 18, 11);
            break;
        case kMinelayer:
            tracks(c, 20, 17, 6, phase);
            hull(c, 20, 12, kKhaki);
            for (int i = 0; i < 3; ++i)
                for (int side = -1; side <= 1; side += 2) c.circle(side * 5, 4 + i * 5, 2.2, kIron, 0.6, kYellow);
            break;
        case kScanner:
            wheels(c, 16, 12, 3);
            hull(c, 18, 10, kKhaki);
            c.circle(0, 0, 5, kSteelDark, kLine, kInk);  // the dish's mount: the dish turns on its own
            break;
        case kEngineer:
            wheels(c, 16, 13, 3);
            hull(c, 18, 11, kYellow);
            c.roundRect(-5, -16, 10, 7, 2, kGlass, kLine, kInk);
            c.line(-6, 4, 6, 14, 3, kSteelDark);
            c.line(6, 4, -6, 14, 3, kSteelDark);
            break;
        case kBulldozer:
            tracks(c, 18, 16, 6, phase);
            hull(c, 16, 11, kYellow);
            c.polygon({{-19, -22}, {19, -22}, {17, -17}, {-17, -17}}, kSteelDark, kLine, kInk);
            c.line(-10, -17, -8, -12, 2, kIron);
            c.line(10, -17, 8, -12, 2, kIron);
            c.roundRect(-5, -4, 10, 8, 2, kGlass, kLine, kInk);
            break;
        case kRepairUnit:
            wheels(c, 17, 13, 3);
            hull(c, 19, 11, kSteelLight);
            // The two white bars cross at y = 6, the middle of the upright one, which runs from -2
            // to 14.
            c.rect(-2, -2, 4, 16, kWhite);
            c.rect(-8, 4, 16, 4, kWhite);
            c.line(0, -6, 8, -16, 2.5, kYellow);
            c.circle(8, -16, 2.5, kSteelDark, 0.8, kInk);
            break;
        case kApc:
            wheels(c, 18, 14, 4);
            c.roundRect(-12, -21, 24, 42, 5, kOlive, kLine, kInk);
            c.polygon({{-11, -20}, {11, -20}, {9, -13}, {-9, -13}}, kKhaki, 0.8, kInk);
            c.rect(-9, -10, 18, 26, kTeam);
            c.rect(-5, 8, 10, 8, kSteelDark, 0.8, kInk);  // the rear hatch
            break;
        case kRoboticWalker: {
            // Opposite corners step together: with a stride of 5 the right feet stand at -5 and 5
            // and the left feet at -15 and 15, and the next phase swaps the sides. The legs go
            // first so that the body covers their inner ends.
            const double stride = (phase % 2 ? 1 : -1) * 5;
            for (int side = -1; side <= 1; side += 2) {
                c.line(side * 8, 0, side * 15, -10 + side * stride, 4, kSteelDark);
                c.line(side * 8, 0, side * 15, 10 - side * stride, 4, kSteelDark);
                c.circle(side * 15, -10 + side * stride, 2.5, kIron);
                c.circle(side * 15, 10 - side * stride, 2.5, kIron);
            }
            c.ellipse(0, 0, 11, 13, kSteel, kLine, kInk);
            c.ellipse(0, 1, 7, 8, kTeam);
            barrel(c, -7, -6, 12, 2.4);
            barrel(c, 7, -6, 12, 2.4);
            c.circle(0, -8, 3, kGlass, 0.8, kInk);
            break;
        }
        default:
            break;
    }
}

/** A soldier seen from above: head, shoulders in the team colour, a rifle; the legs swing
 *  with the phase. */
void soldier(const ArtCanvas& c, double x, double y, int phase, bool agent) {
    // The legs swing in opposite directions by 3 units and are drawn before the shoulders, which
    // hide their upper ends.
    const double swing = phase % 2 ? 3 : -3;
    c.ellipse(x - 3, y + swing, 2, 3.5, kIron);
    c.ellipse(x + 3, y - swing, 2, 3.5, kIron);
    c.ellipse(x, y, 7, 4.5, agent ? kIron : kTeam, kLine, kInk);
    // An agent wears a dark outline of shoulders with a smaller team-coloured patch inside, so the
    // team still shows.
    if (agent) c.ellipse(x, y, 5.5, 3.5, kTeam);
    c.line(x + 4, y - 1, x + 4, y - 12, 1.8, kIron);
    c.circle(x, y - 0.5, 3.2, agent ? 0x333300 : kOlive, 0.8, kInk);
}

// ---- ships and aircraft ------------------------------------------------------------------

void wake(const ArtCanvas& c, double stern, double halfWidth, int phase) {
    // The foam arms spread 4 or 5.5 units beyond the hull, by the phase's parity. A ship calls
    // this before drawing its hull, so the hull covers the part of the wake that lies beneath it.
    const double spread = 4 + (phase % 2) * 1.5;
    c.path({{-halfWidth, stern - 4}, {-halfWidth - spread, stern + 8}}, 2, kFoam);
    c.path({{halfWidth, stern - 4}, {halfWidth + spread, stern + 8}}, 2, kFoam);
    c.ellipse(0, stern + 2, halfWidth * 0.6, 3, kFoam);
}

// Gives nine points, mirrored about x = 0, from the bow at -length / 2 to the stern at length / 2.
// For length 42 and half width 8 the bow is at -21, the shoulders are 5.6 wide at -13.44, full
// width is reached at -4.2, and the stern corners are cut. Calling it again with smaller sizes
// gives the inset deck in the team colour.
ArtPoints shipHull(double length, double halfWidth) {
    const double bow = -length / 2, stern = length / 2;
    return {{0, bow}, {halfWidth * 0.7, bow + length * 0.18}, {halfWidth, bow + length * 0.4}, {halfWidth, stern - 3},
            {halfWidth - 2, stern}, {-halfWidth + 2, stern}, {-halfWidth, stern - 3}, {-halfWidth, bow + length * 0.4},
            {-halfWidth * 0.7, bow + length * 0.18}};
}

// The wake comes first and the hull, deck and fittings are layered over it. The escort and the
// gunboat have no gun here, since theirs are turret images drawn by tankTurret.
void ship(const ArtCanvas& c, int type, int phase) {
    switch (type) {
        case kEscort:
            wake(c, 18, 7, phase);
            c.polygon(shipHull(42, 8), kSteel, kLine, kInk);
            c.polygon(shipHull(30, 5), kTeam);
            c.rect(-4, 6, 8, 7, kSteelLight, 0.8, kInk);
            break;
        case kCorvette:
            wake(c, 22, 8, phase);
            c.polygon(shipHull(50, 10), kSteel, kLine, kInk);
            c.polygon(shipHull(38, 7), kTeam);
            c.rect(-5, -2, 10, 10, kSteelLight, kLine, kInk);
            for (int i = 0; i < 2; ++i) c.rect(-5 + i * 6, 12, 4, 6, kIron, 0.6, kInk);
            c.rect(-2, -14, 4, 8, kSteelDark, 0.6, kInk);
            break;
        case kGunboat:
            wake(c, 25, 11, phase);
            c.polygon(shipHull(56, 13), kSteel, kLine, kInk);
            c.polygon(shipHull(44, 9), kTeam);
            c.rect(-6, 4, 12, 12, kSteelLight, kLine, kInk);
            c.rect(-3, 7, 6, 3, kGlass);
            break;
        // Runs without a wake; a small patch of foam at the nose, partly beyond the hull, is its
        // sign of movement.
        case kSubmarine:
            c.ellipse(0, 0, 7, 24, 0x1E2E3E, kLine, kInk);
            c.ellipse(0, 2, 4, 14, kTeam);
            c.roundRect(-3, -8, 6, 10, 2, kIron, 0.8, kInk);  // the tower
            c.path({{-8, 22}, {8, 22}}, 2, kIron);
            c.ellipse(0, -26, 5, 2, kFoam);
            break;
        case kSeaTransport:
            wake(c, 24, 11, phase);
            c.polygon({{-11, -20}, {-6, -26}, {6, -26}, {11, -20}, {11, 24}, {-11, 24}}, kSteelDark, kLine, kInk);
            c.rect(-8, -16, 16, 30, kTeam);
            for (int i = 0; i < 3; ++i) c.line(-8, -8 + i * 8, 8, -8 + i * 8, 1, kIron);
            c.rect(-6, 16, 12, 6, kSteelLight, 0.8, kInk);
            break;
        case kMissileCruiser:
            wake(c, 25, 11, phase);
            c.polygon(shipHull(56, 12), kSteel, kLine, kInk);
            c.polygon(shipHull(44, 8), kTeam);
            // Two rows of three launch cells, 4.5 units apart across and 6 along, laid on the
            // forward deck ahead of the bridge at y = 6.
            for (int row = 0; row < 2; ++row)
                for (int col = 0; col < 3; ++col) c.rect(-6 + col * 4.5, -12 + row * 6, 3.4, 4.6, kWhite, 0.6, kInk);
            c.rect(-5, 6, 10, 10, kSteelLight, kLine, kInk);
            break;
        case kSeaMinelayer:
            wake(c, 22, 9, phase);
            c.polygon(shipHull(48, 10), kKhaki, kLine, kInk);
            c.polygon(shipHull(36, 7), kTeam);
            for (int i = 0; i < 3; ++i) c.circle(0, 4 + i * 5.5, 2.4, kIron, 0.6, kYellow);
            c.rect(-4, -10, 8, 6, kSteelLight, 0.8, kInk);
            break;
        default:
            break;
    }
}

void aircraft(const ArtCanvas& c, int type, int phase) {
    // The exhaust alternates between two colours with the facing. Just the fighter draws it.
    const ArtRgb flame = phase % 2 ? kYellow : kOrange;
    switch (type) {
        case kFighter:
            c.polygon({{0, -26}, {4, -10}, {20, 10}, {20, 14}, {4, 10}, {6, 20}, {-6, 20}, {-4, 10}, {-20, 14},
                       {-20, 10}, {-4, -10}},
                      kSteelLight, kLine, kInk);
            // Each wing panel is a separate triangle set inside the wing's outline, so a steel
            // border is left around the team colour.
            c.polygon({{4, -4}, {17, 10}, {4, 8}}, kTeam);
            c.polygon({{-4, -4}, {-17, 10}, {-4, 8}}, kTeam);
            c.ellipse(0, -12, 2.2, 5, kGlass, 0.8, kInk);
            c.circle(0, 22, 2, flame);
            break;
        case kGroundAttackPlane:
            c.polygon({{-24, -4}, {24, -4}, {24, 4}, {-24, 4}}, kSteel, kLine, kInk);
            c.polygon({{-9, 16}, {9, 16}, {9, 20}, {-9, 20}}, kSteel, kLine, kInk);
            c.roundRect(-4, -24, 8, 46, 4, kSteelLight, kLine, kInk);
            c.rect(-22, -3, 14, 6, kTeam);
            c.rect(8, -3, 14, 6, kTeam);
            for (int side = -1; side <= 1; side += 2) c.ellipse(side * 13, 6, 1.8, 3.5, kIron);
            c.ellipse(0, -18, 2.2, 4, kGlass, 0.8, kInk);
            break;
        case kAirTransport:
            c.polygon({{-28, -2}, {28, -2}, {28, 6}, {-28, 6}}, kSteel, kLine, kInk);
            c.roundRect(-7, -26, 14, 52, 6, kSteelLight, kLine, kInk);
            c.polygon({{-12, 20}, {12, 20}, {12, 25}, {-12, 25}}, kSteel, kLine, kInk);
            c.rect(-5, -14, 10, 30, kTeam);
            for (int side = -1; side <= 1; side += 2) c.circle(side * 16, 2, 3, kIron, 0.8, kInk);
            break;
        case kAwacs:
            c.polygon({{-24, 0}, {24, 0}, {24, 6}, {-24, 6}}, kSteel, kLine, kInk);
            c.roundRect(-4, -24, 8, 48, 4, kSteelLight, kLine, kInk);
            c.polygon({{-9, 18}, {9, 18}, {9, 22}, {-9, 22}}, kSteel, kLine, kInk);
            c.rect(-22, 1, 13, 4, kTeam);
            c.rect(9, 1, 13, 4, kTeam);
            c.circle(0, 0, 4, kSteelDark, 0.8, kInk);  // the rotodome's mount: the dome turns on its own
            break;
        default:
            break;
    }
}

// ---- buildings --------------------------------------------------------------------------

/** A concrete plinth under a building: side pixels square with a bevel. */
void plinth(const ArtCanvas& c, double half) {
    // The slab is one unit smaller on each side than half suggests: 28 gives a square from -27 to
    // 27. This leaves room for the outline within the canvas.
    c.rect(-half + 1, -half + 1, 2 * half - 2, 2 * half - 2, kConcrete, kLine, kInk);
    // Light edges at the top and left and dark ones at the bottom and right put the light in the
    // upper left, which agrees with shadowOf, where the shadow falls down and to the right.
    c.line(-half + 2, -half + 2.5, half - 2, -half + 2.5, 1.5, 0xE5E5D0);
    c.line(-half + 2.5, -half + 2, -half + 2.5, half - 2, 1.5, 0xE5E5D0);
    c.line(-half + 2, half - 2.5, half - 2, half - 2.5, 1.5, kConcreteDark);
    c.line(half - 2.5, -half + 2, half - 2.5, half - 2, 1.5, kConcreteDark);
}

/** A building's blinking lamp: lit on odd stages. */
void lamp(const ArtCanvas& c, double x, double y, int stage, ArtRgb lit = 0xFF3300) {
    c.circle(x, y, 1.8, stage % 2 ? lit : 0x660000, 0.6, kInk);
}

// Draws in a 64-unit square, from -32 to 32. The canvas is not rotated for staged types, so any
// movement comes from the stage. An unlisted type falls to the default and leaves the image empty.
void smallBuilding(const ArtCanvas& c, int type, int stage) {
    switch (type) {
        case kRadarStation: {
            plinth(c, 28);
            c.rect(-24, -24, 48, 48, kSteelDark, kLine, kInk);
            c.rect(-21, -21, 42, 42, kTeam);
            // The dish turns 45 degrees a stage and closes the circle after eight. The plinth and
            // the roof are already drawn, so they stay still; the case's braces end the turned
            // space.
            Turn t(c, 0, 0, stage * M_PI / 4);
            c.ellipse(0, 0, 20, 8, kSteelLight, kLine, kInk);
            c.ellipse(0, 1, 14, 4, kSteel);
            c.line(0, 0, 0, -10, 2, kIron);
            c.circle(0, 0, 3, kIron);
            break;
        }
        case kStorageUnit:
            plinth(c, 28);
            for (int i = 0; i < 2; ++i) {
                c.circle(-10 + 20 * i, -8, 9, kSteelLight, kLine, kInk);
                c.circle(-10 + 20 * i, -8, 5, kTeam);
            }
            c.circle(0, 12, 10, kSteelLight, kLine, kInk);
            c.circle(0, 12, 6, kTeam);
            c.line(-10, -8, 0, 12, 2, kSteelDark);
            c.line(10, -8, 0, 12, 2, kSteelDark);
            break;
        case kPowerPlant:
            plinth(c, 28);
            c.rect(-22, -8, 44, 28, kSteel, kLine, kInk);
            c.rect(-18, -4, 36, 12, kTeam);
            c.rect(-18, 11, 36, 6, kSteelDark, 0.6, kInk);
            for (int i = 0; i < 2; ++i) {
                c.circle(-11 + 22 * i, -16, 7, kConcreteDark, kLine, kInk);
                c.circle(-11 + 22 * i, -16, 4, kIron);
                // The smoke drifts right, rises and swells over four stages, then starts again:
                // the radius goes from 2.5 to 4 while the puff climbs 3 units. Eight images hold
                // two such cycles.
                c.circle(-11 + 22 * i + (stage % 4) * 0.8, -21 - (stage % 4), 2.5 + (stage % 4) * 0.5, 0xBBBBBB);
            }
            lamp(c, 19, 14, stage, kYellow);
            break;
        case kGunTurret: case kAntiAircraftTurret: case kArtilleryTurret: case kMissileTurret: {
            plinth(c, 24);
            c.circle(0, 0, 17, kSteelDark, kLine, kInk);
            // For these types the stage is the direction of the gun. The plinth and ring are drawn
            // before the turn and keep still, while everything below it rotates by 45 degrees a
            // stage.
            Turn t(c, 0, 0, stage * M_PI / 4);
            if (type == kGunTurret) {
                barrel(c, 0, -8, 22, 4);
                c.roundRect(-11, -10, 22, 22, 5, kSteel, kLine, kInk);
                c.roundRect(-7, -5, 14, 13, 3, kTeam);
            } else if (type == kAntiAircraftTurret) {
                barrel(c, -4, -6, 20, 2.2);
                barrel(c, 4, -6, 20, 2.2);
                c.circle(0, 2, 10, kSteel, kLine, kInk);
                c.circle(0, 2, 6, kTeam);
            } else if (type == kArtilleryTurret) {
                barrel(c, 0, -10, 26, 6);
                c.polygon({{-12, -10}, {12, -10}, {12, 12}, {-12, 12}}, kSteel, kLine, kInk);
                c.rect(-8, -4, 16, 12, kTeam);
            } else {
                c.rect(-12, -13, 24, 24, kSteel, kLine, kInk);
                c.rect(-9, 3, 18, 6, kTeam);
                for (int i = 0; i < 4; ++i) c.circle(-7.5 + i * 5, -6, 2, kRed, 0.6, kInk);
            }
            break;
        }
        case kDefensiveBlock:
            c.rect(-28, -28, 56, 56, kConcreteDark, kLine, kInk);
            // The lighter slopes are on the top and left, the same light direction as the plinth's
            // edges.
            c.polygon({{-28, -28}, {28, -28}, {22, -22}, {-22, -22}}, kConcrete);
            c.polygon({{-28, -28}, {-22, -22}, {-22, 22}, {-28, 28}}, kConcrete);
            c.rect(-22, -22, 44, 44, 0x999980, 0.8, kInk);
            c.rect(-14, -4, 28, 8, kTeam);
            break;
        case kLandMine:
            c.circle(0, 0, 7, kSteelDark, kLine, kInk);
            // Twelve points alternating between radius 10 and 6 give six spikes, which show past
            // the round body of radius 7 beneath.
            c.polygon(star(0, 0, 6, 10, 6), kIron, 0.8, kInk);
            c.circle(0, 0, 4, kTeam);
            lamp(c, 0, 0, stage);
            break;
        case kSeaMine:
            c.circle(0, 0, 12, kFoam);
            c.polygon(star(0, 0, 8, 11, 7), kIron, 0.8, kInk);
            c.circle(0, 0, 6, kTeam, 0.8, kInk);
            lamp(c, 0, 0, stage);
            break;
        case kWaterPlatform:
            c.rect(-30, -30, 60, 60, kSteelDark, kLine, kInk);
            for (int i = -2; i <= 2; ++i) {
                c.line(-28, i * 11, 28, i * 11, 1, kIron);
                c.line(i * 11, -28, i * 11, 28, 1, kIron);
            }
            // The loop number encodes the corner: i % 2 picks the side in x and i / 2 the side in
            // y, so 0 to 3 give upper left, upper right, lower left and lower right.
            for (int i = 0; i < 4; ++i) c.circle(i % 2 ? 24 : -24, i / 2 ? 24 : -24, 4, kYellow, 0.8, kInk);
            c.rect(-30, -30, 60, 4, kTeam);
            break;
        case kRoad:
            // Fills the whole 64-unit square without an outline, so neighbouring road squares meet
            // with no gap or dark seam.
            c.rect(-32, -32, 64, 64, 0x4C4C4C);
            c.rect(-32, -32, 64, 3, kTeam);
            c.rect(-32, 29, 64, 3, kTeam);
            for (int i = -3; i <= 2; ++i) c.rect(i * 10 + 3, -1.5, 6, 3, kWhite);
            break;
        case kBridge:
            c.rect(-32, -22, 64, 44, kWood, kLine, kInk);
            for (int i = -7; i <= 7; ++i) c.line(i * 4, -21, i * 4, 21, 1, kWoodDark);
            c.rect(-32, -25, 64, 4, kSteelDark, 0.8, kInk);
            c.rect(-32, 21, 64, 4, kSteelDark, 0.8, kInk);
            c.rect(-8, -25, 16, 4, kTeam);
            c.rect(-8, 21, 16, 4, kTeam);
            break;
        case kSmallRubble:
            for (int i = 0; i < 14; ++i) {
                // The type is the seed and the stage is left out, so the pile is the same in every
                // image and two rubble types differ. Centres lie within 22 units of the middle on
                // each axis and radii run from 3 to 8.
                const double x = -22 + 44 * noise(type, i, 1), y = -22 + 44 * noise(type, i, 2);
                const double r = 3 + 5 * noise(type, i, 3);
                c.polygon(star(x, y, 5, r, r * 0.6, noise(type, i, 4) * 3), i % 3 ? kConcreteDark : kSteelDark, 0.8, kInk);
            }
            // The fire burns in stages 0 to 3, flickering between radius 3 and 4, and is out in
            // stages 4 to 7.
            if (stage < 4) c.circle(4, -2, 3 + stage % 2, kOrange);
            break;
        case kSmallTape:
            c.rect(-28, -28, 56, 56, kTeam);
            // CLEAR erases the middle of the filled square to transparency, which leaves a band 4
            // units wide through which the ground shows. The operator must go back to OVER before
            // the corner posts, or they would be erased too.
            cairo_set_operator(c.cr(), CAIRO_OPERATOR_CLEAR);
            cairo_rectangle(c.cr(), -24, -24, 48, 48);
            cairo_fill(c.cr());
            cairo_set_operator(c.cr(), CAIRO_OPERATOR_OVER);
            for (int i = 0; i < 4; ++i) c.circle(i % 2 ? 26 : -26, i / 2 ? 26 : -26, 3, kYellow, 0.8, kInk);
            break;
        case kSmallSlab:
            c.rect(-30, -30, 60, 60, kConcrete, kLine, kInk);
            c.line(0, -29, 0, 29, 1, kConcreteDark);
            c.line(-29, 0, 29, 0, 1, kConcreteDark);
            break;
        case kSmallCones:
            for (int i = 0; i < 4; ++i) {
                const double x = i % 2 ? 22 : -22, y = i / 2 ? 22 : -22;
                c.circle(x, y, 6, kOrange, kLine, kInk);
                c.circle(x, y, 2.5, kWhite);
            }
            break;
        default:
            break;
    }
}

/** A factory bay: a door with a hazard stripe. */
void bay(const ArtCanvas& c, double x, double y, double w, double h, bool open) {
    c.rect(x, y, w, h, open ? kIron : kSteelDark, kLine, kInk);
    // Stripes start every 5 units along the sill and lean 3 units to the right. A bay 26 wide gets
    // five; stopping 2 units before the right side keeps their slant almost within the door.
    for (double i = x + 2; i < x + w - 2; i += 5) c.line(i, y + h - 3, i + 3, y + h, 1.5, kYellow);
}

// Works like smallBuilding but in a 128-unit square, from -64 to 64. All of these types are
// staged, so the image number drives doors, lamps and cranes rather than a facing.
void largeBuilding(const ArtCanvas& c, int type, int stage) {
    switch (type) {
        case kDepot:
            plinth(c, 60);
            c.rect(-50, -46, 100, 70, kSteel, kLine, kInk);
            c.rect(-44, -40, 88, 40, kTeam);
            // One door is open at a time, moving along the row: stage 4 opens door 1, since 4 % 3
            // = 1.
            for (int i = 0; i < 3; ++i) bay(c, -44 + i * 31, 6, 26, 16, i == stage % 3);
            for (int i = 0; i < 5; ++i) c.rect(-46 + i * 18, 32, 12, 12, kWood, 0.8, kInk);
            lamp(c, 46, -42, stage);
            break;
        case kHangar:
            plinth(c, 60);
            c.roundRect(-44, -52, 88, 96, 30, kSteel, kLine, kInk);
            // The ribs are drawn before the team panel, which hides their middle parts, so they
            // show just above, below and beside it.
            for (int i = -3; i <= 3; ++i) c.line(i * 11, -48, i * 11, 40, 1.5, kSteelDark);
            c.roundRect(-30, -40, 60, 50, 16, kTeam);
            bay(c, -28, 30, 56, 22, stage % 2 == 1);
            break;
        case kDock:
            // Water covers the full square without an outline; the quays are laid over it with the
            // gaps between them left as basins.
            c.rect(-64, -64, 128, 128, kWater);
            for (int i = 0; i < 6; ++i) c.path({{-50 + i * 20, 40}, {-44 + i * 20, 36}, {-38 + i * 20, 40}}, 1.5, kFoam);
            c.rect(-60, -60, 120, 40, kConcrete, kLine, kInk);
            c.rect(-20, -24, 40, 80, kConcrete, kLine, kInk);
            c.rect(-54, -54, 40, 26, kTeam, kLine, kInk);
            c.rect(14, -54, 40, 26, kTeam, kLine, kInk);
            for (int i = 0; i < 4; ++i) c.circle(i % 2 ? 16 : -16, 0 + (i / 2) * 40, 3, kIron);
            // The jib is 20 units long, pivots at (30, -28) and swings 45 degrees a stage. It
            // points right at stage 0, ending at (50, -28), and straight down at stage 2.
            c.line(30, -28, 30 + 20 * std::cos(stage * M_PI / 4), -28 + 20 * std::sin(stage * M_PI / 4), 3, kYellow);
            break;
        case kShipyard:
            c.rect(-64, -64, 128, 128, kWater);
            c.rect(-60, -60, 120, 28, kConcrete, kLine, kInk);
            c.rect(-60, -32, 24, 92, kConcrete, kLine, kInk);
            c.rect(36, -32, 24, 92, kConcrete, kLine, kInk);
            c.rect(-56, -56, 112, 20, kTeam);
            c.polygon(shipHull(70, 16), kSteelDark, kLine, kInk);  // a hull on the slip
            for (int i = -2; i <= 2; ++i) c.line(-14, i * 10, 14, i * 10, 1.5, kIron);
            // The gantry stands at x = -40, -20, 0 and 20 in turn and repeats after four stages.
            // It is drawn last so that it passes over the hull on the slip.
            c.rect(-40 + (stage % 4) * 20, -30, 6, 90, kYellow, 0.8, kInk);  // the gantry
            break;
        case kLightUnitsPlant:
            plinth(c, 60);
            c.rect(-52, -52, 104, 72, kSteel, kLine, kInk);
            c.rect(-46, -46, 92, 30, kTeam);
            // With two doors and stage % 2, exactly one is open in any image.
            for (int i = 0; i < 2; ++i) bay(c, -44 + i * 50, -8, 38, 24, i == stage % 2);
            c.circle(0, 40, 10, kSteelDark, kLine, kInk);
            c.circle(0, 40, 5, kOlive);
            c.circle(-40, 40, 6, kSteelLight, kLine, kInk);
            break;
        case kHeavyUnitsPlant:
            plinth(c, 62);
            c.rect(-56, -56, 112, 90, kSteelDark, kLine, kInk);
            for (int i = 0; i < 5; ++i) {  // the saw-tooth roof
                // Five roof sections at a pitch of 21, from -52 to 50; the slanted lower edge and
                // the strip of glass at the right of each make the saw-tooth.
                c.polygon({{-52 + i * 21, -52}, {-34 + i * 21, -52}, {-34 + i * 21, -20}, {-52 + i * 21, -24}}, kSteelLight,
                          0.8, kInk);
                c.rect(-36 + i * 21, -52, 2, 32, kGlass);
            }
            c.rect(-52, -16, 104, 20, kTeam);
            bay(c, -40, 8, 80, 26, stage % 2 == 1);
            c.rect(-58, 40, 116, 8, kYellow, 0.8, kInk);
            lamp(c, 50, -12, stage);
            break;
        case kAirUnitsPlant:
            plinth(c, 62);
            c.rect(-58, 20, 116, 30, 0x4C4C4C, kLine, kInk);  // the runway
            for (int i = -4; i <= 4; ++i) c.rect(i * 12 - 4, 34, 8, 2, kWhite);
            c.roundRect(-50, -56, 100, 68, 24, kSteel, kLine, kInk);
            c.roundRect(-40, -48, 80, 40, 14, kTeam);
            bay(c, -30, -6, 60, 18, stage % 2 == 1);
            // Adding i to the stage puts neighbouring lamps in opposite states, so the lights seem
            // to run along the runway.
            for (int i = 0; i < 4; ++i) lamp(c, -54 + i * 36, 52, stage + i);
            break;
        case kResearchCenter:
            plinth(c, 60);
            c.circle(0, 0, 48, kSteelLight, kLine, kInk);
            c.circle(0, 0, 38, kTeam);
            c.circle(-10, -10, 18, kGlass, kLine, kInk);
            for (int i = 0; i < 8; ++i) {
                // Eight spokes stand 45 degrees apart and advance 11.25 degrees a stage. After
                // eight stages they have moved 90 degrees, exactly two gaps, so the animation
                // loops without a jump.
                const double a = i * M_PI / 4 + stage * M_PI / 16;
                c.line(std::cos(a) * 38, std::sin(a) * 38, std::cos(a) * 48, std::sin(a) * 48, 2, kSteelDark);
            }
            c.circle(30, 30, 6, kYellow, 0.8, kInk);
            break;
        case kGoldMiningStation: case kMiningStation: {
            // Both mining stations share the shaft, conveyor and headframe; the type changes the
            // ore's colour, the store's colour and the building added at the end.
            const ArtRgb ore = type == kGoldMiningStation ? kGoldColour : 0x996666;
            plinth(c, 60);
            c.circle(-30, 30, 18, kIron, kLine, kInk);  // the shaft
            c.circle(-30, 30, 12, 0x0F0F0F);
            c.rect(-6, -54, 60, 60, type == kGoldMiningStation ? kKhaki : kSteel, kLine, kInk);
            c.rect(0, -48, 48, 36, kTeam);
            c.line(-30, 30, 20, -8, 6, kSteelDark);  // the conveyor
            // The lumps follow the conveyor's slope, 38 units up over 50 across, hence 7.6 for
            // every 10. Odd stages move them half a step, 5 and 3.8, so the ore appears to travel.
            for (int i = 0; i < 5; ++i) c.circle(-30 + i * 10 + (stage % 2) * 5, 30 - i * 7.6 - (stage % 2) * 3.8, 2, ore);
            c.polygon({{-44, -40}, {-22, -40}, {-33, -56}}, kSteelDark, kLine, kInk);  // the headframe
            c.line(-44, -40, -30, 16, 2, kSteelDark);
            c.line(-22, -40, -30, 16, 2, kSteelDark);
            c.circle(-33, -44, 4, kSteelLight, 0.8, kInk);
            for (int i = 0; i < 3; ++i) c.circle(30 + i * 10 - 10, 40, 5, ore, 0.8, kInk);
            if (type == kGoldMiningStation) {  // a smelter with its stack beside the store
                c.rect(10, 12, 44, 20, kSteelDark, kLine, kInk);
                c.circle(44, 22, 7, kIron, kLine, kInk);
                c.rect(14, 16, 24, 12, kGoldColour, 0.8, kInk);
            } else {
                c.rect(10, 14, 16, 16, kSteelLight, kLine, kInk);
            }
            break;
        }
        case kLargeRubble:
            for (int i = 0; i < 30; ++i) {
                // Uses the same scheme as the small rubble over a larger area: centres lie within
                // 50 units of the middle, radii run from 4 to 13, and the pile does not change
                // with the stage.
                const double x = -50 + 100 * noise(type, i, 1), y = -50 + 100 * noise(type, i, 2);
                const double r = 4 + 9 * noise(type, i, 3);
                c.polygon(star(x, y, 5, r, r * 0.6, noise(type, i, 4) * 3), i % 3 ? kConcreteDark : kSteelDark, 0.8, kInk);
            }
            if (stage < 4) {
                // The two fires flicker against each other: on odd stages the first grows from 5
                // to 6 while the second shrinks from 4 to 3.
                c.circle(-10, 6, 5 + stage % 2, kOrange);
                c.circle(20, -16, 4 - stage % 2, kYellow);
            }
            break;
        case kLargeTape:
            c.rect(-60, -60, 120, 120, kTeam);
            // Erases the inside of the square to leave a band 4 units wide, then returns to OVER
            // so that the posts and side marks are painted rather than erased.
            cairo_set_operator(c.cr(), CAIRO_OPERATOR_CLEAR);
            cairo_rectangle(c.cr(), -56, -56, 112, 112);
            cairo_fill(c.cr());
            cairo_set_operator(c.cr(), CAIRO_OPERATOR_OVER);
            for (int i = 0; i < 4; ++i) c.circle(i % 2 ? 58 : -58, i / 2 ? 58 : -58, 4, kYellow, 0.8, kInk);
            c.line(-58, 0, -54, 0, 4, kYellow);
            c.line(54, 0, 58, 0, 4, kYellow);
            break;
        case kLargeSlab:
            c.rect(-62, -62, 124, 124, kConcrete, kLine, kInk);
            for (int i = -1; i <= 1; ++i) {
                c.line(i * 31, -61, i * 31, 61, 1, kConcreteDark);
                c.line(-61, i * 31, 61, i * 31, 1, kConcreteDark);
            }
            break;
        case kLargeCones:
            for (int i = 0; i < 8; ++i) {
                const double a = i * M_PI / 4;
                // Stretching the circle by 1.5 and clamping to 1 turns it into a square. At 45
                // degrees 0.707 * 1.5 = 1.06 becomes 1, a cone at the corner (54, 54); at 0
                // degrees the cone is at (54, 0), the middle of a side.
                const double x = std::fmax(-1, std::fmin(1, std::cos(a) * 1.5)) * 54;
                const double y = std::fmax(-1, std::fmin(1, std::sin(a) * 1.5)) * 54;
                c.circle(x, y, 7, kOrange, kLine, kInk);
                c.circle(x, y, 3, kWhite);
            }
            break;
        case kFlagBase:
            c.circle(0, 0, 40, kConcrete, kLine, kInk);
            c.circle(0, 0, 30, kConcreteDark, kLine, kInk);
            c.polygon(star(0, 0, 5, 22, 9), kGoldColour, kLine, kInk);
            break;
        default:
            break;
    }
}

// ---- the alien faction --------------------------------------------------------------------

/** A living body: a lobed sac of tissue with veins and a team-coloured heart. */
void blob(const ArtCanvas& c, double rx, double ry, int lobes, ArtRgb skin, int seed) {
    cairo_t* cr = c.cr();
    // Six points to a lobe are enough for a smooth-looking outline. The sine runs through one full
    // wave per lobe and moves the edge between 0.88 and 1.12 of the radius; the seed shifts the
    // waves, so types with equal sizes still differ.
    const int steps = lobes * 6;
    for (int i = 0; i <= steps; ++i) {
        const double a = i * 2 * M_PI / steps;
        const double wobble = 1 + 0.12 * std::sin(a * lobes + seed);
        const double x = std::cos(a) * rx * wobble, y = std::sin(a) * ry * wobble;
        if (i == 0) cairo_move_to(cr, x, y); else cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    c.colour(skin);
    // The preserving fill keeps the path for the outline. A plain fill would discard it, and the
    // stroke below would have nothing to draw.
    cairo_fill_preserve(cr);
    c.colour(kInk);
    cairo_set_line_width(cr, kLine);
    cairo_stroke(cr);
    // One bent vein per lobe runs from the middle to 0.8 of the radius. The team-coloured patch is
    // painted by the callers afterwards and covers the point where the veins meet.
    for (int i = 0; i < lobes; ++i) {
        const double a = i * 2 * M_PI / lobes + seed * 0.3;
        c.path({{0, 0}, {std::cos(a) * rx * 0.5, std::sin(a) * ry * 0.5 + 2}, {std::cos(a) * rx * 0.8, std::sin(a) * ry * 0.8}},
               1.0, kFleshDark);
    }
}

// Pairs are placed at the middle of equal slots: three pairs on a half length of 18 stand at -12,
// 0 and 12. Callers draw the legs first, so the body hides where they join.
void legs(const ArtCanvas& c, int pairs, double halfLength, double reach, int phase) {
    for (int i = 0; i < pairs; ++i) {
        const double y = -halfLength + (i + 0.5) * 2 * halfLength / pairs;
        // Neighbouring pairs swing in opposite directions, and the next phase reverses them all,
        // which gives a crawling gait from two positions.
        const double swing = ((i + phase) % 2 ? 3 : -3);
        for (int side = -1; side <= 1; side += 2)
            c.path({{0, y}, {side * reach * 0.7, y + swing - 3}, {side * reach, y + swing + 3}}, 2, kChitin);
    }
}

/** An alien pod on the ground: a root mat, a lobed dome and a feature on top. */
void alienPod(const ArtCanvas& c, int type, int stage, double half) {
    // Layers go from the ground up: roots, body, team patch, then the feature. The roots reach
    // 0.95 of half, beyond the body, so their ends remain visible. All sizes scale with half, so
    // one drawing serves both small and large pods.
    for (int i = 0; i < 6; ++i) {
        const double a = i * M_PI / 3 + 0.4;
        c.path({{0, 0}, {std::cos(a) * half * 0.7, std::sin(a) * half * 0.7 + 3}, {std::cos(a) * half * 0.95, std::sin(a) * half * 0.95}},
               3, kChitin);
    }
    const int seed = type;
    // The type sets both the lobe count, from 5 to 7, and the seed, so pods differ in shape while
    // all eight stages of one pod keep the same outline.
    blob(c, half * 0.72, half * 0.66, 5 + type % 3, kFlesh, seed);
    c.ellipse(0, 0, half * 0.38, half * 0.34, kTeam);
    // Swells from 1.0 to 1.3 over four stages and then falls back. Just the power pod uses it.
    const double pulse = 1 + 0.1 * (stage % 4);
    switch (type) {
        case kRadarPod:
            c.ellipse(0, 0, half * 0.3, half * 0.1, kGlow, 0.8, kInk);
            {
                // The inner braces confine the rotation to the crest; the glowing eye drawn before
                // them keeps its place.
                Turn t(c, 0, 0, stage * M_PI / 4);
                c.path({{-half * 0.5, 0}, {0, -half * 0.2}, {half * 0.5, 0}}, 2.5, kChitinLight);
            }
            break;
        case kMaterialStorage:
            for (int i = 0; i < 3; ++i) c.circle(-half * 0.3 + i * half * 0.3, half * 0.42, half * 0.14, kGlow, 0.8, kInk);
            break;
        case kPowerPod:
            c.circle(0, 0, half * 0.2 * pulse, kGlow, 0.8, kInk);
            c.circle(0, 0, half * 0.08, kWhite);
            break;
        case kEwPod:
            for (int i = 0; i < 3; ++i) {
                // Three feelers stand 120 degrees apart and sweep round by 0.3 radians a stage,
                // carrying the glowing tips with them.
                const double a = i * 2 * M_PI / 3 + stage * 0.3;
                c.line(0, 0, std::cos(a) * half * 0.6, std::sin(a) * half * 0.6, 2, kChitinLight);
                c.circle(std::cos(a) * half * 0.6, std::sin(a) * half * 0.6, 3, kGlow, 0.6, kInk);
            }
            break;
        case kMaterialHarvester: case kGoldHarvester:
            // The dark pit is at the lower left and the store at the upper right. The duct joining
            // them is drawn last and runs over the team patch.
            c.circle(-half * 0.45, half * 0.45, half * 0.2, 0x0F0F0F, kLine, kInk);
            c.circle(half * 0.4, -half * 0.4, half * 0.16, type == kGoldHarvester ? kGoldColour : 0x996666, kLine, kInk);
            c.path({{-half * 0.45, half * 0.45}, {0, 0}, {half * 0.4, -half * 0.4}}, 4, kFleshDark);
            break;
        case kLightBreeder: case kHeavyBreeder: case kAirBreeder: case kSeaBreeder: {
            const int eggs = type == kLightBreeder ? 2 : type == kHeavyBreeder ? 4 : 3;
            // The eggs share the span from -0.3 to 0.3 of half: four eggs at half 62 lie at -18.6,
            // -6.2, 6.2 and 18.6. The one numbered stage % eggs glows, so the light moves along
            // the row. The max guards the division if a breeder is ever given one egg.
            for (int i = 0; i < eggs; ++i)
                c.ellipse(-half * 0.3 + i * half * 0.6 / std::max(1, eggs - 1), half * 0.5, half * 0.12, half * 0.16,
                          i == stage % eggs ? kGlow : kChitinLight, 0.8, kInk);
            if (type == kAirBreeder) c.path({{-half * 0.6, -half * 0.5}, {0, -half * 0.7}, {half * 0.6, -half * 0.5}}, 3, kChitinLight);
            if (type == kSeaBreeder) c.path({{-half * 0.7, half * 0.8}, {0, half * 0.7}, {half * 0.7, half * 0.8}}, 3, kWater);
            break;
        }
        case kHive: case kNest: case kSeaPen:
            c.ellipse(0, half * 0.45, half * 0.35, half * 0.15, 0x1E0F1E, kLine, kInk);  // the maw
            if (type == kNest) c.path({{-half * 0.6, -half * 0.2}, {-half * 0.2, -half * 0.6}}, 3, kChitinLight);
            if (type == kSeaPen) c.path({{-half * 0.8, half * 0.8}, {half * 0.8, half * 0.8}}, 4, kWater);
            break;
        case kResearchStations:
            for (int i = 0; i < 4; ++i) c.circle(std::cos(i * M_PI / 2 + stage * 0.2) * half * 0.5, std::sin(i * M_PI / 2 + stage * 0.2) * half * 0.5, half * 0.1, kGlow, 0.8, kInk);
            c.circle(0, 0, half * 0.15, kChitinLight, 0.8, kInk);
            break;
        default:
            break;
    }
}

// Roots, sac and team disc are drawn before the turn and stay still; the gun after it points 45
// degrees further at each stage. The biobomb pod gets round shapes alone here, because its
// launcher is in the turret images from tankTurret.
void alienTurretPod(const ArtCanvas& c, int type, int stage) {
    for (int i = 0; i < 5; ++i) {
        const double a = i * 2 * M_PI / 5;
        c.path({{0, 0}, {std::cos(a) * 22, std::sin(a) * 22}}, 3, kChitin);
    }
    blob(c, 15, 15, 4, kFlesh, type);
    c.circle(0, 0, 8, kTeam);
    Turn t(c, 0, 0, stage * M_PI / 4);
    if (type == kGunPod) {
        c.polygon({{-3, -4}, {3, -4}, {1.5, -24}, {-1.5, -24}}, kChitinLight, 0.8, kInk);
        c.circle(0, -24, 2.5, kGlow);
    } else if (type == kAntiAirPod) {
        for (int side = -1; side <= 1; side += 2) c.polygon({{side * 4.0, -4}, {side * 6.0, -4}, {side * 6.0, -20}, {side * 4.0, -22}}, kChitinLight, 0.8, kInk);
        c.circle(0, -4, 3, kGlow);
    } else if (type == kBiobombPod) {
        c.ellipse(0, 0, 12, 12, kFleshDark, kLine, kInk);
        c.ellipse(0, 0, 9, 9, kTeam);
    }
}

// No case uses the stage, so the eight images of each of these types are identical.
void alienGround(const ArtCanvas& c, int type, int stage) {
    switch (type) {
        case kAlienBridge:
            c.rect(-32, -20, 64, 40, kFleshDark, kLine, kInk);
            for (int i = -3; i <= 3; ++i) c.path({{i * 9.0 - 3, -19}, {i * 9.0 + 2, 0}, {i * 9.0 - 3, 19}}, 2, kFlesh);
            c.path({{-32, -22}, {32, -22}}, 4, kChitin);
            c.path({{-32, 22}, {32, 22}}, 4, kChitin);
            c.rect(-10, -24, 20, 4, kTeam);
            c.rect(-10, 20, 20, 4, kTeam);
            break;
        case kPlatform:
            blob(c, 29, 29, 6, kChitin, type);
            for (int i = 0; i < 6; ++i) c.circle(std::cos(i * M_PI / 3) * 16, std::sin(i * M_PI / 3) * 16, 4, kChitinLight, 0.6, kInk);
            c.circle(0, 0, 8, kTeam);
            break;
        case kCasting:
            c.polygon(star(0, 0, 6, 30, 0, M_PI / 6), kChitin, kLine, kInk);
            c.polygon(star(0, 0, 6, 20, 0, M_PI / 6), kChitinLight, 0.8, kInk);
            c.circle(0, 0, 8, kTeam);
            break;
        case kAlienRoad:
            c.rect(-32, -32, 64, 64, 0x4C334C);
            // The patches come from the type's own noise, so the pattern is fixed. The square is
            // filled to its edges, as with the ordinary road, so that adjoining squares join up.
            for (int i = 0; i < 10; ++i) c.ellipse(-28 + 56 * noise(type, i, 1), -28 + 56 * noise(type, i, 2), 4, 3, kFleshDark);
            c.rect(-32, -32, 64, 3, kTeam);
            c.rect(-32, 29, 64, 3, kTeam);
            break;
        default:
            (void)stage;
            break;
    }
}

/** The alien faction's mobile units: segmented crawlers, spawn, swimmers and fliers. */
void alienMobile(const ArtCanvas& c, int type, int phase) {
    const int seed = type;
    // The spawn are handled first and return, so the id ranges and the crawler arithmetic below do
    // not apply to them. One drawing serves both, at full size or at 0.85.
    if (type == kPsiSpawn || type == kSpawn) {
        const double s = type == kSpawn ? 1.0 : 0.85;
        legs(c, 3, 6 * s, 12 * s, phase);
        blob(c, 7 * s, 9 * s, 3, kFlesh, seed);
        c.ellipse(0, 1, 4 * s, 5 * s, kTeam);
        c.circle(0, -7 * s, 3 * s, type == kSpawn ? kChitinLight : kGlow, 0.8, kInk);
        return;
    }
    if (type >= kAlienEscort && type <= kAlienSeaTransport) {  // swimmers: a manta with fins
        // Length and half width are chosen by type and every later shape is a fraction of them.
        // The trailing 50 and 12 apply to swimmers that the tests do not name.
        const double len = type == kAlienEscort ? 38 : type == kAlienSeaTransport ? 48 : type == kAlienSubmarine ? 44
                           : type == kAlienCorvette ? 46 : type == kAlienGunboat ? 56 : 50;
        const double wid = type == kAlienSeaTransport ? 16 : type == kAlienSubmarine ? 9 : type == kAlienGunboat ? 15
                           : type == kBiobombShip ? 10 : 12;
        if (type != kAlienSubmarine) wake(c, len / 2 - 2, wid * 0.6, phase);
        // Odd phases pull the fins back by 2 units while the body's other points stay where they
        // are, so the outline looks like a stroke of the fins.
        const double fin = (phase % 2 ? 2 : 0);
        c.polygon({{0, -len / 2}, {wid + 6, -len * 0.05 + fin}, {wid, len * 0.25}, {0, len / 2}, {-wid, len * 0.25},
                   {-wid - 6, -len * 0.05 + fin}},
                  type == kAlienSubmarine ? 0x332233 : kFleshDark, kLine, kInk);
        c.ellipse(0, 0, wid * 0.6, len * 0.3, kTeam);
        if (type == kAlienCorvette)
            for (int i = 0; i < 3; ++i) c.circle(0, -len * 0.25 + i * 8, 2.2, kGlow, 0.6, kInk);
        if (type == kBiobombShip)
            for (int side = -1; side <= 1; side += 2) c.circle(side * wid * 0.6, len * 0.1, 3.5, kGlow, 0.8, kInk);
        if (type == kAlienSeaTransport) c.ellipse(0, len * 0.15, wid * 0.4, len * 0.12, kChitinLight, 0.8, kInk);
        if (type == kAlienEscort) c.polygon({{0, -len / 2 - 4}, {2, -len / 2 + 4}, {-2, -len / 2 + 4}}, kChitinLight, 0.6, kInk);
        return;
    }
    if (type >= kAlienFighter && type <= kAlienAwacs) {  // fliers: bat wings on a segmented body
        const double span = type == kAlienAirTransport ? 28 : type == kAlienFighter ? 22 : 25;
        // Odd phases move the wing tips and the points next to them 3 units back. The inner points
        // are fixed, so the wings bend rather than shift.
        const double flap = phase % 2 ? 3 : 0;
        c.polygon({{0, -8}, {span, -2 + flap}, {span - 6, 6 + flap}, {span - 12, 2}, {span - 18, 8}, {0, 6},
                   {-span + 18, 8}, {-span + 12, 2}, {-span + 6, 6 + flap}, {-span, -2 + flap}},
                  type == kAlienGroundAttackPlane ? kChitin : kFleshDark, kLine, kInk);
        c.ellipse(0, 0, 5, type == kAlienAirTransport ? 20 : 16, kFlesh, kLine, kInk);
        c.ellipse(-span * 0.45, 0, span * 0.22, 3, kTeam);
        c.ellipse(span * 0.45, 0, span * 0.22, 3, kTeam);
        c.circle(0, -12, 3, kGlow, 0.8, kInk);
        if (type == kAlienAwacs) c.circle(0, 4, 8, kChitinLight, kLine, kInk);
        if (type == kAlienAirTransport) c.ellipse(0, 6, 4, 7, kChitinLight, 0.8, kInk);
        return;
    }
    // crawlers: a segmented body on legs, the head with its feature in front
    // segment count, colour order and girth differ from crawler to crawler
    const int idx = type - kCommandUnit;
    // Four segment counts, two colour orders and two girths combine to tell the crawlers apart.
    // Number 5 has 3 segments, reversed colours and girth 11; number 9 also has 3 segments but the
    // normal order and girth 12.5.
    const int segments = 2 + idx % 4;
    const bool flip = (idx / 4) % 2 != 0;
    const double girth = idx >= 8 ? 12.5 : 11;
    const double half = 18;
    legs(c, segments + 1, half, 18, phase);
    // Runs from the tail to the front, so each segment overlaps the one behind it. Three segments
    // are centred at y = -9, 0 and 9 with a half height of 10, and each is half a unit narrower
    // towards the tail.
    for (int i = segments - 1; i >= 0; --i) {
        const double y = -half * 0.5 + i * (1.5 * half) / segments;
        c.ellipse(0, y, girth - i * 0.5, 1.5 * half / segments + 1, (i % 2 != 0) != flip ? kFlesh : kFleshDark, kLine, kInk);
    }
    c.ellipse(0, 0, 6, 10, kTeam);
    c.ellipse(0, -half + 2, 7, 5, kChitinLight, kLine, kInk);
    // Adds the feature that names the crawler by sight. Most are placed from -half, the front of
    // the body, so they move with it if half changes.
    switch (type) {
        case kCommandUnit: c.circle(0, 4, 5, kGlow, 0.8, kInk); c.circle(0, 4, 2, kWhite); break;
        case kAlienScout: c.path({{-3, -half}, {-7, -half - 8}}, 1.5, kChitin); c.path({{3, -half}, {7, -half - 8}}, 1.5, kChitin); break;
        case kAlienConstructor: c.ellipse(0, 10, 8, 6, kYellow, 0.8, kInk); break;
        case kAlienEngineer: c.path({{-6, -half}, {0, -half - 6}, {6, -half}}, 2, kYellow); break;
        case kAlienMobileAntiAircraft: for (int side = -1; side <= 1; side += 2) c.line(side * 3, -half, side * 3, -half - 10, 2, kChitinLight); break;
        case kAlienBulldozer: c.path({{-14, -half - 4}, {0, -half - 7}, {14, -half - 4}}, 4, kChitinLight); break;
        case kAlienScanner: c.circle(0, -half + 2, 4, kGlow, 0.8, kInk); c.circle(0, -half + 2, 1.5, kInk); break;
        case kShockTank: c.line(0, -half, 0, -half - 12, 3.5, kChitin); c.circle(0, -half - 12, 2.5, kGlow); break;
        case kLightningCannon: for (int i = 0; i < 3; ++i) c.line(-4 + i * 4, -half, -4 + i * 4 + (i - 1) * 2, -half - 11, 1.5, kGlow); break;
        case kStasisProjector: c.circle(0, -half - 4, 5, kGlass, 0.8, kInk); break;
        // Left empty on purpose of layout: its launcher is a turret image, drawn by tankTurret
        // over this body.
        case kBiobombCrawler: break;
        case kIncubator: for (int i = 0; i < 3; ++i) c.ellipse(-6 + i * 6, 12, 2.5, 3.5, kGlow, 0.6, kInk); break;
        default: break;
    }
}

// ---- the Zuverod -----------------------------------------------------------------------------

void zuverod(const ArtCanvas& c, int type, int phase) {
    // The gunboat and the assault gun carry a fixed gun in the body drawing. The tank shares the
    // assault gun's hull but not its gun, which comes from its turret images.
    switch (type) {
        case kZuverodGunboat:
            wake(c, 24, 10, phase);
            c.polygon({{0, -28}, {12, -8}, {12, 20}, {6, 26}, {-6, 26}, {-12, 20}, {-12, -8}}, kBronze, kLine, kInk);
            c.polygon({{0, -18}, {7, -6}, {7, 16}, {-7, 16}, {-7, -6}}, kTeam);
            c.polygon(star(0, 4, 6, 6, 0, M_PI / 6), kTeal, kLine, kInk);
            barrel(c, 0, -2, 16, 3, kBronzeDark);
            break;
        case kZuverodTank: case kZuverodAssaultGun:
            for (int side = -1; side <= 1; side += 2)
                c.polygon({{side * 12.0, -22}, {side * 19.0, -18}, {side * 19.0, 18}, {side * 12.0, 22}}, kTeal, kLine, kInk);
            c.polygon({{0, -24}, {13, -14}, {13, 18}, {6, 22}, {-6, 22}, {-13, 18}, {-13, -14}}, kBronze, kLine, kInk);
            c.polygon({{0, -14}, {8, -8}, {8, 14}, {-8, 14}, {-8, -8}}, kTeam);
            // The gun goes on after the hull and the team panel, and the pentagon then covers its
            // breech.
            if (type == kZuverodAssaultGun) {
                barrel(c, 0, -6, 24, 5, kBronzeDark);
                c.polygon(star(0, 0, 5, 8, 0), kTeal, kLine, kInk);
            }
            break;
        case kZuverodAttackPlane:
            c.polygon({{0, -26}, {8, -6}, {24, 4}, {24, 10}, {8, 8}, {4, 20}, {-4, 20}, {-8, 8}, {-24, 10}, {-24, 4}, {-8, -6}},
                      kBronze, kLine, kInk);
            c.polygon({{8, -2}, {20, 5}, {8, 5}}, kTeam);
            c.polygon({{-8, -2}, {-20, 5}, {-8, 5}}, kTeam);
            c.polygon({{0, -14}, {4, -4}, {0, 2}, {-4, -4}}, kTeal, 0.8, kInk);
            c.circle(0, 21, 2.5, phase % 2 ? kGlow : kGlass);
            break;
        default:
            break;
    }
}

// ---- effects, deposits, flags, trees and creatures ---------------------------------------------

/** A fireball of stage 0-7: it swells, burns out and leaves smoke. */
void explosion(const ArtCanvas& c, int type, int stage, double size, bool alien) {
    // Progress runs from 0.125 at stage 0 to 1 at stage 7 and drives all the sizes below.
    const double grow = (stage + 1) / 8.0;
    const ArtRgb hot = alien ? 0xCCFF66 : kYellow, warm = alien ? 0x66CC33 : kOrange, cool = alien ? 0x336633 : kRed;
    if (type == kExplosionSea || type == kAlienExplosionSea) {
        // Spray moves outwards as it thins: the ring's radius grows to 0.7 of size while the
        // factor on the drops falls from 1.075 to 0.2. Sea explosions return here and have no
        // smoke stages.
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4 + stage * 0.2;
            c.circle(std::cos(a) * size * grow * 0.7, std::sin(a) * size * grow * 0.7, size * 0.18 * (1.2 - grow),
                     alien ? 0xCCFF99 : kFoam, 0.6, alien ? kChitin : kWater);
        }
        c.circle(0, 0, size * 0.45 * (1 - grow * 0.5), alien ? hot : kWhite);
        return;
    }
    if (stage >= 6) {  // the smoke left behind
        // Five puffs stand in a loose ring and rise by one unit with each stage; a small ember
        // stays in the middle. Returning early keeps the fireball out of stages 6 and 7.
        for (int i = 0; i < 5; ++i) c.circle(std::cos(i * 1.3) * size * 0.4, std::sin(i * 1.3) * size * 0.4 - stage, size * 0.3, i % 2 ? 0x666666 : 0x808080);
        c.circle(0, 0, size * 0.15, warm);
        return;
    }
    // The sine peaks before the end, so the ball swells quickly and then holds. With size 22 the
    // radius is about 11 at stage 0 and just under 22 at stage 4.
    const double r = size * (0.3 + 0.7 * std::sin(grow * M_PI * 0.75));
    // Three layers from the coolest and widest to the hottest and smallest, painted in that order.
    // The two stars turn at different rates, so the edge flickers from stage to stage.
    c.polygon(star(0, 0, 9, r, r * 0.7, stage * 0.4 + type), cool);
    c.polygon(star(0, 0, 7, r * 0.75, r * 0.55, stage * 0.3), warm);
    c.circle(0, 0, r * 0.45, hot);
    if (stage < 3) c.circle(0, 0, r * 0.2, kWhite);
    // Air bursts add six streaks that reach 1.3 times the ball's radius; 1.05 radians is close to
    // a sixth of a circle.
    if (type == kExplosionAir || type == kAlienExplosionAir)
        for (int i = 0; i < 6; ++i) c.line(0, 0, std::cos(i * 1.05) * r * 1.3, std::sin(i * 1.05) * r * 1.3, 1.5, hot);
    if (type == kExplosionBuilding || type == kAlienExplosionBuilding)
        for (int i = 0; i < 8; ++i) c.rect(std::cos(i * 0.8) * r * 1.1, std::sin(i * 0.8) * r * 1.1, 3, 3, kSteelDark);
}

// Shield hits draw a widening ring and return; the others draw five jagged bolts from the centre.
// Building versions use a size of 26 in place of 14.
void electric(const ArtCanvas& c, int type, int stage) {
    const double size = type == kExplosionElectricBuilding || type == kExplosionShieldBuilding ? 26 : 14;
    if (type == kExplosionShield || type == kExplosionShieldBuilding) {
        c.circle(0, 0, size * (0.5 + stage * 0.07), kGlass, 2, 0x99FFFF);
        // Erases all but the rim, so the target shows through the shield. The radius is the one
        // used for the disc less 3, so both expressions must change together. OVER is restored for
        // the glint that follows.
        cairo_set_operator(c.cr(), CAIRO_OPERATOR_CLEAR);
        cairo_arc(c.cr(), 0, 0, size * (0.5 + stage * 0.07) - 3, 0, 2 * M_PI);
        cairo_fill(c.cr());
        cairo_set_operator(c.cr(), CAIRO_OPERATOR_OVER);
        c.circle(size * 0.3, -size * 0.3, 2, kWhite);
        return;
    }
    for (int i = 0; i < 5; ++i) {
        ArtPoints bolt{{0, 0}};
        const double a = i * 2 * M_PI / 5 + stage * 0.7;
        // Each bolt has four steps outwards that swing 0.3 radians to alternate sides of its
        // direction, which makes the zigzag. With size 14 the steps are at radius 3.5, 7, 10.5 and
        // 14.
        for (int k = 1; k <= 4; ++k) {
            const double r = size * k / 4.0;
            bolt.push_back({std::cos(a + (k % 2 ? 0.3 : -0.3)) * r, std::sin(a + (k % 2 ? 0.3 : -0.3)) * r});
        }
        c.path(bolt, 2, i % 2 ? 0x99CCFF : kWhite);
    }
    c.circle(0, 0, size * 0.25, 0x99CCFF);
}

// Drawn nose up and, since these types are not staged, rotated by drawBase to each facing. Phase
// parity just varies the flame and the glow around a plasma ball.
void projectile(const ArtCanvas& c, int type, int phase) {
    const ArtRgb flame = phase % 2 ? kYellow : kOrange;
    switch (type) {
        case kMissile:
            c.polygon({{0, -8}, {-2, 4}, {2, 4}}, flame);  // drawn as a trail first
            c.circle(0, 9, 3, flame);
            c.roundRect(-2, -10, 4, 16, 2, kWhite, 0.8, kInk);
            c.polygon({{0, -13}, {2, -9}, {-2, -9}}, kRed, 0.6, kInk);
            c.polygon({{-2, 3}, {-5, 7}, {-2, 6}}, kSteelDark);
            c.polygon({{2, 3}, {5, 7}, {2, 6}}, kSteelDark);
            break;
        case kTorpedo:
            c.ellipse(0, 0, 2.2, 9, kIron, 0.8, kInk);
            for (int i = 0; i < 3; ++i) c.circle((i - 1) * 2, 11 + i * 3, 1.3, kFoam);
            break;
        case kAlienMissile:
            c.ellipse(0, 0, 3, 8, kFlesh, 0.8, kInk);
            c.circle(0, -4, 2, kGlow);
            c.path({{0, 8}, {-2, 12}, {1, 15}}, 1.5, kGlow);
            break;
        case kTankPlasmaBall: case kArtilleryPlasmaBall: {
            const double r = type == kTankPlasmaBall ? 5 : 8;
            c.circle(0, 0, r + 2 + phase % 2, 0x66CC33);
            c.circle(0, 0, r, kGlow);
            c.circle(0, 0, r * 0.45, kWhite);
            break;
        }
        default:
            break;
    }
}

void puffs(const ArtCanvas& c, int count, double spread, double size, ArtRgb a, ArtRgb b, int seed, int stage) {
    for (int i = 0; i < count; ++i) {
        const double x = (noise(seed, i, 1) - 0.5) * spread, y = (noise(seed, i, 2) - 0.5) * spread - stage * 1.2;
        c.circle(x, y, size * (0.6 + 0.6 * noise(seed, i, 3)) * (1 + stage * 0.06), i % 2 ? a : b);
    }
}

void effect(const ArtCanvas& c, int type, int stage) {
    switch (type) {
        case kGasCloud: puffs(c, 9, 34, 9, 0x99CC33, 0x669933, type, stage % 4); break;
        case kSmokeTrail:
            puffs(c, 5, 14 + stage, 5, 0x999999, 0x666666, type, stage);
            c.circle(0, 8, 3 + stage % 3, kOrange);
            c.circle(0, 9, 1.5, kYellow);
            break;
        case kBubbleTrail:
            // Here the stage is the noise channel, so each bubble jumps sideways by up to 5 units
            // from one image to the next instead of keeping its place.
            for (int i = 0; i < 5; ++i) c.circle((noise(type, i, stage) - 0.5) * 10, i * 3 - 6 + stage * 0.5, 1.5 + i * 0.3, kFoam, 0.6, 0x6699CC);
            break;
        case kDust: puffs(c, 6, 18 + stage * 2, 5, 0xCC9966, 0x996633, type, stage); break;
        case kStasisBubble:
            c.circle(0, 0, 24, 0x33CCFF, 2, 0x99FFFF);
            // Hollows the disc to a rim 3 units thick so that the held unit stays visible, then
            // returns to OVER for the glint.
            cairo_set_operator(c.cr(), CAIRO_OPERATOR_CLEAR);
            cairo_arc(c.cr(), 0, 0, 21, 0, 2 * M_PI);
            cairo_fill(c.cr());
            cairo_set_operator(c.cr(), CAIRO_OPERATOR_OVER);
            // The glint circles clockwise at radius 17, 45 degrees a stage: at the top for stage 0
            // and at the right for stage 2.
            c.circle(std::sin(stage * M_PI / 4) * 17, -std::cos(stage * M_PI / 4) * 17, 3, kWhite);
            break;
        case kMaterialDeposit: case kGoldDeposit: {
            const ArtRgb a = type == kGoldDeposit ? kGoldColour : 0x996666, b = type == kGoldDeposit ? 0xCC9900 : 0x663333;
            // Gold lumps are four-sided and material lumps three-sided. Positions, sizes and turns
            // depend on the type and not on the stage, so the deposit stays still and just the
            // glint below changes.
            for (int i = 0; i < 7; ++i) {
                const double x = (noise(type, i, 1) - 0.5) * 36, y = (noise(type, i, 2) - 0.5) * 36;
                c.polygon(star(x, y, type == kGoldDeposit ? 4 : 3, 5 + 3 * noise(type, i, 3), 0, noise(type, i, 4) * 2), i % 2 ? a : b, 0.8, kInk);
            }
            // The glint appears in stages 0 and 4, twice in a cycle of eight.
            if (stage % 4 == 0) c.polygon(star(6, -6, 4, 4, 1.2), kWhite);
            break;
        }
        default:
            break;
    }
}

void flag(const ArtCanvas& c, int type, int stage) {
    // One full sine wave over eight stages, so the last image leads back to the first. The middle
    // of the cloth's upper edge moves by wave and that of the lower edge against it, which pinches
    // and widens the flag.
    const double wave = std::sin(stage * M_PI / 4) * 3;
    if (type == kStationaryFlag) c.circle(0, 10, 9, kConcrete, kLine, kInk);
    else c.ellipse(0, 10, 10, 6, kOlive, kLine, kInk);
    c.line(0, 10, 0, -22, 2, kIron);
    c.polygon({{0, -22}, {10, -20 + wave}, {20, -18}, {10, -12 - wave}, {0, -10}}, kTeam, kLine, kInk);
    c.circle(0, -22, 2, kGoldColour);
}

// The stages are separate trees, not an animation, and so are not rotated.
void tree(const ArtCanvas& c, int stage) {
    // Eight trees of one kind: the stage picks the crown's size, lobes and shade.
    const double r = 14 + (stage % 4) * 3;
    const ArtRgb leaf = stage % 2 ? 0x336600 : 0x339933, light = stage % 2 ? 0x669933 : 0x66CC66;
    c.polygon(star(0, 0, 7 + stage % 3, r, r * 0.78, stage * 0.5), leaf, kLine, kInk);
    // The lighter crown is shifted up and to the left, on the side the light comes from in the
    // building drawings too.
    c.polygon(star(-r * 0.2, -r * 0.2, 6, r * 0.55, r * 0.42, stage * 0.3), light);
    c.circle(r * 0.25, r * 0.2, r * 0.18, 0x336633);
}

// Phase parity swings the limbs by 3 units in opposite directions on the two sides. All the shapes
// face up and are rotated to the facing by drawBase.
void creature(const ArtCanvas& c, int type, int phase) {
    const double swing = phase % 2 ? 3 : -3;
    switch (type) {
        case kEenok: case kBabyEenok: {
            // The young one is the same drawing at 0.6 of the size; every coordinate is multiplied
            // by s, while outlines keep their width.
            const double s = type == kEenok ? 1.0 : 0.6;
            for (int side = -1; side <= 1; side += 2) {
                // Front and hind paws on one side move in opposite directions and the other side
                // mirrors them, so diagonal pairs step together.
                c.ellipse(side * 7 * s, (-6 + side * swing) * s, 3 * s, 5 * s, 0x663300);
                c.ellipse(side * 7 * s, (8 - side * swing) * s, 3 * s, 5 * s, 0x663300);
            }
            c.ellipse(0, 2 * s, 9 * s, 14 * s, 0x996633, kLine, kInk);
            c.ellipse(0, 4 * s, 5 * s, 8 * s, kTeam);  // the wild team's mark on its back
            c.ellipse(0, -13 * s, 5 * s, 6 * s, 0x996633, kLine, kInk);
            for (int side = -1; side <= 1; side += 2) c.path({{side * 3 * s, -17 * s}, {side * 7 * s, -22 * s}}, 1.5, 0xCCCC99);
            c.path({{0, 16 * s}, {swing * s, 22 * s}}, 2, 0x663300);
            break;
        }
        case kKnib:
            for (int i = 0; i < 4; ++i)
                for (int side = -1; side <= 1; side += 2) c.path({{0, -6.0 + i * 4}, {side * 12.0, -8.0 + i * 5 + swing * side}}, 1.5, 0x333300);
            c.ellipse(0, 0, 7, 11, 0x999933, kLine, kInk);
            c.ellipse(0, 0, 4, 7, kTeam);
            c.circle(0, -11, 3.5, 0x666600, 0.8, kInk);
            break;
        case kHopperSeal:
            c.ellipse(0, 0, 9, 17, 0x666699, kLine, kInk);
            c.ellipse(0, 2, 5, 10, kTeam);
            c.circle(0, -16, 5, 0x666699, kLine, kInk);
            for (int side = -1; side <= 1; side += 2) c.ellipse(side * 10, 4 + swing * side, 5, 3, 0x333366, 0.8, kInk);
            c.polygon({{0, 16}, {6, 22}, {-6, 22}}, 0x333366, 0.8, kInk);
            break;
        case kSnowDevil:
            for (int side = -1; side <= 1; side += 2) {
                c.path({{side * 6, -4}, {side * 16, -10 + swing * side}}, 3, kWhite);
                c.path({{side * 6, 6}, {side * 14, 14 - swing * side}}, 3, kWhite);
            }
            c.ellipse(0, 0, 9, 13, 0xE5E5F0, kLine, kInk);
            c.ellipse(0, 2, 5, 8, kTeam);
            c.circle(0, -13, 5, kWhite, kLine, kInk);
            c.circle(-2, -15, 1, kRed);
            c.circle(2, -15, 1, kRed);
            break;
        default:
            break;
    }
}

}  // namespace

namespace {
/** How much of its square a type's drawing fills: land units, infantry, creatures and trees
 *  are drawn larger than their sketch, ships and aircraft (longer) a little. */
double sizeFactor(int type) {
    // The tests run in order and the first match wins, so a missile or an explosion keeps factor 1
    // even if it also has one of the mobile flags. muzzleOf and muzzleFlash divide by this factor,
    // and must keep doing so as long as UnitArtDrawFrame multiplies by it.
    const uint32_t flags = gUnitTypeTemplates[type].flags;
    if (flags & (kMissileUnit | kExploding)) return 1.0;
    if (flags & kMobileAirUnit) return 1.1;
    if (flags & (kMobileLandUnit | kTreeCover)) return 1.3;
    if (flags & kMobileSeaUnit) return 1.1;
    return 1.0;
}
}  // namespace

namespace {
// Such a type keeps the steps of its turning part in the block of images that other types use for
// firing.
bool spinning(int type) { return (gUnitTypeTemplates[type].flags & kSpinningTurret) != 0; }
}  // namespace

int UnitArtTurretCount(int type) { return hasTurret(type) ? kUnitArtFacings : 0; }
// A spinning type reports one image for each step of the spin; others report a full set of facings
// for each firing stage, or nothing without the firing flag. UnitArtDrawFrame relies on the same
// split.
int UnitArtFiringCount(int type) {
    if (spinning(type)) return kUnitArtFacings;
    return (gUnitTypeTemplates[type].flags & kHasFiringSprite) ? kUnitArtFiringStages * kUnitArtFacings : 0;
}
// Missiles and explosions are ruled out first, so a flying missile has no death images even if it
// carries the air flag.
int UnitArtDeathCount(int type) {
    const uint32_t flags = gUnitTypeTemplates[type].flags;
    if (flags & (kMissileUnit | kExploding)) return 0;
    return (flags & (kMobileAirUnit | kWalkingUnit)) ? kUnitArtDeathImages : 0;
}
// Sets the frame layout: body images first, then turret, firing and death images. A block with a
// count of 0 takes no room and the next one moves up, so positions must be worked out from the
// counts.
int UnitArtFrameCount(int type) {
    return kUnitArtFacings + UnitArtTurretCount(type) + UnitArtFiringCount(type) + UnitArtDeathCount(type);
}
int UnitArtSpriteSide(int type) { return isLarge(type) ? 128 : 64; }

namespace {

/** A body or turret image (frames below the firing images), drawn centred at a scale. */
void drawBase(ArtCanvas& c, int type, int frame, double scale) {
    cairo_t* cr = c.cr();
    // Puts the origin at the canvas centre and applies the scale, so that the drawing functions
    // can use the same units for sprites, icons and pictures. Everything is undone by the restore
    // at the end.
    cairo_save(cr);
    cairo_translate(cr, c.width() / 2.0, c.height() / 2.0);
    cairo_scale(cr, scale * sizeFactor(type), scale * sizeFactor(type));
    // Frames 0 to 7 are the body and higher ones the turret. Frame 10 is a turret image with
    // facing 2, a rotation of 90 degrees. Firing and death frames must be translated by the caller
    // before they get here.
    const bool turretImage = frame >= kUnitArtFacings;
    const int facing = frame % kUnitArtFacings;
    // Turret images turn even if the type is staged, as with the biobomb pod, whose body images
    // are stages while its launcher has facings.
    if (turretImage || !staged(type)) cairo_rotate(cr, facing * M_PI / 4);
    const int phase = facing;
    // The turret test comes first, because the type ranges below would otherwise draw the body
    // again. The rest is decided by id ranges, so their limits depend on the order of the ids, and
    // specific types such as the gun pods are tested before the wider ranges.
    if (turretImage) {
        tankTurret(c, type);
    } else if (type >= kConstructor && type <= kInfantry) {
        if (type == kInfiltrator || type == kInfantry) {
            // The second soldier gets the next phase, so the two walk out of step.
            soldier(c, -6, 4, phase, type == kInfiltrator);
            soldier(c, 7, -3, phase + 1, type == kInfiltrator);
        } else {
            landVehicle(c, type, phase);
        }
    } else if (type == kRoboticWalker) {
        landVehicle(c, type, phase);
    } else if (type >= kEscort && type <= kSeaMinelayer) {
        ship(c, type, phase);
    } else if (type >= kFighter && type <= kAwacs) {
        aircraft(c, type, phase);
    } else if (type >= kExplosionLand && type <= kExplosionHit) {
        explosion(c, type, facing, type == kExplosionBuilding ? 30 : type == kExplosionHit ? 12 : 22, false);
    } else if (type >= kAlienExplosionLand && type <= kAlienExplosionHit) {
        explosion(c, type, facing, type == kAlienExplosionBuilding ? 30 : type == kAlienExplosionHit ? 12 : 22, true);
    } else if (type >= kExplosionElectric && type <= kExplosionShieldBuilding) {
        electric(c, type, facing);
    } else if (type >= kMissile && type <= kArtilleryPlasmaBall) {
        projectile(c, type, phase);
    } else if (type >= kGasCloud && type <= kGoldDeposit) {
        effect(c, type, facing);
    } else if (type == kStationaryFlag || type == kMobileFlag) {
        flag(c, type, facing);
    } else if (type == kTree) {
        tree(c, facing);
    } else if (type >= kEenok) {
        creature(c, type, phase);
    } else if (type >= kZuverodGunboat && type <= kZuverodAttackPlane) {
        zuverod(c, type, phase);
    } else if (type == kGunPod || type == kAntiAirPod || type == kBiobombPod) {
        alienTurretPod(c, type, facing);
    } else if (type >= kAlienBridge && type <= kAlienRoad) {
        alienGround(c, type, facing);
    } else if (type >= kRadarPod && type <= kEwPod) {
        // Half the canvas side less 2 units for the rim: 62 of 64, or 30 of 32.
        alienPod(c, type, facing, isLarge(type) ? 62 : 30);
    } else if (type >= kCommandUnit && type <= kAlienAwacs) {
        alienMobile(c, type, phase);
    } else if (isLarge(type)) {
        largeBuilding(c, type, facing);
    } else {
        smallBuilding(c, type, facing);
    }
    cairo_restore(cr);
}

/** Types whose staged images still turn their gun with the stage (the image is the facing). */
bool gunTurnsWithStage(int type) {
    // These types have no turret images; their gun is turned inside the body drawing.
    // UnitArtDrawFrame asks here so that the flash is rotated by the same angle as the gun.
    switch (type) {
        case kGunTurret: case kAntiAircraftTurret: case kArtilleryTurret: case kMissileTurret:
        case kGunPod: case kAntiAirPod:
            return true;
        default:
            return false;
    }
}

/** Where a type's shot leaves it, in its drawing's own units facing up: the foremost drawn
 *  pixel near its middle line (the barrel's mouth, a rifle, a nose), kept inside the sprite
 *  with room for the flash. */
std::pair<double, double> muzzleOf(int type) {
    const int side = UnitArtSpriteSide(type);
    ArtCanvas m(side, side);
    // Renders facing 0 on a scratch canvas: the first turret image where there is a turret,
    // otherwise the first body image. Measuring the pixels keeps the flash in the right place when
    // a drawing is changed.
    drawBase(m, type, hasTurret(type) ? kUnitArtFacings : 0, 1.0);
    const double centre = side / 2.0, factor = sizeFactor(type);
    for (int y = 0; y < side / 2; ++y) {
        int best = -1;
        // Looks just at the middle half of the columns, 16 to 47 of 64, so that wing tips and
        // outer tracks are not taken for the mouth of a gun. Within a row the covered pixel
        // nearest the centre line wins.
        for (int x = side / 4; x < side - side / 4; ++x) {
            bool covered = false;
            m.pixel(x, y, &covered);
            if (covered && (best < 0 || std::abs(x + 0.5 - centre) < std::abs(best + 0.5 - centre))) best = x;
        }
        if (best < 0) continue;
        // Takes the middle of the pixel across and one unit beyond its upper edge, both relative
        // to the canvas centre.
        double mx = best + 0.5 - centre, my = y - 1.0 - centre;
        const double reach = std::hypot(mx, my), most = centre - 7.0;
        // Pulls the point back along its line from the centre to leave 7 pixels for the flash. On
        // a 64-pixel canvas a gun that reaches row 0 gives my = -33, which is cut to about -25.
        if (reach > most) mx *= most / reach, my *= most / reach;
        // The canvas was drawn with the size factor, so dividing returns to the drawing's units;
        // the caller's scale multiplies it in again. With a factor of 1.3, -25 becomes about -19.
        return {mx / factor, my / factor};
    }
    // Used if no pixel in the upper middle is covered: a point halfway between the centre and the
    // top edge.
    return {0.0, -centre / 2 / factor};
}

/** The flash of a shot at (x, y): a bright burst on the first stage, a smaller flash in its
 *  smoke on the second. Alien weapons glow green, the Zuverod's cyan, creatures spit. */
void muzzleFlash(const ArtCanvas& c, int type, double x, double y, int stage) {
    const uint32_t flags = gUnitTypeTemplates[type].flags;
    ArtRgb outer = kOrange, inner = kYellow, core = kWhite;
    // The tests go from id ranges to the clan flag, and the first match sets the colours. Types
    // that match none keep the orange and yellow set above.
    if (type >= kEenok) outer = 0x99CC33, inner = 0xCCFF66, core = 0xFFFFCC;
    else if (type >= kZuverodGunboat && type <= kZuverodAttackPlane) outer = 0x339999, inner = 0x66FFFF, core = kWhite;
    else if (flags & kAlienClanUnit) outer = kChitinLight, inner = kGlow, core = 0xEEFFCC;
    // Cancels the size factor already applied to the canvas, so the flash has the same size in
    // pixels for a small soldier and a long ship.
    const double scale = 1.0 / sizeFactor(type);
    if (stage == 0) {
        c.polygon(star(x, y, 8, 10 * scale, 4.5 * scale, 0.2), outer);
        c.polygon(star(x, y, 6, 7 * scale, 3 * scale), inner);
        c.circle(x, y, 2.8 * scale, core);
    } else {
        c.circle(x - 2 * scale, y + 3 * scale, 3.5 * scale, 0x808080);
        c.circle(x + 2.5 * scale, y + 2 * scale, 3 * scale, 0x999999);
        c.polygon(star(x, y, 6, 4.5 * scale, 2 * scale, 0.5), outer);
        c.circle(x, y, 1.8 * scale, inner);
    }
}

/** The turning part of a type whose turret spins without stopping (a radar dish or a
 *  rotodome), at one of eight steps of half a turn: the part is symmetric, so the steps loop. */
void spinningPart(const ArtCanvas& c, int type, int step) {
    Turn t(c, 0, 0, step * M_PI / 8);
    switch (type) {
        case kScanner:
            c.roundRect(-10, -3, 20, 6, 2, kSteelLight, kLine, kInk);
            c.rect(-8, -1, 16, 2, kGlass);
            c.circle(0, 0, 3, kTeam, 0.8, kInk);
            break;
        case kAwacs:
            c.circle(0, 0, 9, kTeam, kLine, kInk);
            c.line(-8, 0, 8, 0, 2.2, kWhite);
            c.circle(0, 0, 2, kSteelDark);
            break;
        default:  // the alien scanner's frond: two feelers round a glowing eye
            for (int side = -1; side <= 1; side += 2) c.path({{0, 0}, {side * 5.0, -3}, {side * 11.0, 0}}, 2.2, kChitinLight);
            c.circle(0, 0, 3.5, kGlow, 0.8, kInk);
            break;
    }
}

/** A unit falling or fallen: its body darkened, burning. */
void wreck(ArtCanvas& c, int type, int facing, double scale) {
    drawBase(c, type, facing, scale);
    cairo_t* cr = c.cr();
    cairo_save(cr);
    // ATOP paints just where the body is already covered, so the dark tint follows the unit's
    // outline and the background stays transparent. The operator is part of the saved state, and
    // the restore brings back normal painting for the flames.
    cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
    cairo_set_source_rgba(cr, 0.1, 0.08, 0.05, 0.55);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_translate(cr, c.width() / 2.0, c.height() / 2.0);
    // Leaves out the size factor, unlike drawBase, so the smoke and flames are equally large on
    // every type.
    cairo_scale(cr, scale, scale);
    c.circle(-5, 4, 6, 0x4C4C4C);
    c.polygon(star(0, 0, 7, 8, 4, facing * 0.7), kOrange);
    c.polygon(star(0, 0, 5, 5, 2.5, facing * 0.4), kYellow);
    cairo_restore(cr);
}

}  // namespace

// Finds the block a frame belongs to from the same counts that UnitArtFrameCount adds up. Body and
// turret frames go straight to drawBase, death frames to wreck; what remains is a spin step or a
// firing image.
void UnitArtDrawFrame(ArtCanvas& c, int type, int frame, double scale) {
    const int turretEnd = kUnitArtFacings + UnitArtTurretCount(type);
    const int firingEnd = turretEnd + UnitArtFiringCount(type);
    if (frame < turretEnd) {
        drawBase(c, type, frame, scale);
        return;
    }
    cairo_t* cr = c.cr();
    if (frame >= firingEnd) {  // the images a falling aircraft or a fallen walker shows, by facing pairs
        // Death images cover every second facing: the first shows facing 0, the second facing 2, a
        // quarter turn further on.
        wreck(c, type, 2 * (frame - firingEnd), scale);
        return;
    }
    const int image = frame - turretEnd;
    // This must come before the split into facing and stage, since a spinning type's image number
    // is a step of its spin. Just the turning part is drawn, without the body.
    if (spinning(type)) {
        cairo_save(cr);
        cairo_translate(cr, c.width() / 2.0, c.height() / 2.0);
        cairo_scale(cr, scale * sizeFactor(type), scale * sizeFactor(type));
        spinningPart(c, type, image);
        cairo_restore(cr);
        return;
    }
    // The facings of the first stage come first, then those of the second: image 11 is facing 3 of
    // stage 1.
    const int facing = image % kUnitArtFacings, stage = image / kUnitArtFacings;
    // For a type with a turret the firing image holds the turret and the flash without the hull;
    // for others it is the whole body with the flash added.
    drawBase(c, type, hasTurret(type) ? kUnitArtFacings + facing : facing, scale);
    cairo_save(cr);
    cairo_translate(cr, c.width() / 2.0, c.height() / 2.0);
    cairo_scale(cr, scale * sizeFactor(type), scale * sizeFactor(type));
    if (type == kEwPod) {  // its pulse leaves all round
        const double r = stage == 0 ? 14 : 20;
        cairo_set_line_width(cr, stage == 0 ? 3 : 2);
        c.colour(stage == 0 ? kGlow : kChitinLight);
        cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
        cairo_stroke(cr);
    } else {
        // muzzleOf measures the drawing facing up, so the canvas is turned before the flash is
        // placed. Staged types without a turning gun keep the flash upright, as their body does
        // not turn either.
        if (!staged(type) || hasTurret(type) || gunTurnsWithStage(type)) cairo_rotate(cr, facing * M_PI / 4);
        const auto [mx, my] = muzzleOf(type);
        muzzleFlash(c, type, mx, my, stage);
    }
    cairo_restore(cr);
}

// The hot spot is the middle of the canvas, (32, 32) or (64, 64), the same point the drawings use
// as their origin. Body, turret and firing images therefore line up when laid over each other.
SpriteFrame UnitArtFrame(int type, int frame) {
    const int side = UnitArtSpriteSide(type);
    ArtCanvas c(side, side);
    UnitArtDrawFrame(c, type, frame, 1.0);
    return SpriteFrame{side, side, side / 2, side / 2, c.indices()};
}

namespace {

constexpr int kIconSide = 32;
constexpr int kPictureWidth = 300, kPictureHeight = 240;
constexpr uint8_t kAnimationDelay = 4;
/** The team colour of pictures outside the map (icons, large pictures): a clear blue. */
constexpr ArtRgb kMenuTeamColour = 0x3366CC;

bool groundCover(int type) { return (gUnitTypeTemplates[type].flags & kGroundCover) != 0; }
// Counts any type whose images are facings, missiles included. Icons and pictures use it to choose
// facing 1, an eighth of a turn, over the plain first stage.
bool mobile(int type) { return !staged(type); }

/** The body with its turret on top: how icons and pictures show a type. */
void drawWhole(ArtCanvas& c, int type, int frame, double scale) {
    // Frame must be a body image, 0 to 7, because the same number is added to the start of the
    // turret block to get the matching facing. A spinning part is shown at its first step, which
    // comes right after any turret images.
    UnitArtDrawFrame(c, type, frame, scale);
    if (hasTurret(type)) UnitArtDrawFrame(c, type, kUnitArtFacings + frame, scale);
    if (spinning(type)) UnitArtDrawFrame(c, type, kUnitArtFacings + UnitArtTurretCount(type), scale);
}

/** A shadow frame: the body's outline moved down and to the right. */
SpriteFrame shadowOf(const SpriteFrame& body, int type) {
    SpriteFrame s = body;
    // Reduces the frame to a mask: 1 wherever the body has a pixel, 0 elsewhere.
    for (uint8_t& p : s.pixels) p = p != kArtClearIndex ? 1 : 0;
    const int offset = isLarge(type) ? 5 : 3;
    // A smaller hot spot moves the image the other way, so taking 3 from (32, 32) draws the shadow
    // 3 pixels right and down without touching its pixels.
    s.hotX -= offset;
    s.hotY -= offset;
    return s;
}

/** The ground a type's picture shows it on. */
void pictureGround(const ArtCanvas& c, int type) {
    const uint32_t flags = gUnitTypeTemplates[type].flags;
    cairo_t* cr = c.cr();
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, kPictureHeight);
    auto stop = [p](double at, ArtRgb rgb) {
        cairo_pattern_add_color_stop_rgb(p, at, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
    };
    // The order matters: flying types get sky first, then ships and the four waterside types get
    // sea, then the alien clan its own soil, and the rest plain ground. Each pair gives the
    // colours at the top and the bottom of the gradient.
    if (flags & kMobileAirUnit) stop(0, 0x3366CC), stop(1, 0x99CCFF);
    else if ((flags & kMobileSeaUnit) || type == kDock || type == kShipyard || type == kSeaMine || type == kWaterPlatform)
        stop(0, 0x003366), stop(1, 0x336699);
    else if (flags & kAlienClanUnit) stop(0, 0x333322), stop(1, 0x666633);
    else stop(0, 0x334422), stop(1, 0x667744);
    cairo_rectangle(cr, 0, 0, kPictureWidth, kPictureHeight);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    for (int i = 0; i < 40; ++i) {
        // Channels 7 to 9 keep these spots apart from the values that the drawings take from
        // channels 1 to 4. The forty faint discs have radii from 2 to 8.
        const double x = noise(type, i, 7) * kPictureWidth, y = noise(type, i, 8) * kPictureHeight;
        c.colour(0xFFFFFF, 0.12);
        cairo_arc(cr, x, y, 2 + 6 * noise(type, i, 9), 0, 2 * M_PI);
        cairo_fill(cr);
    }
    // The stroke is 3 wide and centred 1.5 inside the edge, so it covers exactly the outermost 3
    // pixels and none of it is cut off.
    cairo_rectangle(cr, 1.5, 1.5, kPictureWidth - 3, kPictureHeight - 3);
    c.colour(kInk);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

}  // namespace

void UnitArtDrawPicture(ArtCanvas& picture, int type) {
    pictureGround(picture, type);
    const int side = UnitArtSpriteSide(type);
    const int view = mobile(type) ? 1 : 0;
    // Brings both sprite sizes to a similar height in the 240-pixel picture: 128 * 1.7 is about
    // 218 and 64 * 3.2 about 205.
    const double scale = side > 64 ? 1.7 : 3.2;
    {  // the shadow first, then the type
        // The type is drawn on a canvas of its own so that its coverage can serve as a mask: black
        // at 35 percent goes through it, 8 pixels right and down. This has to happen before the
        // type itself is drawn, or the shadow would lie on top of it.
        ArtCanvas shade(picture.width(), picture.height());
        drawWhole(shade, type, view, scale);
        cairo_set_source_rgba(picture.cr(), 0, 0, 0, 0.35);
        cairo_mask_surface(picture.cr(), cairo_get_target(shade.cr()), 8, 8);
    }
    drawWhole(picture, type, view, scale);
}

// Each type yields a sprite set and, where its template names them, a shadow set, an effect set,
// an icon and a large picture. The animation data follows in a second pass, since several types
// may point to the same record and it must suit them all.
void gamedataAddUnitArt(ResourceFileWriter& w, const Bytes& palette) {
    const uint8_t menuTeam = ArtNearestIndex(int(kMenuTeamColour >> 16), int((kMenuTeamColour >> 8) & 0xFF),
                                             int(kMenuTeamColour & 0xFF));
    for (int type = 0; type < kUnitTypeCount; ++type) {
        const UnitType& t = gUnitTypeTemplates[type];
        std::vector<SpriteFrame> frames;
        for (int f = 0; f < UnitArtFrameCount(type); ++f) frames.push_back(UnitArtFrame(type, f));
        w.addSpriteSet(ArtResourceName(type), 0, frames);
        // Shadows are made from the body images alone, the first block of frames; turret, firing
        // and death images get none. Ground cover is skipped even when its template names a
        // shadow.
        if (t.shadowImagesId >= 0 && !groundCover(type)) {
            std::vector<SpriteFrame> shadows;
            for (int f = 0; f < kUnitArtFacings; ++f) shadows.push_back(shadowOf(frames[size_t(f)], type));
            w.addShadowSet(ArtResourceName(t.shadowImagesId), shadows);
        }
        // These two effects have no drawing of their own here: the type's body images are stored a
        // second time under the effect's name.
        if (t.effectImagesId == AM_SMOKF || t.effectImagesId == AM_BOBBL)
            w.addSpriteSet(ArtResourceName(t.effectImagesId), 0,
                           std::vector<SpriteFrame>(frames.begin(), frames.begin() + kUnitArtFacings));
        const int side = UnitArtSpriteSide(type);
        const int view = mobile(type) ? 1 : 0;
        if (t.iconId >= 0) {
            ArtCanvas icon(kIconSide, kIconSide);
            // Fits the sprite's square into 30 of the 32 pixels: a scale of about 0.47 for a
            // 64-pixel type and 0.23 for a 128-pixel one.
            drawWhole(icon, type, view, double(kIconSide - 2) / side);  // a clear rim: the corner is the key
            w.addImage(ArtResourceName(t.iconId), kIconSide, kIconSide, 0, 0, 0, icon.indices(0, menuTeam));
        }
        // A picture that is already in the file is kept, so among types sharing one portrait the
        // first in type order supplies it.
        if (t.portraitId >= 0 && !w.has(ArtResourceName(t.portraitId))) {
            ArtCanvas picture(kPictureWidth, kPictureHeight);
            UnitArtDrawPicture(picture, type);
            w.addPicture(ArtResourceName(t.portraitId), 0, 0, kPictureWidth, kPictureHeight, palette,
                         picture.indices(0, menuTeam));
        }
    }
    // Animation data: body, turret and firing counts, the delay, the turret offsets.
    std::vector<int> turretCounts(kResourceIdCount, 0), firingCounts(kResourceIdCount, 0);
    for (int type = 0; type < kUnitTypeCount; ++type) {
        const int id = gUnitTypeTemplates[type].animationDataId;
        // Ids outside the table are skipped, which covers types without animation data and
        // protects the indexing below.
        if (id < 0 || id >= kResourceIdCount) continue;
        // Where types share a record the larger count is kept, so the record covers the type with
        // the most images.
        turretCounts[size_t(id)] = std::max(turretCounts[size_t(id)], UnitArtTurretCount(type));
        firingCounts[size_t(id)] = std::max(firingCounts[size_t(id)], UnitArtFiringCount(type));
    }
    // Goes through the resource names rather than the types, so a record whose name starts with D_
    // is written even if no type refers to it; its turret and firing counts are then 0. Names
    // already in the file are left alone.
    for (int id = 0; id < kResourceIdCount; ++id) {
        const char* name = kResourceNameTable[id];
        if (std::strncmp(name, "D_", 2) != 0 || w.has(name)) continue;
        Bytes data = {uint8_t(kUnitArtFacings), uint8_t(turretCounts[size_t(id)]), uint8_t(firingCounts[size_t(id)]),
                      kAnimationDelay};
        // Fills the rest of the record with zeros up to its fixed size, which makes the turret
        // offsets zero. That suits these sprites, since turret and body share the canvas centre as
        // hot spot.
        data.resize(size_t(kAnimDataSize), 0);
        w.addRaw(name, data);
    }
}
