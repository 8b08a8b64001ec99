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

Bytes run(FrameFilter& f, const std::vector<Bytes>& chunks) {
    Bytes out;
    for (const Bytes& c : chunks) f.feed(c.data(), int32_t(c.size()), out);
    return out;
}

}  // namespace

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
        SCOPED_TRACE(c.drop * 1000 + c.duplicate);
        FrameFilter f(7, c.drop, c.duplicate);
        // A frame cut across chunks is held until its closing mark has come.
        EXPECT_EQ(run(f, {{0xFF, 1}, {2, 0xFF}, {0xFF, 3, 0xFF}}), c.expected);
        EXPECT_EQ(f.frames(), 2);
    }
    FrameFilter f(7, 0, 0);
    Bytes held;
    f.feed(two.data(), 2, held);
    EXPECT_EQ(held, Bytes{0xFF});  // the mark passes; the body waits
}

TEST(FrameFilter, TheSameSeedLosesTheSameFrames) {
    Bytes stream;
    for (int i = 0; i < 200; ++i) stream.insert(stream.end(), {0xFF, uint8_t(i), 0xFF});
    FrameFilter a(42, 20, 10), b(42, 20, 10), c(43, 20, 10);
    EXPECT_EQ(run(a, {stream}), run(b, {stream}));
    EXPECT_NE(run(a, {stream}), run(c, {stream}));
    EXPECT_GT(a.dropped(), 0);
    EXPECT_GT(a.duplicated(), 0);
}

TEST(LineTool, CarriesBytesBetweenTheTwoPortsItNames) {
    ChildProcess tool(testPath("QEL2LINE_PROGRAM"), {"--seed", "3"});
    ASSERT_TRUE(tool.started());
    ASSERT_TRUE(tool.waitFor("\nB ", 10000)) << tool.output();
    ASSERT_TRUE(tool.waitFor("\n", 10000));
    std::istringstream names(tool.output());
    std::string tagA, pathA, tagB, pathB;
    names >> tagA >> pathA >> tagB >> pathB;
    ASSERT_EQ(tagA, "A");
    ASSERT_EQ(tagB, "B");
    auto a = SysSerialPort::openDevice(pathA, nullptr);
    auto b = SysSerialPort::openDevice(pathB, nullptr);
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(a->configure(SysSerialSettings{}));
    ASSERT_TRUE(b->configure(SysSerialSettings{}));
    const Bytes sent{0xFF, 'h', 'i', 0xFF};
    ASSERT_EQ(a->write(sent.data(), 4), 4);
    Bytes got;
    for (int i = 0; i < 2000 && got.size() < 4; ++i) {
        uint8_t buffer[16];
        int32_t n = b->read(buffer, sizeof buffer);
        if (n > 0) got.insert(got.end(), buffer, buffer + n);
        else std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(got, sent);
    tool.signal(SIGTERM);
    EXPECT_EQ(tool.exitStatus(5000), 0) << tool.output();
}

TEST(LineTool, RefusesPercentagesOutOfRange) {
    ChildProcess tool(testPath("QEL2LINE_PROGRAM"), {"--drop", "120"});
    ASSERT_TRUE(tool.started());
    EXPECT_EQ(tool.exitStatus(5000), 2);
    EXPECT_NE(tool.output().find("usage"), std::string::npos);
}
