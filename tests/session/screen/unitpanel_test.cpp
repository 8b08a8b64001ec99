// The unit status panel: the status line's rules, how a row shows its value, where its icons
// go, and the panel of a tank drawn into control-panel window 9 compared with its golden
// image; another team's unit shows only its hits.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "core/colortables.h"
#include "session/screen/unitpanel.h"
#include "tests/session/menus/menufixture.h"
#include "tests/support/testpaths.h"
#include "ui/controlpanel.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/orders.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitvalues.h"

namespace {

constexpr uint8_t kRed = 0, kGreen = 1;

// One unit's state and the status line expected for it. Fields that a row leaves at 0 are
// conditions that do not apply.
struct StatusCase {
    const char* name;
    uint8_t team;
    int32_t orders;
    int32_t state;
    uint16_t status;
    int32_t disabledTimer;
    uint8_t surveying;
    uint8_t reactionOff;
    int32_t laying;
    int32_t storedMaterial;
    const char* text;
};

// Several rows meet more than one condition to fix which wins: frozen beats disabled and building,
// reaction fire off beats surveying, and mine work beats both. A disabled unit's 3000 reads as 2
// turns and 1280 as 1, in the singular, while the alien team gets no count. Placing mines needs
// power and at least 1280 stored material: 1279 is refused. Removing them needs neither. Another
// team's unit shows its order without the build rate or the mine work.
const StatusCase kStatusCases[] = {
    {"FrozenBeforeAll", kRed, ORDER_BUILD, 0, kStatusFrozen | kStatusDisabled, 0, 0, 0, 0, 0, "Frozen"},
    {"DisabledAlien", kAlienTeam, ORDER_AWAIT, 0, kStatusDisabled, 9000, 0, 0, 0, 0, "Disabled"},
    {"DisabledTurns", kRed, ORDER_AWAIT, 0, kStatusDisabled, 3000, 0, 0, 0, 0, "Disabled 2 turns."},
    {"DisabledLastTurn", kRed, ORDER_AWAIT, 0, kStatusDisabled, 1280, 0, 0, 0, 0, "Disabled 1 turn."},
    {"Upgrading", kRed, ORDER_AWAIT, 0, kStatusUpgrading, 0, 0, 0, 0, 0, "Upgrading"},
    {"BuildWithoutPower", kGreen, ORDER_BUILD, 47, 0, 0, 0, 0, 0, 0, "Power needed"},
    {"OwnBuildShowsRate", kRed, ORDER_BUILD, 8, 0, 0, 0, 0, 0, 0, "Building (x2)"},
    {"OtherBuild", kGreen, ORDER_BUILD, 8, 0, 0, 0, 0, 0, 0, "Building"},
    {"LastRuleWins", kRed, ORDER_AWAIT, 0, 0, 0, 1, 1, 0, 0, "Reaction Fire Off"},
    {"MinesWithoutMaterial", kRed, ORDER_MOVE, 0, kStatusPowerOn, 0, 1, 0, 2, 1279, "Materials Needed"},
    {"PlacingMines", kRed, ORDER_AWAIT, 0, kStatusPowerOn, 0, 0, 0, 3, 1280, "Placing mines"},
    {"MinesWithoutPower", kRed, ORDER_AWAIT, 0, 0, 0, 0, 0, 2, 5000, "Power needed"},
    {"RemovingMines", kRed, ORDER_AWAIT, 0, 0, 0, 1, 1, 1, 0, "Removing mines"},
    {"OtherTeamKeepsItsOrder", kGreen, ORDER_MOVE, 0, 0, 0, 1, 0, 1, 0, "Moving"},
    {"Attacking", kRed, 25, 0, 0, 0, 0, 0, 0, 0, "Attacking"},
};

class StatusText : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusText, FollowsTheRules) {
    const StatusCase& c = GetParam();
    gLocalTeam = kRed;
    gUnitCatalogues[c.team].createComplex();
    // Stored material belongs to the team's complex and not to the unit, so the complex must be
    // created before the mine rules can be tested.
    gUnitCatalogues[c.team].complex()->material.storage = c.storedMaterial;
    SmartPointer held = new UNITINFO();
    auto* u = held.as<UNITINFO>();
    u->team = c.team;
    u->orders = c.orders;
    u->state = c.state;
    u->status = c.status;
    u->disabled_timer = c.disabledTimer;
    u->surveying = c.surveying;
    u->reaction_fire_off = c.reactionOff;
    u->laying_state = c.laying;
    // Set for every row, but only the local team's build shows it, as "(x2)".
    u->build_rate = 2;
    EXPECT_STREQ(UnitStatusText(u).text(), c.text);
}

