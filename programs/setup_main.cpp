// The installer program: routes the library's debug output as DEBUGACTIVE asks, then hands
// its command line and its main function to the library's entry point, which calls setupMain.
#include "Setup/setupmain.h"
#include "VRK/memory.h"
#include "VRK/winmain.h"

int main(int argc, char** argv) {
    debugSelectOutput();
    return vrkMain(argc, argv, setupMain);
}
