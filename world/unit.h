/** @file unit.h The unit object UNITINFO: everything that stands, moves or happens on the
 *  map, from buildings and vehicles to explosions, missiles, deposits, trees and wildlife.
 *  This module holds the unit's data model, its constructors and destructor, the rules by
 *  which a unit enters the global unit lists and the drawing order, the unit event queue,
 *  and the links to the unit's computer-player tasks. Units are shared objects: every
 *  holder keeps a SmartPointer and the unit is deleted with its last reference. Units are
 *  created for the game by CreateUnit (teams.h). Main thread only. */
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "world/combatfootprint.h"
#include "core/arrays.h"
#include "core/registry.h"
#include "core/smartobject.h"
#include "world/orders.h"
#include "world/unittype.h"

class ReachabilityMap;
class UnitTask;
class UnitValues;
struct UnitOrderRules;

/** The class id registered for "UNITINFO". */
extern uint16_t gUnitInfoClassId;

/** Number of team slots: six teams and the alien team. */
constexpr int kTeamSlotCount = 7;
/** The alien team's slot. */
constexpr int kAlienTeam = 6;

/** The id of units outside the game's bookkeeping (projectiles, explosions, previews). */
constexpr uint16_t kNoUnitId = 0xFFFF;
/** Map pixels to a square. */
constexpr int kPixelsPerSquare = 64;
/** Ticks that stand for one turn's worth of time. */
constexpr int kTicksPerTurn = 1280;

/** One entry of the prior-orders stack. */
struct UnitState {
    int32_t orders;
    int32_t state;
};

/** A rectangle of four 32-bit values: left, top, right, bottom. */
struct UnitRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};


/** Bits of `status`. */
enum UnitStatus : uint16_t {
    kStatusPowerOn = 0x1,
    kStatusDisabled = 0x2,
    kStatusBuilding = 0x4,
    kStatusOffMap = 0x8,
    kStatusBeingBuilt = 0x10,
    kStatusEntering = 0x20,
    kStatusFrozen = 0x40,
    kStatusRefresh = 0x80,
    kStatusSkipped = 0x100,
    kStatusStealthy = 0x200,
    kStatusAwaitingRepair = 0x400,
    kStatusUpgrading = 0x2000,
    kStatusCoverageOnMaps = 0x4000,
};

/** Bits of `connectors`. */
enum UnitConnector : uint16_t {
    kConnectNorthLeft = 0x1,
    kConnectNorthRight = 0x2,
    kConnectEastTop = 0x4,
    kConnectEastBottom = 0x8,
    kConnectSouthLeft = 0x10,
    kConnectSouthRight = 0x20,
    kConnectWestTop = 0x40,
    kConnectWestBottom = 0x80,
    kConnectionBeingTested = 0x400,
};

/** The unit object. Field names are those of the unit's saved forms. */
class UNITINFO : public TextFileObject {
public:
    /** A unit of type T for team t with its starting values; it is in no list and no
     *  index yet. */
    UNITINFO(int32_t unitType, uint8_t team, uint16_t id, uint8_t angle);
    /** The empty unit that the readers fill. */
    UNITINFO();
    /** A short-lived snapshot of the source's state: shares its references and lists, with
     *  no prior orders, dependent tasks, combat footprints or name of its own. */
    UNITINFO(const UNITINFO& source);
    /** Releases what the unit owns (not its group, pack or activation list). */
    ~UNITINFO() override;

    uint16_t getClassId() const override { return gUnitInfoClassId; }
    void readBinary(BinaryObjectReader& reader) override;
    void writeBinary(BinaryObjectWriter& writer) override;
    void readText(TextStructure& structure) override;
    void writeText(TextObjectWriter& writer) override;

    /** Sets auto_move and auto_fire from the team kind and the unit type. */
    void setDefaultAutoModes();
    /** The unit's type row. */
    const UnitType& type() const { return gUnitTypes[unit_type]; }
    /** Gives the unit another unique id (the id registry follows). */
    void setId(uint16_t newId);

