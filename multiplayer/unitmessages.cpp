// The unit messages: their senders, the order codec, the packing of ground paths, the player
// order with its rebuilt prior-orders stack, and the receiver that repeats each change on
// this machine's copy of the unit. The dispatcher has already checked the sender against the
// unit's team and each payload's size; the receiver checks the content (orders, positions,
// counts, teams, texts) and refuses what is out of range whole.
#include "multiplayer/unitmessages.h"

#include <algorithm>
#include <cstring>

#include "multiplayer/gamemessage.h"
#include "multiplayer/placeholders.h"
#include "multiplayer/remoteplay.h"
#include "world/building.h"
#include "world/firing.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/orders.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitmovement.h"
#include "world/unitnet.h"
#include "world/unitpath.h"
#include "world/unittype.h"

// Carries changes of single units from the machine that makes them to the others. Each sender
// stages a message under the unit's id, usually with its position first, and applyUnitMessage
// reads the fields back in the same order and repeats the change. Order messages go through
// OrderCodecTable, which picks the record layout by order number for both directions. Units are
// named by id, with 0 for none, and resolved through gUnitsById. RMT_ApplyUnitMessage is the way
// in for received messages, and refusals are counted by kind in gUnitMessageDrops.
UnitMessageDrops gUnitMessageDrops;

