// The values panels' icon bars and the mining panel's numbers, alert and voice alarms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VRK/input.h"
#include "VRK/window.h"
#include "core/colortables.h"
#include "tests/fakes/session_fake.h"
#include "media/soundmanager.h"
#include "tests/ui/screenfixture.h"
#include "ui/gamescreen.h"
#include "ui/unitpanels.h"
#include "world/gamestate.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitvalues.h"

namespace {

class Panels : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Each icon's first pixel is its colour key.
        addImage(kPictureA, ".11\n111\n111");  // full
        addImage(kPictureB, ".22\n222\n222");  // extra
        addImage(kPictureC, ".33\n333\n333");  // empty
        openResources();
        gStatPanelLayout = StatPanelLayout{9, 0, 10, 10, 5};
    }
};

/** Columns of the bar's middle row that hold each icon colour ('1' full, '2' extra, '3'
 *  empty, '.' nothing, 'S' the separator), for a bar width wide. */
std::string barRow(const std::vector<Pixel>& pixels, int width, int row) {
    std::string out;
    for (int x = 0; x < width; ++x) {
        const Pixel p = pixels[size_t(row) * size_t(width) + size_t(x)];
        out += p == 0 ? '.' : p == gColorRed ? 'S' : char('0' + p);
    }
    return out;
}

TEST_F(Panels, IconBarsRunPlainUpgradedAndOverlapping) {
    struct Case {
        const char* name;
        int width, base, current, shown;
        int end;
        bool fits;
        std::string row;  // the pixel row 3 (the icons' middle when top is 2; '-' skips the check)
    };
    const Case cases[] = {
        {"plain", 12, 3, 3, 3, 9, true, "111111111..."},
        {"lost points are empty", 12, 3, 3, 1, 9, true, "111333333..."},
        {"upgraded: separator, extra and empty", 22, 3, 5, 4, 20, true, "111111111..S..222333.."},
        {"one group with too little room: one pixel apart", 5, 5, 5, 5, 7, false, "11111"},
        {"four groups overlap to fit", 20, 20, 20, 20, 19, true, "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Pixel> pixels(size_t(c.width) * 9, 0);
        const int end = DrawIconBar(pixels.data(), c.width, c.width, kPictureA, kPictureB, kPictureC, c.base, c.current,
                                    c.shown);
        EXPECT_EQ(end, c.end);
        if (c.row != "-") {
            EXPECT_EQ(barRow(pixels, c.width, 3), c.row);
        }
        if (c.fits) {
            EXPECT_LE(end, c.width) << "the bar stays inside its width";
        }
    }
}

class MiningPanel : public ScreenUiTest {
protected:
    void SetUp() override {
        ScreenUiTest::SetUp();
        openResources();
        startScreen();
        // The service thread plays queued sounds every 50 ms; stopped, the queue keeps what
        // each drawing asked for until the test reads it, however loaded the machine is.
        StopServiceThread();
        ResetTeams();
        gLocalTeam = 0;
        gTeams[0].catalogue->createComplex();
        complex = gTeams[0].catalogue->complex();
        ResetMiningAlarms();
        gSoundManager.stopAll();
    }
    /** The voice the last drawing queued (-1 none); the queue emptied. */
    int32_t takeVoice() {
        int32_t voice = -1;
        for (const SoundRequest& r : gSoundManager.queue())
            if (r.type == kSoundVoice) voice = r.soundId;
        gSoundManager.stopAll();
        return voice;
    }
    Complex* complex = nullptr;
};

TEST_F(MiningPanel, NumbersAreClampedAndTheAlertNamesWhatToBuild) {
    struct Case {
        const char* name;
        int32_t storage;
        int16_t capacity, production, powerProduction, consumption, usable, powerCapacity;
        int32_t stock, net;
        const char* alert;
    };
    const Case cases[] = {
        {"a huge store shows 9999", 12800000, 20000, 20, 0, 0, 0, 0, 9999, 20, nullptr},
        {"a deep deficit shows -999", 0, 100, 0, 15000, 0, 0, 0, 0, -999, "Build Mining Stations"},
        {"power short with spare capacity wants mining", 1280 * 80, 100, 50, 10, 30, 20, 40, 80, 49,
         "Build Mining Stations"},
        {"power short at full capacity wants power", 1280 * 80, 100, 50, 10, 30, 20, 20, 80, 49,
         "Build Power Stations"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        complex->material.storage = c.storage;
        complex->material.capacity = c.capacity;
        complex->material.production = c.production;
        complex->power_production = c.powerProduction;
        complex->power_consumption = c.consumption;
        complex->usable_power = c.usable;
        complex->power_capacity = c.powerCapacity;
        const MiningPanelState m = ReadMiningPanel(0);
        ASSERT_TRUE(m.valid);
        EXPECT_EQ(m.stock, c.stock);
        EXPECT_EQ(m.net, c.net);
        if (c.alert)
            EXPECT_STREQ(m.alert, c.alert);
        else
            EXPECT_EQ(m.alert, nullptr);
    }
}

TEST_F(MiningPanel, EachAlarmSoundsOncePerShortage) {
    complex->material.capacity = 100;
    complex->material.storage = 1280 * 2;  // low stock
    complex->material.production = 0;
    complex->power_production = 20;        // costs 2 a turn: net -2
    std::vector<int32_t> voices;
    for (int pass = 0; pass < 2; ++pass) {
        DrawMiningPanel();
        voices.push_back(takeVoice());
    }
    // The balance turns positive with enough stock: armed again, and the next shortage sounds.
    complex->material.production = 10;
    complex->material.storage = 1280 * 60;
    DrawMiningPanel();
    voices.push_back(takeVoice());
    complex->material.production = 0;
    complex->material.storage = 1280 * 2;
    DrawMiningPanel();
    voices.push_back(takeVoice());
    // The power alarm: consumption above supply sounds once.
    complex->material.production = 10;
    complex->material.storage = 1280 * 60;
    complex->power_consumption = 5;
    complex->usable_power = 2;
    for (int pass = 0; pass < 2; ++pass) {
        DrawMiningPanel();
        voices.push_back(takeVoice());
    }
    EXPECT_EQ(voices, (std::vector<int32_t>{2125, -1, -1, 2125, 2124, -1}));
}

}  // namespace

namespace {

class StatusScreen : public ScreenUiTest {};

TEST_F(StatusScreen, RunsUntilEnterAndClosesItsWindow) {
    std::string picture;
    for (int y = 0; y < 40; ++y) picture += (y ? "\n" : "") + std::string(60, '2');
    addPicture(3424, picture);
    openResources();
    startScreen();
    SmartPointer unit = new UNITINFO(38, 0, kNoUnitId, 0);
    gLocalTeam = 0;
    gFakeSessionCalls.clear();
    const int windows = windowCount();
    inputPushCode(13);
    EXPECT_EQ(ShowUnitStatusScreen(unit.as<UNITINFO>()), 1);
    EXPECT_EQ(windowCount(), windows) << "its window is gone";
    EXPECT_EQ(gFakeSessionCalls.front(), "pause");
    EXPECT_EQ(gFakeSessionCalls.back(), "resume");
}

TEST_F(StatusScreen, WithoutItsPictureNothingOpens) {
    openResources();
    startScreen();
    SmartPointer unit = new UNITINFO(38, 0, kNoUnitId, 0);
    EXPECT_EQ(ShowUnitStatusScreen(unit.as<UNITINFO>()), 0);
}

}  // namespace
