// A rocket launcher fires at an enemy tank four squares away: the missile it launches flies
// square by square along its flight path on the step clock, hits the tank at the end of its
// flight and leaves the game, and the launcher is ready again.
#include "world/gamestate.h"
#include "world/firing.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitlists.h"
#include "world/unitpath.h"

#include "tests/world/worldkit.h"

namespace {

/** More passes than any flight over the test's distance takes. */
constexpr int kMaxPasses = 400;

class ShotScenario : public WorldKit {
protected:
    void SetUp() override {
        WorldKit::SetUp();
        gGameSpeed = kTicksPerStep;
    }
    /** Game ticks per step: the flights run on the step clock. */
    static constexpr int16_t kTicksPerStep = 4;
};

}  // namespace

TEST_F(ShotScenario, AMissileFliesAlongItsPathAndHitsItsTarget) {
    UNITINFO* target = place(kTank, kKitGreen, 7, 3);
    UNITINFO* launcher = place(kRocketLauncher, kKitRed, 3, 3);
    ASSERT_TRUE(target && launcher);
    launcher->angle = 2;  // already facing east
    launcher->shots = uint8_t(launcher->base_values.as<UnitValues>()->rounds);
    launcher->MoveTo_grid_x = 7;
    launcher->MoveTo_grid_y = 3;
    launcher->fire_target = target;
    launcher->issueOrders(ORDER_FIRE, STATE_START);
    const int before = target->hits + target->shield_strength;

    SmartPointer missile;
    for (int i = 0; i < kMaxPasses && missile.isNull(); ++i) {
        pass();
        if (gEffectUnits.count() > 0) missile = gEffectUnits.headItem();
    }
    ASSERT_TRUE(missile.isNotNull()) << "no missile was launched";
    auto* flying = missile.as<UNITINFO>();
    EXPECT_EQ(flying->unit_type, kMissile);

    std::vector<int16_t> squares{flying->grid_x};
    bool flewOnAirPath = false;
    for (int i = 0; i < kMaxPasses && IsUnitInList(gEffectUnits, flying); ++i) {
        pass();
        flewOnAirPath = flewOnAirPath || dynamic_cast<AirPath*>(flying->path.get()) != nullptr;
        if (flying->grid_x != squares.back()) squares.push_back(flying->grid_x);
    }
    EXPECT_FALSE(IsUnitInList(gEffectUnits, flying)) << "the missile never arrived";
    EXPECT_TRUE(flewOnAirPath);
    EXPECT_EQ(squares.front(), 4);  // launched one square ahead of the launcher
    EXPECT_EQ(squares.back(), 7);
    for (size_t i = 1; i < squares.size(); ++i) EXPECT_EQ(squares[i], squares[i - 1] + 1) << "square by square";
    EXPECT_LT(target->hits + target->shield_strength, before);
    EXPECT_TRUE(flying->parent_unit.isNull());
    EXPECT_TRUE(IndexesConsistent());
    for (int i = 0; i < 20 && launcher->orders != ORDER_AWAIT; ++i) pass();
    EXPECT_EQ(launcher->orders, ORDER_AWAIT);
}
