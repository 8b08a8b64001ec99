/*
 * Checks the numbering of registered classes, the binary object stream in both directions, and
 * data files served from memory. Two small persistent classes are the payload: writeStream writes
 * them to a scratch file, and tests compare the raw bytes or read them back, while damaged streams
 * are built by hand and opened from memory. An object gets the next index when it is first met and
 * is only an index after that. Graphs with a cycle have to be broken before a test ends, by
 * breakCycles for objects that were read and by hand for those that were written.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/objectstream.h"
#include "core/registry.h"
#include "tests/support/scratch.h"

namespace {

/** A persistent test node: three plain fields and two references. */
class TestNode : public TextFileObject {
public:
    // Starts at 0 by constant initialization, before gRegisterNode is constructed and hands its
    // address to the registry, so the id stored there is not overwritten later.
    static inline uint16_t sClassId = 0;
    uint16_t getClassId() const override { return sClassId; }
    // Reads in the exact order of writeBinary, since the stream carries no field names: 4 + 2 + 1
    // bytes of plain fields, then the two references.
    void readBinary(BinaryObjectReader& reader) override {
        value = reader.readLongValue();
        small = reader.readShortValue();
        reader.readByte(&flag);
        // This recurses into the referenced object. In a cycle the object returned can still be in
        // the middle of its own readBinary, so only its pointer may be kept here.
        first = reader.readObject();
        second = reader.readObject();
    }
    void writeBinary(BinaryObjectWriter& writer) override {
        writer.writeLong(value);
        writer.writeShort(small);
        writer.writeByte(flag);
        writer.writeObject(first);
        writer.writeObject(second);
    }
    void readText(TextStructure&) override {}
    void writeText(TextObjectWriter&) override {}

    int32_t value = 0;
    int16_t small = 0;
    uint8_t flag = 0;
    SmartPointer first;
    SmartPointer second;
};

/** A persistent test object with a counted run of bytes. */
class TestBlob : public TextFileObject {
public:
    static inline uint16_t sClassId = 0;
    uint16_t getClassId() const override { return sClassId; }
    void readBinary(BinaryObjectReader& reader) override {
        uint16_t count;
        reader.readShort(&count);
        // The count comes from the stream, so it is checked against the bytes left before the
        // vector grows. A count of 0xFFFF with three bytes left sets BadCount and leaves the
        // vector empty.
        if (!reader.checkCount(count, 1)) return;
        bytes.resize(count);
        reader.read(bytes.data(), count);
    }
    void writeBinary(BinaryObjectWriter& writer) override {
        writer.writeShort(int32_t(bytes.size()));
        writer.write(bytes.data(), bytes.size());
    }
    void readText(TextStructure&) override {}
    void writeText(TextObjectWriter&) override {}

    std::vector<uint8_t> bytes;
};

// Hands over the name that decides the id, the variable that receives it and a factory for new
// objects.
QELRegisterClass gRegisterNode("TestNode", &TestNode::sClassId, NewObjectOf<TestNode>);
QELRegisterClass gRegisterBlob("TestBlob", &TestBlob::sClassId, NewObjectOf<TestBlob>);

TestNode* node(SmartObject* object) { return dynamic_cast<TestNode*>(object); }

TestNode* newNode(int32_t value) {
    auto* made = new TestNode;
    made->value = value;
    made->small = int16_t(-value);
    made->flag = uint8_t(value);
    return made;
}

