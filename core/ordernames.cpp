// The names of the unit orders, unit states and teams, as the text object format writes
// them (enum tables, enums.h). The numbers are those every unit's orders and state hold.
#include "core/enums.h"

// Each entry carries its number explicitly. The orders run from 0 to 26 without a gap, so here an
// entry's position equals its number; the spare entries keep it that way.
const EnumName kOrderNames[] = {
    {0, "ORDER_AWAIT"},          {1, "ORDER_SPARE_1"},      {2, "ORDER_MOVE"},
    {3, "ORDER_FIRE"},           {4, "ORDER_BUILD"},        {5, "ORDER_ACTIVATE"},
    {6, "ORDER_POWER_ON"},       {7, "ORDER_POWER_OFF"},    {8, "ORDER_EXPLODE"},
    {9, "ORDER_UNLOAD"},         {10, "ORDER_CLEAR"},       {11, "ORDER_LAND"},
    {12, "ORDER_TAKE_OFF"},      {13, "ORDER_LOAD"},        {14, "ORDER_REPAIR"},
    {15, "ORDER_RELOAD"},        {16, "ORDER_SPARE_16"},    {17, "ORDER_HALT_BUILD"},
    {18, "ORDER_SCALE"},         {19, "ORDER_POSITION_TAPE"}, {20, "ORDER_STEAL"},
    {21, "ORDER_DISABLE"},       {22, "ORDER_MOVE_TO_ENTER"}, {23, "ORDER_UPGRADE"},
    {24, "ORDER_LAY_MINES"},     {25, "ORDER_PURSUE"},      {26, "ORDER_BUILD_WAITING"},
};
// Computed from the array, so an added entry is counted without further edits; at present it is
// 27.
const int kOrderNameCount = sizeof kOrderNames / sizeof kOrderNames[0];

// The numbers have gaps: 7 and 18 to 20 have no name. Position and number therefore part after
// STATE_SHOOTING: STATE_WORKING is number 8 at position 7, and STATE_TARGET_LOST is 49 at position
// 45. A lookup has to compare the stored number and not index the array with a state.
const EnumName kStateNames[] = {
    {0, "STATE_START"},          {1, "STATE_READY"},         {2, "STATE_GO"},
    {3, "STATE_MOVING"},         {4, "STATE_PATH_RECEIVED"}, {5, "STATE_AIMED"},
    {6, "STATE_SHOOTING"},       {8, "STATE_WORKING"},       {9, "STATE_HALT"},
    {10, "STATE_STOP_BUILD"},    {11, "STATE_EXPLODING"},    {12, "STATE_TAKING_IN"},
    {13, "STATE_TAKEN_IN"},      {14, "STATE_PUTTING_DOWN"}, {15, "STATE_PUT_DOWN"},
    {16, "STATE_LANDING"},       {17, "STATE_TAKING_OFF"},   {21, "STATE_STOP"},
    {22, "STATE_REMOVE"},        {23, "STATE_DETONATE"},     {24, "STATE_ROUTE_START"},
    {25, "STATE_ROUTE"},         {26, "STATE_PLAN_NEAR"},    {27, "STATE_ARRIVED_NEAR"},
    {28, "STATE_BUILT"},         {29, "STATE_GROW"},         {30, "STATE_SHRINK"},
    {31, "STATE_TAPE_IN"},       {32, "STATE_TAPE_IN_STEP"}, {33, "STATE_TAPE_OUT"},
    {34, "STATE_TAPE_OUT_STEP"}, {35, "STATE_BRIDGE_RAISE"}, {36, "STATE_BRIDGE_LOWER"},
    {37, "STATE_FIRE_QUEUED"},   {38, "STATE_RESUME"},       {39, "STATE_WAIT_PATH"},
    {40, "STATE_FINISH_STEP"},   {41, "STATE_MINES_STOP"},   {42, "STATE_MINES_PLACE"},
    {43, "STATE_MINES_REMOVE"},  {44, "STATE_CANCEL_BUILD"}, {45, "STATE_MINE_HIT"},
    {46, "STATE_UNLOAD_CANCEL"}, {47, "STATE_WAIT_RESOURCES"}, {48, "STATE_NEXT_WAYPOINT"},
    {49, "STATE_TARGET_LOST"},
};
// The number of entries, 46, and not the highest state plus one, which would be 50; a loop bounded
// by it stays inside the array.
const int kStateNameCount = sizeof kStateNames / sizeof kStateNames[0];

// Teams run from 0 to 6 without a gap, and their names carry no prefix, unlike the orders and
// states.
const EnumName kTeamNames[] = {
    {0, "RED"}, {1, "GREEN"}, {2, "BLUE"}, {3, "GRAY"}, {4, "YELLOW"}, {5, "MAGENTA"}, {6, "ALIEN"},
};
const int kTeamNameCount = sizeof kTeamNames / sizeof kTeamNames[0];
