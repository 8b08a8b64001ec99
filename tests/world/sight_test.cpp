/*
 * Scans lines of sight over small hand-made terrains and checks which squares are reported and
 * which count as in sight. A scan calls visitSquare on a subclass of LineOfSightClass: one
 * subclass stores the visibility of a square, another counts the visits to it, and the tests read
 * the maps these fill. The fixture makes the map first, since corner heights and scans depend on
 * its size.
 */
#include <gtest/gtest.h>

#include <map>

#include "world/floodfill.h"
#include "tests/world/coveragecheck.h"
#include "world/lineofsight.h"

namespace {

/** Records, per square, whether it was in sight. */
class SightRecorder : public LineOfSightClass {
public:
    // Equality counts as in sight. A repeated visit overwrites the entry, so duplicates do not
    // show here.
    void visitSquare(uint32_t square, int32_t highest, int32_t slope) override { inSight[square] = slope >= highest; }
    std::map<uint32_t, bool> inSight;
};

// A map 24 squares wide has 25 corner columns, hence the 25 values in the height vectors.
class SightOverTerrain : public SightKit {
protected:
    void SetUp() override {
        SightKit::SetUp();
        makeMap(24, 3);
    }
};

// The eye stands at (1, 1); every target lies on the same row, so its ray runs along it.
// Ground at a square's centre is the mean of its two corner columns.
TEST_F(SightOverTerrain, RidgesHideAndValleysShow) {
    const std::vector<int16_t> flat(25, 0);
    std::vector<int16_t> ridge(25, 0);
    ridge[6] = 200;  // squares 5 and 6 at 100
    ridge[20] = ridge[21] = 600;  // a tower at square 20, far behind the ridge
    std::vector<int16_t> plateau(25, 0);
    // Square 2 is the last at full height; square 3 lies between corners at 100 and 0, so its
    // centre is at 50.
    for (int x = 0; x <= 3; ++x) plateau[size_t(x)] = 100;  // the eye on a plateau edge
    std::vector<int16_t> dip(25, 0);
    for (int x = 6; x <= 9; ++x) dip[size_t(x)] = -100;  // squares 6 to 8 sunk

    struct Case {
        const char* name;
        const std::vector<int16_t>* heights;
        int targetX;
        bool seen;
    } cases[] = {
        {"flat near", &flat, 3, true},         {"flat far", &flat, 20, true},
        {"before the ridge", &ridge, 3, true}, {"the ridge's face", &ridge, 5, true},
        {"the ridge's top", &ridge, 6, true},  {"behind the ridge", &ridge, 8, false},
        {"far behind it", &ridge, 12, false},  {"a tower behind it", &ridge, 20, true},
        {"under the edge", &plateau, 3, false}, {"at the foot", &plateau, 5, false},
        {"the valley floor", &plateau, 6, true}, {"far in the valley", &plateau, 12, true},
        {"the dip's near slope", &dip, 5, false}, {"the dip's bottom", &dip, 7, false},
        {"past the dip", &dip, 12, true},
    };
    for (const Case& c : cases) {
        setCornerColumns(*c.heights);
        SightRecorder recorder;
        // Radius 22 from column 1 reaches column 23, the last on the map.
        recorder.scan(PackSquare(1, 1), 22, true);
        const uint32_t target = PackSquare(c.targetX, 1);
        // Checked before the lookup below, because operator[] would insert false for an unvisited
        // square and a hidden case would then pass.
        ASSERT_EQ(recorder.inSight.count(target), 1u) << c.name;
        EXPECT_EQ(recorder.inSight[target], c.seen) << c.name;
    }
}

TEST_F(SightOverTerrain, WithoutHeightsEverySquareIsInSight) {
    std::vector<int16_t> ridge(25, 0);
    ridge[6] = 200;
    setCornerColumns(ridge);
    SightRecorder recorder;
    recorder.scan(PackSquare(1, 1), 22, false);
    for (auto [square, seen] : recorder.inSight) EXPECT_TRUE(seen) << SquareX(square);
}

TEST_F(SightOverTerrain, EverySquareOfTheDiscOnceAtAnyRadius) {
    makeMap(60, 60);
    // Up to 24 the disc fits on the map (30 + 24 = 54); at 40 it runs past all four sides and must
    // be clipped.
    for (int radius : {3, 8, 16, 24, 40}) {
        std::map<uint32_t, int> visits;
        class Counter : public LineOfSightClass {
        public:
            explicit Counter(std::map<uint32_t, int>& v) : fVisits(v) {}
            void visitSquare(uint32_t square, int32_t, int32_t) override { ++fVisits[square]; }
            std::map<uint32_t, int>& fVisits;
        } counter(visits);
        counter.scan(PackSquare(30, 30), radius, true);
        size_t expected = 0;
        for (int dx = -radius; dx <= radius; ++dx) {
            for (int dy = -radius; dy <= radius; ++dy) {
                const int x = 30 + dx;
                const int y = 30 + dy;
                if (dx * dx + dy * dy <= radius * radius && x >= 0 && y >= 0 && x < 60 && y < 60) ++expected;
            }
        }
        EXPECT_EQ(visits.size(), expected) << radius;
        for (auto [square, count] : visits) {
            ASSERT_EQ(count, 1) << radius;
            const int dx = SquareX(square) - 30;
            const int dy = SquareY(square) - 30;
            ASSERT_LE(dx * dx + dy * dy, radius * radius);
        }
    }
}

// The disc spans columns 25 to 35, all beyond the last column, 23.
TEST_F(SightOverTerrain, CentreOffTheMapVisitsNothing) {
    SightRecorder recorder;
    recorder.scan(PackSquare(30, 1), 5, true);
    EXPECT_TRUE(recorder.inSight.empty());
}

}  // namespace

namespace {

// From the eye's square to square 3 the ground rises 65535, more than an int16_t holds. That is
// about 32767 a square, against 4681 for square 8 (32768 over 7 squares), so the wall must hide
// it.
TEST_F(SightOverTerrain, ExtremeHeightsGiveSlopesThatDoNotWrap) {
    std::vector<int16_t> cliff(25, 0);
    cliff[0] = cliff[1] = cliff[2] = -32768;  // the eye deep down
    cliff[3] = 32767;                         // a wall right in front (square 2 climbs it)
    cliff[4] = 32767;
    setCornerColumns(cliff);
    SightRecorder recorder;
    recorder.scan(PackSquare(1, 1), 10, true);
    EXPECT_TRUE(recorder.inSight[PackSquare(2, 1)]);    // the wall's foot
    EXPECT_FALSE(recorder.inSight[PackSquare(8, 1)]);   // behind it
}

}  // namespace
