/*
 * Checks the resource name table, which maps ids to names, and the mapping from cursor numbers to
 * ids. The first tests walk the constant table directly; the last one fills the working table with
 * InitResourceNames and then asks ResourceName. The fixed numbers in the cases pin ids that must
 * not shift when the table is edited.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "core/resourceids.h"

TEST(ResourceIdTable, HasEveryIdNamedAndTheNamesCodeRelyOn) {
    std::set<std::string> distinct;
    for (int id = 0; id < kResourceIdCount; ++id) {
        ASSERT_NE(kResourceNameTable[id], nullptr) << id;
        size_t length = std::strlen(kResourceNameTable[id]);
        EXPECT_GT(length, 0u) << id;
        EXPECT_LE(length, size_t(kResourceNameMax)) << id;
        // The set drops repeats: 3,674 ids minus 3,380 single names leaves 294 ids that share the
        // other 144 names.
        distinct.insert(kResourceNameTable[id]);
    }
    EXPECT_EQ(kResourceIdCount, 3674);
    EXPECT_EQ(distinct.size(), 3524u);  // 3,380 single names and 144 shared ones
    struct Case {
        int id;
        const char* name;
    };
    // Spot checks spread over the table: an entry inserted or dropped before one of them shifts
    // the names and fails here. The last three use plain numbers, so they also catch a shift of
    // table and constants together.
    const Case cases[] = {{RADAR, "RADAR"},        {SNOWDEVL, "SNOWDEVL"},   {UNIT_END, "UNIT_END"},
                          {HIDDNPTR, "HIDDNPTR"},  {CANCEL_BUILD, "CANCEL_BUILD"}, {UNIT_GO, "UNIT_GO"},
                          {UNIT_NGO, "UNIT_NGO"},  {MEM_END, "MEM_END"},     {V_START, "V_START"},
                          {FXS_END, "FXS_END"},    {GLOGO, "GLOGO"},         {QLOGO, "QLOGO"},
                          {ATTRIBS, "ATTRIBS"},    {CLANATRB_ENGLISH, "CLANATRB_ENGLISH"},
                          {SOUNDVOL, "SOUNDVOL"},  {WORLD_S + 1, "WORLD_1"}, {WORLD_S + 32, "WORLD_32"},
                          {INTROFLC, "INTROFLC"},  {S_BOBBLE, "S_BOBBLE"},   {AM_SMOKF, "AM_SMOKF"},
                          {AM_BOBBL, "AM_BOBBL"},  {D_DEFALT, "D_DEFALT"},   {3446, "IMGPPV01"},
                          {3320, "FILE1_DN"},      {1941, "upgrade_catagory_up"}};
    for (const Case& c : cases) EXPECT_STREQ(kResourceNameTable[c.id], c.name) << c.id;
}

TEST(ResourceIdTable, SharedNamesNameEveryIdThatShares) {
    struct Case {
        const char* name;
        std::set<int> ids;
    };
    const Case cases[] = {{"V_F282", {2093, 2094, 2095}},
                          {"H1HITSOF", {317, 321, 327}},
                          {"ALNROTAT", {1661, 1664}},
                          {"SCCLN2OF", {779, 780, 1883}}};
    for (const Case& c : cases) {
        std::set<int> found;
        for (int id = 0; id < kResourceIdCount; ++id)
            if (std::strcmp(kResourceNameTable[id], c.name) == 0) found.insert(id);
        EXPECT_EQ(found, c.ids) << c.name;
    }
}

TEST(ResourceIdTable, CursorIdsAreTheTwentyEightCursors) {
    // Cursor numbers are not a fixed offset from an id: 17 gives 1643, 19 gives 1651 and 20 gives
    // 1645.
    EXPECT_EQ(CursorResourceId(0), HIDDNPTR);
    EXPECT_EQ(CursorResourceId(14), 1642);
    EXPECT_EQ(CursorResourceId(15), UNIT_GO);
    EXPECT_EQ(CursorResourceId(16), UNIT_NGO);
    EXPECT_EQ(CursorResourceId(17), 1643);
    EXPECT_EQ(CursorResourceId(19), 1651);
    EXPECT_EQ(CursorResourceId(20), 1645);
    EXPECT_EQ(CursorResourceId(25), 1650);
    EXPECT_EQ(CursorResourceId(27), CANCEL_BUILD);
    EXPECT_EQ(CursorResourceId(28), -1);
    std::set<int> ids;
    for (int n = 0; n < kCursorCount; ++n) ids.insert(CursorResourceId(n));
    // Equal sizes prove that no two cursors share an id.
    EXPECT_EQ(ids.size(), size_t(kCursorCount));
    EXPECT_EQ(*ids.begin(), HIDDNPTR);
    EXPECT_EQ(ids.count(UNIT_GO) + ids.count(UNIT_NGO), 2u);
}

TEST(ResourceIdTable, InitResourceNamesFillsTheWorkingTable) {
    InitResourceNames();
    EXPECT_STREQ(ResourceName(0), "RADAR");
    EXPECT_STREQ(ResourceName(INTROFLC), "INTROFLC");
    // Both ends of the range are checked; an id just outside it gives null.
    EXPECT_EQ(ResourceName(-1), nullptr);
    EXPECT_EQ(ResourceName(kResourceIdCount), nullptr);
}
