/** @file worldhash.h Test kit of whole-world checks: the state of the running world written
 *  through the binary object stream (the wind, the world generator, the team records' game
 *  fields with their catalogues and Complex ledgers, every unit of the global lists with its
 *  path, build list and related units, the fire queue, both indexes, the deposits and the
 *  coverage layers), a hash of those bytes, and a load that clears the world and reads the
 *  form back. The saved game's own layout belongs to the game session; this is the least a
 *  world test needs to save and load a world. Main thread only. */
#pragma once
#include <cstdint>
#include <string>

/** Writes the world to the file, each unit's playing sound as none (a read clears it);
 *  false when the stream failed. */
bool WriteWorldState(const std::string& path);
/** Empties the world: the computer players' tasks and reminders (as a new or loaded game
 *  resets them), path requests, the global lists, the fire queue, the indexes and the
 *  deposits (the team records keep their catalogues until a load replaces them). */
void ClearWorldState();
/** Clears the world and reads the file back into it, then rebuilds the teams' coverage from
 *  the units (their coverage bookkeeping is not part of a unit's saved form); false when
 *  the stream failed or held more than the world. */
bool ReadWorldState(const std::string& path);
/** 64-bit FNV-1a of the bytes. */
uint64_t HashBytes(const std::string& bytes);
/** The hash of the world's written form (written to the scratch file at path). */
uint64_t WorldStateHash(const std::string& path);
/** The hash of the world's written form as every machine of a network game should give it:
 *  each machine's own team counted as a remote one (every machine plays its own team here),
 *  no upgrade countdown (it runs on its own team's machine, which sends the upgrade), and
 *  the alien team (the host's, a remote team elsewhere) without its all-zero coverage
 *  grids, which only the machines that count it present hold; the human teams' combat
 *  footprints, which only the machine a team plays at keeps, as none. The world is put
 *  back. */
uint64_t NetworkWorldStateHash(const std::string& path);
