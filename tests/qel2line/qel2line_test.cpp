// The line tool: its frame filter, and the built tool carrying bytes between two ports.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "platform/sysserial.h"
#include "tests/support/childprocess.h"
#include "tests/support/testpaths.h"
#include "tools/qel2line/framefilter.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Feeds the chunks in turn to one filter and gathers its output, so a frame begun in one chunk can
// finish in the next. The filter keeps its state after the call.
Bytes run(FrameFilter& f, const std::vector<Bytes>& chunks) {
    Bytes out;
    for (const Bytes& c : chunks) f.feed(c.data(), int32_t(c.size()), out);
    return out;
}

}  // namespace

// The unit dropped or repeated is a frame's body with its closing mark; the opening mark has
// passed by then. With duplicate at 100, FF 1 2 FF becomes FF, then 1 2 FF twice. With drop at
// 100, the two frames leave just their two opening marks.
TEST(FrameFilter, PassesDropsOrRepeatsWholeFramesOnly) {
    const Bytes two{0xFF, 1, 2, 0xFF, 0xFF, 3, 0xFF};
    struct Case {
        int drop, duplicate;
        Bytes expected;
    } cases[] = {
        {0, 0, two},
        {100, 0, {0xFF, 0xFF}},  // only the opening marks
        {0, 100, {0xFF, 1, 2, 0xFF, 1, 2, 0xFF, 0xFF, 3, 0xFF, 3, 0xFF}},
    };
    for (const Case& c : cases) {
        // Gives each case its own number in a failure message: 100000 for drop 100, 100 for
        // duplicate 100.
        SCOPED_TRACE(c.drop * 1000 + c.duplicate);
        FrameFilter f(7, c.drop, c.duplicate);
        // A frame cut across chunks is held until its closing mark has come.
        EXPECT_EQ(run(f, {{0xFF, 1}, {2, 0xFF}, {0xFF, 3, 0xFF}}), c.expected);
        // Frames count as they arrive, so the total is 2 even when both are dropped or repeated.
        EXPECT_EQ(f.frames(), 2);
    }
    FrameFilter f(7, 0, 0);
    Bytes held;
    f.feed(two.data(), 2, held);
    EXPECT_EQ(held, Bytes{0xFF});  // the mark passes; the body waits
}

TEST(FrameFilter, TheSameSeedLosesTheSameFrames) {
    Bytes stream;
    // The body byte runs from 0 to 199 and so never equals the 0xFF mark, which would split a
    // frame.
    for (int i = 0; i < 200; ++i) stream.insert(stream.end(), {0xFF, uint8_t(i), 0xFF});
    FrameFilter a(42, 20, 10), b(42, 20, 10), c(43, 20, 10);
    EXPECT_EQ(run(a, {stream}), run(b, {stream}));
    EXPECT_NE(run(a, {stream}), run(c, {stream}));
    EXPECT_GT(a.dropped(), 0);
    EXPECT_GT(a.duplicated(), 0);
}

namespace {

/** The tool's two ports, opened and set up; false when its names did not come. */
bool openEnds(ChildProcess& tool, std::unique_ptr<SysSerialPort>* a, std::unique_ptr<SysSerialPort>* b) {
    if (!tool.waitFor("\nB ", 10000) || !tool.waitFor("\n", 10000)) return false;
    // The tool's output must begin with four words, as in "A path B path". The tags are checked
    // before either path is opened.
    std::istringstream names(tool.output());
    std::string tagA, pathA, tagB, pathB;
    names >> tagA >> pathA >> tagB >> pathB;
    if (tagA != "A" || tagB != "B") return false;
    *a = SysSerialPort::openDevice(pathA, nullptr);
    *b = SysSerialPort::openDevice(pathB, nullptr);
    // The null checks come first, since openDevice may have given no port to configure.
    return *a && *b && (*a)->configure(SysSerialSettings{}) && (*b)->configure(SysSerialSettings{});
}

/** Reads from port until what came holds text, within two seconds. */
std::string readUntil(SysSerialPort& port, const std::string& text) {
    std::string got;
    // A turn sleeps just when nothing was read. On running out of turns the text so far is
    // returned, and the caller's comparison then fails and shows it.
    for (int i = 0; i < 2000 && got.find(text) == std::string::npos; ++i) {
        uint8_t buffer[64];
        int32_t n = port.read(buffer, sizeof buffer);
        if (n > 0) got.append(reinterpret_cast<char*>(buffer), size_t(n));
        else std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return got;
}

// Returns void because ASSERT_EQ leaves by a plain return. A short write therefore ends this
// helper, not the test that called it.
void say(SysSerialPort& port, const std::string& text) {
    ASSERT_EQ(port.write(reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size())), int32_t(text.size()));
}

}  // namespace

TEST(LineTool, CarriesBytesBetweenTheTwoPortsItNames) {
    ChildProcess tool(testPath("QEL2LINE_PROGRAM"), {"--seed", "3"});
    ASSERT_TRUE(tool.started());
    std::unique_ptr<SysSerialPort> a, b;
    ASSERT_TRUE(openEnds(tool, &a, &b)) << tool.output();
    say(*a, "\xFFhi\xFF");
    // Waits for "hi" with its closing mark; a lone 0xFF would already match the opening mark.
    EXPECT_EQ(readUntil(*b, "hi\xFF"), "\xFFhi\xFF");
    tool.signal(SIGTERM);
    EXPECT_EQ(tool.exitStatus(5000), 0) << tool.output();
}

// The order matters: the second end answers after it has seen RING, and data is sent once both
// ends have reported CONNECT.
TEST(LineTool, WithModemsOneEndDialsAndTheOtherAnswers) {
    ChildProcess tool(testPath("QEL2LINE_PROGRAM"), {"--modems"});
    ASSERT_TRUE(tool.started());
    std::unique_ptr<SysSerialPort> a, b;
    ASSERT_TRUE(openEnds(tool, &a, &b)) << tool.output();
    say(*a, "ATZ\r");
    EXPECT_NE(readUntil(*a, "OK").find("OK"), std::string::npos);
    say(*a, "ATD5551234\r");
    EXPECT_NE(readUntil(*b, "RING").find("RING"), std::string::npos);
    say(*b, "ATA\r");
    EXPECT_NE(readUntil(*a, "CONNECT").find("CONNECT 14400"), std::string::npos);
    EXPECT_NE(readUntil(*b, "CONNECT").find("CONNECT"), std::string::npos);
    say(*b, "data");
    EXPECT_NE(readUntil(*a, "data").find("data"), std::string::npos);
    tool.signal(SIGTERM);
    EXPECT_EQ(tool.exitStatus(5000), 0) << tool.output();
}

// A percentage above 100 ends the tool with status 2 and the usage text, so no ports are waited
// for here.
TEST(LineTool, RefusesPercentagesOutOfRange) {
    ChildProcess tool(testPath("QEL2LINE_PROGRAM"), {"--drop", "120"});
    ASSERT_TRUE(tool.started());
    EXPECT_EQ(tool.exitStatus(5000), 2);
    EXPECT_NE(tool.output().find("usage"), std::string::npos);
}
