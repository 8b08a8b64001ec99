// The one-line text editor on the tiny test font (3 x 4 glyphs, 4 pixels a character; the
// caret "|" is a full box, 4 wide).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "VRK/font.h"
#include "core/colortables.h"
#include "platform/systime.h"
#include "tests/ui/uifixture.h"
#include "ui/textentry.h"

namespace {

// The base set-up has to run first, since it loads the font that is then selected here.
class TextEntry : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        fontSet(kFontId);
    }
};

constexpr int kLeft = kKeyLeft;
constexpr int kHome = kKeyHome;
constexpr int kEnd = kKeyEnd;
constexpr int kBack = kKeyBackspace;
constexpr int kDel = kKeyDelete;
constexpr int kEnter = kKeyEnter;
constexpr int kEsc = kKeyEsc;
constexpr int kClear = kKeyCtrlX;
// Differs from the 1 that the canvases are filled with, so a picture tells text and caret (5) from
// untouched background (1).
constexpr Pixel kInk = 5;

/** A field over the whole canvas (one line of the font), background saved and activated. */
std::unique_ptr<TextEntryField> openField(Canvas& canvas, char* string, int16_t capacity, int mode = 0) {
    // The field draws straight into the canvas's pixels and Enter writes into the caller's string,
    // so both must outlive the field that is returned.
    auto field = std::make_unique<TextEntryField>(BufferTarget(canvas.pixels(), canvas.width(), canvas.height()),
                                                  string, capacity, 0, 0, canvas.width(), canvas.height(), kInk,
                                                  kFontId);
    field->setMode(mode);
    // Saved while the canvas holds nothing but its fill. The drawing tests expect that fill back
    // in the gaps between glyphs and where the caret has gone out, which a later save could not
    // give them.
    field->saveBackground();
    field->activate();
    return field;
}

