/*
 * Checks two string classes with opposite ways of copying. SharedString copies share one body
 * until one of them changes, so the tests watch share counts and the text of the string left
 * alone. iString copies its text at once and holds a null pointer when empty. Appending a string
 * to itself is tried on both, since source and destination are then the same buffer.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/strings.h"

TEST(SharedString, CopiesShareUntilOneChanges) {
    SharedString source("Clan A");
    SharedString copy(source);
    EXPECT_EQ(source.shareCount(), 2);
    copy.appendText(" wins");
    EXPECT_STREQ(source.text(), "Clan A");
    EXPECT_STREQ(copy.text(), "Clan A wins");
    EXPECT_EQ(source.shareCount(), 1);
    EXPECT_EQ(copy.shareCount(), 1);

    SharedString third(source);
    // Clearing a sharer must detach it from the body, not wipe the text that source still shows.
    third.clear();
    EXPECT_STREQ(source.text(), "Clan A");
    EXPECT_EQ(third.length(), 0);
}

TEST(SharedString, EmptyStringsShareOneBodyThatIsNeverChanged) {
    SharedString a;
    SharedString b;
    EXPECT_EQ(a.text(), b.text());
    a.appendChar('x');
    EXPECT_EQ(a.capacity(), 64);
    EXPECT_STREQ(b.text(), "");
    EXPECT_EQ(SharedString().length(), 0);
}

TEST(SharedString, AppendsGrowInStepsOfSixtyFour) {
    SharedString s(std::string(63, 'a').c_str());
    EXPECT_EQ(s.capacity(), 63);
    s.appendChar('b');
    // The 64th character takes the capacity from 63 to 128, not to 64, which leaves room for the
    // doubling below.
    EXPECT_EQ(s.capacity(), 128);
    EXPECT_EQ(s.length(), 64);
    s.append(s);  // to itself: stays memory-safe and doubles the text
    EXPECT_EQ(s.length(), 128);
    EXPECT_EQ(std::string(s.text()), std::string(63, 'a') + "b" + std::string(63, 'a') + "b");
    EXPECT_EQ(s.capacity(), 128);  // exactly full: no growth needed
}

TEST(SharedString, SubstringCutsAtTheEnd) {
    SharedString s("abcdef");
    struct Case { int first, last; const char* expected; int16_t capacity; };
    // Both ends are inclusive and a last index past the end is cut: 2..100 becomes 2..5, four
    // characters with capacity 5. A last index before the first gives an empty string with
    // capacity 0.
    const Case cases[] = {{2, 100, "cdef", 5}, {3, 2, "", 0}, {1, 1, "b", 2}, {0, 5, "abcdef", 7}};
    for (const Case& c : cases) {
        SharedString part = s.substring(c.first, c.last);
        EXPECT_STREQ(part.text(), c.expected) << c.first << ".." << c.last;
        EXPECT_EQ(part.capacity(), c.capacity) << c.first << ".." << c.last;
    }
}

TEST(SharedString, CompareWithAndWithoutCase) {
    SharedString s("Clan A");
    EXPECT_EQ(s.compare("clan a", false), 0);
    EXPECT_NE(s.compare("clan a", true), 0);
    // With case, 'B' (66) sorts before 'a' (97); without case, b sorts after a.
    EXPECT_LT(SharedString("B").compare("a", true), 0);
    EXPECT_GT(SharedString("B").compare("a", false), 0);
    EXPECT_EQ(SharedString().compare(nullptr, true), 0);
}

TEST(SharedString, FormatIsBoundedByTheScratchSize) {
    SharedString s;
    s.format(80, "Turn %d of %s", 3, "game");
    EXPECT_STREQ(s.text(), "Turn 3 of game");
    EXPECT_EQ(s.capacity(), s.length());
    std::string longName(1000, 'n');
    s.format(80, "Player %s joined", longName.c_str());
    // The size of 80 includes the terminator, so 79 characters remain: 7 for "Player " and 72 of
    // the name.
    EXPECT_EQ(s.length(), 79);
    EXPECT_EQ(std::string(s.text()), "Player " + std::string(72, 'n'));
}

TEST(SharedString, LengthIsCutAtTheSixteenBitLimit) {
    std::string huge(40000, 'z');
    SharedString s(huge.c_str());
    EXPECT_EQ(s.length(), SharedString::kMaxLength);
    // A string at its limit drops appended text and keeps its length.
    s.appendText("more");
    EXPECT_EQ(s.length(), SharedString::kMaxLength);
}

TEST(IString, CopiesAreDeepAndEmptyHasNoText) {
    iString a;
    EXPECT_EQ(a.text(), nullptr);
    a.assignText("");
    EXPECT_EQ(a.text(), nullptr);
    a.assignText(nullptr);
    EXPECT_EQ(a.length(), 0);
    a.assignText("host");
    iString b(a);
    EXPECT_NE(a.text(), b.text());
    b.appendChar('!');
    // Five characters become ten, with the source text lying in the buffer that has to grow.
    b.append(b);
    EXPECT_STREQ(b.text(), "host!host!");
    EXPECT_EQ(b.length(), 10);
    EXPECT_STREQ(a.text(), "host");
    a.assign(a);
    EXPECT_STREQ(a.text(), "host");
    a.assign(iString());
    EXPECT_EQ(a.text(), nullptr);
}