/** Writes a stream to a scratch file through the function and returns its bytes. */
std::vector<uint8_t> writeStream(const std::function<void(BinaryObjectWriter&)>& body) {
    BinaryObjectWriter writer;
    EXPECT_TRUE(writer.open("stream.bin"));
    body(writer);
    // Closing before the read matters twice: buffered bytes reach the file, and the file indexes
    // of the written objects go back to 0.
    EXPECT_TRUE(writer.close());
    std::ifstream in("stream.bin", std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/** Breaks the references of every node the reader made, so cycles do not outlive a test. */
void breakCycles(BinaryObjectReader& reader) {
    for (int i = 0; i < reader.objectCount(); ++i) {
        if (TestNode* n = node(reader.objectAt(i))) {
            n->first.release();
            n->second.release();
        }
    }
}

}  // namespace

// Upper case sorts before lower case in byte order, so UNITINFO comes ahead of UnitValues ('N' is
// 0x4E, 'n' is 0x6E) and they get 5 and 6. Ids run from 1 without gaps, which leaves 0 and 7
// unused.
TEST(ClassRegistry, IdsFollowTheByteOrderOfNamesWhateverTheRegistrationOrder) {
    const char* names[] = {"UnitValues", "AirPath", "UNITINFO", "GroundPath", "Complex", "BuilderPath"};
    const uint16_t expected[] = {6, 1, 5, 4, 3, 2};
    for (int rotation = 0; rotation < 6; ++rotation) {
        RegisterArray registry;
        uint16_t ids[6] = {};
        for (int i = 0; i < 6; ++i) {
            // Starts the additions at a different name in each round. With rotation 1, AirPath
            // goes in first and UnitValues last, yet the ids must match those of rotation 0.
            int k = (i + rotation) % 6;
            registry.add(names[k], &ids[k], nullptr);
        }
        for (int k = 0; k < 6; ++k) EXPECT_EQ(ids[k], expected[k]) << names[k] << " rotation " << rotation;
        EXPECT_STREQ(registry.findById(5)->name(), "UNITINFO");
        EXPECT_EQ(registry.findById(0), nullptr);
        EXPECT_EQ(registry.findById(7), nullptr);
        EXPECT_EQ(registry.findByName("unitinfo"), nullptr);
    }
}

TEST(ClassRegistry, StaticRegistrationsAreCompleteBeforeTestsRun) {
    ASSERT_NE(FindRegisteredClassByName("TestNode"), nullptr);
    EXPECT_EQ(FindRegisteredClass(TestNode::sClassId), FindRegisteredClassByName("TestNode"));
    EXPECT_LT(TestBlob::sClassId, TestNode::sClassId);
}

TEST(BinaryObjectStream, NullIsTwoZeroBytesAndARepeatedObjectIsWrittenOnce) {
    ScratchDir dir;
    SmartPointer a(newNode(0x11223344));
    std::vector<uint8_t> bytes = writeStream([&](BinaryObjectWriter& w) {
        w.writeObject(nullptr);
        w.writeObject(a);
        w.writeObject(a);
    });
    const uint8_t id = uint8_t(TestNode::sClassId);
    std::vector<uint8_t> expected = {0, 0,                    // null
                                     1, 0, id, 0,             // new object 1 and its class
                                     0x44, 0x33, 0x22, 0x11,  // value
                                     0xBC, 0xCC, 0x44,        // small (-0x3344), flag
                                     0, 0, 0, 0,              // its two null references
                                     1, 0};                   // the same object again
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(a.as<TestNode>()->fileIndex(), 0);
}

TEST(BinaryObjectStream, GraphWithSharedReferencesAndACycleReadsBackEqual) {
    ScratchDir dir;
    SmartPointer root(newNode(1));
    SmartPointer a(newNode(2));
    SmartPointer b(newNode(3));
    SmartPointer blob(new TestBlob);
    blob.as<TestBlob>()->bytes = {9, 8, 7};
    root.as<TestNode>()->first = a;
    root.as<TestNode>()->second = b;
    a.as<TestNode>()->first = b;      // shared
    b.as<TestNode>()->first = root;   // cycle
    b.as<TestNode>()->second = blob;
    writeStream([&](BinaryObjectWriter& w) {
        // The walk is depth first: root is 1, a is 2, b is 3 and is reached through a, then blob
        // is 4. The references from b to root and from root to b are written as the bare indexes 1
        // and 3, and the final blob as 4.
        w.writeObject(root);
        w.writeObject(blob);
    });

    BinaryObjectReader reader;
    ASSERT_TRUE(reader.open("stream.bin"));
    SmartPointer readRoot(reader.readObject());
    SmartPointer readBlob(reader.readObject());
    ASSERT_FALSE(reader.hasError());
    EXPECT_EQ(reader.remaining(), 0u);
    EXPECT_EQ(reader.objectCount(), 4);
    TestNode* r = node(readRoot);
    ASSERT_NE(r, nullptr);
    TestNode* ra = node(r->first);
    TestNode* rb = node(r->second);
    ASSERT_TRUE(ra && rb);
    EXPECT_EQ(r->value, 1);
    EXPECT_EQ(r->small, -1);
    EXPECT_EQ(ra->value, 2);
    EXPECT_EQ(rb->value, 3);
    EXPECT_EQ(rb->flag, 3);
    EXPECT_EQ(ra->first.get(), rb);
    EXPECT_EQ(rb->first.get(), r);
    EXPECT_EQ(rb->second.get(), readBlob.get());
    EXPECT_EQ(dynamic_cast<TestBlob*>(readBlob.get())->bytes, (std::vector<uint8_t>{9, 8, 7}));

    breakCycles(reader);
    // The written originals still form a ring, root to b to root, which the reader knows nothing
    // of. Dropping this one link lets them all be freed.
    b.as<TestNode>()->first.release();
}

TEST(BinaryObjectStream, CloseResetsIndexesAndTheNextFileNumbersFromOne) {
    ScratchDir dir;
    SmartPointer a(newNode(1));
    SmartPointer b(newNode(2));
    BinaryObjectWriter writer;
    ASSERT_TRUE(writer.open("one.bin"));
    writer.writeObject(a);
    writer.writeObject(b);
    // An index is assigned on the first write and stays on the object while the writer is open; it
    // is how a repeat is recognised.
    EXPECT_EQ(b.as<TestNode>()->fileIndex(), 2);
    ASSERT_TRUE(writer.close());
    EXPECT_EQ(a.as<TestNode>()->fileIndex(), 0);
    EXPECT_EQ(b.as<TestNode>()->fileIndex(), 0);
    ASSERT_TRUE(writer.open("two.bin"));
    writer.writeObject(b);
    EXPECT_EQ(b.as<TestNode>()->fileIndex(), 1);
    EXPECT_TRUE(writer.close());
}

TEST(BinaryObjectStream, CopyMadeDuringASaveIsANewObjectOnReading) {
    ScratchDir dir;
    SmartPointer a(newNode(5));
    writeStream([&](BinaryObjectWriter& w) {
        w.writeObject(a);
        // The source already carries index 1 at this point. If the copy constructor carried it
        // over, the writer would take the copy for a repeat and the value 6 would be lost.
        SmartPointer copy(new TestNode(*a.as<TestNode>()));
        EXPECT_EQ(copy.as<TestNode>()->fileIndex(), 0);
        copy.as<TestNode>()->value = 6;
        w.writeObject(copy);
    });
    BinaryObjectReader reader;
    ASSERT_TRUE(reader.open("stream.bin"));
    SmartPointer first(reader.readObject());
    SmartPointer second(reader.readObject());
    ASSERT_FALSE(reader.hasError());
    ASSERT_NE(first.get(), second.get());
    EXPECT_EQ(node(first)->value, 5);
    EXPECT_EQ(node(second)->value, 6);
}

TEST(BinaryObjectStream, EveryTruncationIsRefusedWithAnError) {
    ScratchDir dir;
    SmartPointer root(newNode(1));
    SmartPointer blob(new TestBlob);
    blob.as<TestBlob>()->bytes = {1, 2, 3, 4};
    root.as<TestNode>()->first = blob;
    root.as<TestNode>()->second = root;  // a cycle back to itself
    std::vector<uint8_t> bytes = writeStream([&](BinaryObjectWriter& w) { w.writeObject(root); });
    // The bytes are in hand, so the link from root to itself can go; otherwise root would hold its
    // own last reference and never be freed.
    root.as<TestNode>()->second.release();
    // The whole stream is 23 bytes: 11 for the root up to its references, 10 for the blob and 2
    // for the last index. The prefixes tried run from 0 to 22 bytes, and the longest lacks only
    // the final byte.
    for (size_t length = 0; length < bytes.size(); ++length) {
        BinaryObjectReader reader;
        ASSERT_TRUE(reader.openMemory(bytes.data(), length));
        EXPECT_EQ(reader.readObject(), nullptr) << length;
        EXPECT_TRUE(reader.hasError()) << length;
        breakCycles(reader);
    }
}

TEST(BinaryObjectStream, DamagedStreamsAreRefusedWithTheirFault) {
    const uint8_t node = uint8_t(TestNode::sClassId);
    const uint8_t blob = uint8_t(TestBlob::sClassId);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        StreamError error;
    };
    // A new object must carry the next free index. At the start that is 1, so 2 is refused; inside
    // object 1 it is 2, so 3 is refused. The count case announces 0xFFFF bytes and supplies three.
    const Case cases[] = {
        {"unregistered class id", {1, 0, 0xFF, 0x7F}, StreamError::BadClassId},
        {"class id 0", {1, 0, 0, 0}, StreamError::BadClassId},
        {"index beyond the next new object", {2, 0}, StreamError::BadIndex},
        {"nested index beyond the next", {1, 0, node, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0}, StreamError::BadIndex},
        {"count beyond the stream", {1, 0, blob, 0, 0xFF, 0xFF, 1, 2, 3}, StreamError::BadCount},
        {"empty stream", {}, StreamError::Truncated},
    };
    for (const Case& c : cases) {
        BinaryObjectReader reader;
        ASSERT_TRUE(reader.openMemory(c.bytes.data(), c.bytes.size()));
        EXPECT_EQ(reader.readObject(), nullptr) << c.what;
        EXPECT_EQ(reader.error(), c.error) << c.what;
        EXPECT_EQ(reader.readShortValue(), 0) << c.what;  // the error is sticky
    }
}