// Runs each row on a fresh canvas, string and field, sends the keys in order and then compares
// four results. The owner's string differs from its initial text in the Enter row alone: typing
// edits the field's own text, Esc drops that edit and Enter copies it out.
TEST_F(TextEntry, KeySequences) {
    const struct {
        const char* what;
        const char* initial;
        int mode;
        // Counts the terminating zero: 4 leaves room for "abc" and refuses the 'd', and 5 cuts
        // "abcdefgh" to "abcd".
        int16_t capacity;
        // Limits the text together with its caret, at 4 pixels each. A width of 16 holds "abc" and
        // the caret (12 + 4), while "abcd" would need 20 and its last key is refused.
        int32_t width;
        // The first key matters. A letter, Backspace or Delete that comes first acts on the whole
        // text, so 'x' turns "abc" into "x"; a cursor key that comes first ends this, so Left and
        // then 'x' gives "abxc".
        std::vector<int> keys;
        const char* string;  // the owner's string afterwards
        const char* shown;   // what the field shows
        // Counted in characters and starting at the end of the text: in "abc" Left moves it from 3
        // to 2, and the inserted 'x' takes it back to 3. Esc restores the text but leaves the
        // caret at 2, where the typing had put it.
        int caret;
        bool active;
    } cases[] = {
        {"first key replaces all", "abc", 0, 10, 40, {'x'}, "abc", "x", 1, true},
        {"Left then a letter", "abc", 0, 10, 40, {kLeft, 'x'}, "abc", "abxc", 3, true},
        {"Home then a letter", "abc", 0, 10, 40, {kHome, 'x'}, "abc", "xabc", 1, true},
        {"Backspace first clears", "abc", 0, 10, 40, {kBack}, "abc", "", 0, true},
        {"Backspace after End", "abc", 0, 10, 40, {kEnd, kBack}, "abc", "ab", 2, true},
        {"Backspace at 0", "abc", 0, 10, 40, {kHome, kBack}, "abc", "abc", 0, true},
        {"Delete first clears", "abc", 0, 10, 40, {kDel}, "abc", "", 0, true},
        {"Delete after Home", "abc", 0, 10, 40, {kHome, kDel}, "abc", "bc", 0, true},
        {"Delete at the end", "abc", 0, 10, 40, {kEnd, kDel}, "abc", "abc", 3, true},
        {"24 clears", "abc", 0, 10, 40, {kEnd, kClear}, "abc", "", 0, true},
        {"Right stops at the end", "abc", 0, 10, 40, {kHome, 333, 333, 333, 333}, "abc", "abc", 3, true},
        {"Insert does nothing", "abc", 0, 10, 40, {338}, "abc", "abc", 3, true},
        {"Esc reverts", "abc", 0, 10, 40, {'x', 'y', kEsc}, "abc", "abc", 2, false},
        {"Enter commits", "abc", 0, 10, 40, {'x', 'y', kEnter}, "xy", "xy", 2, false},
        {"digits refuse letters", "12", 1, 10, 40, {kEnd, 'a', '3'}, "12", "123", 3, true},
        {"hex digits", "12", 2, 10, 40, {kEnd, 'g', 'F', 'a'}, "12", "12Fa", 4, true},
        {"no spaces", "ab", 3, 10, 40, {kEnd, ' ', 'c'}, "ab", "abc", 3, true},
        {"another mode takes any text", "ab", 12, 10, 40, {kEnd, ' ', 'c'}, "ab", "ab c", 4, true},
        {"capacity - 1 characters", "abc", 0, 4, 40, {kEnd, 'd'}, "abc", "abc", 3, true},
        {"text and caret fit exactly", "ab", 0, 10, 16, {kEnd, 'c'}, "ab", "abc", 3, true},
        {"the next character is too wide", "abc", 0, 10, 16, {kEnd, 'd'}, "abc", "abc", 3, true},
        {"asterisks", "secret", 4, 10, 40, {kEnd}, "secret", "******", 6, true},
        {"a translated key", "ab", 0, 10, 40, {kEnd, 233}, "ab", "ab\x82", 3, true},
        {"a key without an equivalent", "ab", 0, 10, 40, {kEnd, 129, -1, 400}, "ab", "ab", 2, true},
        {"an over-long string is cut", "abcdefgh", 0, 5, 40, {}, "abcdefgh", "abcd", 4, true},
    };
    for (const auto& c : cases) {
        Canvas canvas(c.width, 4, 1);
        // Larger than any capacity in the table (at most 10), so a commit has room. Being zeroed
        // and filled with at most 15 characters, it also stays terminated.
        char string[16] = {};
        std::strncpy(string, c.initial, sizeof string - 1);
        auto field = openField(canvas, string, c.capacity, c.mode);
        for (int key : c.keys) field->handleKey(key);
        EXPECT_STREQ(string, c.string) << c.what;
        EXPECT_EQ(field->shownText(), c.shown) << c.what;
        EXPECT_EQ(field->caret(), c.caret) << c.what;
        EXPECT_EQ(field->active(), c.active) << c.what;
    }
}

// Checks the return value of handleKey, which tells the caller whether the field used the key, and
// not whether the text changed.
TEST_F(TextEntry, KeysUsedAndUnused) {
    Canvas canvas(40, 4, 1);
    char string[8] = "ab";
    TextEntryField field(BufferTarget(canvas.pixels(), 40, 4), string, 8, 0, 0, 40, 4, kInk, kFontId);
    EXPECT_FALSE(field.handleKey('x')) << "inactive";
    field.activate();
    field.setMode(TextEntryField::kDigits);
    EXPECT_TRUE(field.handleKey('x')) << "a refused character still counts as used";
    EXPECT_FALSE(field.handleKey(-1));
    EXPECT_FALSE(field.handleKey(7));
    EXPECT_FALSE(field.handleKey(1000));
    // Insert changes nothing, as the table above shows, and yet counts as used, unlike the three
    // codes before it.
    EXPECT_TRUE(field.handleKey(338));
}

TEST_F(TextEntry, TranslationSamples) {
    const struct {
        // The pairs cover three outcomes: a code that is replaced (233 becomes 130, the "\x82" of
        // the key table above), a code without an equivalent, which gives 0, and codes such as 65
        // and 300 that come back unchanged.
        int32_t key, code;
    } cases[] = {{131, 159}, {182, 20}, {233, 130}, {253, 212}, {128, 0}, {255, 0}, {65, 65}, {300, 300}};
    for (const auto& c : cases) EXPECT_EQ(TranslateEntryKey(c.key), c.code) << c.key;
}

