#include "tests/VRK/libfixture.h"

#include "VRK/video.h"

VideoStartFn LibraryTest::videoStart() { return videoInit; }
