/** @file orders.h The numbers of every unit's `orders` and `state` (their names for the text
 *  format are in core/ordernames.cpp). Orders 2, 22 and 25 are the move orders; the states
 *  are numbered across all orders and each order uses its own subset. Used by all unit
 *  code. */
#pragma once
#include <cstdint>

constexpr int32_t ORDER_AWAIT = 0;
constexpr int32_t ORDER_SPARE_1 = 1;
constexpr int32_t ORDER_MOVE = 2;
constexpr int32_t ORDER_FIRE = 3;
constexpr int32_t ORDER_BUILD = 4;
constexpr int32_t ORDER_ACTIVATE = 5;
constexpr int32_t ORDER_POWER_ON = 6;
constexpr int32_t ORDER_POWER_OFF = 7;
constexpr int32_t ORDER_EXPLODE = 8;
constexpr int32_t ORDER_UNLOAD = 9;
constexpr int32_t ORDER_CLEAR = 10;
constexpr int32_t ORDER_LAND = 11;
constexpr int32_t ORDER_TAKE_OFF = 12;
constexpr int32_t ORDER_LOAD = 13;
constexpr int32_t ORDER_REPAIR = 14;
constexpr int32_t ORDER_RELOAD = 15;
constexpr int32_t ORDER_SPARE_16 = 16;
constexpr int32_t ORDER_HALT_BUILD = 17;
constexpr int32_t ORDER_SCALE = 18;
constexpr int32_t ORDER_POSITION_TAPE = 19;
constexpr int32_t ORDER_STEAL = 20;
constexpr int32_t ORDER_DISABLE = 21;
constexpr int32_t ORDER_MOVE_TO_ENTER = 22;
constexpr int32_t ORDER_UPGRADE = 23;
constexpr int32_t ORDER_LAY_MINES = 24;
constexpr int32_t ORDER_PURSUE = 25;
constexpr int32_t ORDER_BUILD_WAITING = 26;
/** One past the last order: "no order" where one is asked for. */
constexpr int32_t kOrderCount = 27;

constexpr int32_t STATE_START = 0;
constexpr int32_t STATE_READY = 1;
constexpr int32_t STATE_GO = 2;
constexpr int32_t STATE_MOVING = 3;
constexpr int32_t STATE_PATH_RECEIVED = 4;
constexpr int32_t STATE_AIMED = 5;
constexpr int32_t STATE_SHOOTING = 6;
constexpr int32_t STATE_WORKING = 8;
constexpr int32_t STATE_HALT = 9;
constexpr int32_t STATE_STOP_BUILD = 10;
constexpr int32_t STATE_EXPLODING = 11;
constexpr int32_t STATE_TAKING_IN = 12;
constexpr int32_t STATE_TAKEN_IN = 13;
constexpr int32_t STATE_PUTTING_DOWN = 14;
constexpr int32_t STATE_PUT_DOWN = 15;
constexpr int32_t STATE_LANDING = 16;
constexpr int32_t STATE_TAKING_OFF = 17;
constexpr int32_t STATE_STOP = 21;
constexpr int32_t STATE_REMOVE = 22;
constexpr int32_t STATE_DETONATE = 23;
constexpr int32_t STATE_ROUTE_START = 24;
constexpr int32_t STATE_ROUTE = 25;
constexpr int32_t STATE_PLAN_NEAR = 26;
constexpr int32_t STATE_ARRIVED_NEAR = 27;
constexpr int32_t STATE_BUILT = 28;
constexpr int32_t STATE_GROW = 29;
constexpr int32_t STATE_SHRINK = 30;
constexpr int32_t STATE_TAPE_IN = 31;
constexpr int32_t STATE_TAPE_IN_STEP = 32;
constexpr int32_t STATE_TAPE_OUT = 33;
constexpr int32_t STATE_TAPE_OUT_STEP = 34;
constexpr int32_t STATE_BRIDGE_RAISE = 35;
constexpr int32_t STATE_BRIDGE_LOWER = 36;
constexpr int32_t STATE_FIRE_QUEUED = 37;
constexpr int32_t STATE_RESUME = 38;
constexpr int32_t STATE_WAIT_PATH = 39;
constexpr int32_t STATE_FINISH_STEP = 40;
constexpr int32_t STATE_MINES_STOP = 41;
constexpr int32_t STATE_MINES_PLACE = 42;
constexpr int32_t STATE_MINES_REMOVE = 43;
constexpr int32_t STATE_CANCEL_BUILD = 44;
constexpr int32_t STATE_MINE_HIT = 45;
constexpr int32_t STATE_UNLOAD_CANCEL = 46;
constexpr int32_t STATE_WAIT_RESOURCES = 47;
constexpr int32_t STATE_NEXT_WAYPOINT = 48;
constexpr int32_t STATE_TARGET_LOST = 49;
/** One past the last state: "no state" where one is asked for. */
constexpr int32_t kStateCount = 50;

/** Whether the orders are one of the move orders (2, 22, 25). */
constexpr bool IsMoveOrder(int32_t orders) {
    return orders == ORDER_MOVE || orders == ORDER_MOVE_TO_ENTER || orders == ORDER_PURSUE;
}
