/** @file soundmanager.h The sound manager, in its least form: the one object that the
 *  screen's service thread (every 50 ms) and the main thread's input loop service. Its
 *  servicing does nothing until the sound manager proper replaces this module. The sound
 *  mutex that it takes around every operation is platform/soundlock.h's. Any thread. */
#pragma once

class SoundManager {
public:
    /** Services playing sounds and streams (nothing yet). */
    void update();
};
/** The game's one sound manager. */
extern SoundManager gSoundManager;
