// The installer program: hands its command line to the library's entry point, which calls
// setupMain.
#include "VRK/winmain.h"

int main(int argc, char** argv) {
    return vrkMain(argc, argv);
}
