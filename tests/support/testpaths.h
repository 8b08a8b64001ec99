/** @file testpaths.h Folders and programs of the build that a test program reads (the data
 *  texts, the generated game folder, a built program). The build writes them into one small
 *  generated source of each test program rather than onto every compile command, so that a
 *  clone built in another folder compiles the same objects (and the compiler cache shares them). */
#pragma once

/** One path the build gave a test program; the list ends with a null name. */
struct TestPath {
    const char* name;
    const char* value;
};
/** Defined by the test program's generated source (qel2_add_tests' PATHS). */
extern const TestPath gTestPaths[];

/** The path named name (e.g. "QEL2_DATA_DIR"). A name the build did not give ends the test
 *  program with a note: the test's CMake file lacks it. */
const char* testPath(const char* name);
