/*
 * Drives a modal dialog from inside its own input loop and compares the pixels under the top-most
 * window with a stored picture. A test installs its steps in one shared script before the dialog
 * opens, and a background process then takes them one by one. A step's action is the place to look
 * at the window, since the dialog is still open while it runs. The palette fixture supplies the
 * colours behind the compared indexes.
 */
#include "tests/Setup/dialogscript.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "VRK/color.h"
#include "VRK/input.h"
#include "VRK/window.h"
#include "platform/sysdisplay.h"
#include "tests/support/testpaths.h"

namespace {

constexpr int32_t kEsc = 27;

struct Script {
    std::vector<DialogStep> steps;
    size_t next = 0;
    int passes = 0;
};
Script gScript;

void runStep() {
    ++gScript.passes;
    if (gScript.next >= gScript.steps.size()) {
        inputPushCode(kEsc);
        return;
    }
    // The index moves on before the action runs. An action must not install another script,
    // because that would replace the vector this reference points into.
    DialogStep& step = gScript.steps[gScript.next++];
    if (step.action) step.action();
    if (step.code != -1) inputPushCode(step.code);
}

}  // namespace

void dialogScript(std::vector<DialogStep> steps) {
    // Starting from a new object also puts the pass count back to 0, so counts of earlier scripts
    // do not add up.
    gScript = Script{std::move(steps), 0, 0};
    inputAddBackgroundProcess(runStep);
}

void dialogScriptCodes(const std::vector<int32_t>& codes) {
    std::vector<DialogStep> steps;
    for (int32_t code : codes) steps.push_back(DialogStep{code, {}});
    dialogScript(std::move(steps));
}

int dialogScriptPasses() { return gScript.passes; }

int32_t dialogTopWindow(ScreenRect* rect) {
    int32_t id = windowAtSlot(windowCount() - 1);
    if (rect) windowGetRect(id, rect);
    return id;
}

std::vector<uint8_t> dialogFramePixels(const ScreenRect& r) {
    const std::vector<uint16_t> frame = sysDisplayReadback();
    const int width = 640;  // the fixture's display
    std::vector<uint8_t> out;
    // Right and bottom belong to the rectangle, so left 10 and right 12 give three pixels; the
    // width and height in the golden header add 1 for the same reason.
    for (int y = r.top; y <= r.bottom; ++y)
        for (int x = r.left; x <= r.right; ++x) out.push_back(static_cast<uint8_t>(frame[y * width + x]));
    return out;
}

void dialogExpectGoldenTopWindow(const std::string& name) {
    ScreenRect r{};
    dialogTopWindow(&r);
    const int w = r.right - r.left + 1, h = r.bottom - r.top + 1;
    const std::vector<uint8_t> pixels = dialogFramePixels(r);
    const std::string path = std::string(testPath("QEL2_SETUP_GOLDEN_DIR")) + "/" + name + ".pgm";
    std::ostringstream header;
    header << "P5\n" << w << " " << h << "\n255\n";
    const std::string picture = header.str() + std::string(pixels.begin(), pixels.end());
    // Setting the variable to whatever value rewrites the picture and skips the comparison.
    if (std::getenv("QEL2_UPDATE_GOLDEN")) {
        std::ofstream(path, std::ios::binary) << picture;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "no golden picture " << path << " (QEL2_UPDATE_GOLDEN=1 writes it)";
    const std::string golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The sizes must agree before the loop below, which indexes both strings. A 20 x 30 and a 30 x
    // 20 window have equally long pictures, but their headers differ, so the comparison still
    // finds them.
    ASSERT_EQ(golden.size(), picture.size()) << name << ": another size";
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < picture.size(); ++i)
        if (picture[i] != golden[i] && differing++ == 0) first = i;
    EXPECT_EQ(differing, 0u) << name << ": first difference at byte " << first;
}

void PaletteScreenTest::SetUp() {
    SetupScreenTest::SetUp();
    // The cube gives 216 entries and the greys 40, together the 256 of a full palette. Steps of 51
    // take 0 to 5 up to 255, and i * 255 / 39 takes the last grey to 255.
    std::vector<uint8_t> palette;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                for (int c : {r, g, b}) palette.push_back(static_cast<uint8_t>(c * 51));
    for (int i = 0; i < 40; ++i)
        for (int c = 0; c < 3; ++c) palette.push_back(static_cast<uint8_t>(i * 255 / 39));
    ASSERT_EQ(colorSetPaletteAndMap(palette.data(), nullptr), 0);
}
