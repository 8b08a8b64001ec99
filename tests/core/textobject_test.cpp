/*
 * Checks the text object format by writing objects to a file and reading them back, and by feeding
 * the reader short hand-written texts. Fields are looked up by name through structures, and object
 * references travel as numbered pointers, so shared and cyclic links come back as the same
 * objects. Faults come in two kinds: fatal ones end the program, which the tests catch as a
 * ProgramExit, and warnings leave a message while reading goes on. Tests that write files first
 * create a scratch folder, and those that expect a fatal end first create an ExitCatcher.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/enums.h"
#include "core/registry.h"
#include "core/textobject.h"
#include "tests/support/exitcatch.h"
#include "tests/support/scratch.h"

namespace {

/** A persistent test class with a name, numbers, enums and two references. */
class TextNode : public TextFileObject {
public:
    static uint16_t sClassId;
    uint16_t getClassId() const override { return sClassId; }
    void readBinary(BinaryObjectReader&) override {}
    void writeBinary(BinaryObjectWriter&) override {}
    // The names and kinds asked for here must match what writeText puts out, because a field that
    // is not found reads as zero or empty instead of raising an error.
    void readText(TextStructure& s) override {
        name = s.getString("name").text();
        s.getInt("count", &count);
        orders = s.getEnum("orders", gOrdersEnum);
        state = s.getEnum("state", gStateEnum);
        unitType = s.getEnum("unit_type", gUnitTypeEnum);
        active = s.getBool("active");
        SmartPointer where = s.getStructure("where");
        // A text without this structure gives a null pointer; x and y then keep their values.
        if (where.isNotNull()) {
            x = where.as<TextStructure>()->getIntOrZero("x");
            y = where.as<TextStructure>()->getIntOrZero("y");
        }
        next = s.getPointer("next");
        other = s.getPointer("other");
    }
    void writeText(TextObjectWriter& w) override {
        w.writeString("name", name.c_str());
        w.writeInt("count", count);
        w.writeEnum("orders", gOrdersEnum, orders);
        w.writeEnum("state", gStateEnum, state);
        w.writeEnum("unit_type", gUnitTypeEnum, unitType);
        w.writeBool("active", active);
        // The calls up to endStructure write into the nested block, so x and y must stay between
        // the two to be found by readText.
        w.beginStructure("where");
        w.writeInt("x", x);
        w.writeInt("y", y);
        w.endStructure();
        w.writePointer("next", next);
        w.writePointer("other", other);
    }
    std::string name;
    int32_t count = 0, x = 0, y = 0;
    int16_t orders = 0, state = 0, unitType = 0;
    bool active = false;
    SmartPointer next, other;
};
uint16_t TextNode::sClassId;
// Registered during static initialisation, so the class name and its factory are in place before a
// test runs and the reader can create a TextNode from the type name in the text.
QELRegisterClass gTextNodeClass("TextNode", &TextNode::sClassId, NewObjectOf<TextNode>);

// Reads in binary mode, so line ends are compared exactly as written. A file that cannot be opened
// gives an empty string.
std::string readAll(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::string s;
    // c is an int so that EOF stays distinct from a byte of 0xFF.
    for (int c; f && (c = std::fgetc(f)) != EOF;) s += char(c);
    if (f) std::fclose(f);
    return s;
}