namespace {

// Id 0 stands for "no unit" on the wire; unitById turns it back into null. An id that is unknown
// here gives null as well, so callers have to test the result.
uint16_t idOf(const SmartPointer& p) { return p.isNull() ? 0 : p.as<UNITINFO>()->id; }
UNITINFO* unitById(int32_t id) { return id == 0 ? nullptr : gUnitsById.findUnit(uint16_t(id)); }

// Works in pixels, while squareOnMap works in squares. The upper bounds are exclusive: with a
// width of W squares the last valid x is W * kPixelsPerSquare - 1.
bool onMap(int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x < int32_t(gMapWidth) * kPixelsPerSquare && y < int32_t(gMapHeight) * kPixelsPerSquare;
}
bool squareOnMap(int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < gMapWidth && y < gMapHeight; }

/** Ends a scaling order and moves the unit to the carried position, so that both machines
 *  agree on where it stands before the change. */
void endScalingAndMove(UNITINFO& u, int16_t x, int16_t y) {
    u.finishScaling();
    MoveUnitToPixel(&u, x, y);
}

/** Reads the leading position; false (counted) when it lies off the map. */
bool readPosition(MessageReader& r, int16_t& x, int16_t& y) {
    x = r.i16();
    y = r.i16();
    // Tested before the map check, so that a short message is counted as a length error and not
    // judged by coordinates that were not there.
    if (r.failed()) { ++gUnitMessageDrops.length; return false; }
    if (!onMap(x, y)) { ++gUnitMessageDrops.position; return false; }
    return true;
}

void writePosition(MessageWriter& w, const UNITINFO& u) {
    w.i16(u.x);
    w.i16(u.y);
}

// The four order-record layouts.
int32_t encodeBasic(const UNITINFO& u, int32_t orders, int32_t state, uint8_t* p, size_t cap) {
    // Writes 2 + 2 + 4 + 4 = 12 bytes. A result of 0 means that the buffer was too small, and
    // RMT_SendUnitOrder then sends nothing.
    MessageWriter w(p, cap);
    writePosition(w, u);
    w.i32(orders);
    w.i32(state);
    return w.overflowed() ? 0 : int32_t(w.position());
}

void writeParentFields(MessageWriter& w, const UNITINFO& u) {
    // The parent's target square travels too, because the receiver sets it on its own copy of the
    // parent. Without a parent all three fields are 0, which keeps the record's length fixed.
    const UNITINFO* parent = u.parent_unit.as<UNITINFO>();
    w.i16(parent ? parent->id : 0);
    w.i16(parent ? parent->MoveTo_grid_x : 0);
    w.i16(parent ? parent->MoveTo_grid_y : 0);
}

// 9 bytes, read back by applyTargetFields in the same order. RMT_SendPlayerOrder uses this block
// too, so a change here alters two kinds of message.
void writeTargetFields(MessageWriter& w, const UNITINFO& u) {
    w.i16(u.MoveTo_grid_x);
    w.i16(u.MoveTo_grid_y);
    w.i16(idOf(u.pursuit_target));
    w.i16(idOf(u.fire_target));
    w.u8(u.speed);
}

int32_t encodeParent(const UNITINFO& u, int32_t orders, int32_t state, uint8_t* p, size_t cap) {
    // The layouts nest: parent fields follow the basic record, 12 + 6 = 18 bytes, and encodeFull
    // adds the target fields for 18 + 9 = 27. The early return also keeps cap - kBasicRecord from
    // wrapping below zero.
    if (encodeBasic(u, orders, state, p, cap) == 0) return 0;
    MessageWriter w(p + kBasicRecord, cap - kBasicRecord);
    writeParentFields(w, u);
    return w.overflowed() ? 0 : int32_t(kParentRecord);
}

int32_t encodeFull(const UNITINFO& u, int32_t orders, int32_t state, uint8_t* p, size_t cap) {
    if (encodeParent(u, orders, state, p, cap) == 0) return 0;
    MessageWriter w(p + kParentRecord, cap - kParentRecord);
    writeTargetFields(w, u);
    return w.overflowed() ? 0 : int32_t(kFullRecord);
}

int32_t encodeBuild(const UNITINFO& u, int32_t orders, int32_t state, uint8_t* p, size_t cap) {
    if (encodeBasic(u, orders, state, p, cap) == 0) return 0;
    // Handed the start of the buffer, not the place behind the basic record; the length returned
    // is that of the whole record.
    return u.writeBuildPacket(p, cap);
}

/** The basic record: position, then orders and state set. */
bool decodeBasic(UNITINFO& u, const uint8_t* p, size_t n) {
    MessageReader r(p, n);
    int16_t x = 0, y = 0;
    if (!readPosition(r, x, y)) return false;
    // All fields are read and checked before the unit is touched, so a short record leaves it as
    // it was.
    const int32_t orders = r.i32();
    const int32_t state = r.i32();
    if (r.failed()) { ++gUnitMessageDrops.length; return false; }
    // The move comes first, so that the new orders start from the sender's position.
    endScalingAndMove(u, x, y);
    u.setOrders(orders, state);
    return true;
}

/** Parent id and the parent's target square: the parent set, its target when it exists. */
void applyParentFields(UNITINFO& u, MessageReader& r) {
    const int16_t parentId = r.i16();
    const int16_t px = r.i16();
    const int16_t py = r.i16();
    // The cast restores ids above 32767, which read as negative 16-bit numbers: 40000 arrives as
    // -25536 and becomes 40000 again.
    UNITINFO* parent = unitById(uint16_t(parentId));
    // An unknown id clears the parent here as well, and the square that came with it is then
    // ignored.
    u.setParentUnit(parent);
    if (parent) {
        parent->MoveTo_grid_x = px;
        parent->MoveTo_grid_y = py;
    }
}

void applyTargetFields(UNITINFO& u, MessageReader& r) {
    u.MoveTo_grid_x = r.i16();
    u.MoveTo_grid_y = r.i16();
    // Both targets go through the id lookup: 0 or an id unknown to this machine leaves the unit
    // without that target.
    u.pursuit_target = unitById(uint16_t(r.i16()));
    u.fire_target = unitById(uint16_t(r.i16()));
    u.speed = r.u8();
}

bool decodeParent(UNITINFO& u, const uint8_t* p, size_t n) {
    // The full length is demanded before decodeBasic runs, since that call already moves the unit
    // and sets its orders.
    if (n < kParentRecord) { ++gUnitMessageDrops.length; return false; }
    if (!decodeBasic(u, p, n)) return false;
    MessageReader r(p + kBasicRecord, n - kBasicRecord);
    applyParentFields(u, r);
    return true;
}

bool decodeFull(UNITINFO& u, const uint8_t* p, size_t n) {
    if (n < kFullRecord) { ++gUnitMessageDrops.length; return false; }
    if (!decodeParent(u, p, n)) return false;
    MessageReader r(p + kParentRecord, n - kParentRecord);
    applyTargetFields(u, r);
    return true;
}

bool decodeBuild(UNITINFO& u, const uint8_t* p, size_t n) {
    // The header's length is checked up front for the same reason as in decodeParent: decodeBasic
    // changes the unit at once.
    if (n < kBuildPacketHeaderBytes) { ++gUnitMessageDrops.length; return false; }
    if (!decodeBasic(u, p, n)) return false;
    if (!u.readBuildPacket(p, n)) ++gUnitMessageDrops.length;
    return true;
}

// Encoder and decoder are paired here so that a table entry cannot mix two layouts.
constexpr OrderCodec kBasic{encodeBasic, decodeBasic};
constexpr OrderCodec kParent{encodeParent, decodeParent};
constexpr OrderCodec kFull{encodeFull, decodeFull};
constexpr OrderCodec kBuild{encodeBuild, decodeBuild};

/** Sends the staged message to the other players. */
void sendToOthers(const MessageWriter& w) {
    RMT_FinishMessage(w);
    RMT_SendMessage(kToOthers);
}

/** A message of the position and one 16-bit value. */
void sendPositionAnd(int type, UNITINFO* unit, int32_t value) {
    // The unit is dereferenced without a test, so callers must pass one. The payload is 2 + 2 + 2
    // = 6 bytes.
    MessageWriter w = RMT_BeginMessage(type, unit->id);
    writePosition(w, *unit);
    w.i16(value);
    sendToOthers(w);
}

bool isAirPath(const UNITINFO& u) {
    // The null test has to come first, as the class id is read from the path object.
    return u.path.isNotNull() && u.path.as<UnitPath>()->getClassId() == gAirPathClassId;
}

/** The receiver of 38. */
void applyPath(UNITINFO& u, const uint8_t* p, size_t n) {
    MessageReader r(p, n);
    int16_t x = 0, y = 0;
    if (!readPosition(r, x, y)) return;
    const int32_t orders = r.i32();
    const int32_t state = r.i32();
    const int16_t moveX = r.i16();
    const int16_t moveY = r.i16();
    // Up to the air flag the header takes 18 + 6 = 24 bytes. What follows depends on count and
    // air: nothing, one flight record, or packed ground steps.
    const int16_t count = r.i16();
    const uint8_t speedLimit = r.u8();
    const uint8_t nextWaypoint = r.u8();
    const uint8_t add = r.u8();
    const uint8_t hasWaypoints = r.u8();
    const uint8_t patrol = r.u8();
    const uint8_t air = r.u8();
    if (r.failed() || count < 0) { ++gUnitMessageDrops.length; return; }
    // Checked before any change, because the order is about to be set on the unit.
    if (orders < 0 || orders >= kCodecOrders) { ++gUnitMessageDrops.orders; return; }
    // A count of 1 is ambiguous, so the air flag decides: a flight is sent as one record, and a
    // one-step ground path has the flag at 0. Ground steps are packed two to a byte and rounded
    // up, so 5 steps need (5 + 1) / 2 = 3 bytes behind the header.
    if (count == 1 && air) {
        if (n < kAirPathPayload) { ++gUnitMessageDrops.length; return; }
    } else if (count > 0 && (count > kMostPathSteps || n < kPathHeader + size_t(count + 1) / 2)) {
        // The step count matches the payload or the message is refused.
        ++gUnitMessageDrops.length;
        return;
    }
    // A move's first step, on this machine, only waits for the owner's path. A unit that has
    // not taken that step yet (the order and its path came in one burst, as after a lost
    // frame) waits from here, so that its orders stack stands as when the path comes later.
    const bool remote = u.team < kTeamSlotCount && gTeams[u.team].kind == kTeamRemoteHuman;
    if (remote && !(u.flags & kMissileUnit) && IsMoveOrder(u.orders) &&
        (u.state == STATE_START || u.state == STATE_ROUTE_START || u.state == STATE_PLAN_NEAR))
        u.replaceOrders(u.orders, STATE_WAIT_PATH);
    // Taken after the possible switch to STATE_WAIT_PATH and before setOrders overwrites the
    // state; an added waypoint gets it back at the end.
    const int32_t remembered = u.state;
    endScalingAndMove(u, x, y);
    u.setOrders(orders, state);
    u.path.release();
    u.finishScaling();
    u.MoveTo_grid_x = moveX;
    u.MoveTo_grid_y = moveY;
    u.group_speed = speedLimit;
    u.on_patrol = patrol;
    // No path: the unit takes over position, orders and target square, loses its waypoints, and
    // skips the path handling below.
    if (count == 0) {
        u.waypoints.clear();
        u.releaseFromSquare();
        u.clearDuplicateSquare();
        return;
    }
    if (count == 1 && air) {
        u.releaseFromSquare();
        auto* path = new AirPath();
        path->pixel_x_start = r.i16();
        path->pixel_y_start = r.i16();
        path->x_end = r.i16();
        path->y_end = r.i16();
        path->delta_x = r.i32();
        path->delta_y = r.i32();
        // The sender divided by the same factor to fit 16 bits, so the length comes back in whole
        // squares and a remainder is lost.
        path->pixel_length = int32_t(r.i16()) * kFlightUnitsPerSquare;
        // Only a mobile air unit turns towards its flight; others that carry an air path keep
        // their angle.
        path->angle = (u.flags & kMobileAirUnit) ? GetStepDirection(path->delta_x, path->delta_y) : u.angle;
        u.path = path;
        u.speed = r.u8();
        u.move_fraction = r.u8();
        u.getMoveSpeed(4);
    } else {
        auto* path = new GroundPath(moveX, moveY);
        // Two bytes per step, dx and dy. The count was limited to kMostPathSteps above, so the
        // array cannot overflow.
        uint8_t steps[2 * kMostPathSteps];
        UnpackPathSteps(p + kPathHeader, count, steps);
        path->appendSteps(count, steps);
        u.path = path;
    }
    if (add) {
        // The new path joins the end of the list, while the unit goes on with the head of it. With
        // an empty list the head is the new path itself.
        u.waypoints.append(u.path);
        if (SmartObject* first = u.waypoints.headItem()) u.path = first;
        u.next_waypoint = 0;
        // Adding a waypoint must not restart the present leg, so the state from before this
        // message is put back.
        u.setOrders(u.orders, remembered);
    } else if (hasWaypoints) {
        u.next_waypoint = nextWaypoint;
    } else {
        u.waypoints.clear();
    }
    u.releaseFromSquare();
    u.clearDuplicateSquare();
}

/** The receiver of 76: the prior-orders stack rebuilt as the sender's stands. */
void applyPlayerOrder(UNITINFO& u, const uint8_t* p, size_t n) {
    MessageReader r(p, n);
    int16_t x = 0, y = 0;
    if (!readPosition(r, x, y)) return;
    const int32_t baseOrders = r.i32();
    const int32_t baseState = r.i32();
    // Two readers share the payload. This one stays at the parent and target fields, while r skips
    // over them to validate the end of the message; the fields are applied after the length and
    // both orders have passed.
    MessageReader fields(p + kBasicRecord, n - kBasicRecord);
    // Jumps the 6 + 9 = 15 bytes of parent and target fields.
    r.skip(kFullRecord - kBasicRecord);
    const int32_t newOrders = r.i32();
    const int32_t newState = r.i32();
    const uint8_t pathFlag = r.u8();
    const uint8_t push4 = r.u8();
    const uint8_t push9 = r.u8();
    if (r.failed()) { ++gUnitMessageDrops.length; return; }
    if (baseOrders < 0 || baseOrders >= kCodecOrders || newOrders < 0 || newOrders >= kCodecOrders) {
        ++gUnitMessageDrops.orders;
        return;
    }
    // Saved before the calls below overwrite them; the last line needs them.
    const int32_t oldOrders = u.orders;
    const int32_t oldState = u.state;
    endScalingAndMove(u, x, y);
    u.setOrders(baseOrders, baseState);
    applyParentFields(u, fields);
    applyTargetFields(u, fields);
    // The sequence from here on decides how the orders lie on the stack: the base order first,
    // then a remembered build, a remembered unload, and the new order. The flags are the sender's
    // buildRemembered and unloadRemembered.
    u.resetOrders(baseOrders, baseState);
    if (push4) u.setOrders(ORDER_BUILD, STATE_STOP_BUILD);
    if (push9) u.setOrders(ORDER_UNLOAD, 46);
    u.setOrders(newOrders, newState);
    // The sender's moveRemembered flag is not enough by itself: this machine must hold a path for
    // the unit as well.
    if (pathFlag && u.path.isNotNull()) u.setOrders(ORDER_MOVE, 40);
    // A unit that was firing on this machine goes back to firing in its old state, on top of the
    // orders just set.
    if (oldOrders == ORDER_FIRE) u.setOrders(ORDER_FIRE, oldState);
}

/** Whether this machine decides hits on the unit: it plays the unit's team, hosts for the
 *  aliens, or the team has no player. */
bool decidesHitsOn(const UNITINFO& u) {
    const RemotePlayState& rp = gOurCallback;
    // This has to agree with the addressee chosen in RMT_SendUnitHit, or a hit would reach a
    // machine that refuses it.
    if (u.team == kAlienTeam) return gIsHost != 0;
    if (u.team >= kNetTeams) return false;
    const int32_t player = rp.teamPlayerIds[u.team];
    // For a team without a player the answer is yes on every machine, and the sender accordingly
    // tells all the others.
    return player == kNoPlayer || player == rp.myPlayerId;
}

/** The receiver of one unit message; the message is consumed whatever it held. */
void applyUnitMessage(UNITINFO& u, int type, const uint8_t* p, size_t n) {
    // The cases share this reader, so each has to take its fields in the sender's order. Cases
    // that hand p and n on start a reader of their own.
    MessageReader r(p, n);
    int16_t x = 0, y = 0;
    switch (type) {
        case kMsgUnitExperience: u.experience = r.i16(); return;
        case kMsgUnitPath: applyPath(u, p, n); return;
        case kMsgUnitHalt:
            if (!readPosition(r, x, y)) return;
            endScalingAndMove(u, x, y);
            u.haltMovement(r.u8() != 0, 20);
            return;
        case kMsgUnitName:
            // setName receives a plain C string, so the payload must hold a NUL within its length
            // before it is passed.
            if (n == 0 || std::memchr(p, 0, n) == nullptr) { ++gUnitMessageDrops.value; return; }
            u.setName(reinterpret_cast<const char*>(p));
            return;
        case kMsgEmergencyStop: u.emergencyStop(); return;
        case kMsgUnitOrder: {
            // Peeks past the 4 position bytes to learn the order number that selects the codec;
            // the codec then reads the payload from its start. With fewer than 4 bytes the reader
            // gets length 0, so the read fails and the message is counted.
            MessageReader o(p + 4, n >= 4 ? n - 4 : 0);
            const int32_t orders = o.i32();
            if (o.failed()) { ++gUnitMessageDrops.length; return; }
            if (orders < 0 || orders >= kCodecOrders) { ++gUnitMessageDrops.orders; return; }
            OrderCodecTable[size_t(orders)].decode(u, p, n);
            return;
        }
        case kMsgResetOrders: {
            const int32_t orders = r.i32();
            const int32_t state = r.i32();
            if (orders < 0 || orders >= kCodecOrders) { ++gUnitMessageDrops.orders; return; }
            u.resetOrders(orders, state);
            return;
        }
        case kMsgWaypointReached:
            // The count is tested because this machine may have emptied the list already, for
            // instance on a path message with count 0.
            if (u.waypoints.count() > 0) u.waypoints.unlink(u.waypoints.head());
            return;
        case kMsgUnitFrozen:
            if (!readPosition(r, x, y)) return;
            endScalingAndMove(u, x, y);
            u.freeze(r.i16());
            return;
        case kMsgUnitArmor:
            if (!readPosition(r, x, y)) return;
            endScalingAndMove(u, x, y);
            u.armor = r.i16();
            return;
        case kMsgUnitDestroyed: {
            if (!readPosition(r, x, y)) return;
            endScalingAndMove(u, x, y);
            UNITINFO* attacker = unitById(r.u16());
            // Separate initialisers fix the order of the reads. As arguments of one call they
            // could be evaluated in another order and swap the values.
            const int16_t a = r.i16(), b = r.i16(), c = r.i16();
            // Without a known attacker the message has no effect beyond moving the unit.
            if (attacker) u.destroyUnit(attacker, a, b, c);
            return;
        }
        case kMsgUnitHit: {
            // Refused before anything is read or changed, since the damage is worked out on the
            // one machine responsible.
            if (!decidesHitsOn(u)) { ++gUnitMessageDrops.target; return; }
            UNITINFO* attacker = unitById(r.u16());
            const int16_t value = r.i16(), a = r.i16(), b = r.i16();
            // Counted down even when the attacker is gone, because the awaited hit has arrived;
            // the test keeps the number from falling below zero.
            if (u.damage_pending > 0 && gRemotePlay) --u.damage_pending;
            if (attacker) u.takeHit(attacker, value, a, b);
            return;
        }
        case kMsgExplosion: {
            if (!readPosition(r, x, y)) return;
            endScalingAndMove(u, x, y);
            const int16_t a = r.i16(), b = r.i16();
            CreateExplosionAt(&u, a, b);
            return;
        }
        case kMsgMinePlaced: {
            const int32_t mineType = r.i32();
            const int16_t sx = r.i16(), sy = r.i16();
            const uint16_t mineId = r.u16();
            if (mineType < 0 || mineType >= kUnitTypeCount) { ++gUnitMessageDrops.value; return; }
            if (!squareOnMap(sx, sy)) { ++gUnitMessageDrops.position; return; }
            // Id 0 means "no unit", and an id already in use would make two units answer to one
            // number.
            if (mineId == 0 || gUnitsById.findUnit(mineId)) { ++gUnitMessageDrops.value; return; }
            u.placeMine(mineType, sx, sy, mineId);
            return;
        }
        case kMsgMineRemoved:
            if (UNITINFO* mine = unitById(r.u16())) u.removeMine(mine);
            return;
        case kMsgPathChanged:
        case kMsgPathCleared:
        case kMsgUnitSentry:
            if (!readPosition(r, x, y)) return;
            endScalingAndMove(u, x, y);
            if (type == kMsgPathChanged) u.stopAfterPathChange();
            else if (type == kMsgPathCleared) u.clearPathAndGroup();
            else u.replaceOrders(u.orders, 39);
            return;
        case kMsgUnitEntering:
            // The position is in the message, because the sender uses the common layout, but the
            // unit is not moved to it here.
            r.skip(4);
            if (UNITINFO* other = unitById(r.u16())) u.beginEntering(other);
            return;
        case kMsgBuildWaits:
            // The sender's build waits for material: the same build waits here.
            if (!readPosition(r, x, y)) return;
            endScalingAndMove(u, x, y);
            u.suspendBuild();
            return;
        case kMsgBuildFinished:
            if (!readPosition(r, x, y)) return;
            endScalingAndMove(u, x, y);
            u.finishBuild(r.u16());
            return;
        case kMsgBuildQueue: {
            if (!readPosition(r, x, y)) return;
            // Braces evaluate their parts from left to right, so the type is read before the site,
            // as sent.
            BuildListEntry entry{r.i32(), r.i32()};
            const uint16_t firstId = r.u16();
            // Low half x, high half y: a site of 196610 is 3 * 65536 + 2, the square (2, 3).
            const int16_t sx = int16_t(entry.site & 0xFFFF), sy = int16_t(uint32_t(entry.site) >> 16);
            if (!IsValidUnitType(entry.type)) { ++gUnitMessageDrops.value; return; }
            if (!squareOnMap(sx, sy)) { ++gUnitMessageDrops.position; return; }
            endScalingAndMove(u, x, y);
            // The list is replaced rather than extended, because the message carries the sender's
            // first entry alone. This happens after the type and site checks, so a refused message
            // leaves the list standing.
            if (u.build_list.data()) u.build_list.data()->clear();
            u.build_list.append(&entry);
            u.beginBuild(firstId);
            return;
        }
        case kMsgClearingStarted: {
            // The clearing of the rubble the sender's unit stands on.
            if (!readPosition(r, x, y)) return;
            endScalingAndMove(u, x, y);
            // Set before beginClearing, so that the parent is in place when the clearing starts.
            u.parent_unit = unitById(r.u16());
            u.beginClearing(r.u16());
            return;
        }
        case kMsgSpawnHatched: {
            if (!readPosition(r, x, y)) return;
            const int16_t team = r.i16();
            const int32_t square = r.i32();
            const int16_t sx = int16_t(square & 0xFFFF), sy = int16_t(uint32_t(square) >> 16);
            // kAlienTeam itself is a valid owner here, hence the comparison with > and not >=.
            if (team < 0 || team > kAlienTeam) { ++gUnitMessageDrops.value; return; }
            if (!squareOnMap(sx, sy)) { ++gUnitMessageDrops.position; return; }
            endScalingAndMove(u, x, y);
            u.hatchSpawn(team, sx, sy);
            return;
        }
        case kMsgUnitOpened:
            if (!readPosition(r, x, y)) return;
            endScalingAndMove(u, x, y);
            if (u.flags & 0x200) {
                u.setImage(int16_t(u.image_base + 1));
                u.replaceOrders(ORDER_BUILD, STATE_READY);
                return;
            }
            if (u.unit_type == 36 || u.unit_type == 86) u.setImage(u.turret_image_base);
            else if (u.image_index < 8) u.setImage(int16_t(u.image_index + 8));
            u.replaceOrders(ORDER_BUILD, STATE_WORKING);
            return;
        case kMsgUnitPower:
            if (r.u8() == 0) u.powerDown();
            else u.powerUp();
            return;
        case kMsgUnitDamage: {
            const int16_t hits = r.i16(), armor = r.i16();
            u.setDamageState(uint8_t(hits), armor);
            return;
        }
        case kMsgUnitUpgraded: u.upgradeToTeamValues(); return;
        case kMsgTransferDone: {
            if (!readPosition(r, x, y)) return;
            endScalingAndMove(u, x, y);
            UNITINFO* other = unitById(r.u16());
            const int32_t kind = r.i32();
            // The kind is checked even if the other unit is unknown; a valid kind without that
            // unit leaves just the move.
            if (kind < 0 || kind > 2) { ++gUnitMessageDrops.value; return; }
            if (other) u.completeTransfer(other, kind);
            return;
        }
        case kMsgPlayerOrder: applyPlayerOrder(u, p, n); return;
        case kMsgUnitCaptured: {
            const uint8_t team = r.u8();
            if (team > kAlienTeam) { ++gUnitMessageDrops.value; return; }
            u.changeTeam(team);
            return;
        }
        case kMsgUnitInfected:
            if (!readPosition(r, x, y)) return;
            endScalingAndMove(u, x, y);
            if (UNITINFO* infector = unitById(r.u16())) u.infect(infector);
            return;
        default: return;  // the types without an action here are taken and consumed
    }
}

}  // namespace

