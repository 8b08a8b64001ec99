/** @file unitsave.h The saved forms of a unit: its binary form in the object stream of saved
 *  games and its text form in text data files and unit dumps. The binary reader and writer
 *  walk one field list, so the two cannot drift apart; both readers recompute what the
 *  file must not decide (images, rectangles, rules, transient states). Saving never
 *  changes the live unit, so a save on one machine cannot desynchronise a network game.
 *  UNITINFO's persistence methods call these; the saved-game code reaches them through the
 *  object streams. Main thread only. */
#pragma once
#include <cstdint>

class BinaryObjectReader;
class BinaryObjectWriter;
class TextObjectWriter;
class TextStructure;
class UNITINFO;

/** The version of the text data being read; it decides which optional items are read.
 *  Nothing in the game sets it, so it stays 0. */
extern int16_t gTextFormatVersion;

/** Writes the unit's binary form. */
void WriteUnitBinary(UNITINFO& unit, BinaryObjectWriter& writer);
/** Reads the binary form into an empty unit, then recomputes what is derived. A reference
 *  of the wrong class puts the reader into error. */
void ReadUnitBinary(UNITINFO& unit, BinaryObjectReader& reader);
/** Writes the unit's text items. */
void WriteUnitText(UNITINFO& unit, TextObjectWriter& writer);
/** Reads the text items into an empty unit, then recomputes what is derived. */
void ReadUnitText(UNITINFO& unit, TextStructure& structure);