    // Computer-player task links.
    /** The current task (the first of the task list), or null. */
    UnitTask* getCurrentTask() const;
    /** The first node of the task list. */
    ListNode* getTaskListHead() const { return tasks.head(); }
    /** With the unit ready for orders: true when the task is its current task (or none
     *  with an empty list); otherwise false. */
    bool isCurrentTask(UnitTask* task) const;
    /** The task becomes the current task. */
    void pushTask(UnitTask* task);
    /** Takes a task off the list; when that changed the current task, the list is not
     *  empty, startNext is set and the unit is ready for orders, the new current task is
     *  reminded to give it orders. */
    void removeTask(UnitTask* task, bool startNext);
    /** Empties the task list, then tells each former task that the unit left it. */
    void clearTasks();
    void addDependentTask(UnitTask* task);
    void removeDependentTask(UnitTask* task);
    /** Wakes every dependent task (turn end, urgent). */
    void wakeDependentTasks();
    /** With notify_tasks set: wakes the dependent tasks and reminds the current task. */
    void reportToTasks(bool urgent);

    // Orders and the prior-orders stack (unitorders.cpp). These are the only operations
    // that change a unit's orders.
    /** Sets orders and state, pushing the current pair, except that an exploding unit (orders
     *  8 or state 11) takes nothing, a scaling unit stacks the new pair under its scaling, a
     *  firing unit keeps its fire order (orders 8 excepted), and a unit waiting for a path
     *  first gives the wait up. Sends nothing. */
    void setOrders(int32_t newOrders, int32_t newState);
    /** The commanding entry point: a move given to a moving unit replaces the move (unless
     *  the new state is 40 or the unit is at a waypoint, state 48); then setOrders, and in a
     *  network game the result is sent. */
    void issueOrders(int32_t newOrders, int32_t newState);
    /** With an empty stack exactly setOrders; otherwise overwrites orders and state. */
    void replaceOrders(int32_t newOrders, int32_t newState);
    /** Empties the stack and sets orders and state. */
    void resetOrders(int32_t newOrders, int32_t newState);
    /** Takes the top of the stack into orders and state (cancelling the unit's path requests
     *  when it was waiting for one, state 39); nothing with an empty stack. Gives the number
     *  of elements left. */
    int16_t restorePriorOrders();
    /** restorePriorOrders, and in a network game sends the unit's orders. */
    void resumePriorOrders();
    /** resumePriorOrders, then issueOrders. */
    void reissueOrders(int32_t newOrders, int32_t newState);
    /** setOrders (ORDER_BUILD, 0), then in a network game sends the unit's orders. */
    void orderBuild();
    /** Whether the current orders or any stacked orders equal the number. */
    bool hasOrders(int32_t order) const;
    /** Takes the reached waypoint off the list; the last one ends the move. */
    void advanceWaypoint();
    /** Orders of the top stack element, kOrderCount when the stack is empty. */
    int32_t getPriorOrders() const;
    /** State of the top stack element, kStateCount when the stack is empty. */
    int32_t getPriorState() const;

    // Position (unitmovement.cpp).
    /** Shifts the position and screen rectangles and recomputes height and square. */
    void moveBy(int16_t dx, int16_t dy);
    /** Leaves the movement group; the last member deletes it. */
    void leaveGroup();