// Indexed by order number, so 0 uses kBasic, 1 kBuild and 9, the first of the second row, kParent.
// The positions are part of the message format: if two machines had different tables, one would
// read a record in the wrong layout.
const std::array<OrderCodec, kCodecOrders> OrderCodecTable = {
    kBasic,  kBuild,  kFull,   kFull,   kBuild, kFull,  kBasic, kBasic, kBasic,
    kParent, kBuild,  kParent, kBasic,  kParent, kParent, kParent, kFull, kBasic,
    kBasic,  kBasic,  kFull,   kFull,   kFull,  kParent, kBasic, kFull,  kBasic,
};

int32_t WriteFullOrderRecord(const UNITINFO& unit, int32_t orders, int32_t state, uint8_t* payload, size_t capacity) {
    return encodeFull(unit, orders, state, payload, capacity);
}

size_t PackPathSteps(const uint8_t* steps, int count, uint8_t* out) {
    // Two bits hold a direction alone: a positive value becomes 1, a negative one 3, zero 0. A
    // step longer than one square would come back as one square.
    auto code = [](uint8_t v) { return uint8_t(int8_t(v) > 0 ? 1 : int8_t(v) < 0 ? 3 : 0); };
    size_t written = 0;
    for (int i = 0; i < count; ++i) {
        // The steps (1, 0), (-1, 1), (0, -1) give the nibbles 1, 3 + 4 = 7 and 12. Two share a
        // byte, the earlier in the low half, so the output is 0x71, 0x0C.
        const uint8_t nibble = uint8_t(code(steps[2 * i]) | (code(steps[2 * i + 1]) << 2));
        // An even step assigns the whole byte and so clears its upper half; the caller's buffer
        // need not be zeroed.
        if (i % 2 == 0) out[written++] = nibble;
        else out[written - 1] = uint8_t(out[written - 1] | (nibble << 4));
    }
    return written;
}

