// The 8-bit and the 16-bit library builds show the same picture for the same drawing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/Setup/scene/scene.h"
#include "tests/support/scratch.h"
#include "tests/support/testpaths.h"

namespace {

std::vector<uint16_t> readFrame(const std::string& path) {
    std::vector<uint16_t> frame;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return frame;
    int low = 0, high = 0;
    while ((low = std::fgetc(f)) != EOF && (high = std::fgetc(f)) != EOF)
        frame.push_back(static_cast<uint16_t>(low | high << 8));
    std::fclose(f);
    return frame;
}

TEST(LibraryBuilds, EightAndSixteenBitPixelsShowTheSamePicture) {
    ScratchDir scratch;
    const std::string output = scratch.path() + "/frame16.bin";
    ASSERT_EQ(std::system((std::string(testPath("QEL2_SCENE16_PROGRAM")) + " " + output).c_str()), 0);
    const std::vector<uint16_t> sixteen = readFrame(output);
    const std::vector<uint16_t> eight = sceneRender();
    ASSERT_EQ(eight.size(), static_cast<size_t>(640 * 480));
    ASSERT_EQ(sixteen.size(), eight.size());
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < eight.size(); ++i)
        if (eight[i] != sixteen[i] && differing++ == 0) first = i;
    EXPECT_EQ(differing, 0u) << "first at x " << first % 640 << ", y " << first / 640 << ": " << std::hex << eight[first] << " " << sixteen[first];
    // The scene is not one flat colour: the comparison covers drawn lines and text.
    size_t changes = 0;
    for (size_t i = 1; i < eight.size(); ++i) changes += eight[i] != eight[i - 1];
    EXPECT_GT(changes, 1000u);
}

}  // namespace
