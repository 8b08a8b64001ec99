// The game program: hands its command line and its main function to the library's entry point.
#include "VRK/winmain.h"
#include "session/gamemain.h"

int main(int argc, char** argv) {
    return vrkMain(argc, argv, GameMain);
}