TEST(BinaryObjectStream, NestingDepthIsBoundedOnBothSides) {
    // Builds a chain linked through the first references by hand. A level takes 11 bytes: index,
    // class id and 7 zero bytes of fields. A depth of 2 gives 22 bytes and 6 more for three null
    // references, 28 in all.
    auto chain = [](int depth) {
        const uint8_t id = uint8_t(TestNode::sClassId);
        std::vector<uint8_t> bytes;
        for (int i = 1; i <= depth; ++i) {
            bytes.insert(bytes.end(), {uint8_t(i), uint8_t(i >> 8), id, 0, 0, 0, 0, 0, 0, 0, 0});
        }
        bytes.insert(bytes.end(), size_t(depth + 1) * 2, 0);  // the innermost first, then every second
        return bytes;
    };
    for (int depth : {kMaxObjectDepth, kMaxObjectDepth + 1}) {
        std::vector<uint8_t> bytes = chain(depth);
        BinaryObjectReader reader;
        reader.openMemory(bytes.data(), bytes.size());
        SmartPointer top(reader.readObject());
        EXPECT_EQ(reader.hasError(), depth > kMaxObjectDepth) << depth;
        if (depth > kMaxObjectDepth) {
            EXPECT_EQ(reader.error(), StreamError::TooDeep);
        }
    }

    ScratchDir dir;
    SmartPointer top(newNode(0));
    TestNode* last = top.as<TestNode>();
    // With top, this makes kMaxObjectDepth + 1 nested nodes, one more than the writer accepts.
    for (int i = 0; i < kMaxObjectDepth; ++i) {
        last->first = newNode(i);
        last = last->first.as<TestNode>();
    }
    BinaryObjectWriter writer;
    ASSERT_TRUE(writer.open("deep.bin"));
    writer.writeObject(top);
    EXPECT_EQ(writer.error(), StreamError::TooDeep);
    EXPECT_FALSE(writer.close());
}

