/*
 * Runs the program's entry point inside the test process and checks how it splits the command
 * line, when it refuses to start and what it returns. WinMain calls through gProgramMain, which
 * the fixture points at fakeProgramMain; that forwards to the function a test has put in
 * gFakeGameMain, so the test can see the arguments or whether main was reached at all. A result of
 * 1 means main ran, 0 that the start was refused. The second-copy test forks a real process and
 * orders the two sides with pipes.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "VRK/winmain.h"
#include "platform/sysshell.h"
#include "platform/syssync.h"
#include "tests/support/scratch.h"

namespace {

/** What the program's main function does in a test (by default: returns 0). */
std::function<int(int argc, char** argv)> gFakeGameMain;
int fakeProgramMain(int argc, char** argv) { return gFakeGameMain ? gFakeGameMain(argc, argv) : 0; }

// Copies the words out before cmdLineFree releases them, then checks that freeing also resets the
// count and the pointer.
std::vector<std::string> split(const char* line) {
    CmdLine args;
    EXPECT_EQ(cmdLineParse(&args, line), 1);
    std::vector<std::string> out(args.argv, args.argv + args.argc);
    cmdLineFree(&args);
    EXPECT_EQ(args.argc, 0);
    EXPECT_EQ(args.argv, nullptr);
    return out;
}

TEST(CommandLine, SplitsAtWhiteSpaceOnly) {
    struct Case {
        const char* line;
        std::vector<std::string> words;  // after argv[0]
    };
    // Quotes and backslashes are ordinary characters here, so a quoted phrase still splits at its
    // blank. A blank line gives no words beyond argv[0].
    const Case cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"one", {"one"}},
        {"  alpha \t\tbeta   gamma ", {"alpha", "beta", "gamma"}},
        {"\"two words\"", {"\"two", "words\""}},
        {"a\\b c", {"a\\b", "c"}},
    };
    for (const auto& c : cases) {
        auto args = split(c.line);
        ASSERT_EQ(args.size(), c.words.size() + 1) << c.line;
        EXPECT_FALSE(args[0].empty());
        for (size_t i = 0; i < c.words.size(); ++i) EXPECT_EQ(args[i + 1], c.words[i]) << c.line;
    }
}

class EntryPoint : public ::testing::Test {
protected:
    void SetUp() override {
        // A lock folder of its own keeps the single-copy check from meeting locks held outside
        // this test.
        sysSetLockFolder(scratch.path().c_str());
        gProgramMain = fakeProgramMain;
    }
    void TearDown() override {
        sysSetLockFolder(nullptr);
        gFakeGameMain = nullptr;
        gProgramMain = nullptr;
        sysShellSetOsVersion(nullptr);
    }
    ScratchDir scratch;
};

TEST_F(EntryPoint, CallsTheMainFunctionWithTheArguments) {
    std::vector<std::string> seen;
    gFakeGameMain = [&](int argc, char** argv) {
        seen.assign(argv, argv + argc);
        return 0;
    };
    EXPECT_EQ(WinMain(1, 0, "x  y", 1), 1);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1], "x");
    EXPECT_EQ(seen[2], "y");
    EXPECT_EQ(gAppActive, 1);
}

TEST_F(EntryPoint, RefusesOldSystemsButNotAFailedQuery) {
    struct Case {
        SysOsVersion version;
        int result;
    };
    // The first two numbers are the platform and the major version. The last case carries numbers
    // that would be refused, but a failed query lets the program start.
    const Case cases[] = {
        {{0, 3, "", true}, 0},   // Win32s
        {{2, 3, "", true}, 0},   // NT 3.51
        {{2, 4, "", true}, 1},   // NT 4.0
        {{1, 4, "", true}, 1},   // 95
        {{0, 0, "", false}, 1},  // the query failed
    };
    for (const auto& c : cases) {
        bool called = false;
        gFakeGameMain = [&](int, char**) {
            called = true;
            return 0;
        };
        sysShellSetOsVersion(&c.version);
        EXPECT_EQ(WinMain(1, 0, "", 1), c.result);
        EXPECT_EQ(called, c.result == 1);
    }
}

TEST_F(EntryPoint, ASecondCopyEndsAtOnceWithoutRunning) {
    // The child writes to ready once it is inside main; the parent writes to release to let it
    // return.
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The first copy: holds the display mutex until told to let go.
        gFakeGameMain = [&](int, char**) {
            char c = 1;
            (void)!write(ready[1], &c, 1);
            (void)!read(release[0], &c, 1);
            return 0;
        };
        // _exit skips destructors and the rest of the test run, so the child neither cleans up the
        // shared scratch folder nor reports results a second time.
        _exit(WinMain(1, 0, "", 1) == 1 ? 0 : 1);
    }
    char c;
    // Blocks until the child is in main and therefore holds the mutex. Starting earlier would
    // leave it open which copy comes first.
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    bool called = false;
    gFakeGameMain = [&](int, char**) {
        called = true;
        return 0;
    };
    // It says why it stops, in the program's own name.
    const char* name = gProgramName;
    gProgramName = "qel2";
    testing::internal::CaptureStderr();
    EXPECT_EQ(WinMain(1, 0, "", 1), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("qel2 is already running."), std::string::npos);
    gProgramName = name;
    EXPECT_FALSE(called);
    EXPECT_EQ(write(release[1], &c, 1), 1);
    int status = 0;
    // Waiting for the child to end guarantees that its mutex is gone before the next WinMain call.
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // With the first copy gone the program starts again.
    EXPECT_EQ(WinMain(1, 0, "", 1), 1);
    EXPECT_TRUE(called);
}

}  // namespace
