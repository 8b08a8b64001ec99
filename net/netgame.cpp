// The game's network object: made before the program's main function runs, on the machine's
// own network, and shut down at exit.
#include "net/netimp.h"

namespace {

struct GameNet {
    tNetImp object;
    GameNet() { theNet = &object; }
    ~GameNet() { theNet = nullptr; }
};

GameNet gNetImp;

}  // namespace

tNet* theNet = nullptr;
