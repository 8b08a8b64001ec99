// The installer program: routes the library's debug output as DEBUGACTIVE asks, then hands
// its command line to the library's entry point, which calls setupMain.
#include "VRK/memory.h"
#include "VRK/winmain.h"

int main(int argc, char** argv) {
    debugSelectOutput();
    return vrkMain(argc, argv);
}
