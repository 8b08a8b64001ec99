/** @file session_fake.h Test fake of the game session's entry points. GameMain runs the
 *  function a test installs; FatalExit throws FakeFatalExit with the code. */
#pragma once
#include <functional>
#include <stdexcept>

struct FakeFatalExit : std::runtime_error {
    explicit FakeFatalExit(int c) : std::runtime_error("FatalExit"), code(c) {}
    int code;
};

/** What GameMain does in the test (by default: returns 0). */
extern std::function<int(int argc, char** argv)> gFakeGameMain;