    // Movement bookkeeping (unitmovement.cpp).
    /** Stops moving at once: drops the path and waypoints, ends or holds the move order,
     *  delays reactions, then stopMoving. */
    void haltMovement(bool react, int16_t minimumFireDelay);
    /** The end of a movement: speed 0, tasks told, redrawn, snapped to the square centre,
     *  and with react queued for a reaction check. */
    void stopMoving(bool react);
    /** Snaps the unit to the centre of its grid square. */
    void releaseFromSquare();
    /** Registers the unit also on the square it moves into. */
    void reserveSquare(int16_t squareX, int16_t squareY);
    /** Drops the second square registration. */
    void clearDuplicateSquare();
    /** The squares under the pixel position, right and bottom exclusive. */
    void getSquareRect(UnitRect* out) const;
    /** Sets max_velocity for a step of the cost (0 counts as 1). */
    void getMoveSpeed(int16_t stepCost);
    /** Sets the turret direction and offsets; with redraw also its image. */
    void setTurretAngle(uint8_t newAngle, bool redraw);
    /** setTurretAngle, paced by turret_turn_delay in real-time play. */
    void turnTurret(uint8_t newAngle, bool redraw);
    /** For a Bridge: whether it is raised (its image differs from its image base). */
    bool isBridgeRaised() const;
    /** A unit moving along its path (orders 2, state 2 or 3) stops at the square it is
     *  entering (its path's cancel operation). */
    void emergencyStop();
    /** The next square of the path is occupied: waits up to 256 ticks behind a unit that is
     *  moving on (or a bridge that is changing), then halts (a builder, an eliminated team,
     *  a turn that has run out) or drops its path and asks for a new one. */
    void handleBlockedStep(int16_t nextX, int16_t nextY);
    /** Another unit moving in the direction wants the square (x, y): a resting unit on it
     *  steps to a free neighbour it can pay for, one only reserving it lets it go and halts.
     *  False when the unit cannot give way. */
    bool stepAside(int16_t squareX, int16_t squareY, uint8_t direction);
    /** Keeps the selected unit in the map view while it moves, when the player wants that. */
    void shouldFollow();
    /** Idle animations; each gives whether the unit changed. Turret swivel of an idle
     *  turret unit, every 32nd call by the unit's own count (game state: it runs whatever
     *  the view and the effects setting): */
    bool idleTurretStep();
    /** The others do nothing once the step's allowance is used up: */
    /** Floating up and down of a unit on water. */
    bool bobbingStep();
    /** Bobbing of a hovering unit at rest. */
    bool hoverStep();
    /** The frame animation of types animated every step: the next image of its facing
     *  after its animation delay. */
    void animateFrames();

    // Placement, facing and images (placement.cpp).
    /** Puts the unit on the square's centre (a large building on its block's centre) and
     *  into the square index and the lists; unless noMapUpdate, its coverage is added. */
    void placeAt(int16_t squareX, int16_t squareY, bool noMapUpdate);
    /** Recomputes image_rect and shadow_rect from the loaded image sets. */
    void computeScreenRects();
    /** Marks both rectangles for redraw, shown or not. */
    void invalidateScreenRects();
    /** Faces the direction, with turret, damage overlay and rectangles following. */
    void setFacing(uint8_t direction);
    /** One paced notch of turning toward the direction; true while still turning. */
    bool turnToward(uint8_t direction);
    /** Shows another image. */
    void setImage(int16_t imageIndex);
    /** Chooses another image range and shows the image of the facing in it. */
    void setImageBase(int16_t base, int16_t last);
    /** raw_mining and gold_mining from the deposits under the unit. */
    void updateMiningRates();

    // The movement step and its neighbours (movestep.cpp).
    /** velocity += n x game speed, at most max_velocity. */
    void accelerate(int16_t n);
    /** Lowers the velocity so that the unit can stop within remaining (1/400 pixel); true
     *  when it braked. */
    bool brakeForStop(int32_t remaining, int16_t n);
    /** The path is finished and no waypoint follows. */
    bool isAtRouteEnd() const;
    /** Drops the path and resumes pursuit in state 1. */
    void stopAfterPathChange();
    /** Gives up path, waypoints, prior orders and build list. */
    void clearPathAndGroup();
    /** clearPathAndGroup, then in a network game the unit event 72. */
    void issueClearPathAndGroup();
    /** A builder on its way builds on the square it has reached, or gives up. */
    void stopToBuildHere();
    /** A land unit picks up its team's Mobile Flag on its square. */
    void pickUpFlag();
    /** A flag carrier hands one flag to its team's Flag Base on its square. */
    void deliverFlag();
    void setParentUnit(UNITINFO* parent);
    /** parent_unit, pursuit_target, fire_target and controlled_unit become none. */
    void releaseUnitRefs();

    // Movement groups and packs (movegroups.cpp).
    /** A new empty group for this unit, which leads it at its own speed limit. */
    void createGroup();
    /** Joins the leader's group (created when it has none). */
    void joinGroup(UNITINFO* leader);
    /** Moves this unit to the front of its group. */
    void makeGroupLeader();
    void createPack();
    /** Joins the leader's pack (created, with the leader first, when it has none). */
    void joinPack(UNITINFO* leader);
    /** Leaves the pack; a pack left with one member is dissolved. */
    void leavePack();
    /** A new empty list of units waiting to be placed by this one. */
    void createActivationList();

