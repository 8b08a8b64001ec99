// The game's sound mutex "Qel2_Sound_mutex".
#include "platform/soundlock.h"

SysNamedMutex* gSoundMutex = nullptr;