TEST(TextObjectFormat, NestedObjectsAndReferencesReadBackEqual) {
    ScratchDir scratch;
    SmartPointer first(new TextNode), second(new TextNode);
    auto* a = first.as<TextNode>();
    auto* b = second.as<TextNode>();
    // A quote, a backslash and a line break would each end or distort a quoted string if written
    // unescaped.
    a->name = "Quote \" back\\slash\nline";
    a->count = -12;
    a->orders = 25;
    a->state = 39;
    a->unitType = 91;
    a->active = true;
    a->x = 3;
    a->y = 4;
    a->next = second;
    b->name = "second";
    b->other = first;  // a cycle back to the first object
    a->other = second;  // the same object referenced twice
    {
        TextObjectWriter w;
        ASSERT_TRUE(w.open("nodes.txt"));
        // Only the first object is handed over; the second reaches the file through the references
        // that the first one writes.
        w.writePointer("root", first);
        EXPECT_TRUE(w.close());
    }
    std::string text = readAll("nodes.txt");
    EXPECT_NE(text.find("orders = ORDER_PURSUE"), std::string::npos) << text;
    EXPECT_NE(text.find("state = STATE_WAIT_PATH"), std::string::npos);
    EXPECT_NE(text.find("unit_type = ALNTANK"), std::string::npos);
    EXPECT_NE(text.find("active = true"), std::string::npos);

    TextObjectReader r;
    ASSERT_TRUE(r.open("nodes.txt"));
    SmartPointer root = r.topLevel()->getPointer("root");
    auto* ra = root.as<TextNode>();
    ASSERT_NE(ra, nullptr);
    EXPECT_EQ(ra->name, a->name);
    EXPECT_EQ(ra->count, -12);
    EXPECT_EQ(ra->orders, 25);
    EXPECT_EQ(ra->state, 39);
    EXPECT_EQ(ra->unitType, 91);
    EXPECT_TRUE(ra->active);
    EXPECT_EQ(ra->x, 3);
    EXPECT_EQ(ra->y, 4);
    auto* rb = ra->next.as<TextNode>();
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->name, "second");
    // Compares addresses, not contents: the reference back to the root must yield the object
    // already being read, not a second copy.
    EXPECT_EQ(rb->other.get(), root.get());
    EXPECT_EQ(ra->other.get(), rb);
    EXPECT_EQ(rb->next.get(), nullptr);
    r.close();
    // break the cycle so that both objects go
    ra->next.release();
    ra->other.release();
    b->other.release();
    a->next.release();
    a->other.release();
}

TEST(TextObjectFormat, FieldsAreFoundInAnyOrderAndCaseOnce) {
    const char text[] = "b = 2 // a comment\nA = 1\nsub { z = 9 inner { q = 1 } }\nflag = TrUe\nword = x\n";
    TextObjectReader r;
    r.openText(text, sizeof text - 1);
    TextStructure* top = r.topLevel();
    // Finding A means passing over b, which must stay available for the next request.
    EXPECT_EQ(top->getIntOrZero("a"), 1);
    EXPECT_EQ(top->getIntOrZero("B"), 2);
    EXPECT_EQ(top->getIntOrZero("b"), 0);  // asked for twice: found once
    EXPECT_TRUE(top->getBool("flag"));
    // A word other than true reads as false without an error, whereas a number in its place is
    // fatal, as a later test shows.
    EXPECT_FALSE(top->getBool("word"));
    SmartPointer sub = top->getStructure("sub");
    ASSERT_TRUE(sub.isNotNull());
    EXPECT_EQ(sub.as<TextStructure>()->getIntOrZero("z"), 9);
    EXPECT_EQ(top->getIntOrZero("missing"), 0);
    EXPECT_EQ(top->getString("missing").length(), 0);
}

TEST(TextObjectFormat, EmptyTablesWriteUnknownAndReadZero) {
    ScratchDir scratch;
    EnumsSortedByName empty(1);
    {
        TextObjectWriter w;
        ASSERT_TRUE(w.open("e.txt"));
        w.writeEnum("sound", empty, 3);
        // 99 has no name in the orders table, so it is written as UNKNOWN, just like a value
        // looked up in an empty table.
        w.writeEnum("orders", gOrdersEnum, 99);
        EXPECT_TRUE(w.close());
    }
    EXPECT_EQ(readAll("e.txt"), "sound = UNKNOWN\norders = UNKNOWN\n");
    TextObjectReader r;
    ASSERT_TRUE(r.open("e.txt"));
    EXPECT_EQ(r.topLevel()->getEnum("sound", empty), 0);
}

