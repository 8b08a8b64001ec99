// Fixture of the installer's screen tests: the installer fixture with the library started
// headless in the 640 x 480 mode (a library font and the installer's art written into the
// scratch folder), the window "Main" current.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/Setup/setupfixture.h"

class SetupScreenTest : public SetupTest {
protected:
    void SetUp() override;
    void TearDown() override;
    /** Writes a PCX file of a picture on the install palette into the scratch folder. */
    void writePicture(const std::string& name, const std::vector<uint8_t>& pixels, int width, int height);
    /** The shown frame as 6-bit palette colours, one 3-byte entry per pixel. */
    std::vector<uint8_t> frameColours() const;
    /** The 8-bit install palette. */
    std::vector<uint8_t> fPalette;
};
