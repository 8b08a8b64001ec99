// The start-up order with injected failures, the memory and disk checks, the exit handler's
// closing pictures and messages, and the component check.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/settings.h"
#include "platform/fatalexit.h"
#include "platform/sysexit.h"
#include "platform/sysfiles.h"
#include "platform/sysmsgbox.h"
#include "multiplayer/placeholders.h"
#include "session/shutdown.h"
#include "session/startup.h"
#include "multiplayer/remoteplay.h"
#include "tests/fakes/sessionparts_fake.h"
#include "tests/support/recordingnet.h"
#include "tests/support/exitcatch.h"
#include "world/worldmap.h"

namespace {

// Texts of the message boxes raised so far, in order. SetUp empties the list, and a test that
// raises boxes in stages clears it between them so that each count covers one stage.
std::vector<std::string> gBoxes;
std::vector<int> gStepsRun;
// Index of the step that must fail. No step has the index -1, so with that value each recorder
// returns 0. SetUp resets this one but not gFailingCode, which is read only when a step matches.
int gFailingStep = -1;
int gFailingCode = 0;

// Stands in for the real box while installed as the hook. The first argument is ignored, and the
// text is copied into a string, so the caller's buffer need not outlive the call.
void recordBox(const char*, const char* text) { gBoxes.emplace_back(text); }

// Each N makes a separate plain function with its own address, which is what a slot of type int
// (*)() needs. A lambda capturing its number could not be stored there.
template <int N>
int step() {
    // Logged before the result is chosen, so the failing step itself is counted among those that
    // ran.
    gStepsRun.push_back(N);
    return N == gFailingStep ? gFailingCode : 0;
}

class StartupTest : public testing::Test {
protected:
    void SetUp() override {
        gBoxes.clear();
        gStepsRun.clear();
        gFailingStep = -1;
        sysSetMessageBoxHook(recordBox);
        ResetFakeSessionParts();
        // Kept in a named string so that the pointer and the length passed below belong to the
        // same text, alive during the load.
        const std::string defaults = DefaultSettingsText();
        ASSERT_TRUE(gSettings.loadText(defaults.data(), defaults.size()));
    }
    // The hook, the two overrides, the step table, the registration and the directory are globals.
    // Any of them left changed would reach the next test, for example as a table still full of
    // recorders.
    void TearDown() override {
        sysSetMessageBoxHook(nullptr);
        sysSetPhysicalMemory(kSysNoOverride);
        sysSetFreeDiskSpace(kSysNoOverride);
        for (int i = 0; i < kInitStepCount; ++i) gInitSteps[i] = kInitStepsDefault[i];
        FatalExitSetRegistered(false);
        gProgramDirectory.clear();
    }
    /** Replaces every start-up step by a recorder. */
    static void recordSteps() {
        // Entry i must be step<i>, because the tests read the logged numbers as positions in the
        // table. A step added to the table needs a recorder here too: a missing initialiser would
        // leave a null pointer, which InitGame would then call.
        int (*const recorders[kInitStepCount])() = {step<0>, step<1>, step<2>, step<3>, step<4>,  step<5>,
                                                     step<6>, step<7>, step<8>, step<9>, step<10>, step<11>};
        // Only the function pointer is swapped. The other contents of the entry stay as they are,
        // and TearDown puts back the whole entry.
        for (int i = 0; i < kInitStepCount; ++i) gInitSteps[i].run = recorders[i];
    }
    /** The exit status of InitGame, or -1 when it returned. */
    static int runInitGame() {
        // Must be alive while InitGame runs: the end of the program then arrives as a ProgramExit
        // exception carrying the status.
        ExitCatcher catcher;
        try {
            InitGame();
        } catch (const ProgramExit& e) {
            return e.code;
        }
        // Differs from each status the cases expect, so a normal return cannot be taken for an
        // exit with status 0.
        return -1;
    }
};

// One injected failure: the step's index, the code it returns, the exit status InitGame must end
// with, and the text of the single box. An empty message means that no box may appear.
struct FailureCase {
    int step;
    int code;
    int status;
    const char* message;
};

class InitGameFailure : public StartupTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(InitGameFailure, StopsAtTheFailingStepWithItsCodeAndMessage) {
    const FailureCase& c = GetParam();
    recordSteps();
    gFailingStep = c.step;
    gFailingCode = c.code;
    EXPECT_EQ(runInitGame(), c.status);
    // Indices start at 0, so a failure in step 4 leaves the five entries 0 to 4.
    EXPECT_EQ(int(gStepsRun.size()), c.step + 1);  // later steps did not run
    if (*c.message) {
        ASSERT_EQ(gBoxes.size(), 1u);
        EXPECT_EQ(gBoxes[0], c.message);
    } else {
        EXPECT_TRUE(gBoxes.empty());
    }
}

// kInitStepEndProcess ends with status 1 and no box, while the other codes become the status
// themselves. Steps 2 and 3 share one text, but step 4 has a text for each code: code 7 there
// gives five recorded steps, status 7 and the reading error.
INSTANTIATE_TEST_SUITE_P(
    Steps, InitGameFailure,
    testing::Values(FailureCase{0, kInitStepEndProcess, 1, ""},
                    FailureCase{2, 5, 5, "Unable to initialize screen.\nBe sure DirectX 5.0 or above has been properly installed."},
                    FailureCase{3, 5, 5, "Unable to initialize screen.\nBe sure DirectX 5.0 or above has been properly installed."},
                    FailureCase{4, 6, 6, "\nUnable to find game resource file.\n\n"},
                    FailureCase{4, 7, 7, "\nError reading resource file.\n\n"},
                    FailureCase{4, 8, 8, "\nInvalid resource file ID.\n\n"},
                    FailureCase{11, 2, 2, "\nNo mouse driver found.\n\n"}));

TEST_F(StartupTest, EveryStepRunsInOrderWhenNoneFails) {
    recordSteps();
    EXPECT_EQ(runInitGame(), -1);
    EXPECT_EQ(gStepsRun, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

TEST_F(StartupTest, MemoryBelowSixMillionBytesEndsWithTheAmounts) {
    // The limit itself passes and one byte less fails. The passing call comes first, so the single
    // box counted below also proves that it showed none.
    sysSetPhysicalMemory(6000000);
    EXPECT_EQ(kInitStepsDefault[0].run(), 0);
    sysSetPhysicalMemory(5999999);
    EXPECT_EQ(kInitStepsDefault[0].run(), kInitStepEndProcess);
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_EQ(gBoxes[0],
              "\nNot enough Extended Memory available to run Q.E.L. 2\nAmount Needed: 6000000, Amount found: 5999999\n\n");
}

// The limit is 16384000 bytes: one byte less switches the option off and sets gLowMemory. The last
// case is 64 GB, or 2 to the power 36, whose low 32 bits are all zero; an amount cut to 32 bits
// would look like no memory at all.
TEST_F(StartupTest, EnhancedGraphicsFollowsTheMemoryWhateverTheFileSays) {
    const struct {
        uint64_t memory;
        int enhanced;
    } cases[] = {{16384000, 1}, {16383999, 0}, {uint64_t(64) << 30, 1}};
    for (const auto& c : cases) {
        sysSetPhysicalMemory(c.memory);
        // The setting starts at the opposite of the expected value, so the test passes only if the
        // step really writes it.
        gSettings.setInt(kSettingEnhancedGraphics, 1 - c.enhanced);
        EXPECT_EQ(kInitStepsDefault[6].run(), 0);
        EXPECT_EQ(gSettings.getInt(kSettingEnhancedGraphics), c.enhanced) << c.memory;
        EXPECT_EQ(gLowMemory, c.enhanced ? 0 : 1);
    }
}

TEST_F(StartupTest, LowDiskSpaceWarnsAndGoesOn) {
    // One byte below the limit of 250000 warns, and the call still returns. The limit itself,
    // tried next, is silent.
    sysSetFreeDiskSpace(249999);
    CheckDiskSpace();
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_NE(gBoxes[0].find("has only 249999 bytes available.  You may have trouble saving games.."), std::string::npos);
    // The check also leaves the program's directory in this global with a closing backslash.
    // TearDown empties it again.
    EXPECT_EQ(gProgramDirectory.back(), '\\');
    gBoxes.clear();
    sysSetFreeDiskSpace(250000);
    CheckDiskSpace();
    EXPECT_TRUE(gBoxes.empty());
    sysSetFreeDiskSpace(uint64_t(5) << 32);  // above 4 GB: no wrap into a warning
    CheckDiskSpace();
    EXPECT_TRUE(gBoxes.empty());
}

TEST_F(StartupTest, AFailedDiskQueryEndsWithStatusOne) {
    sysSetFreeDiskSpace(kSysQueryFails);
    ExitCatcher catcher;
    try {
        CheckDiskSpace();
        // Reached only when the call comes back. Without it, a return after the box was shown
        // would pass unnoticed.
        ADD_FAILURE() << "CheckDiskSpace returned";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.code, 1);
    }
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_NE(gBoxes[0].find("Run SCANDISK."), std::string::npos);
}

/** FatalExit after the handler is registered: the status and the message (the closing
 *  pictures of a normal end are the front end's test, on a screen). */
struct ShutdownCase {
    // The code goes to FatalExit and the status is what the process ends with. They differ for
    // code 1, which ends with status 0.
    int code;
    int status;
    const char* message;
};

class ShutdownOrder : public StartupTest, public testing::WithParamInterface<ShutdownCase> {};

TEST_P(ShutdownOrder, ShowsThePicturesOnANormalEndAndTheMessageOtherwise) {
    const ShutdownCase& c = GetParam();
    RegisterShutdownHandler();
    int status = -1;
    {
        // The inner block limits the catcher to the call under test; it is gone before the
        // expectations are checked.
        ExitCatcher catcher;
        try {
            FatalExit(c.code);
        } catch (const ProgramExit& e) {
            status = e.code;
        }
    }
    EXPECT_EQ(status, c.status);
    if (*c.message) {
        ASSERT_EQ(gBoxes.size(), 1u);
        EXPECT_EQ(gBoxes[0], c.message);
    } else {
        EXPECT_TRUE(gBoxes.empty());
    }
}

// Codes 1 and 0 both end with status 0 and no box, while 7 and 5 are passed through as the status.
// Code 5 has a shorter text here than the one InitGame shows when step 2 or 3 fails with the same
// code.
INSTANTIATE_TEST_SUITE_P(Codes, ShutdownOrder,
                         testing::Values(ShutdownCase{1, 0, ""}, ShutdownCase{0, 0, ""},
                                         ShutdownCase{7, 7, "\nError reading resource file.\n\n"},
                                         ShutdownCase{5, 5, "\nScreen Init failed.\n\n"}));

TEST_F(StartupTest, TheExitHandlerClosesAnOpenNetwork) {
    RecordingNetScope recorded;
    // Both flags are raised by hand to look like a running network. The recording scope above
    // stays in place until the test ends, so the closing calls made by the handler fall within it.
    gOurCallback.networkStarted = 1;
    gNetworkStarted = 1;
    RegisterShutdownHandler();
    ExitCatcher catcher;
    try {
        // Code 1 is a normal end, so the network must be closed even when nothing went wrong. The
        // status does not matter here, hence the empty catch.
        FatalExit(1);
    } catch (const ProgramExit&) {
    }
    // Closed down to the network object itself.
    EXPECT_EQ(gNetworkStarted, 0);
    EXPECT_EQ(gOurCallback.networkStarted, 0);
}

TEST(ComponentCheck, PassesAndTheVersionReaderChecksItsArguments) {
    EXPECT_EQ(CheckDirectXVersions(), 0);
    uint32_t high = 0, low = 0;
    // An empty name, a null name and a null pointer for the high part each give 1. The last call
    // passes those checks and gives 5, although its two final pointers are null, so these may be
    // left out.
    EXPECT_EQ(GetFileVersion("", &high, &low, nullptr, nullptr), 1);
    EXPECT_EQ(GetFileVersion(nullptr, &high, &low, nullptr, nullptr), 1);
    EXPECT_EQ(GetFileVersion("ddraw.dll", nullptr, &low, nullptr, nullptr), 1);
    EXPECT_EQ(GetFileVersion("ddraw.dll", &high, &low, nullptr, nullptr), 5);
}

}  // namespace
