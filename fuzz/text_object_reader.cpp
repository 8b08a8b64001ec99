// Fuzz target: the text object reader. The bytes are read as a text object file and a
// fixed set of fields is asked for in every form, nested structures and pointer blocks
// among them. Malformed text must end in the fatal exit (caught through the exit hook),
// never a read past the text or a runaway recursion.
#include <cstdint>

#include "core/enums.h"
#include "core/textobject.h"
#include "platform/sysexit.h"

namespace {

struct FatalEnd {
    int code;
};
[[noreturn]] void throwOnExit(int code) { throw FatalEnd{code}; }

void readStructure(TextStructure* s, int depth) {
    if (!s || depth > 4) return;
    int32_t value = 0;
    s->getInt("index", &value);
    s->getString("name");
    s->getEnum("orders", gOrdersEnum);
    s->getEnum("unit_type", gUnitTypeEnum);
    s->getBool("flag");
    s->getPointer("p");
    SmartPointer inner = s->getStructure("s");
    if (inner.isNotNull()) readStructure(inner.as<TextStructure>(), depth + 1);
    s->getIntOrZero("a");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sysSetExitHook(throwOnExit);
    try {
        TextObjectReader reader;
        reader.openText(reinterpret_cast<const char*>(data), size);
        readStructure(reader.topLevel(), 0);
    } catch (const FatalEnd&) {
    }
    return 0;
}
