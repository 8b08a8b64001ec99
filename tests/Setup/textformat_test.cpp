// Script texts get values only where a conversion of the right kind stands.
#include <gtest/gtest.h>

#include <string>

#include "Setup/memdbg.h"
#include "Setup/textformat.h"

namespace {

TEST(TextFormat, FillsOnlyMatchingConversions) {
    // Formats into a 128-byte buffer and returns a string, so each case below is one template, its
    // values and the expected text.
    auto one = [](const char* t, std::initializer_list<TextArg> a) {
        char out[128];
        textFormat(out, sizeof out, t, a);
        return std::string(out);
    };
    EXPECT_EQ(one("%c: %lu MB free", {'C', 4096ul}), "C: 4096 MB free");
    EXPECT_EQ(one("Typical (%.1f MB)", {113.0}), "Typical (113.0 MB)");
    EXPECT_EQ(one("Log %s missing", {"C:\\uninst.log"}), "Log C:\\uninst.log missing");
    EXPECT_EQ(one("100%% done", {}), "100% done");
    EXPECT_EQ(one("%s %n %x", {"a"}), "a %n %x");             // the values ran out
    EXPECT_EQ(one("%d then %s", {"text"}), "%d then text");  // a text is no integer
    // A refused conversion is copied as text and takes no value: the first two leave 1, 2 and 3
    // untouched, so %5d gets the 1.
    EXPECT_EQ(one("%999d|%*d|%5d", {1, 2, 3}), "%999d|%*d|    1");
    EXPECT_EQ(one("%s%s%s%s%s", {}), "%s%s%s%s%s");
    EXPECT_EQ(one("%d x %d", {640, 480}), "640 x 480");
    EXPECT_EQ(one("ends with %", {1}), "ends with %");
}

TEST(TextFormat, CutsToTheBuffer) {
    char out[6];
    // The result is the full length, 8 letters and the exclamation mark, although only five
    // characters and the terminator fit.
    EXPECT_EQ(textFormat(out, sizeof out, "%s!", {"abcdefgh"}), 9u);
    EXPECT_STREQ(out, "abcde");
}

std::string gOut;
void capture(const char* text) { gOut += text; }

TEST(Memdbg, TracksLiveBlocksWithTheirSourceLine) {
    memdbgSetOutput(capture);
    // Other blocks may be live already, so the checks compare differences from this total.
    int32_t base = memdbgGetTotal();
    void* a = memdbgMalloc(10, "a.cpp", 1);
    char* b = static_cast<char*>(memdbgMalloc(20, "b.cpp", 2));
    memdbgRelease(a, "a.cpp", 3);
    EXPECT_EQ(memdbgGetTotal() - base, 20);
    gOut.clear();
    memdbgDumpBlocks();
    EXPECT_NE(gOut.find("b.cpp 2 20\n"), std::string::npos);
    // The new size replaces the old one in the total: 40 above the base, not 60.
    b = static_cast<char*>(memdbgRealloc(b, 40, "b.cpp", 4));
    EXPECT_EQ(memdbgGetTotal() - base, 40);
    // Takes the pointer's address because it also sets the pointer to null.
    memdbgFreePtr(&b, "b.cpp", 5);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(memdbgGetTotal(), base);
    memdbgSetOutput(nullptr);
}

TEST(Memdbg, AReallocOfNullIsAnAllocationWithoutAComplaint) {
    memdbgSetOutput(capture);
    gOut.clear();
    int32_t base = memdbgGetTotal();
    char* a = static_cast<char*>(memdbgRealloc(nullptr, 12, "a.cpp", 1));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(memdbgGetTotal() - base, 12);
    memdbgFreePtr(&a, "a.cpp", 2);
    EXPECT_EQ(memdbgGetTotal(), base);
    EXPECT_EQ(gOut, "");
    memdbgSetOutput(nullptr);
}


}  // namespace
