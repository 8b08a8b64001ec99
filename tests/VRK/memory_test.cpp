/*
 * Checks the guard words around allocated blocks by reading and damaging the bytes just outside
 * them. Reports go through the debug print function into a list kept at file level, which is
 * cleared before each test, so an empty list means that no damage was found.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "VRK/memory.h"

namespace {

std::vector<std::string> gMessages;
int capture(const char* text) {
    gMessages.emplace_back(text);
    return 0;
}

class GuardedMemory : public ::testing::Test {
protected:
    void SetUp() override {
        gMessages.clear();
        debugSetPrintFunction(capture);
    }
    void TearDown() override { debugSetPrintFunction(nullptr); }
};

TEST_F(GuardedMemory, ZeroSizeAndNullAreHarmless) {
    EXPECT_EQ(memAlloc(0), nullptr);
    memFree(nullptr);
    EXPECT_TRUE(gMessages.empty());
}

TEST_F(GuardedMemory, NewBlockIsFilledAndFramedByGuards) {
    // The block is 17 bytes: 4 for the size, 4 for the header guard, 5 for the caller and 4 for
    // the footer guard. The footer at p + 5 may be unaligned, hence memcpy.
    auto* p = static_cast<uint8_t*>(memAlloc(5));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(p[i], 0xCC) << i;
    uint32_t size, head, foot;
    std::memcpy(&size, p - 8, 4);
    std::memcpy(&head, p - 4, 4);
    std::memcpy(&foot, p + 5, 4);
    EXPECT_EQ(size, 17u);
    EXPECT_EQ(head, kMemHeaderGuard);
    EXPECT_EQ(foot, kMemFooterGuard);
    memFree(p);
    EXPECT_TRUE(gMessages.empty());
}

TEST_F(GuardedMemory, OverrunAndUnderrunAreReportedAndBlockStillFreed) {
    struct Case { int offset; const char* message; };
    const Case cases[] = {{5, "Memory footer stomped.\n"}, {-1, "Memory header stomped.\n"}};
    for (const auto& c : cases) {
        gMessages.clear();
        auto* p = static_cast<uint8_t*>(memAlloc(5));
        // Offset 5 is the footer's first byte and -1 the header guard's last. Flipping all bits is
        // sure to change either.
        p[c.offset] ^= 0xFF;
        memFree(p);  // leak checking would flag it if the block were kept
        ASSERT_EQ(gMessages.size(), 1u);
        EXPECT_EQ(gMessages[0], c.message);
    }
}

TEST_F(GuardedMemory, ReallocBehavesLikeAllocAndFree) {
    void* p = memRealloc(nullptr, 8);
    ASSERT_NE(p, nullptr);
    std::memcpy(p, "abcdefgh", 8);
    p = memRealloc(p, 100);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::memcmp(p, "abcdefgh", 8), 0);
    // The footer has to follow the new end, at 100 instead of 8.
    uint32_t foot;
    std::memcpy(&foot, static_cast<uint8_t*>(p) + 100, 4);
    EXPECT_EQ(foot, kMemFooterGuard);
    EXPECT_EQ(memRealloc(p, 0), nullptr);
    EXPECT_TRUE(gMessages.empty());
}

TEST_F(GuardedMemory, DebugPrintWithoutSinkReturnsMinusOne) {
    debugSetPrintFunction(nullptr);
    EXPECT_EQ(debugPrint("x %d", 1), -1);
}

}  // namespace
