/** @file gamesounds.h The default data set's sounds and music, synthesized: a sound
 *  resource (kind 8, compressed audio behind the 26-byte header) for every interface voice,
 *  unit voice, unit sound and interface effect the game plays, the text resources of the
 *  music tracks and cues naming their files, and those files (short tunes and cues) for
 *  the game folder. Families sound apart: voices are pitched syllable patterns (interface
 *  voices open with a radio blip), unit sounds follow their sound event (hums, engines and
 *  machines that loop, shots, blasts, splashes, chirps), effects are clicks, pings and
 *  beeps. Everything is mono at kGameSoundRate and deterministic: the same build makes the
 *  same bytes. Used by the data-set generator, its program and the tests. */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/resourcewriter/resourcewriter.h"

/** The rate of every generated sound, in Hz. */
constexpr int kGameSoundRate = 11025;

/** One music track or cue file and the text resource that names it. */
struct GameMusicFile {
    int resourceId;
    std::string name;  ///< file name in the game folder, as the text resource holds it
};

/** The resource ids that carry a sound resource, in increasing order: the interface voices
 *  (without the group markers), the unit voices, the unit sounds and the effects. */
std::vector<int> gamesoundsSoundIds();
/** Adds every sound resource (a shared name once) and the text resources of the music
 *  tracks and cues. */
void gamesoundsAddResources(ResourceFileWriter& writer);
/** The music track and cue files, by resource id. */
std::vector<GameMusicFile> gamesoundsMusicFiles();
/** The compressed audio of a music track or cue file; empty for another id. */
Bytes gamesoundsMusic(int resourceId);
/** Writes the music files into a host folder; false (with a message) when one fails. */
bool gamesoundsWriteMusic(const std::string& folder);
