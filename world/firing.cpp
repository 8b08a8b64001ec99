// The firing step, projectiles, shot resolution, area damage and the unit damage sources.
#include "world/firing.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "world/computerplayer.h"
#include "world/gamestate.h"
#include "world/attackrules.h"
#include "world/damage.h"
#include "world/explosions.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/orderhandlers.h"
#include "world/squarevisitors.h"
#include "world/teams.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unithelpers.h"
#include "world/unitpath.h"
#include "world/unitvalues.h"
#include "world/worldrandom.h"

namespace {

constexpr int32_t kFiringSound = 12;
constexpr int32_t kLandExplosionSound = 13;
constexpr int32_t kWaterExplosionSound = 14;
constexpr int16_t kGasCloudStages = 3;

// The base values may be null. The helpers below then answer 0, so a caller that divides by the
// rounds has to guard against it.
const UnitValues* valuesOf(const UNITINFO* unit) { return unit->base_values.as<UnitValues>(); }
int16_t roundsOf(const UNITINFO* unit) { return valuesOf(unit) ? valuesOf(unit)->rounds : 0; }
int16_t rangeOf(const UNITINFO* unit) { return valuesOf(unit) ? valuesOf(unit)->range : 0; }
int16_t attackRadiusOf(const UNITINFO* unit) { return valuesOf(unit) ? valuesOf(unit)->attack_radius : 0; }


void refreshPanelOf(const UNITINFO* unit) {
    if (gSelectedUnit.get() == unit) gDeferredUiUpdate.request(kDeferRefreshSelectedPanel);
}

/** Whether the unit's weapons reach only aircraft. */
bool isAirOnly(const UNITINFO* unit) {
    return !CanTypeAttackFlags(unit->unit_type, -1, kMobileLandUnit | kMobileSeaUnit | kStationary) &&
           CanTypeAttackFlags(unit->unit_type, -1, kMobileAirUnit);
}

/** A hit on a unit: its owner applies it when it is a remote team's, else takeHit. */
void deliverHit(UNITINFO* shooter, UNITINFO* target, int16_t splash, int16_t direction) {
    if (IsRemoteUnit(target)) {
        RMT_SendUnitHit(target, shooter, 0, direction);
        if (target->damage_pending < 255) ++target->damage_pending;
    } else {
        target->takeHit(shooter, shooter->attack, splash, direction);
    }
}

/** The recoil of a unit that begins its shot. */
uint8_t recoilOf(const UNITINFO* unit, int16_t frames) {
    // The number of steps that fireStep counts down. Two frames give 6, or 18 for the
    // anti-aircraft turret and 12 for the incubator. The walking rule comes last and replaces the
    // earlier results: two frames give 4.
    int32_t recoil = frames * 3;
    if (unit->unit_type == kAntiAircraftTurret) recoil = frames * 9;
    if (unit->unit_type == kIncubator) recoil *= 2;
    if ((unit->flags & kHasFiringSprite) && !(unit->flags & kTurretSprite) && (unit->flags & kWalkingUnit)) {
        recoil = frames * 2;
    }
    return uint8_t(std::clamp<int32_t>(recoil, 0, 255));
}

/** The image the unit shows while firing: on its turret or its body. */
int16_t& firingImageOf(UNITINFO* unit) {
    return (unit->flags & kTurretSprite) ? unit->turret_image_index : unit->image_index;
}

/** Shows another firing or idle image on the turret or the body; the change is redrawn
 *  where the local player sees the unit, so that the shot's images reach the screen. */
void showFiringImage(UNITINFO* unit, int16_t image) {
    int16_t& shown = firingImageOf(unit);
    if (shown == image) return;
    const bool seen = TeamSeesUnit(unit, gLocalTeam);
    // The old outline is marked before the image changes and the new one after it is computed.
    // Images can differ in size, so leaving out either step could leave stale pixels on the
    // screen.
    if (seen) unit->invalidateScreenRects();
    shown = image;
    if (seen) {
        unit->computeScreenRects();
        unit->invalidateScreenRects();
    }
}

void showIdleImage(UNITINFO* unit) {
    const uint8_t facing = (unit->flags & kTurretSprite) ? unit->turret_angle : unit->angle;
    const int16_t base = (unit->flags & kTurretSprite) ? unit->turret_image_base : unit->image_base;
    showFiringImage(unit, int16_t(base + (facing & 7)));
}

/** Steps the firing images of a unit whose recoil has just counted down to `count`. */
void animateRecoil(UNITINFO* unit, int count) {
    if (!(unit->flags & kHasFiringSprite)) return;
    const int16_t image = firingImageOf(unit);
    const int type = unit->unit_type;
    // These types swap between two images eight apart: an odd count goes forward and an even count
    // goes back.
    if (type == kAntiAircraftTurret || type == kMobileAntiAircraft || type == kEscort) {
        showFiringImage(unit, int16_t(image + ((count & 1) ? 8 : -8)));
        return;
    }
    bool advance;
    if (type == kIncubator) {
        advance = (count & 4) != 0;
    } else if (unit->flags & kWalkingUnit) {
        advance = (count & 1) == 0;
    } else {
        advance = count % 3 == 0;
    }
    // Firing images come in groups of eight, one per facing, so adding 8 shows the next frame in
    // the same facing. The test stops before the death images. With three frames the default
    // recoil of 9 advances at counts 6 and 3, which shows each frame once.
    if (advance && image + 8 < unit->death_image_base) showFiringImage(unit, int16_t(image + 8));
}

void launchProjectile(UNITINFO* shooter) {
    const int32_t kind = GetProjectileType(shooter->unit_type);
    const int dx = shooter->FireOn_grid_x - shooter->grid_x;
    const int dy = shooter->FireOn_grid_y - shooter->grid_y;
    int16_t startX = shooter->grid_x;
    int16_t startY = shooter->grid_y;
    if (kind == kMissile || kind == kAlienMissile) {
        // Each axis is moved separately, and only when the target is at least two squares away on
        // it, so the start never lies on the target square. For dx = 5 and dy = -1 the missile
        // starts one column nearer in the shooter's own row.
        if (std::abs(dx) >= 2) startX = int16_t(startX + (dx > 0 ? 1 : -1));
        if (std::abs(dy) >= 2) startY = int16_t(startY + (dy > 0 ? 1 : -1));
    }
    const uint8_t facing = GetDirection16(dx, dy, kind);
    SmartPointer created = CreateUnit(kind, shooter->team, startX, startY, facing, kNoUnitId, false);
    if (auto* projectile = created.as<UNITINFO>()) {
        projectile->MoveTo_grid_x = shooter->FireOn_grid_x;
        projectile->MoveTo_grid_y = shooter->FireOn_grid_y;
        // The link back to the shooter is what lets projectileImpact resolve the hit with the
        // shooter's weapon values.
        projectile->parent_unit = shooter;
        projectile->fire_target = shooter->fire_target;
        projectile->setOrders(ORDER_MOVE, STATE_START);
    }
    // The projectile now carries the target. The shooter lets go of it even when no projectile was
    // created.
    shooter->fire_target.release();
    NoteReactionMover(shooter);
}

// Runs once per shot, from STATE_AIMED, and leaves the unit in STATE_SHOOTING with its recoil set,
// so that later fireStep calls count down instead of starting another shot.
void beginShot(UNITINFO* unit) {
    const int16_t frames = GetFiringFrames(unit);
    unit->recoil_delay = recoilOf(unit, frames);
    if (unit->flags & kHasFiringSprite) {
        const uint8_t facing = (unit->flags & kTurretSprite) ? unit->turret_angle : unit->angle;
        showFiringImage(unit, int16_t(unit->firing_image_base + (facing & 7)));
    }
    PlayUnitSound(unit, kFiringSound, 0);
    const int16_t rounds = std::max<int16_t>(roundsOf(unit), 1);
    // Real-time play limits fire by the delay alone and spends no shots. In the other modes a shot
    // costs ammunition and, unless the unit can move and fire, movement.
    if (gPlayMode == kPlayRealTime) {
        // The rapid-fire reading of second-flag bit 0x20: its carriers fire twice as often.
        const bool rapid = unit->getWeaponKind() == kWeaponStasis || (unit->type_flags2 & kLeavesGasCloud);
        unit->fire_delay = int16_t(rapid ? kTicksPerTurn / rounds : kTicksPerTurn / (2 * rounds));
    } else {
        if (unit->shots > 0) --unit->shots;
        if (!unit->move_and_fire) {
            const int32_t shots = unit->shots;
            // Taking the difference of two rounded-down products makes the costs of all rounds add
            // up to max_speed exactly. With 3 rounds and max_speed 10 the shots cost 4, 3 and 3.
            const int32_t share = (shots + 1) * unit->max_speed / rounds - shots * unit->max_speed / rounds;
            unit->speed = uint8_t(std::max<int32_t>(unit->speed - share, 0));
        }
        refreshPanelOf(unit);
    }
    unit->replaceOrders(ORDER_FIRE, STATE_SHOOTING);
    unit->updateCombatFootprints();
}

void endShot(UNITINFO* unit) {
    unit->recoil_delay = 0;
    showIdleImage(unit);
    unit->restorePriorOrders();
    refreshPanelOf(unit);
    // A missile shooter has already handed its target to the projectile in launchProjectile, so
    // only direct fire is resolved here.
    if (!(unit->flags & kFiresMissiles)) {
        // Keeps the target referenced while the shot is resolved, since the hit may remove it from
        // the game.
        SmartPointer target(unit->fire_target);
        int16_t x, y;
        UNITINFO* given = target.as<UNITINFO>();
        // With range 0 the incubator passes its chosen square and no target, so resolveShot
        // searches there; other such units centre the shot on themselves. With a range, a target
        // is hit on its present square, which may no longer be the square first aimed at.
        if (rangeOf(unit) == 0) {
            if (unit->unit_type == kIncubator) {
                x = unit->FireOn_grid_x, y = unit->FireOn_grid_y, given = nullptr;
            } else {
                x = unit->grid_x, y = unit->grid_y;
            }
        } else if (given) {
            x = given->grid_x, y = given->grid_y;
        } else {
            x = unit->FireOn_grid_x, y = unit->FireOn_grid_y;
        }
        unit->resolveShot(given, x, y, 0);
        unit->fire_target.release();
        NoteReactionMover(unit);
    }
    // Tasks waiting on the unit are woken only if the shot left it some movement.
    if (unit->speed > 0) {
        unit->wakeDependentTasks();
        ScheduleMoveFinished(unit, false);
    }
}

}  // namespace

