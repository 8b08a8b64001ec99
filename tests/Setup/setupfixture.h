// Shared fixture of the installer tests: a scratch folder as working folder and drive
// prefix, a file-layer record that reads plain files from it, a script with the texts the
// tests look at, and message boxes answered and recorded instead of shown.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/scratch.h"

class SetupTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    /** Reads a script text into gSetupConfig line by line. */
    void script(const std::string& text);
    /** The host path of an installer path. */
    std::string host(const char* windowsPath) const;

    ScratchDir fScratch;

public:
    static std::vector<std::string> sBoxes;  // texts of the boxes shown, in order
};
