#include "platform/soundlock.h"

SysNamedMutex* gSoundMutex = nullptr;