void UnpackPathSteps(const uint8_t* packed, int count, uint8_t* steps) {
    // 0xFF is -1 once read as a signed step. The code 2, which PackPathSteps does not produce,
    // counts as no movement.
    auto value = [](int c) { return uint8_t(c == 1 ? 1 : c == 3 ? 0xFF : 0); };
    for (int i = 0; i < count; ++i) {
        // For the byte 0x71, step 0 takes 0x71 & 0xF = 1 and step 1 takes 0x71 >> 4 = 7, which
        // unpacks to (-1, 1).
        const int nibble = (packed[i / 2] >> (4 * (i % 2))) & 0xF;
        steps[2 * i] = value(nibble & 3);
        steps[2 * i + 1] = value(nibble >> 2);
    }
}

int RMT_ApplyUnitMessage(UNITINFO* unit, const uint8_t* message, size_t size) {
    // Returns 1 although nothing was done: without a unit or a complete header there is nothing to
    // apply later either.
    if (!unit || size < kGameMessageHeader) return 1;
    // In the middle of loading or unloading the unit must not be changed, so 0 reports the message
    // as not applied. In STATE_START the transfer has not begun and the message goes through.
    if ((unit->orders == ORDER_UNLOAD || unit->orders == ORDER_LOAD) && unit->state != STATE_START) return 0;
    // The length is stored low byte first: 0x2C, 0x01 means 44 + 256 = 300. It is capped by the
    // bytes really present, so that a wrong length cannot lead the readers beyond the message.
    const size_t length = std::min(size_t(uint16_t(message[3] | (message[4] << 8))), size - kGameMessageHeader);
    // Holds a reference for the duration of the call, since a message such as kMsgUnitDestroyed
    // may make the world give up its own.
    SmartPointer keep(unit);
    applyUnitMessage(*unit, message[0], message + kGameMessageHeader, length);
    return 1;
}

