// The message catalogue: one row per game message type.
#include "multiplayer/catalogue.h"

#include "multiplayer/gamemessage.h"

namespace {

using P = PayloadSize;
using I = IdMeaning;
using S = Sender;

constexpr MessageRow kIgnored{P::kMinimum, 0, I::kNone, S::kAnyMember};
constexpr uint16_t kAnyText = 1;  // a text with at least its NUL

constexpr MessageRow kRows[kLastGameMessageType + 1] = {
    /* 0 barrier */ {P::kFixed, 1, I::kTeam, S::kTeamOwner},
    /* 1 */ {P::kFixed, 1, I::kTeam, S::kTeamOwner},
    /* 2 */ kIgnored,
    /* 3 */ kIgnored,
    /* 4 */ kIgnored,
    /* 5 start answer */ {P::kFixed, 16, I::kRoom, S::kAnyMember},
    /* 6 turn ended */ {P::kFixed, 1, I::kTeam, S::kTeamOwner},
    /* 7 leave */ {P::kFixed, 2, I::kTeam, S::kTeamOwner},
    /* 8 */ kIgnored,
    /* 9 team info */ {P::kFixed, 178, I::kTeam, S::kTeamOwner},
    /* 10 unit type values */ {P::kFixed, 38, I::kTeam, S::kTeamOwner},
    /* 11 complex totals */ {P::kFixed, 38, I::kTeam, S::kTeamOwner},
    /* 12 start location */ {P::kMinimum, 16, I::kTeam, S::kTeamOwner},
    /* 13 game number */ {P::kFixed, 4, I::kNone, S::kHost},
    /* 14 unit created */ {P::kFixed, 10, I::kTeam, S::kTeamOwner},
    /* 15 */ kIgnored,
    /* 16 save request */ {P::kFixed, 60, I::kNone, S::kAnyMember},
    /* 17 settings */ {P::kFixed, 65, I::kNone, S::kHost},
    /* 18 chat */ {P::kMinimum, kAnyText, I::kTeam, S::kTeamOwner},
    /* 19 */ kIgnored,
    /* 20 experience */ {P::kFixed, 2, I::kUnit, S::kUnitOwner},
    /* 21 team stores */ {P::kFixed, 6, I::kTeam, S::kTeamOwner},
    /* 22 */ {P::kFixed, 0, I::kUnit, S::kUnitOwner},
    /* 23 unit state */ {P::kFixed, 63, I::kUnit, S::kHost},
    /* 24 sync ack */ {P::kFixed, 1, I::kTeam, S::kTeamOwner},
    /* 25 */ kIgnored,
    /* 26 team clan */ {P::kFixed, 1, I::kTeam, S::kTeamOwner},
    /* 27 */ kIgnored,
    /* 28 host query */ {P::kMinimum, 0, I::kNone, S::kAnyMember},
    /* 29 slot request */ {P::kFixed, 2, I::kRoom, S::kAnyMember},
    /* 30 slot grant */ {P::kFixed, 196, I::kRoom, S::kHost},
    /* 31 slot release */ {P::kMinimum, 2, I::kRoom, S::kAnyMember},
    /* 32 game start */ {P::kFixed, 16, I::kRoom, S::kHost},
    /* 33 room text */ {P::kFixed, 122, I::kRoom, S::kAnyMember},
    /* 34 start now */ {P::kFixed, 72, I::kRoom, S::kHost},
    /* 35 slot filled */ {P::kFixed, 35, I::kRoom, S::kAnyMember},
    /* 36 player name */ {P::kFixed, 30, I::kRoom, S::kAnyMember},
    /* 37 host options */ {P::kFixed, 250, I::kRoom, S::kHost},
    /* 38 path */ {P::kMinimum, 24, I::kUnit, S::kUnitOwner},
    /* 39 pause */ {P::kFixed, 1, I::kTeam, S::kTeamOwner},
    /* 40 resume */ {P::kFixed, 1, I::kTeam, S::kTeamOwner},
    /* 41 halt */ {P::kFixed, 5, I::kUnit, S::kUnitOwner},
    /* 42 cargo cleared */ {P::kFixed, 1, I::kTeam, S::kTeamOwner},
    /* 43 unit name */ {P::kMinimum, kAnyText, I::kUnit, S::kUnitOwner},
    /* 44 host version */ {P::kMinimum, 0, I::kRoom, S::kHost},
    /* 45 */ {P::kFixed, 3, I::kTeam, S::kTeamOwner},
    /* 46 turn token */ {P::kFixed, 5, I::kTeam, S::kAnyMember},
    /* 47 */ kIgnored,
    /* 48 leave count */ {P::kFixed, 1, I::kTeam, S::kTeamOwner},
    /* 49 sync done */ {P::kFixed, 1, I::kNone, S::kHost},
    /* 50 emergency stop */ {P::kFixed, 0, I::kUnit, S::kUnitOwner},
    /* 51 */ kIgnored,
    /* 52 units idle */ {P::kFixed, 1, I::kTeam, S::kTeamOwner},
    /* 53 unit order */ {P::kMinimum, 4, I::kUnit, S::kUnitOwner},
    /* 54 autosave */ {P::kFixed, 1, I::kTeam, S::kHost},
    /* 55 reset orders */ {P::kFixed, 8, I::kUnit, S::kUnitOwner},
    /* 56 waypoint reached */ {P::kFixed, 0, I::kUnit, S::kUnitOwner},
    /* 57 frozen */ {P::kFixed, 6, I::kUnit, S::kUnitOwner},
    /* 58 armor */ {P::kFixed, 6, I::kUnit, S::kUnitOwner},
    /* 59 destroyed */ {P::kFixed, 12, I::kUnit, S::kUnitOwner},
    /* 60 hit: the attacker's player sends it about the target */ {P::kFixed, 8, I::kUnit, S::kAnyMember},
    /* 61 explosion */ {P::kFixed, 8, I::kUnit, S::kUnitOwner},
    /* 62 mine placed */ {P::kFixed, 10, I::kUnit, S::kUnitOwner},
    /* 63 mine removed */ {P::kFixed, 2, I::kUnit, S::kUnitOwner},
    /* 64 path changed */ {P::kFixed, 4, I::kUnit, S::kUnitOwner},
    /* 65 entering */ {P::kFixed, 6, I::kUnit, S::kUnitOwner},
    /* 66 build waits */ {P::kFixed, 4, I::kUnit, S::kUnitOwner},
    /* 67 build finished */ {P::kFixed, 6, I::kUnit, S::kUnitOwner},
    /* 68 opened */ {P::kFixed, 4, I::kUnit, S::kUnitOwner},
    /* 69 power */ {P::kMinimum, 1, I::kUnit, S::kUnitOwner},
    /* 70 build queue */ {P::kFixed, 14, I::kUnit, S::kUnitOwner},
    /* 71 join burst */ {P::kFixed, 4, I::kRoom, S::kAnyMember},
    /* 72 path cleared */ {P::kFixed, 4, I::kUnit, S::kUnitOwner},
    /* 73 damage */ {P::kFixed, 4, I::kUnit, S::kUnitOwner},
    /* 74 upgraded */ {P::kFixed, 1, I::kUnit, S::kUnitOwner},
    /* 75 transfer done */ {P::kFixed, 10, I::kUnit, S::kUnitOwner},
    /* 76 player order */ {P::kFixed, 38, I::kUnit, S::kUnitOwner},
    /* 77 units wake */ {P::kCounted, 2, I::kCount, S::kAnyMember},
    /* 78 sentry */ {P::kFixed, 4, I::kUnit, S::kUnitOwner},
    /* 79 slot taken */ {P::kFixed, 1, I::kRoom, S::kAnyMember},
    /* 80 captured */ {P::kFixed, 1, I::kUnit, S::kUnitOwner},
    /* 81 join room */ {P::kFixed, 0, I::kRoom, S::kAnyMember},
    /* 82 room contents */ {P::kFixed, 220, I::kNone, S::kHost},
    /* 83 room full */ {P::kFixed, 1, I::kNone, S::kHost},
    /* 84 draw request */ {P::kFixed, 1, I::kTeam, S::kTeamOwner},
    /* 85 draw yes */ {P::kFixed, 1, I::kTeam, S::kTeamOwner},
    /* 86 draw no */ {P::kFixed, 1, I::kTeam, S::kTeamOwner},
    /* 87 drawn */ {P::kFixed, 0, I::kNone, S::kHost},
    /* 88 victory */ {P::kFixed, 1, I::kTeam, S::kTeamOwner},
    /* 89 clearing started */ {P::kFixed, 8, I::kUnit, S::kUnitOwner},
    /* 90 infected */ {P::kFixed, 6, I::kUnit, S::kUnitOwner},
    /* 91 spawn hatched */ {P::kFixed, 10, I::kUnit, S::kUnitOwner},
};

}  // namespace

const MessageRow& MessageRowOf(int type) { return kRows[type]; }

bool IsUnitMessage(int type) { return type >= 0 && type <= kLastGameMessageType && kRows[type].id == IdMeaning::kUnit && type != kMsgUnitState; }

bool IsIgnoredMessage(int type) {
    switch (type) {
        case 2: case 3: case 4: case 8: case 15: case 19: case 25: case 27: case 47: case 51:
        case kMsgHostVersion: case kMsgJoinBurst:
            return true;
        default:
            return false;
    }
}