int16_t GetFiringFrames(const UNITINFO* unit) {
    return int16_t(std::max((unit->death_image_base - unit->firing_image_base) / 8, 1));
}

int32_t GetProjectileType(int32_t shooterType) {
    switch (shooterType) {
    case 53: case 55: case 99: case 100:                  // Corvette, Submarine, alien sea units
        return kTorpedo;
    case 78: case 94: case 102: case 104: case 105: case 111:  // Biobomb launchers, alien aircraft
        return kAlienMissile;
    case 92: case 101: case 110:                          // Lightning Cannon, battleship, assault gun
        return kArtilleryPlasma;
    case 108: case 109:                                   // Zuverod Gunboat and Tank
        return kTankPlasmaBall;
    default:
        return kMissile;
    }
}

// One call per step: the first begins the shot, the following ones count the recoil down, and the
// call that finds it at 1 or less ends the shot. With two frames the recoil starts at 6, a missile
// leaves at count (6 + 1) / 2 = 3, and the sixth call after the start ends the shot.
void UNITINFO::fireStep() {
    SmartPointer keep(this);
    if (state == STATE_AIMED) {
        beginShot(this);
        return;
    }
    if (recoil_delay > 1) {
        --recoil_delay;
        animateRecoil(this, recoil_delay);
        if ((flags & kFiresMissiles) && recoil_delay == (GetFiringFrames(this) * 3 + 1) / 2) launchProjectile(this);
        return;
    }
    endShot(this);
}