INSTANTIATE_TEST_SUITE_P(Rules, StatusText, ::testing::ValuesIn(kStatusCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The first fields are the arguments of LayOutInfoRow, and those from colour on are the expected
// result. Here perIcon is the wish of the caller and unitsPerIcon what the layout settles on.
struct RowCase {
    const char* name;
    int32_t icon;
    uint16_t value, maximum;
    int16_t perIcon;
    char colour;  // 'r', 'y' or 'g'
    int32_t shownIcon;
    int32_t unitsPerIcon, count, filled;
};

// Both limits are inclusive: 2 of 8 is still red and 4 of 8 still yellow. Filled icons round up,
// so 5 units at 4 per icon fill 2. When a row would need too many icons, each stands for more: 300
// gold at 10 would take 30, so 15 per icon gives 20, and 60 material at 3 per icon gives 20 with
// 10 filled. A perIcon of 0 yields no icons at all.
const RowCase kRowCases[] = {
    {"QuarterIsRed", kIconHits, 2, 8, 4, 'r', kIconHitsQuarter, 4, 2, 1},
    {"HalfIsYellow", kIconHits, 4, 8, 4, 'y', kIconHitsHalf, 4, 2, 1},
    {"AboveHalfIsGreen", kIconHits, 5, 8, 4, 'g', kIconHits, 4, 2, 2},
    {"OnlyHitsChangeIcon", kIconShields, 1, 8, 4, 'r', kIconShields, 4, 2, 1},
    {"GoldAtMostTwenty", kIconGold, 300, 300, 10, 'g', kIconGold, 15, 20, 20},
    {"OthersAtMostTwentyFive", kIconMaterial, 30, 60, 1, 'y', kIconMaterial, 3, 20, 10},
    {"ValueAboveMaximumFillsAll", kIconSpeed, 14, 10, 1, 'g', kIconSpeed, 1, 10, 10},
    {"NoIcons", kIconMaterial, 3, 10, 0, 'y', kIconMaterial, 0, 0, 0},
};

class InfoRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(InfoRow, ShowsHowFullItIs) {
    // Sets up 16-bit pixels with five, six and five bits before the layout runs and the expected
    // colours are read.
    InitPixelFormatFromMasks(0xF800, 0x07E0, 0x001F);
    const RowCase& c = GetParam();
    const InfoRowLayout r = LayOutInfoRow(c.icon, c.value, c.maximum, c.perIcon);
    const uint16_t colour = c.colour == 'r' ? gColorRed : c.colour == 'y' ? gColorYellow : gColorGreen;
    EXPECT_EQ(r.colour, colour);
    EXPECT_EQ(r.icon, c.shownIcon);
    EXPECT_EQ(r.perIcon, c.unitsPerIcon);
    EXPECT_EQ(r.count, c.count);
    EXPECT_EQ(r.filled, c.filled);
}

INSTANTIATE_TEST_SUITE_P(Values, InfoRow, ::testing::ValuesIn(kRowCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With enough room the step is the icon's width: icon 4 of 5 stands at 75 + 4 * 6 = 99, and icon 5
// of 6 opens the second group at 75 + 4 * 6 + 6 = 105. The downward stagger begins again with each
// group, which puts icon 5 one pixel above icon 1. In a band of 80 the step shrinks to 1, so icon
// 4 of 5 lands at 75 + 4 = 79.
TEST(InfoRowIcons, GroupsOfFiveStaggeredAndSqueezed) {
    const struct {
        int32_t i, count, w, h, width;
        int32_t x, y;
    } cases[] = {
        {0, 3, 6, 8, 142, 75, 1},     // one group: side by side, centred in the band
        {2, 3, 6, 8, 142, 87, 1},
        {4, 5, 6, 8, 142, 99, 1},     // five need no stagger
        {1, 6, 6, 6, 142, 81, 1},     // more than five: one pixel lower each
        {5, 6, 6, 6, 142, 105, 0},    // the second group starts four steps and a width on
        {0, 1, 6, 8, 142, 75, 1},     // no gaps: the step is the width
        {4, 5, 6, 8, 80, 79, 1},      // one group in too little room: steps of 1, no division
        {5, 10, 6, 8, 80, 69, 1},     // two groups overlap to fit
    };
    for (const auto& c : cases) {
        // Starting at -1, which no row expects, makes an output that was never written fail the
        // check.
        int32_t x = -1, y = -1;
        PlaceInfoRowIcon(c.i, c.count, c.w, c.h, c.width, &x, &y);
        EXPECT_EQ(x, c.x) << c.i << " of " << c.count << " in " << c.width;
        EXPECT_EQ(y, c.y) << c.i << " of " << c.count << " in " << c.width;
    }
}

/** The panel's window 9 on the game screen with the panel of layout 0. */
class StatusPanel : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        gControlPanel.switchLayout(0);
        gLocalTeam = kRed;
        gPlayMode = kPlayTurnBased;
        // The values hold the limit for shots, 3 rounds against the 2 shots left, while the limits
        // for hits and speed are set on the unit itself.
        fValues = new UnitValues();
        fValues.as<UnitValues>()->rounds = 3;
        fUnit = new UNITINFO();
        UNITINFO* u = tank();
        u->unit_type = 38;
        u->team = kRed;
        u->hits = 13;
        u->max_hits = 20;
        u->speed = 4;
        u->max_speed = 12;
        u->shots = 2;
        u->base_values = fValues;
        u->visible_to[kRed] = 1;
    }
    void TearDown() override {
        fUnit.release();
        fValues.release();
        gControlPanel.release();
        MenuTest::TearDown();
    }
    UNITINFO* tank() { return fUnit.as<UNITINFO>(); }
    /** Window 9's pixels as lines of characters, one per colour in order of appearance. */
    static std::string windowImage(std::map<uint16_t, char>* colours) {
        // The target's bounds are inclusive, hence the <= in both loops, and rows are a pitch
        // apart, which need not equal the width.
        const DrawTarget* t = GetPanelWindowRegion(kInfoRowsWindow);
        std::string out;
        for (int32_t y = 0; y <= t->bottom - t->top; ++y) {
            for (int32_t x = 0; x <= t->right - t->left; ++x) {
                const uint16_t p = t->pixels[y * t->pitch + x];
                auto it = colours->find(p);
                // The caller owns the colour map, so images made with the same map use the same
                // letters and can be compared. The letter comes from the map's size before
                // insertion: the first colour is 'a', the second 'b', and after 'z' they start
                // again.
                if (it == colours->end()) it = colours->emplace(p, char('a' + colours->size() % 26)).first;
                out += it->second;
            }
            out += '\n';
        }
        return out;
    }
    SmartPointer fValues;
    SmartPointer fUnit;
};

TEST_F(StatusPanel, ATankMatchesItsGoldenImage) {
    DrawUnitInfoPanel(tank());
    std::map<uint16_t, char> colours;
    const std::string image = windowImage(&colours);
    std::ifstream in(std::string(testPath("QEL2_FRONTEND_GOLDEN")) + "/statuspanel.txt");
    std::ostringstream golden;
    // A file that cannot be opened leaves the golden text empty, so the comparison fails and
    // prints the present image instead of passing unnoticed.
    golden << in.rdbuf();
    EXPECT_EQ(image, golden.str()) << "window 9 now:\n" << image;
}

TEST_F(StatusPanel, AnotherTeamsUnitShowsOnlyItsHits) {
    std::map<uint16_t, char> colours;
    DrawUnitInfoPanel(tank());
    const std::string own = windowImage(&colours);
    tank()->team = kGreen;
    tank()->visible_to[kRed] = 1;
    DrawUnitInfoPanel(tank());
    const std::string other = windowImage(&colours);
    // Each image line ends in a newline, which is counted here, so the first kInfoRowHeight lines
    // are exactly the hits row.
    const size_t rowBytes = own.find('\n') + 1;
    const size_t firstRow = rowBytes * size_t(kInfoRowHeight);
    EXPECT_EQ(own.substr(0, firstRow), other.substr(0, firstRow));  // the hits row alike
    EXPECT_NE(own.substr(firstRow), other.substr(firstRow));        // no speed or shots
    tank()->visible_to[kRed] = 0;  // unseen: the panel stays as it was
    // The saved background goes back first. Over the earlier drawing, a hits row drawn again by
    // mistake would look unchanged; over the bare background it shows.
    gControlPanel.windows[kInfoRowsWindow].saved.drawAt(*GetPanelWindowRegion(kInfoRowsWindow), 0, 0);
    const std::string background = windowImage(&colours);
    DrawUnitInfoPanel(tank());
    EXPECT_EQ(windowImage(&colours), background);
}

}  // namespace
