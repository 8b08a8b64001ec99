// The sound manager's least form: nothing plays yet, so servicing it has nothing to do.
#include "media/soundmanager.h"

SoundManager gSoundManager;

void SoundManager::update() {}