    // Steps of the order handlers that the modules of paths, movement, firing, building,
    // loading and the unit clocks carry out (orderhandlers.cpp until they land there).
    /** Starts stepping along the path; false when there is no movement. */
    bool startMoving();
    /** One movement step along the path. */
    void moveStep();
    /** One firing step. */
    void fireStep();
    /** Switches a building on or off. */
    void powerUp();
    void powerDown();
    void startRepair();
    void repairStep();
    /** Stops the build in progress, with cancelAll emptying the build list. */
    void stopBuild(bool cancelAll);
    void placeTape();
    void startUpgrade();
    /** Real-time clocks of a step of `ticks` ticks; freezeStep is true while still frozen,
     *  dissipateStep true when the cloud is gone. */
    bool freezeStep(int16_t ticks);
    void processBuildTurn(int16_t ticks);
    void disableStep(int16_t ticks);
    void infectionStep(int16_t ticks);
    bool dissipateStep(int16_t ticks);
    void regenerate(int16_t ticks);
    void fireDelayStep(int16_t ticks);
    void animateDamage(int16_t ticks);
    void spinTurret();
    void serviceInParent(int16_t ticks);
    /** Recomputes the bonuses from the team's maps (status refresh). */
    void refreshBonuses();

    // Building and build lists (building.cpp).
    /** An array sharing the unit's build list. */
    SmartArray getBuildList() const;
    /** Type of the head entry, -1 with an empty list. */
    int32_t getCurrentBuildType() const;
    int16_t getBuildRate() const { return build_rate; }
    /** turns x build_cost_per_turn of the unit's own values. */
    int32_t getTotalCost() const;
    /** Material per turn of the head build at the unit's rate; 0 with an empty list. */
    int32_t getBuildCostPerTurn() const;
    /** Total material to build the type at the rate; the turns it takes go to turns. */
    int32_t getTurnsToBuild(int32_t buildType, int16_t rate, int16_t* turns) const;
    /** Searching from the last entry: the entry whose site covers the square. */
    bool findBuildSiteAt(int16_t squareX, int16_t squareY, int16_t* index, int16_t* size) const;
    void startNextBuild();
    uint16_t beginBuild(uint16_t firstId);
    /** Pays for and advances the build by the ticks; finished types are counted into
     *  counts (142 entries) when given. */
    void processBuildTurn(int16_t* counts, int16_t ticks);
    void suspendBuild();
    uint16_t finishBuild(uint16_t newId);
    void abandonBuildSite();
    void clearBuildMarkers();
    bool hasMaterialForBuild(int32_t buildType);
    bool promoteShortageBuild();
    void startNextClearing();
    uint16_t beginClearing(uint16_t firstId);
    void resumeClearing();

    // Power and mines (power.cpp).
    void addToTeamPower();
    void removeFromTeamPower();
    /** Whether a unit of the type may draw power now; may switch this unit off. */
    bool checkPower(int32_t unitType);
    uint16_t placeMine(int32_t mineType, int16_t squareX, int16_t squareY, uint16_t mineId);
    void layMineHere();
    void removeMine(UNITINFO* mine);
    void liftMineHere();

    // Automatic targets and repair jobs (autotargets.cpp).
    /** Picks a target and engages it, or follows the group leader. */
    void lookForTarget();
    /** Examines one global unit list for a target; true when the choice is settled. */
    bool scanForTarget(const SmartList& list, SmartPointer& best, bool& threatFound, ReachabilityMap& reach);
    /** Whether this unit should engage the target on its own. */
    bool isWorthAttacking(UNITINFO* target);
    /** Gives the orders for the chosen target: fire, pursue, disable or steal. */
    void engageTarget(UNITINFO* target);
    /** On patrol with waypoints and a next-waypoint step current or stacked. */
    bool isOnPatrol() const;
    /** A Repair Unit set to repair goes to the nearest damaged friend. */
    void lookForRepairJob();
    /** The nearest friend of the list needing repair, strictly nearer than bestDistance,
     *  with a reachable square beside it; updates best, bestDistance and the square. */
    void findNearestDamagedFriend(const SmartList& list, SmartPointer& best, int32_t& bestDistance, int16_t& squareX,
                                  int16_t& squareY, ReachabilityMap& reach);