/** Malformed texts end the program with the located message. */
TEST(TextObjectFormat, MalformedTextEndsWithItsLocatedMessage) {
    ExitCatcher exits;
    struct Case {
        const char* text;
        const char* field;
        std::string message;
    };
    // The last line of a message repeats the source line with stars over the part before the
    // fault. For "  abc = ?" the question mark is in column 9, so eight stars precede it. In "a =
    // 12abc b = 1" the number ends after 12 and abc is taken as the next field name, so the fault
    // is the b in column 11, where an =, { or < should follow.
    const Case cases[] = {
        {"  abc = ?\n", "abc",
         "Error in line 1, column 9:\n  abc = ?\nExpecting a number or string\n********?\n"},
        {"a = -\n", "a", "Error in line 1, column 6:\na = -\nExpecting a number or string\n*****\n"},
        {"a = 12abc b = 1\n", "zzz",
         "Error in line 1, column 11:\na = 12abc b = 1\nExpecting {, =, or <\n**********b = 1\n"},
        {"a = 1 / b = 2\n", "zzz", "Error in line 1, column 7:\na = 1 / b = 2\nExpected a letter\n******/ b = 2\n"},
    };
    for (const Case& c : cases) {
        TextObjectReader r;
        r.openText(c.text, std::strlen(c.text));
        try {
            // The field zzz does not exist, so asking for it drives the reader past the valid a to
            // the fault behind it.
            r.topLevel()->getIntOrZero(c.field);
            // Reached only if the reader accepted the malformed text.
            ADD_FAILURE() << c.text;
        } catch (const ProgramExit& e) {
            EXPECT_EQ(e.code, kTextObjectFatalCode);
            EXPECT_EQ(TextObjectLastMessage(), c.message) << c.text;
        }
    }
    TextObjectReader r;
    const char text[] = "flag = 1\n";
    r.openText(text, sizeof text - 1);
    try {
        r.topLevel()->getBool("flag");
        ADD_FAILURE();
    } catch (const ProgramExit&) {
        EXPECT_NE(TextObjectLastMessage().find("Expecting a word"), std::string::npos);
    }
}

TEST(TextObjectFormat, WarningsLetReadingGoOn) {
    // The pointer closes with } instead of >, and the quote is never closed. Index 0 reads as a
    // null pointer, and the open string ends at the line break, so r on the next line is still
    // found.
    const char text[] = "p < index = 0 }\nq = \"open\nr = 3\n";
    TextObjectReader r;
    r.openText(text, sizeof text - 1);
    EXPECT_TRUE(r.topLevel()->getPointer("p").isNull());
    EXPECT_NE(TextObjectLastMessage().find("Expecting an '>'"), std::string::npos);
    EXPECT_STREQ(r.topLevel()->getString("q").text(), "open");
    EXPECT_NE(TextObjectLastMessage().find("Expecting an end quote"), std::string::npos);
    EXPECT_EQ(r.topLevel()->getIntOrZero("r"), 3);
}

TEST(TextObjectFormat, AStrayBraceEndsTheTopLevel) {
    const char text[] = "a = 1 } b = 2\n";
    TextObjectReader r;
    r.openText(text, sizeof text - 1);
    // b is asked for first, so the reader runs into the brace and stops there; a, passed on the
    // way, must still be found afterwards.
    EXPECT_EQ(r.topLevel()->getIntOrZero("b"), 0);
    EXPECT_EQ(r.topLevel()->getIntOrZero("a"), 1);
}

TEST(TextObjectFormat, PointerIndexesMustNameKnownObjects) {
    ExitCatcher exits;
    // Each text pairs with the message at the same position: an index not seen before and given no
    // type, a class that is not registered, and a registered class without an object body.
    const char* const texts[] = {"p < index = 2 >", "p < index = 1 type = \"NoSuchClass\" object { } >",
                                 "p < index = 1 type = \"TextNode\" >"};
    const char* const messages[] = {"Index refers to unknown object", "Unknown type", "No Object structure."};
    for (int i = 0; i < 3; ++i) {
        TextObjectReader r;
        r.openText(texts[i], std::strlen(texts[i]));
        EXPECT_THROW(r.topLevel()->getPointer("p"), ProgramExit);
        EXPECT_NE(TextObjectLastMessage().find(messages[i]), std::string::npos) << texts[i];
    }
}

TEST(TextObjectFormat, DeepNestingIsRefused) {
    ExitCatcher exits;
    std::string text;
    // Opens five levels more than the limit; the search for the absent x makes the reader descend
    // through them.
    for (int i = 0; i < kMaxTextNesting + 5; ++i) text += "a { ";
    TextObjectReader r;
    r.openText(text.data(), text.size());
    EXPECT_THROW(r.topLevel()->getIntOrZero("x"), ProgramExit);
}

TEST(TextObjectFormat, StructuresOutliveTheirReader) {
    const char text[] = "s { a = 1 b = 2 }\n";
    // Declared outside the block so that it still holds the structure once the reader is
    // destroyed.
    SmartPointer s;
    {
        TextObjectReader r;
        r.openText(text, sizeof text - 1);
        s = r.topLevel()->getStructure("s");
        EXPECT_EQ(s.as<TextStructure>()->getIntOrZero("a"), 1);
    }
    // b was not asked for while the reader lived, so it is now reported as missing, with value 0,
    // instead of being read from a reader that is gone.
    EXPECT_EQ(s.as<TextStructure>()->getIntOrZero("b"), 0);
}

}  // namespace