void RMT_SendUnitOrder(UNITINFO* unit, int32_t orders, int32_t state) {
    if (!unit || orders < 0 || orders >= kCodecOrders) return;
    MessageWriter w = RMT_BeginMessage(kMsgUnitOrder, unit->id);
    uint8_t record[kGameMessageMax];
    // Encoded into a local buffer first, so that a failed encoding is noticed before anything is
    // added to the message or sent.
    const int32_t n = OrderCodecTable[size_t(orders)].encode(*unit, orders, state, record, sizeof record);
    if (n <= 0) return;
    w.bytes(record, size_t(n));
    sendToOthers(w);
}

void RMT_SendUnitPath(UNITINFO* unit, int addToWaypoints) {
    if (!unit) return;
    MessageWriter w = RMT_BeginMessage(kMsgUnitPath, unit->id);
    // For a pursuing unit, or an air path on a unit that is not a mobile air unit, neither air nor
    // ground holds. The count then stays 0 and the receiver drops the path it had.
    const bool air = isAirPath(*unit) && (unit->flags & kMobileAirUnit) && unit->orders != ORDER_PURSUE;
    auto* ground = (!unit->path.isNull() && !isAirPath(*unit) &&
                    unit->path.as<UnitPath>()->getClassId() == gGroundPathClassId)
                       ? unit->path.as<GroundPath>()
                       : nullptr;
    int16_t count = 0;
    if (air) count = 1;
    else if (ground) {
        count = ground->stepCount();
        // The cut changes the unit's own path as well as the message. The progress index is copied
        // along, so that the unit goes on from the step it had reached.
        if (count > kMostPathSteps) {
            // Cut to the steps that fit, here too, so that both machines follow one path.
            auto* cut = new GroundPath(ground->x_end, ground->y_end);
            for (int i = 0; i < kMostPathSteps; ++i) cut->addStep(ground->step(i).dx, ground->step(i).dy);
            cut->index = ground->index;
            unit->path = cut;
            // Assigning unit->path may have freed the old path, so ground must point to the new
            // one before it is used again.
            ground = cut;
            count = kMostPathSteps;
        }
    }
    writePosition(w, *unit);
    w.i32(unit->orders);
    w.i32(unit->state);
    w.i16(unit->MoveTo_grid_x);
    w.i16(unit->MoveTo_grid_y);
    w.i16(count);
    w.u8(unit->group_speed);
    w.u8(unit->next_waypoint);
    w.u8(addToWaypoints ? 1 : 0);
    // A path being added counts as a waypoint even if the local list is still empty.
    w.u8((unit->waypoints.count() > 0 || addToWaypoints) ? 1 : 0);
    w.u8(unit->on_patrol);
    w.u8(air ? 1 : 0);
    if (air) {
        const auto* path = unit->path.as<AirPath>();
        // The flight starts for the receiver at the unit's present position, not at the start
        // stored in the path, so a path sent in mid-flight continues from there.
        w.i16(unit->x);
        w.i16(unit->y);
        w.i16(path->x_end);
        w.i16(path->y_end);
        w.i32(path->delta_x);
        w.i32(path->delta_y);
        w.i16(int16_t(path->pixel_length / kFlightUnitsPerSquare));
        w.u8(unit->speed);
        w.u8(unit->move_fraction);
    } else if (ground && count > 0) {
        uint8_t steps[2 * kMostPathSteps];
        for (int i = 0; i < count; ++i) {
            steps[2 * i] = uint8_t(ground->step(i).dx);
            steps[2 * i + 1] = uint8_t(ground->step(i).dy);
        }
        // Room for an odd count too: (count + 1) / 2 bytes are needed at most, and the extra byte
        // covers the rounding.
        uint8_t packed[kMostPathSteps / 2 + 1];
        const size_t bytes = PackPathSteps(steps, count, packed);
        w.bytes(packed, bytes);
        w.i16(0);  // two bytes after the steps, never read
    }
    sendToOthers(w);
}

