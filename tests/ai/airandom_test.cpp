// The computer players' random streams: the world generator's formula with a state of their
// own per team slot 0-5 and for the alien slot 6.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "ai/aifrontend.h"
#include "ai/airandom.h"
#include "world/gamestate.h"
#include "world/worldrandom.h"

namespace {

// Reads the states without drawing, so taking a snapshot does not itself move a stream.
std::array<uint32_t, kComputerRandomSlots> states() {
    std::array<uint32_t, kComputerRandomSlots> result{};
    for (int slot = 0; slot < kComputerRandomSlots; ++slot) result[size_t(slot)] = ComputerRandom(slot).state();
    return result;
}

// Moves the slot's stream on by count draws; calling it again continues from there unless the
// streams are seeded anew.
std::vector<int32_t> draws(int slot, int count) {
    std::vector<int32_t> result;
    for (int i = 0; i < count; ++i) result.push_back(ComputerRandom(slot).next());
    return result;
}

TEST(ComputerRandom, TheSameSeedsGiveTheSameDraws) {
    SeedComputerRandom(1234);
    const std::vector<int32_t> first = draws(2, 20);
    const std::vector<int32_t> alien = draws(6, 20);
    SeedComputerRandom(1234);
    EXPECT_EQ(draws(2, 20), first);
    EXPECT_EQ(draws(6, 20), alien);
    // One seed still has to give different sequences to different slots.
    EXPECT_NE(first, alien);
    SeedComputerRandom(1235);
    EXPECT_NE(draws(2, 20), first);
}

TEST(ComputerRandom, ATeamsDrawsLeaveEveryOtherStreamAlone) {
    SeedWorldRandom(99);
    SeedComputerRandom(99);
    const auto before = states();
    for (int slot = 0; slot < kComputerRandomSlots; ++slot) {
        // A slot starting at the plain seed would repeat the world's own sequence, since both use
        // the same formula. The inner loop then compares each pair of slots once.
        EXPECT_NE(before[size_t(slot)], 99u) << "slot " << slot << " shares the world's state";
        for (int other = 0; other < slot; ++other) EXPECT_NE(before[size_t(slot)], before[size_t(other)]);
    }
    draws(3, 50);
    // Scaled draws have to come from the slot's own stream as well.
    ComputerRandom(3).below(6);
    const auto after = states();
    for (int slot = 0; slot < kComputerRandomSlots; ++slot) {
        if (slot != 3) EXPECT_EQ(after[size_t(slot)], before[size_t(slot)]) << "slot " << slot;
    }
    EXPECT_NE(after[3], before[3]);
    // The world generator keeps its seed as its state, so 99 here proves that none of the draws
    // touched it.
    EXPECT_EQ(WorldRandomState(), 99u);
}

TEST(ComputerRandom, StreamsRunTheWorldsFormula) {
    RandomStream stream(77);
    SeedWorldRandom(77);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(stream.next(), WorldRandom());
    RandomStream scaled(5);
    SeedWorldRandom(5);
    // Bounds of 0 and below are included, so the two must also agree where there is no range to
    // draw from. Both sides draw in step, so a difference in one call can show up in the next.
    for (int n : {1, 6, 100, 0, -3}) EXPECT_EQ(scaled.below(n), WorldRandomBelow(n)) << n;
}

TEST(ComputerRandom, TheResetSeedsFromTheGameSeed) {
    gGameSeed = 4242;
    ResetComputerPlayers();
    // Taken before seeding by hand, so that the two ways of seeding are compared from the same
    // game seed.
    const auto reset = states();
    SeedComputerRandom(4242);
    EXPECT_EQ(states(), reset);
    gGameSeed = 0;
}

}  // namespace
