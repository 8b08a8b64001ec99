// Fuzz target: the associative-array file reader. A file that loads must save and load
// again to the same keys.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "VRK/assoc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* f = std::tmpfile();
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::rewind(f);
    AssocArray t;
    if (assocInit(&t, 0, 0, nullptr) != 0) return 0;
    bool loaded = assocLoad(f, &t, nullptr) == 0;
    std::fclose(f);
    // These checks run even when the load failed, so a partly read table must also keep its count
    // within its capacity and its keys strictly ascending; two equal neighbours abort as well.
    if (t.count > t.capacity) std::abort();
    for (int i = 1; i < t.count; ++i)
        if (assocCompareKeys(t.entries[i - 1].key, t.entries[i].key) >= 0) std::abort();
    if (loaded) {
        std::FILE* g = std::tmpfile();
        AssocArray u;
        assocInit(&u, 0, 0, nullptr);
        // A temporary file that cannot be made or a save that fails skips the round trip without
        // aborting; after a good save, the reload must succeed and match entry by entry.
        if (g && assocSave(g, &t, nullptr) == 0) {
            std::rewind(g);
            if (assocLoad(g, &u, nullptr) != 0 || u.count != t.count) std::abort();
            for (int i = 0; i < t.count; ++i)
                if (std::strcmp(t.entries[i].key, u.entries[i].key) != 0) std::abort();
        }
        if (g) std::fclose(g);
        assocFree(&u);
    }
    assocFree(&t);
    return 0;
}
