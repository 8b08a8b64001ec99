/** @file unitvoices.h Unit voices and music cues on top of the sound manager. A unit speaks
 *  for a voice event 0..7 (selected, ordered, hurt, sent to work...) the line that its unit
 *  type's voice class, its team's clan, the danger around it and its damage choose; the
 *  music answers the battle with short cues when no cue has played for a while. Main
 *  thread: the game screen's order and selection code, the unit code and the frame tick. */
#pragma once
#include <cstdint>

class UNITINFO;

constexpr int kVoiceEventCount = 8;
constexpr int kVoiceChoiceCount = 3;
constexpr int kThreatClassCount = 5;
constexpr int kDamageStepCount = 5;
constexpr int kClanVoiceBitCount = 10;

/** A row of a voice table: the bits it pairs with, and per choice the first and last id. */
struct VoiceRow {
    uint32_t mask;
    int32_t ranges[kVoiceChoiceCount][2];
};
struct VoiceTable {
    const VoiceRow* rows;
    int count;
};
/** One table per voice event. */
extern const VoiceTable gVoiceTables[kVoiceEventCount];
/** For threat class and damage step, the choice when r < 50 and when not. */
extern const uint8_t gVoiceChoice[kThreatClassCount][kDamageStepCount][2];
/** The bit added to a unit's voice class for its team's clan 0..9. */
extern const uint32_t gClanVoiceBit[kClanVoiceBitCount];
/** The voice class bits that pair with the clan bits (15 to 22). */
constexpr uint32_t kClanPairBits = 0x007F8000;

/** The choice 0, 1 or 2 of the unit's line for the event, from the threat on its square
 *  (and, for events 2 and 4 to 7, on its destination), its damage and a random draw. */
int SelectUnitVoice(UNITINFO* unit, int32_t event);
/** Speaks the unit's line for the event, or nothing (voice class 0, no matching row). */
void PlayUnitVoice(UNITINFO* unit, int32_t event);
/** After an order: a cue of group 3 for a pursuing group of more than five. */
void PlayCueForUnitState(UNITINFO* unit);
/** When the selected unit's panel is refreshed after damage: a cue of group 0 (below half
 *  its hits) or 2. */
void PlayCueForUnitDamage(UNITINFO* unit);
/** Once per game tick: after 120 s without a music start, maybe an idle cue. */
void PlayIdleCue();