void UNITINFO::resolveShot(UNITINFO* target, int16_t x, int16_t y, int16_t splash) {
    // A remote team's shot is resolved by its owner, so nothing is applied here.
    if (IsRemoteUnit(this)) return;
    SmartPointer keep(this);
    // The search widens in steps: the given target, one that can be found normally, a hidden one,
    // and last a selectable unit of the shooter's own team on that square.
    if (!target) target = FindTargetAt(this, x, y, false);
    if (!target) target = FindHiddenTargetAt(this, x, y);
    if (!target && IsOnMap(x, y)) {
        for (ListNode* node = gUnitsBySquare.firstUnitAt(x, y); node && !target; node = node->nextNode()) {
            auto* own = node->item.as<UNITINFO>();
            if (own->team == team && (own->flags & kSelectable) && CanUnitAttackUnitAt(this, own, PackSquare(x, y))) target = own;
        }
    }
    SmartPointer targetRef(target);
    const bool airOnly = isAirOnly(this);
    const int32_t weapon = getWeaponKind();
    if (attackRadiusOf(this) == 0 && splash == 0 && !airOnly &&
        (weapon == kWeaponDamage || weapon == kWeaponArmorDestroying)) {
        const int dx = x - grid_x, dy = y - grid_y;
        const int d = dx * dx + dy * dy;
        // The chance that a tree catches the shot grows with the squared distance: 0 for adjacent
        // squares, diagonals included, 25 percent for an offset of (2, 1), and 50 percent from (2,
        // 2) on. The roll starts at 1, so a chance of 0 never succeeds. Without a target the tree
        // is struck for certain.
        const int chance = d < 3 ? 0 : d <= 5 ? 25 : 50;
        bool treeTakesIt = !target;
        if (target) treeTakesIt = WorldRandom() * 100 / kWorldRandomRange + 1 <= chance;
        if (treeTakesIt) {
            if (UNITINFO* tree = FindTreeAt(x, y)) targetRef = tree;
        }
    }
    target = targetRef.as<UNITINFO>();
    if (!target && !airOnly) {
        CreateExplosionAt(this, x, y);
        if (gRemotePlay) RMT_SendExplosion(this);
    }
    int16_t direction;
    if (flags & kMissileUnit) {
        // A missile's angle counts sixteenths of a circle and hits use eighths, so angle 6 becomes
        // direction 3.
        direction = int16_t(angle / 2);
    } else {
        direction = GetDirection(x - grid_x, y - grid_y);
        if (flags & kTurretSprite) {
            setTurretAngle(uint8_t(direction), true);
        } else {
            turnToward(uint8_t(direction));
        }
    }
    // An area weapon goes by the square alone and strikes its surroundings even when no target was
    // found.
    if (attackRadiusOf(this) == 0) {
        if (target) deliverHit(this, target, splash, direction);
    } else {
        splashDamage(x, y);
    }
    if (shots == 0) targeting_mode = 0;
}

