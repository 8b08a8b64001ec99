// The installer program: hands its command line and its main function to the library's
// entry point, which calls setupMain.
#include "Setup/setupmain.h"
#include "VRK/winmain.h"

int main(int argc, char** argv) {
    return vrkMain(argc, argv, setupMain);
}
