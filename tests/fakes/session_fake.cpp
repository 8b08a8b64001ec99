#include "tests/fakes/session_fake.h"

#include "session/gamemain.h"

std::function<int(int, char**)> gFakeGameMain;

int GameMain(int argc, char** argv) { return gFakeGameMain ? gFakeGameMain(argc, argv) : 0; }

void FatalExit(int code) { throw FakeFatalExit(code); }
