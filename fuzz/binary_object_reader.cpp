// Fuzz target: the binary object reader over arbitrary bytes, with two persistent classes
// that hold plain fields, references (so shared objects and cycles occur) and a counted run.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/objectstream.h"
#include "core/registry.h"

namespace {

// Bounds only the reads started by the entry point's loop; objects nested through references do
// not count towards it.
constexpr int kMaxTopLevelObjects = 64;

class FuzzNode : public TextFileObject {
public:
    static inline uint16_t sClassId = 0;
    uint16_t getClassId() const override { return sClassId; }
    void readBinary(BinaryObjectReader& reader) override {
        value = reader.readLongValue();
        reader.readByte(&flag);
        first = reader.readObject();
        second = reader.readObject();
    }
    void writeBinary(BinaryObjectWriter&) override {}
    void readText(TextStructure&) override {}
    void writeText(TextObjectWriter&) override {}

    int32_t value = 0;
    uint8_t flag = 0;
    SmartPointer first;
    SmartPointer second;
};

class FuzzBlob : public TextFileObject {
public:
    static inline uint16_t sClassId = 0;
    uint16_t getClassId() const override { return sClassId; }
    void readBinary(BinaryObjectReader& reader) override {
        // The cast makes the count unsigned: a stored -1 becomes 65535, which asks checkCount
        // about 131070 bytes.
        uint16_t count = uint16_t(reader.readShortValue());
        // Must come before the resize, so that a refused count allocates nothing; the values and
        // the link are then left unread.
        if (!reader.checkCount(count, sizeof(int16_t))) return;
        values.resize(count);
        for (int16_t& v : values) reader.readShort(&v);
        link = reader.readObject();
    }
    void writeBinary(BinaryObjectWriter&) override {}
    void readText(TextStructure&) override {}
    void writeText(TextObjectWriter&) override {}

    std::vector<int16_t> values;
    SmartPointer link;
};

// Built during static initialisation, so both classes are registered before the first input runs;
// getClassId returns whatever the variable passed here by address holds.
QELRegisterClass gRegisterNode("FuzzNode", &FuzzNode::sClassId, NewObjectOf<FuzzNode>);
QELRegisterClass gRegisterBlob("FuzzBlob", &FuzzBlob::sClassId, NewObjectOf<FuzzBlob>);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BinaryObjectReader reader;
    reader.openMemory(data, size);
    for (int i = 0; i < kMaxTopLevelObjects && !reader.hasError() && reader.remaining() > 0; ++i) {
        // The result is dropped because the loop below reaches the objects again by index through
        // the reader.
        reader.readObject();
    }
    // Break every reference so that cycles in the input do not outlive the run.
    for (int i = 0; i < reader.objectCount(); ++i) {
        SmartObject* object = reader.objectAt(i);
        // A null entry fails both casts and is skipped. A new test class that holds references
        // needs its own branch here, or its cycles stay linked.
        if (auto* node = dynamic_cast<FuzzNode*>(object)) {
            node->first.release();
            node->second.release();
        } else if (auto* blob = dynamic_cast<FuzzBlob*>(object)) {
            blob->link.release();
        }
    }
    // Comes last because the loop above still needs the reader's object list.
    reader.close();
    return 0;
}