void RMT_SendWaypointReached(UNITINFO* unit) {
    MessageWriter w = RMT_BeginMessage(kMsgWaypointReached, unit->id);
    sendToOthers(w);
}

void RMT_SendUnitHalt(UNITINFO* unit, int value) {
    MessageWriter w = RMT_BeginMessage(kMsgUnitHalt, unit->id);
    writePosition(w, *unit);
    w.u8(uint32_t(value));
    sendToOthers(w);
}

void RMT_SendUnitName(UNITINFO* unit) {
    MessageWriter w = RMT_BeginMessage(kMsgUnitName, unit->id);
    // A unit without a name sends an empty text, which still carries the NUL that the receiver
    // insists on.
    const char* text = unit->name ? unit->name : "";
    // Cut so that header, text and the NUL written next fit into one message.
    w.bytes(text, std::min(std::strlen(text), size_t(kGameMessageMax - kGameMessageHeader - 1)));
    w.u8(0);
    sendToOthers(w);
}

void RMT_SendEmergencyStop(UNITINFO* unit) {
    MessageWriter w = RMT_BeginMessage(kMsgEmergencyStop, unit->id);
    sendToOthers(w);
}

void RMT_SendUnitEvent(UNITINFO* unit, int event) {
    // These five types share a payload of nothing but the position. Another type is ignored,
    // because its receiver would expect further fields.
    if (event != kMsgPathChanged && event != kMsgBuildWaits && event != kMsgUnitOpened && event != kMsgPathCleared &&
        event != kMsgUnitSentry)
        return;
    MessageWriter w = RMT_BeginMessage(event, unit->id);
    writePosition(w, *unit);
    sendToOthers(w);
}

