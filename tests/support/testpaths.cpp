/*
 * Scans the build's table from the front: the first equal name wins, and the null name stops the
 * loop.
 */
#include "tests/support/testpaths.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

const char* testPath(const char* name) {
    for (const TestPath* p = gTestPaths; p->name; ++p)
        if (std::strcmp(p->name, name) == 0) return p->value;
    std::fprintf(stderr, "test path %s: not given by the test program's CMake file (qel2_add_tests PATHS)\n", name);
    std::abort();
}
