// The interface and the world's effect sounds. There is no sound manager yet, so an effect
// plays nothing (as on a machine without a sound device); the sound manager will queue it
// through its playEffect at volume 100, once.
#include "world/neighbours.h"

void PlayEffectSound(int32_t) {}