void RMT_SendUnitEntering(UNITINFO* unit, UNITINFO* carrier) {
    // A null carrier goes out as id 0, and the receiver then does nothing.
    sendPositionAnd(kMsgUnitEntering, unit, carrier ? carrier->id : 0);
}
void RMT_SendBuildFinished(UNITINFO* unit, uint16_t newId) { sendPositionAnd(kMsgBuildFinished, unit, newId); }
void RMT_SendUnitFrozen(UNITINFO* unit, int16_t turns) { sendPositionAnd(kMsgUnitFrozen, unit, turns); }
void RMT_SendUnitArmor(UNITINFO* unit, int16_t armor) { sendPositionAnd(kMsgUnitArmor, unit, armor); }
void RMT_SendUnitInfected(UNITINFO* target, UNITINFO* attacker) {
    sendPositionAnd(kMsgUnitInfected, target, attacker ? attacker->id : 0);
}

void RMT_SendMinePlaced(UNITINFO* unit, int32_t mineType, int32_t square, uint16_t mineId) {
    MessageWriter w = RMT_BeginMessage(kMsgMinePlaced, unit->id);
    w.i32(mineType);
    // The packed square travels as two 16-bit halves, x first, where the build queue sends its
    // site as a single 32-bit value.
    w.i16(int16_t(square & 0xFFFF));
    w.i16(int16_t(uint32_t(square) >> 16));
    w.i16(mineId);
    sendToOthers(w);
}

void RMT_SendMineRemoved(UNITINFO* unit, uint16_t mineId) {
    MessageWriter w = RMT_BeginMessage(kMsgMineRemoved, unit->id);
    w.i16(mineId);
    sendToOthers(w);
}