void UNITINFO::splashDamage(int16_t centreX, int16_t centreY) {
    SmartPointer keep(this);
    const int r = attackRadiusOf(this);
    // A unit may be listed on several squares but must be hit once per blast. Holding references
    // also keeps a removed unit's address from being reused during the search, so comparing
    // pointers stays valid.
    std::vector<SmartPointer> struck;
    const int left = std::max(centreX - r, 0), right = std::min(centreX + r, gMapWidth - 1);
    const int top = std::max(centreY - r, 0), bottom = std::min(centreY + r, gMapHeight - 1);
    for (int sx = left; sx <= right; ++sx) {
        for (int sy = top; sy <= bottom; ++sy) {
            const int dx = sx - centreX, dy = sy - centreY;
            // The added 1 rounds out the circle: radius 1 covers all nine squares, and radius 2
            // includes (2, 1) but not (2, 2).
            if (dx * dx + dy * dy > r * r + 1) continue;
            const SmartList* units = gUnitsBySquare.findUnitsAt(int16_t(sx), int16_t(sy));
            if (!units) continue;
            // Walks a copy, because a hit can remove units from the square's own list.
            SmartList here(*units);
            for (ListNode* node = here.head(); node; node = node->nextNode()) {
                auto* unit = node->item.as<UNITINFO>();
                if (!(unit->flags & (kSelectable | kTreeCover))) continue;
                if (!CanUnitAttackUnitAt(this, unit, PackSquare(sx, sy))) continue;
                const int type = unit->unit_type;
                // A bridge or platform is spared while a ground unit stands on it; that unit takes
                // the hit in its place if it can be attacked.
                if ((type == kBridge || type == kAlienBridge || type == kWaterPlatform || type == kPlatform) &&
                    HasGroundUnitOnSquare(unit)) {
                    continue;
                }
                if (std::any_of(struck.begin(), struck.end(), [unit](const SmartPointer& s) { return s.get() == unit; })) {
                    continue;
                }
                struck.emplace_back(unit);
                // A building covers two by two squares from its grid position. A blast centred on
                // any of the four counts as distance 0, so a building at (10, 10) gets no
                // reduction from a blast at (11, 11).
                const bool onLarge = (unit->flags & kBuilding) && centreX >= unit->grid_x && centreX <= unit->grid_x + 1 &&
                                     centreY >= unit->grid_y && centreY <= unit->grid_y + 1;
                const int16_t distance = onLarge ? 0 : StepDistance(unit->grid_x - centreX, unit->grid_y - centreY);
                const int16_t direction = GetDirection(unit->grid_x - centreX, unit->grid_y - centreY);
                deliverHit(this, unit, distance, direction);
            }
        }
    }
}