    // Turn start and timed conditions (turnstart.cpp).
    /** The start-of-turn update of the unit. */
    void beginTurn();
    /** Creates the spawns of this infected unit for the team at the square. */
    void hatchSpawn(int team, int16_t squareX, int16_t squareY);
    // Visibility to teams (visibility.cpp).
    /** Start state of a new game: seen by its own team only (by every team while every
     *  square is visible, except the units that start hidden); no spottings. */
    void resetVisibility();
    /** The team starts to see the unit (alerts, notices, surfaced images). */
    void revealToTeam(int16_t team);
    /** The team stops seeing the unit (buildings and mines once seen stay seen). */
    void hideFromTeam(int16_t team);
    /** A team whose coverage reached the unit decides by the unit's own rules. */
    void recheckVisibility(int16_t team);
    /** The team spotted the unit just now. */
    void markSpotted(int16_t team);
    /** Real time: the spottings of a unit that can move fade by the ticks. */
    void fadeSpotted(int16_t ticks);
    /** Updates the unit's footprints on the combat maps of the teams that may know of it. */
    void updateCombatFootprints();
    /** Switches the stealthy status; switching it off rechecks who sees the unit. */
    void setStealthy(bool on);
    // Experience, damage and destruction (damage.cpp).
    /** The weapon kind of the unit's type (WeaponKind). */
    int32_t getWeaponKind() const;
    /** Recomputes attack, max_shields, max_hits and max_speed for an experience level. */
    void updateAttributes(int16_t level);
    /** Recomputes the coverage bonuses; clears the refresh bit. */
    void updateBonuses();
    /** The killer gains experience for the victim. */
    void gainExperience(UNITINFO* victim);
    /** Applies one hit of the attacker's weapon with a splash distance and direction. */
    void takeHit(UNITINFO* attacker, int16_t attackValue, int16_t splash, int16_t direction);
    /** Applies the outcome of a hit: survival, or destruction when newHits is 0. */
    void destroyUnit(UNITINFO* attacker, int16_t newHits, int16_t newShields, int16_t direction);
    /** Starts, changes or ends the smoke or fire overlay. */
    void updateDamageDisplay();
    /** Sets explosion_id and explosion_start_frame. */
    void chooseExplosion(int32_t attackerType, int16_t direction);
    /** Stasis for a number of turns. */
    void freeze(int16_t turns);
    /** Starts the infection clock. */
    void infect(UNITINFO* attacker);
    /** Tells every dependent task the unit is gone and empties the list. */
    void releaseDependentTasks();
    /** The missile's shot lands (called on the missile). */
    void missileImpact();
    void addChildFlags(UNITINFO* child);
    void removeChildFlags(UNITINFO* child);
    /** Puts every carried Mobile Flag on the ground near the unit. */
    void dropCarriedFlags();

    // Firing, shots and impacts (firing.cpp).
    /** The shot lands on a square; the target is looked for there when none is given. */
    void resolveShot(UNITINFO* target, int16_t x, int16_t y, int16_t splash);
    /** Area damage around a square with the unit's attack_radius. */
    void splashDamage(int16_t x, int16_t y);
    /** A flying projectile meets a target on a square. */
    void projectileImpact(UNITINFO* target, int16_t x, int16_t y);
    /** A burning tree damages what stands on it and sets fire to the trees around. */
    void burnStep();
    /** The lightning bolt moves to its next victim or vanishes. */
    void lightningJump();