void RMT_SendUnitHit(UNITINFO* target, UNITINFO* attacker, int splash, int direction) {
    if (!target || !attacker) return;
    MessageWriter w = RMT_BeginMessage(kMsgUnitHit, target->id);
    w.i16(attacker->id);
    // The attack value is sent along, so that the deciding machine reckons with the sender's
    // number and not with its own copy of the attacker.
    w.i16(attacker->attack);
    w.i16(splash);
    w.i16(direction);
    RMT_FinishMessage(w);
    const RemotePlayState& rp = gOurCallback;
    // One machine decides the damage, chosen by the same cases as in decidesHitsOn: the host for
    // the aliens, the team's player if it has one. Otherwise the message goes to all the others,
    // each of which applies the hit itself.
    if (target->team == kAlienTeam) RMT_SendMessage(int16_t(rp.hostPlayerId));
    else if (target->team < kNetTeams && rp.teamPlayerIds[target->team] != kNoPlayer)
        RMT_SendMessage(int16_t(kToTeamBase + target->team));
    else RMT_SendMessage(kToOthers);
}

void RMT_SendUnitCaptured(UNITINFO* unit) {
    MessageWriter w = RMT_BeginMessage(kMsgUnitCaptured, unit->id);
    // Sends the team the unit has now, so the capture must already have been made on this machine.
    w.u8(unit->team);
    sendToOthers(w);
}

void RMT_SendUnitDestroyed(UNITINFO* target, UNITINFO* attacker, int16_t hits, int16_t shields, int16_t direction) {
    MessageWriter w = RMT_BeginMessage(kMsgUnitDestroyed, target->id);
    writePosition(w, *target);
    w.i16(attacker ? attacker->id : 0);
    w.i16(hits);
    w.i16(shields);
    w.i16(direction);
    sendToOthers(w);
}

void RMT_SendExplosion(UNITINFO* unit) {
    MessageWriter w = RMT_BeginMessage(kMsgExplosion, unit->id);
    writePosition(w, *unit);
    // The position appears twice on purpose: the first pair moves the receiver's unit, the second
    // is where the explosion is created.
    w.i16(unit->x);
    w.i16(unit->y);
    sendToOthers(w);
}

void RMT_SendTransferDone(UNITINFO* unit, UNITINFO* carrier, int kind) {
    MessageWriter w = RMT_BeginMessage(kMsgTransferDone, unit->id);
    writePosition(w, *unit);
    w.i16(carrier ? carrier->id : 0);
    w.i32(kind);
    sendToOthers(w);
}

void RMT_SendUnitDamage(UNITINFO* unit) {
    MessageWriter w = RMT_BeginMessage(kMsgUnitDamage, unit->id);
    // No position here, so the receiver sets the damage without moving the unit.
    w.i16(unit->hits);
    w.i16(unit->armor);
    sendToOthers(w);
}

void RMT_SendUnitUpgraded(UNITINFO* unit) {
    MessageWriter w = RMT_BeginMessage(kMsgUnitUpgraded, unit->id);
    // A filler byte; the receiver takes the new values from its own copy of the team and reads
    // nothing from the payload.
    w.u8(0);
    sendToOthers(w);
}

void RMT_SendPlayerOrder(UNITINFO* unit, int32_t orders, int32_t state, int32_t oldOrders, int32_t oldState,
                         int moveRemembered, int buildRemembered, int unloadRemembered) {
    if (!unit) return;
    MessageWriter w = RMT_BeginMessage(kMsgPlayerOrder, unit->id);
    writePosition(w, *unit);
    // The old order goes first because the receiver builds the stack from the bottom. The payload
    // is 4 + 8 + 15 + 8 + 3 = 38 bytes, and applyPlayerOrder relies on the parent and target
    // fields directly following the first 12.
    w.i32(oldOrders);
    w.i32(oldState);
    writeParentFields(w, *unit);
    writeTargetFields(w, *unit);
    w.i32(orders);
    w.i32(state);
    w.u8(moveRemembered ? 1 : 0);
    w.u8(buildRemembered ? 1 : 0);
    w.u8(unloadRemembered ? 1 : 0);
    sendToOthers(w);
}

void RMT_SendBuildQueue(UNITINFO* unit, uint16_t firstId) {
    // An empty list has no entry 0 to read, so nothing is sent.
    if (!unit || unit->build_list.count() == 0) return;
    const BuildListEntry& entry = unit->build_list.at<BuildListEntry>(0);
    MessageWriter w = RMT_BeginMessage(kMsgBuildQueue, unit->id);
    writePosition(w, *unit);
    w.i32(entry.type);
    w.i32(entry.site);
    // The id goes along so that the unit under construction has the same number on every machine;
    // later messages find it by that id.
    w.i16(firstId);
    sendToOthers(w);
}

void RMT_SendClearingStarted(UNITINFO* unit, uint16_t firstId) {
    if (!unit) return;
    MessageWriter w = RMT_BeginMessage(kMsgClearingStarted, unit->id);
    writePosition(w, *unit);
    w.i16(idOf(unit->parent_unit));
    w.i16(firstId);
    sendToOthers(w);
}

void RMT_SendSpawnHatched(UNITINFO* unit, int team, int32_t square) {
    if (!unit) return;
    MessageWriter w = RMT_BeginMessage(kMsgSpawnHatched, unit->id);
    writePosition(w, *unit);
    w.i16(team);
    w.i32(square);
    sendToOthers(w);
}

void RMT_SendUnitCreated(int team, int32_t unitType, int32_t square, uint16_t id) {
    // Addressed by team, unlike the other messages here: the unit does not exist on the receiving
    // machines yet, so its id travels in the payload.
    MessageWriter w = RMT_BeginMessage(kMsgUnitCreated, team);
    w.i32(unitType);
    w.i16(int16_t(square & 0xFFFF));
    w.i16(int16_t(uint32_t(square) >> 16));
    w.i16(id);
    sendToOthers(w);
}
