// The options panel driven by queued input codes on the headless 8-bit display.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Setup/config.h"
#include "Setup/focus.h"
#include "Setup/instlog.h"
#include "Setup/instutil.h"
#include "Setup/keycodes.h"
#include "Setup/msgbox.h"
#include "Setup/optpanel.h"
#include "Setup/setupmain.h"
#include "Setup/widget.h"
#include "Setup/window.h"
#include "VRK/input.h"
#include "VRK/video.h"
#include "platform/sysdisplay.h"
#include "platform/sysdrives.h"
#include "tests/Setup/screenfixture.h"

namespace {

// What inspectBox finds at the moment a message box would appear. The height keeps its -1 when the
// panel has no type list.
struct Seen {
    std::string text;
    std::vector<std::string> focus;  // names of the focus entries while the box is up
    int32_t typeListHeight = -1;
    bool typeArrows = false;
    std::string directory;
    uint64_t frame = 0;  // FNV-1a of the shown frame's palette colours
};

// Hashes the three palette components behind each pixel instead of its index, so a picture with
// the same colours in other palette slots gives the same value. The order of pixels and components
// is part of the result.
uint64_t frameHash() {
    const std::vector<uint16_t> frame = sysDisplayReadback();
    const uint8_t* palette = videoGetPalette();
    uint64_t hash = 1469598103934665603ull;
    for (uint16_t index : frame)
        for (int c = 0; c < 3; ++c) hash = (hash ^ palette[index * 3 + c]) * 1099511628211ull;
    return hash;
}
// One entry for each box, in the order they came up. Tests that run the panel repeatedly clear it
// themselves between runs.
std::vector<Seen> gSeen;
// Tied to layout, font, texts and palette together. A wanted change of the panel's look needs a
// new value here; the failing test prints it in hexadecimal, while this one is written in decimal.
constexpr uint64_t kGoldenPanel = 43720478465311619ull;

// Stands in for the message box and answers at once, so the panel goes on with the next queued
// code. It runs while the panel is still up, which is the only time its focus entries, buttons and
// edit text can be examined.
int inspectBox(const char* text, const char*, int) {
    Seen s;
    s.text = text ? text : "";
    for (const char* name : {"TypeList", "DriveList", "Editbox", "Exit", "Next"})
        if (focusSelectByName(name) >= 0) {
            s.focus.push_back(name);
            if (std::strcmp(name, "TypeList") == 0) s.typeListHeight = focusGetSelected()->height;
        }
    s.typeArrows = winFindButton("TypesUp") >= 0;
    if (const EditState* e = editGetState(); e->active) s.directory = e->buffer;
    s.frame = frameHash();
    gSeen.push_back(s);
    return kMsgBoxAnswerOk;
}

class OptionsPanelTest : public SetupScreenTest {
protected:
    void SetUp() override {
        SetupScreenTest::SetUp();
        gSeen.clear();
        msgBoxSetHook(inspectBox);
        script("[Startup]\nFont=0\n[Install]\nTitle=Q.E.L. 2\n"
               "[Strings]\nErrRootDir=root\nErrInvalidChar=invalid\nErrNoDrive=no drive\n"
               "ErrFreeSpace=Drive %c: is full\nErrNoDrivesFree=no drives\nDriveListEntry=%c: %lu MB\n");
        fScratch.write("small.lst", "s=1000\n");
        // With the margin, a list of 1000 bytes needs 1130. Drive C has ample room, while the 100
        // bytes on the media drive are too few.
        sysDriveSetFreeSpace('C', 1000000000);
        sysDriveSetFreeSpace(kSysMediaDrive, 100);
    }
    void TearDown() override {
        logDiscard();
        // The largest 64-bit value lifts the limit again, so later tests do not inherit a full
        // drive.
        sysDriveSetFreeSpace('C', ~uint64_t{0});
        sysDriveSetFreeSpace(kSysMediaDrive, ~uint64_t{0});
        instFreeDriveLists();
        widgetsExit();
        SetupScreenTest::TearDown();
    }
    // Two types give the line InstallTypes=T0, T1 and a section for each. The script is added to
    // the one from SetUp, whose error texts the tests still expect to find afterwards.
    void types(int count, int display) {
        std::string text = "[Install]\nInstallTypesDisplay=" + std::to_string(display) + "\nInstallTypes=";
        for (int i = 0; i < count; ++i) text += (i ? ", T" : "T") + std::to_string(i);
        text += "\n";
        for (int i = 0; i < count; ++i) text += "[T" + std::to_string(i) + "]\nList=small.lst\nFullName=T%.1f\n";
        script(text);
    }
    // The codes are queued before the panel starts, so they must include one that ends it. The
    // flush drops codes the panel did not read, which would otherwise reach the next run. The
    // result is 1 when the user leaves and 3 when Next is accepted.
    int run(const char* directory, std::vector<int32_t> codes) {
        configSetString(gSetupConfig, "Install", "DefaultDirectory", directory);
        for (int32_t code : codes) inputPushCode(code);
        const int result = optionsPanel();
        inputFlush();
        return result;
    }
};

TEST_F(OptionsPanelTest, NextChecksTheFolderAndRefusalsLeaveThePanelAsItWas) {
    types(2, 3);
    struct Case {
        const char* directory;
        const char* box;  // null: accepted
        const char* destination;
    };
    const Case cases[] = {
        {"", "root", nullptr},
        {"\\", "root", nullptr},
        {"ga*mes", "invalid", nullptr},
        {"Q:\\games", "no drive", nullptr},
        {"D:\\games", "Drive D: is full", nullptr},
        {"games", nullptr, "C:\\games"},
        {"\\games", nullptr, "C:\\games"},
    };
    for (const Case& c : cases) {
        gSeen.clear();
        // Emptied first, so that an empty string after a refusal shows that the destination was
        // not written.
        gDestDir[0] = '\0';
        const int result = run(c.directory, {kCodeEnter, kCodeEsc});
        if (c.box) {
            EXPECT_EQ(result, 1) << c.directory;  // the panel went on until Esc
            ASSERT_EQ(gSeen.size(), 1u) << c.directory;
            EXPECT_EQ(gSeen[0].text, c.box);
            EXPECT_EQ(gSeen[0].directory, c.directory);
            EXPECT_STREQ(gDestDir, "");
        } else {
            EXPECT_EQ(result, 3) << c.directory;
            EXPECT_TRUE(gSeen.empty()) << c.directory;
            EXPECT_STREQ(gDestDir, c.destination);
            logDiscard();
        }
    }
}

TEST_F(OptionsPanelTest, OneInstallTypeHasNoTypeList) {
    types(1, 3);
    // The empty folder is there to provoke a box, which gives inspectBox its look at the panel;
    // Esc then ends the run.
    EXPECT_EQ(run("", {kCodeEnter, kCodeEsc}), 1);
    ASSERT_EQ(gSeen.size(), 1u);
    EXPECT_EQ(gSeen[0].focus, (std::vector<std::string>{"DriveList", "Editbox", "Exit", "Next"}));
    EXPECT_FALSE(gSeen[0].typeArrows);
}

TEST_F(OptionsPanelTest, EightRowsOfTypesAreThreeWithArrows) {
    // Eight rows are asked for but three are shown, and with five types the list has to scroll,
    // hence the arrows.
    types(5, 8);
    EXPECT_EQ(run("", {kCodeEnter, kCodeEsc}), 1);
    ASSERT_EQ(gSeen.size(), 1u);
    EXPECT_EQ(gSeen[0].typeListHeight, 3 * 8 + 8);  // three rows of font 0 (7 + 1) and the frame
    EXPECT_TRUE(gSeen[0].typeArrows);
}

TEST_F(OptionsPanelTest, EscAltXAndAltF4EndTheInstallerAndTabReachesTheEditBox) {
    types(2, 3);
    for (int32_t code : {kCodeEsc, kCodeAltX, kCodeAltF4}) EXPECT_EQ(run("\\QEL2", {code}), 1) << code;
    // Tab twice to the edit box, then End, Backspace and a letter change the folder.
    EXPECT_EQ(run("\\QEL2", {kCodeTab, kCodeTab, kCodeEnd, kCodeBackspace, 'X', kCodeEnter}), 3);
    // Traced: \QEL2 loses its 2, gains an X and becomes \QELX; the drive is put in front when Next
    // accepts it.
    EXPECT_STREQ(gDestDir, "C:\\QELX");
}

// The panel of two types as the user sees it (with the fixture's font): title, labels,
// lists, their frames and arrows, the folder box and the buttons over the black background.
TEST_F(OptionsPanelTest, GoldenFrame) {
    types(2, 3);
    script("[T0]\nDescription=Everything.\n");
    EXPECT_EQ(run("", {kCodeEnter, kCodeEsc}), 1);
    ASSERT_EQ(gSeen.size(), 1u);
    EXPECT_EQ(gSeen[0].frame, kGoldenPanel) << std::hex << gSeen[0].frame;
}

TEST_F(OptionsPanelTest, NoDriveWithRoomIsReportedAtOnceAndOnNext) {
    types(2, 3);
    // Ten bytes are below the 1130 needed, so no drive qualifies. The first box comes up before
    // any code is handled, the second answers Enter; the folder itself is valid and causes
    // neither.
    sysDriveSetFreeSpace('C', 10);
    EXPECT_EQ(run("\\QEL2", {kCodeEnter, kCodeEsc}), 1);
    ASSERT_EQ(gSeen.size(), 2u);
    EXPECT_EQ(gSeen[0].text, "no drives");
    EXPECT_EQ(gSeen[1].text, "no drives");
}

}  // namespace