    // Carriers, placement, landing and capture (carriers.cpp).
    /** The activation list, or null. */
    SmartList* getActivationList() const { return activation_list; }
    /** Human team at this machine: every listed unit's marker goes, the list is dropped. */
    void clearActivationList();
    /** Ends an unload: list cleared, path and move fraction reset, menu refreshed, prior
     *  orders restored. */
    void cancelUnload();
    /** Orders 9 state 0 of a human team's carrier: brings it into position for its first
     *  listed unit. */
    void unloadStep();
    /** The listed unit being put down leaves the list; without a list the prior orders
     *  resume. */
    void dropPlacedUnit();
    /** The first passable square around the unit becomes MoveTo; false when none. */
    bool findFreeNeighbour();
    /** Human team at this machine: the parent puts the unit on a free square around itself. */
    void placeAroundSelf(UNITINFO* unit);
    /** A unit leaving its parent heads for the parent's rally point. */
    void headForRallyPoint();
    void setOffMap(bool on);
    void setEntering(bool on);
    /** Starts going into the target: entering, parent set, path dropped, shrinking. */
    void beginEntering(UNITINFO* target);
    /** One step of an aircraft's landing; true when on the ground (or not an aircraft). */
    bool descendStep();
    /** One step of an aircraft's take-off; true at flying height (or not an aircraft). */
    bool climbStep();
    /** Takes the unit's combat footprint off every human or computer team's maps. */
    void removeFootprints();
    /** The capture of the unit by another team. */
    void changeTeam(int newTeam);

    // Loading, unloading and scaling (loading.cpp).
    /** Ends a scaling order at once (a network message overrides the unit). */
    void finishScaling();
    /** The shrinking has ended: decides and completes the entry. */
    void finishEntering();
    /** Kind 0: the unit is gone; 1: it comes back out; 2: it is inside the carrier. */
    void completeTransfer(UNITINFO* carrier, int kind);
    void setStatusBits(uint16_t bits, bool on);

    // Repair, service, upgrades and regeneration (repair.cpp).
    /** Moves the repairer beside its target; false when no square was found. */
    bool goBesideTarget(UNITINFO* target);
    /** Sends the nearest idle Repair Unit of the team to this unit. */
    void callRepairUnit();
    void regenerateTurn();
    /** Brings the unit up to its team's current values. */
    void upgradeToTeamValues();
    /** Whether the upgrade order may be given to this building. */
    bool canBeUpgraded() const;
    /** Withdraws coverage, power, tasks and movement and sets the status bit. */
    void takeOutOfAction(uint16_t bit);
    /** A remote owner's report of the unit's hits and armor. */
    void setDamageState(uint8_t newHits, int16_t newArmor);
    // Network data (unitnet.cpp).
    /** Writes team, entry count (0 or 1) and the head entry of the build list behind the
     *  first 12 bytes of a build packet of `capacity` bytes; the payload length, or 0 when
     *  the packet is too small. */
    int32_t writeBuildPacket(uint8_t* packet, size_t capacity) const;
    /** Replaces the build list by a packet's entries; false (nothing changes) for a packet
     *  of another team or one shorter than its count says. */
    bool readBuildPacket(const uint8_t* packet, size_t length);
    /** Appends a copy of one whole received message to the pending messages. */
    void queueRemoteData(const uint8_t* message, size_t size);
    /** Offers the oldest pending message to the network layer; removed once applied. */
    void applyPendingMessage();
    /** Removes the oldest pending message unapplied. */
    void dropPendingMessage();

    // Names (unitdraw.cpp).
    /** The custom name, else the type's singular name and unit_id. */
    std::string getName() const;
    /** The name with the upgrade mark ("Mk III Tank 4"); alien units without a mark. */
    std::string getDisplayName() const;
    /** Sets the custom name; null or empty clears it. */
    void setName(const char* text);
    /** The training level: sqrt(training x 10) - 2, at least 0. */
    int16_t getTrainingLevel() const;
    /** Whether the unit needs service: damaged, or values below its team's current ones. */
    bool isOutdated() const;

    // Drawing on the map view (unitdraw.cpp); clip rectangles are in target pixels.
    /** Whether the projected shadow or image rectangle meets the map rectangle. */
    bool intersectsScreenRect(const UnitRect& rect) const;
    /** One shadow frame of the unit's type at a map position. */
    void drawShadow(int16_t x, int16_t y, int16_t frame, const UnitRect& clip);
    /** The shadow of the current body frame at the unit's position. */
    void drawOwnShadow(const UnitRect& clip);
    /** One frame of a type's body images, drawn for this unit at a map position. */
    void drawImage(int16_t x, int16_t y, int16_t frame, const UnitRect& clip, int32_t imageType);
    /** The whole unit: shadow, body, turret, then the stasis bubble or the damage smoke. */
    void drawInRect(const UnitRect& clip);
    /** Body and turret (a frozen unit: body and stasis bubble), no shadow and no smoke. */
    void drawAt(const UnitRect& clip);