void CreateExplosionAt(UNITINFO* shooter, int16_t x, int16_t y) {
    const int32_t kind = (shooter->flags & kAlienClanUnit) ? kAlienExplosionHit : kExplosionHit;
    SmartPointer created = CreateUnit(kind, shooter->team, x, y, 0, kNoUnitId, false);
    if (auto* explosion = created.as<UNITINFO>()) {
        PlayUnitSound(explosion, GetEffectiveTerrain(x, y) == kTerrainLand ? kLandExplosionSound : kWaterExplosionSound, 0);
    }
}

// Acts for the shooter and does nothing to the target if the shooter is gone. The target is looked
// up before resolveShot is called, so an empty square causes no explosion here. The last argument
// is above 0, which keeps resolveShot from rolling for a tree again.
void UNITINFO::projectileImpact(UNITINFO* target, int16_t x, int16_t y) {
    if (IsRemoteUnit(this)) return;
    SmartPointer keep(this);
    SmartPointer shooterRef(parent_unit);
    auto* shooter = shooterRef.as<UNITINFO>();
    if (shooter) {
        if (!target) target = FindTargetAt(shooter, x, y, false);
        if (target) shooter->resolveShot(target, x, y, int16_t(angle + 1));
    }
    if (gPlayMode == kPlayRealTime) {
        fire_delay = kTicksPerTurn;
    } else {
        shots = 0;
    }
}

// Counts the delay down and acts in the same call that ends it. A remainder of 1 or less counts as
// finished, which also catches overshoot: a delay of 5 with 3 ticks per call goes to 2, then to 0.
void UNITINFO::fireDelayStep(int16_t ticks) {
    if (fire_delay != 0) {
        fire_delay = int16_t(fire_delay - ticks);
        if (fire_delay <= 1) {
            fire_delay = 0;
            updateCombatFootprints();
        }
        refreshPanelOf(this);
    }
    if (fire_delay != 0) return;
    if (unit_type == kGasCloud) {
        if (IsRemoteUnit(this)) return;
        const auto* creator = parent_unit.as<UNITINFO>();
        UNITINFO* victim = nullptr;
        if (IsOnMap(grid_x, grid_y)) {
            for (ListNode* node = gUnitsBySquare.firstUnitAt(grid_x, grid_y); node && !victim; node = node->nextNode()) {
                auto* unit = node->item.as<UNITINFO>();
                // The cloud spares its creator's team, or its own team once the creator is gone,
                // and strikes at most one unit per turn of delay.
                const int creatorTeam = creator ? creator->team : team;
                if (unit != this && unit->team != creatorTeam && (unit->flags & kSelectable)) victim = unit;
            }
        }
        if (victim) resolveShot(victim, grid_x, grid_y, int16_t((angle & 3) + 1));
        if (gPlayMode == kPlayRealTime) {
            fire_delay = kTicksPerTurn;
        } else {
            shots = 0;
        }
    } else if (unit_type == kTree) {
        burnStep();
    } else {
        lookForTarget();
    }
}

