// The defence and radar site searches of a base: need round the important structures less
// what defences of the kind already cover, and radars where armed structures lack cover.
#include <gtest/gtest.h>

#include "ai/taskmanager.h"
#include "tests/ai/sitekit.h"
#include "world/teams.h"
#include "world/unitcatalogue.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

namespace {

// Checks where a base search puts defences and radars by placing structures with a chosen range
// and scan, running the search, and reading both the returned site and the need map the search
// leaves behind. The fixture gives single units their own values so that a case depends on the
// distances it sets and not on the unit catalogue. Each search is made after the structures it
// should judge have been placed.
class DefenceSites : public SiteKit {
protected:
    /** Gives the unit values of its own with the range and scan. */
    static void setReach(UNITINFO* unit, int16_t range, int16_t scan) {
        // The values are copied before the change, because the original object may be shared by
        // other units; writing the range into it directly could change them as well.
        auto* values = new UnitValues(*unit->base_values.as<UnitValues>());
        values->range = range;
        values->scan = scan;
        unit->base_values = values;
    }
    static bool onBorder(int32_t site) {
        const int x = SquareX(uint32_t(site)), y = SquareY(uint32_t(site));
        return x == 0 || y == 0 || x == gMapWidth - 1 || y == gMapHeight - 1;
    }
};

TEST_F(DefenceSites, NoImportantStructureNoDefenceSite) {
    // The only structure is itself a turret, which does not count as something to guard, so the
    // search has no need to place and returns false.
    build(kGunTurret, 5, 5);
    BuildingSiteSearch search(base());
    int32_t site = -1;
    EXPECT_FALSE(search.findDefenceSite(kGunTurret, nullptr, &site, 5, 0));
}

TEST_F(DefenceSites, ADefenceGuardsTheFactoryNearestTheFocusOffTheBorder) {
    UNITINFO* factory = build(kLightUnitsPlant, 1, 1);
    UnitRect r;
    factory->getSquareRect(&r);
    BuildingSiteSearch search(base(8, 8, 0, 0));
    int32_t site = -1;
    ASSERT_TRUE(search.findDefenceSite(kGunTurret, nullptr, &site, 5, 0));
    const int x = SquareX(uint32_t(site)), y = SquareY(uint32_t(site));
    EXPECT_FALSE(onBorder(site)) << x << "," << y;
    // The accepted area is the factory's rectangle widened by two squares on each side. Right and
    // bottom are exclusive, hence the strict comparison there against the inclusive one at left
    // and top.
    EXPECT_TRUE(x >= r.left - 2 && x < r.right + 2 && y >= r.top - 2 && y < r.bottom + 2) << x << "," << y;
    // The need passed in was 5 and no defence stands yet, so the full 5 is still there at the
    // chosen square.
    EXPECT_EQ(search.need[x][y], 5);
}

TEST_F(DefenceSites, TheCoverageOfEachKindOfDefence) {
    struct Case {
        int32_t requested;
        int32_t existing;
        bool covers;
    };
    const Case cases[] = {
        {kGunTurret, kMissileTurret, true},   {kArtilleryTurret, kGunPod, true},
        {kGunPod, kBiobombPod, true},         {kGunTurret, kAntiAircraftTurret, false},
        {kAntiAircraftTurret, kAntiAirPod, true}, {kAntiAirPod, kGunTurret, false},
        {kEwPod, kMissileTurret, true},       {kEwPod, kGunTurret, false},
        {kMissileTurret, kBiobombPod, true},  {kBiobombPod, kArtilleryTurret, false},
    };
    for (const Case& c : cases) {
        build(kLightUnitsPlant, 6, 6);
        // With a range of 30 the defence at 12,12 reaches the factory at 6,6 easily, so whether it
        // covers depends on its kind alone.
        setReach(build(c.existing, 12, 12), 30, 4);
        BuildingSiteSearch search(base());
        int32_t site = -1;
        // A need of 1: one defence of a covering kind is enough.
        EXPECT_EQ(search.findDefenceSite(c.requested, nullptr, &site, 1, 0), !c.covers)
            << c.requested << " by " << c.existing;
        // Every structure of the case is taken off before the next one; a turret left behind would
        // go on covering the factory and spoil the following result.
        WalkList(fStructures, [](SmartObject* unit) {
            remove(static_cast<UNITINFO*>(unit));
            return false;
        });
        fStructures.clear();
    }
}

// A square counts as covered when its distance from the radar plus the given range is no more than
// the scan of 3. At 7,5 that is 2 + 1 = 3 and passes, at 8,5 it is 3 + 1 = 4 and fails, and on the
// radar's own square a range of 4 is already too much.
TEST_F(DefenceSites, RadarCoverNeedsTheScanBeyondTheRange) {
    setReach(build(kRadarStation, 5, 5), 0, 3);
    BuildingSiteSearch search(base());
    EXPECT_FALSE(search.isCoveredByRadar(5, 5, 4, nullptr)) << "a scan short of the range covers nothing";
    EXPECT_TRUE(search.isCoveredByRadar(5, 5, 3, nullptr));
    EXPECT_TRUE(search.isCoveredByRadar(7, 5, 1, nullptr));
    EXPECT_FALSE(search.isCoveredByRadar(8, 5, 1, nullptr));
}

TEST_F(DefenceSites, ARadarGoesWhereItCoversTheMostArmedStructures) {
    const UnitValues* radar = GetUnitValues(gTeams[kKitGreen], kRadarStation);
    ASSERT_NE(radar, nullptr);
    UNITINFO* a = build(kGunTurret, 4, 8);
    UNITINFO* b = build(kGunTurret, 11, 8);
    ASSERT_GT(a->attack, 0);
    setReach(a, 1, 1);
    setReach(b, 1, 1);
    BuildingSiteSearch search(base(8, 8));
    int32_t site = -1;
    ASSERT_TRUE(search.findRadarSite(nullptr, &site, kRadarStation));
    EXPECT_FALSE(onBorder(site));
    const int x = SquareX(uint32_t(site)), y = SquareY(uint32_t(site));
    const int best = search.need[x][y];
    const int distance = StepDistanceBetween(site, int32_t(PackSquare(8, 8)));
    // Each square inside the border is compared with the chosen one: none may have a higher need,
    // and one with an equal need may not lie nearer to 8,8. This fixes both the choice and the way
    // ties are broken.
    for (int i = 1; i < gMapWidth - 1; ++i) {
        for (int k = 1; k < gMapHeight - 1; ++k) {
            const int n = search.need[i][k];
            ASSERT_LE(n, best) << i << "," << k;
            if (n == best) EXPECT_GE(StepDistanceBetween(int32_t(PackSquare(i, k)), int32_t(PackSquare(8, 8))), distance);
        }
    }
}

TEST_F(DefenceSites, NoRadarSiteWhenEveryArmedStructureIsCovered) {
    build(kLightUnitsPlant, 4, 8);
    BuildingSiteSearch bare(base());
    int32_t site = -1;
    EXPECT_FALSE(bare.findRadarSite(nullptr, &site, kRadarStation)) << "nothing armed";
    setReach(build(kGunTurret, 4, 4), 1, 1);
    setReach(build(kGunTurret, 8, 4), 1, 1);
    // Its scan of 12 reaches well past both turrets, which stand about two squares away with a
    // range of 1, so neither leaves a need for another radar.
    setReach(build(kRadarStation, 6, 3), 0, 12);
    BuildingSiteSearch covered(base());
    EXPECT_FALSE(covered.findRadarSite(nullptr, &site, kRadarStation));
}

}  // namespace