    /** The number of live units (raised by every constructor, lowered by the destructor). */
    static int16_t liveCount();

    int32_t unit_type = -1;
    const UnitOrderRules* order_rules = nullptr;  ///< the type group's action rules; not persisted
    const UnitSound* sound_table = nullptr;       ///< the type's sounds; not persisted
    uint32_t flags = 0;        ///< type flags OR the team catalogue's flag word
    uint32_t type_flags2 = 0;
    uint32_t voice_class = 0;
    int16_t x = 0;             ///< position in map pixels
    int16_t y = 0;
    int16_t z = 0;             ///< ground height under the unit
    int16_t grid_x = 0;        ///< the square
    int16_t grid_y = 0;
    int16_t group_offset_x = 0;
    int16_t group_offset_y = 0;
    int16_t AI_destination_x = 0;
    int16_t AI_destination_y = 0;
    uint8_t team = 0;
    uint8_t unit_id = 0;       ///< number within type and team, 1-255 (not the unique id)
    uint8_t brightness = 0;
    uint8_t sound = 0;
    uint8_t scaler_adjust = 0;
    uint8_t turret_angle = 0;
    int8_t turret_offset_x = 0;
    int8_t turret_offset_y = 0;
    uint8_t showing_damage = 0;
    int8_t damage_offset_x = 0;
    int8_t damage_offset_y = 0;
    uint8_t damage_base = 0;
    uint8_t damage_index = 0;
    uint8_t damage_max = 0;
    uint8_t damage_delay = 0;
    int16_t total_images = 0;
    int16_t image_base = 0;
    int16_t turret_image_base = 0;
    int16_t firing_image_base = 0;
    int16_t death_image_base = 0;
    int16_t image_index_max = 0;
    int16_t MoveTo_grid_x = 0;
    int16_t MoveTo_grid_y = 0;
    int16_t FireOn_grid_x = 0;
    int16_t FireOn_grid_y = 0;
    uint8_t hits = 0;
    uint8_t speed = 0;
    uint8_t group_speed = 0;   ///< not persisted
    uint8_t shots = 0;
    uint8_t move_and_fire = 0;
    uint8_t damage_pending = 0;
    int16_t storage = 0;
    int16_t training = 0;
    uint8_t targeting_mode = 0;
    uint8_t enter_mode = 0;
    int32_t cursor = 0;
    uint8_t recoil_delay = 0;
    uint8_t delayed_reaction = 0;
    uint8_t reaction_fire_off = 0;
    uint8_t surveying = 0;
    int32_t research_topic = 0;
    uint8_t animation_delay = 0;
    uint8_t bobbed = 0;
    uint8_t move_fraction = 0;
    SmartPointer path;                 ///< the current UnitPath, or null
    SmartList waypoints;
    uint8_t on_patrol = 0;
    uint8_t keep_formation = 0;
    uint8_t next_waypoint = 0;
    uint16_t connectors = 0;           ///< UnitConnector bits
    uint8_t spare_flag = 0;            ///< saved; the idle turret sway's call count
    uint8_t delay_counter = 0;
    int32_t destRect_ulx = 0;
    int32_t destRect_uly = 0;
    int32_t destRect_lrx = 0;
    int32_t destRect_lry = 0;
    int32_t missionFlags = 0;
    std::vector<uint8_t> pending_messages;  ///< received messages waiting; not persisted
    uint8_t message_applied = 0;            ///< not persisted
    int16_t armor = 0;
    int32_t orders = ORDER_AWAIT;
    int32_t state = STATE_READY;
    Array<UnitState> prior_orders;     ///< stack of interrupted orders
    SmartPointer base_values;          ///< the UnitValues the unit was built with
    SmartArray build_list;             ///< BuildListEntry elements
    int16_t build_rate = 1;
    uint8_t repeat_build = 0;
    uint16_t id = 0;                   ///< unique id: team x 8192 + counter, or kNoUnitId
    SmartList* group = nullptr;        ///< the movement group, shared by its members
    SmartList* pack = nullptr;         ///< the wildlife pack
    SmartList* activation_list = nullptr;  ///< units waiting to be placed by this one
    SmartPointer parent_unit;
    SmartPointer pursuit_target;
    SmartPointer fire_target;
    SmartPointer controlled_unit;
    uint8_t original_team = 0;
    SmartList tasks;                   ///< the first is the current task; not persisted
    SmartList dependent_tasks;         ///< tasks waiting on this unit; not persisted
    uint8_t on_map_twice = 0;
    int16_t duplicate_square_x = 0;
    int16_t duplicate_square_y = 0;
    uint8_t notify_tasks = 1;          ///< not persisted
    uint32_t aiFlags = 0;              ///< computer-player bits; not persisted
    int32_t laying_state = 0;
    char* name = nullptr;              ///< the player-given name, owned, or null
    uint8_t visible_to[kTeamSlotCount] = {};
    int16_t spotted_by[kTeamSlotCount] = {};
    UnitRect image_rect;
    UnitRect shadow_rect;
    int16_t image_index = 0;
    int16_t turret_image_index = 0;
    int16_t shadow_offset_x = 0;
    int16_t shadow_offset_y = 0;
    int32_t spare_value = 0;
    int16_t max_velocity = 0;
    int16_t velocity = 0;
    int16_t pixel_fractions_moved = 0;
    uint8_t bobbing_state = 0;
    uint8_t plane_height = 0;
    int16_t turn_delay = 0;
    uint8_t angle = 0;
    int16_t turret_turn_delay = 0;
    int16_t fire_delay = 0;
    int16_t repair_delay = 0;
    int16_t build_time = 0;
    int32_t disabled_timer = 0;
    int32_t frozen_timer = 0;
    uint16_t status = 0;               ///< UnitStatus bits
    int16_t regeneration_delay = 0;
    int16_t raw_mining = 0;
    int16_t gold_mining = 0;
    CombatFootprint combat_footprints[kCombatTeamCount];
    int16_t shield_strength = 0;
    int16_t attack = 0;
    int16_t max_shields = 0;
    int16_t max_hits = 0;
    int16_t max_speed = 0;
    int16_t experience = 0;
    int16_t attack_bonus = 0;
    int16_t shields_bonus = 0;
    int16_t speed_bonus = 0;
    int32_t auto_move = 0;
    int32_t auto_fire = 0;
    int16_t infection_timer = 0;
    int16_t infecting_team = 0;
    uint8_t bolt_jumps = 0;
    int32_t explosion_id = 0;
    int16_t explosion_start_frame = 0;
    int16_t dissipation_delay = 0;
    int16_t burn_time = 0;
    int16_t blocked_timer = 0;
    int16_t path_failures = 0;         ///< not persisted
    int16_t flags_carried = 0;
    int16_t children_with_flags = 0;
    int16_t coverage_square_x = -1;    ///< not persisted
    int16_t coverage_square_y = -1;
    int16_t coverage_radius = 0;       ///< scan radius of the coverage that stands; not persisted
    uint8_t coverage_team = 0;         ///< team whose maps hold it; not persisted
    uint8_t coverage_heights = 0;      ///< it was scanned with heights; not persisted
    uint32_t stepped_in = 0;           ///< the game step the unit last ran in; not persisted

private:
    /** Member-wise assignment, used only by the copy constructor. */
    UNITINFO& operator=(const UNITINFO&) = default;

    /** The id the live-id registry counts for this object. */
    uint16_t fCountedId = kNoUnitId;
};

/** Whether a live unit object holds the id (kNoUnitId is never held). */
bool IsUnitIdInUse(uint16_t id);

/** An event about a unit, queued during a game step and run at its end. */
class UnitEvent : public SmartObject {
public:
    explicit UnitEvent(UNITINFO* about) : unit(about) {}
    ~UnitEvent() override = default;
    /** The event's action. */
    virtual void execute() = 0;

    SmartPointer unit;  ///< the unit it concerns, kept alive until the event has run
};

/** Stops a unit at once at the end of the step (a threat came into sight): its
 *  emergencyStop, while it has hits left. */
class UnitEventEmergencyStop : public UnitEvent {
public:
    explicit UnitEventEmergencyStop(UNITINFO* about) : UnitEvent(about) {}
    void execute() override;
};
