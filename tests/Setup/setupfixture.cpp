/*
 * Gives each installer test its own drives, configuration and message box recorder, and takes them
 * away again. SetUp creates gSetupConfig before it calls script(), which parses into it, so tests
 * can add or replace keys with further script() calls. Boxes are answered with OK at once and
 * their texts gathered in sBoxes, which is emptied per test.
 */
#include "tests/Setup/setupfixture.h"

#include <cstring>

#include "Setup/config.h"
#include "Setup/instlog.h"
#include "Setup/msgbox.h"
#include "Setup/setupmain.h"
#include "VRK/archive.h"
#include "platform/sysdrives.h"

std::vector<std::string> SetupTest::sBoxes;

namespace {

int recordBox(const char* text, const char*, int) {
    SetupTest::sBoxes.push_back(text ? text : "");
    return kMsgBoxAnswerOk;
}

}  // namespace

void SetupTest::SetUp() {
    sBoxes.clear();
    sysDrivesSetPrefix((fScratch.path() + "/prefix").c_str());
    sysDrivesSetMediaFolder(fScratch.path().c_str());
    msgBoxSetHook(recordBox);
    ASSERT_NE(archiveOpen(nullptr, nullptr, ""), kArchiveNoHandle);
    ASSERT_EQ(configInit(&gSetupConfig, 24), 1);
    script("[Strings]\nMsgError=Error\nDriveListEntry=%c: %lu MB free\nErrDeinstall=Could not remove all\n"
           "ErrFindUninstLog=Missing log %s\n");
}

void SetupTest::TearDown() {
    msgBoxSetHook(nullptr);
    configFree(gSetupConfig);
    gSetupConfig = nullptr;
    archiveCloseAll();
    logResetRun();
    sysDrivesSetPrefix(nullptr);
    sysDrivesSetMediaFolder(nullptr);
}

void SetupTest::script(const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a line feed is still parsed: for "a\nb" end becomes 3 and start 4,
        // which ends the loop.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        std::vector<char> buffer(line.begin(), line.end());
        // The parser gets a writable, zero-terminated copy.
        buffer.push_back('\0');
        configParseLine(gSetupConfig, buffer.data());
        start = end + 1;
    }
}

std::string SetupTest::host(const char* windowsPath) const { return sysDrivePath(windowsPath); }