TEST_F(TextEntry, DrawsWhiteUntilTheFirstKeyThenInkWithTheCaret) {
    Canvas canvas(24, 4, 1);
    char string[8] = "ab";
    auto entry = openField(canvas, string, 8);
    TextEntryField& field = *entry;
    EXPECT_EQ(canvas.at(0, 0), gColorWhite) << "the whole text is marked for replacement";
    // Column 3 is the gap after the first glyph, which covers columns 0 to 2; column 8 is where
    // the caret would start after two characters of 4 pixels.
    EXPECT_EQ(canvas.at(3, 0), 1) << "the glyph gap shows the background";
    EXPECT_EQ(canvas.at(8, 0), 1) << "no caret yet";
    field.handleKey(kEnd);
    // Glyphs in columns 0 to 2 and 4 to 6, the caret's ink in 8 to 10, then background up to
    // column 23. The four rows are equal because these letters and the caret are full boxes.
    const std::string row = "555155515551111111111111";
    EXPECT_EQ(canvas.picture(), row + "\n" + row + "\n" + row + "\n" + row) << "ink, and the caret after the text";
}

TEST_F(TextEntry, MaskedTextShowsAsterisksWithTheCaretAfterTheLast) {
    Canvas canvas(32, 4, 1);
    char string[8] = "abcdef";
    auto field = openField(canvas, string, 8, TextEntryField::kMasked);
    field->handleKey(kEnd);
    EXPECT_EQ(field->shownText(), "******");
    // Six characters of 4 pixels end at column 24, where the caret starts; column 28 lies just
    // past the caret's cell.
    EXPECT_EQ(canvas.at(24, 0), kInk) << "the caret after six characters";
    EXPECT_EQ(canvas.at(28, 0), 1);
}

TEST_F(TextEntry, TheCaretBlinksEvery500MsOfTheClockWhileKeysArrive) {
    Canvas canvas(24, 4, 1);
    char string[8] = "ab";
    auto entry = openField(canvas, string, 8);
    TextEntryField& field = *entry;
    sysClockAdvance(499);
    // The key -1 enters no text, but handling it still compares the clock with the last blink. At
    // 499 ms the caret stays hidden, and one millisecond later the same key shows it.
    field.handleKey(-1);
    EXPECT_FALSE(field.caretShown());
    EXPECT_EQ(canvas.at(8, 0), 1);
    sysClockAdvance(1);
    field.handleKey(-1);
    EXPECT_TRUE(field.caretShown());
    EXPECT_EQ(canvas.at(8, 0), kInk);
    // A full period passes without a redraw; the caret goes out only with the next call of
    // handleKey.
    sysClockAdvance(500);
    EXPECT_EQ(canvas.at(8, 0), kInk) << "no blink without a key";
    field.handleKey(-1);
    EXPECT_FALSE(field.caretShown());
    EXPECT_EQ(canvas.at(8, 0), 1);
    field.deactivate();
    EXPECT_EQ(canvas.at(0, 0), kInk) << "inactive text in the field's colour";
}

TEST_F(TextEntry, TheFieldIsCentredDownAndKeepsToItsWidth) {
    Canvas canvas(12, 8, 1);
    char string[8] = "abcdefg";
    // The box is 8 high and the font 4, so the text starts at (8 - 4) / 2 = 2 and ends at 6. Its
    // width of 8 holds two of the seven characters, in columns 2 to 4 and 6 to 8.
    TextEntryField field(BufferTarget(canvas.pixels(), 12, 8), string, 8, 2, 0, 8, 8, kInk, kFontId);
    EXPECT_EQ(field.area().left, 2);
    EXPECT_EQ(field.area().top, 2);
    EXPECT_EQ(field.area().bottom, 6);
    field.draw(false);
    EXPECT_EQ(canvas.picture(),
              "111111111111\n"
              "111111111111\n"
              "115551555111\n"
              "115551555111\n"
              "115551555111\n"
              "115551555111\n"
              "111111111111\n"
              "111111111111");
}

}  // namespace