TEST(BinaryObjectStream, WriteErrorIsStickyAndReportedByClose) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    BinaryObjectWriter writer;
    ASSERT_TRUE(writer.open("/dev/full"));
    std::vector<uint8_t> block(1 << 16, 0xAB);
    // The device refuses data for lack of space, but buffering may hide this from the first call,
    // so 256 KiB go out before the check.
    for (int i = 0; i < 4; ++i) writer.write(block.data(), block.size());
    EXPECT_TRUE(writer.hasError());
    EXPECT_EQ(writer.write(block.data(), 1), 0);
    EXPECT_FALSE(writer.close());

    BinaryObjectWriter unopened;
    unopened.writeLong(1);
    EXPECT_EQ(unopened.error(), StreamError::NotOpen);
    EXPECT_FALSE(unopened.close());
}

TEST(BinaryObjectStream, ObjectsThatAreNotPersistentAreRefused) {
    ScratchDir dir;
    BinaryObjectWriter writer;
    ASSERT_TRUE(writer.open("x.bin"));
    SmartPointer plain(new SmartObject);
    writer.writeObject(plain);
    EXPECT_EQ(writer.error(), StreamError::NotPersistent);
    EXPECT_FALSE(writer.close());
}

TEST(DataFileInMemory, ReadingOpensTheBytesAndEverythingElseTheHostFile) {
    ScratchDir dir;
    const uint8_t bytes[6] = {0x34, 0x12, 0x78, 0x56, 0x34, 0x12};
    SetDataFileInMemory("memory.dta", bytes, sizeof bytes);
    {
        BinaryObjectReader reader;
        ASSERT_TRUE(reader.open("memory.dta"));
        EXPECT_EQ(reader.remaining(), sizeof bytes);
        EXPECT_EQ(reader.readShortValue(), 0x1234);
        EXPECT_EQ(reader.readLongValue(), 0x12345678);
        EXPECT_FALSE(reader.hasError());
    }
    // Another name, and writing to the same one, reach the host's files.
    EXPECT_EQ(OpenDataFile("other.dta", "rb"), nullptr);
    DataFile* out = OpenDataFile("memory.dta", "wb");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(WriteDataFile("ab", 1, 2, out), 2u);
    EXPECT_EQ(CloseDataFile(out), 0);
    EXPECT_EQ(dir.read("memory.dta"), "ab");
    // Dropped, the name opens the host file again.
    SetDataFileInMemory("memory.dta", nullptr, 0);
    // The write above left a real file of this name. It is removed so that a successful open could
    // only come from the bytes in memory.
    std::remove((dir.path() + "/memory.dta").c_str());
    EXPECT_EQ(OpenDataFile("memory.dta", "rb"), nullptr);
}