void UNITINFO::burnStep() {
    if (IsRemoteUnit(this)) return;
    SmartPointer keep(this);
    if (IsOnMap(grid_x, grid_y)) {
        SmartList here(*gUnitsBySquare.findUnitsAt(grid_x, grid_y));
        for (ListNode* node = here.head(); node; node = node->nextNode()) {
            auto* unit = node->item.as<UNITINFO>();
            if (unit != this && (unit->flags & kSelectable) && CanUnitAttackUnitAt(this, unit, PackSquare(grid_x, grid_y))) {
                deliverHit(this, unit, 0, 0);
            }
        }
    }
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            if ((dx == 0 && dy == 0) || !IsOnMap(grid_x + dx, grid_y + dy)) continue;
            const SmartList* units = gUnitsBySquare.findUnitsAt(int16_t(grid_x + dx), int16_t(grid_y + dy));
            if (!units) continue;
            SmartList around(*units);
            for (ListNode* node = around.head(); node; node = node->nextNode()) {
                auto* unit = node->item.as<UNITINFO>();
                // Around the burning square only tree cover is hit, which is how fire spreads;
                // other units suffer only on the tree's own square.
                if (unit->flags & kTreeCover) deliverHit(this, unit, 0, 0);
            }
        }
    }
    // Sets the next burn in real-time play. Rounds of 0 count as 1, giving half a turn.
    if (gPlayMode == kPlayRealTime) fire_delay = int16_t(kTicksPerTurn / (2 * std::max<int16_t>(roundsOf(this), 1)));
}

// The angle serves as the cloud's age here, and fireDelayStep derives the splash value from it.
// Starting at 0, the cloud outlives three delays and is removed at the end of the fourth. After a
// true result the caller must not treat the unit as still in the game.
bool UNITINFO::dissipateStep(int16_t ticks) {
    dissipation_delay = int16_t(dissipation_delay - ticks);
    if (dissipation_delay > 0) return false;
    dissipation_delay = kTicksPerTurn;
    const uint8_t stage = angle;
    angle = uint8_t(angle + 1);
    if (stage < kGasCloudStages) return false;
    RemoveUnit(this);
    return true;
}

void UNITINFO::lightningJump() {
    SmartPointer keep(this);
    constexpr uint8_t kMostJumps = 2;
    auto* current = fire_target.as<UNITINFO>();
    if (bolt_jumps < kMostJumps && current && !IsRemoteUnit(this)) {
        // Counted before the search, so a failed search uses up a jump too. A bolt that finds no
        // further target ends through the explode order, while one that has made both jumps is
        // removed directly.
        ++bolt_jumps;
        if (UNITINFO* next = LightningTargetFinder(this).findTarget()) {
            fire_target = next;
            MoveTo_grid_x = next->grid_x;
            MoveTo_grid_y = next->grid_y;
            replaceOrders(ORDER_MOVE, STATE_START);
        } else {
            replaceOrders(ORDER_EXPLODE, STATE_REMOVE);
        }
        return;
    }
    RemoveUnit(this);
}

// Counts the movement left after keeping one round's share, matching the cost in beginShot. Range
// 4, max_speed 9 and 3 rounds give 4 + 2 * 9 / 3 = 10; a unit that moves and fires gets 4 + 9 / 2
// = 8.
int16_t GetAttackReach(const UNITINFO* unit) {
    const int32_t rounds = roundsOf(unit);
    if (rounds <= 0) return 0;
    const int32_t reach = unit->move_and_fire ? rangeOf(unit) + unit->max_speed / 2
                                              : rangeOf(unit) + (rounds - 1) * unit->max_speed / rounds;
    return int16_t(std::clamp<int32_t>(reach, -32768, 32767));
}
