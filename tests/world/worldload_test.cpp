// What a loaded world must give its units beyond their saved fields: a unit read from either
// saved form holds its id in the id registry, as a created one does, so the id is not handed
// out again, and it gives the id up when it is freed.
#include <gtest/gtest.h>

#include "core/objectstream.h"
#include "core/textobject.h"
#include "tests/support/scratch.h"
#include "tests/world/worldkit.h"
#include "world/teams.h"
#include "world/unit.h"

namespace {

class WorldLoad : public WorldKit {
protected:
    /** The unit written and read back in the binary or the text form; the original is freed
     *  first, so only the loaded unit can hold the id. */
    SmartPointer reloaded(bool text) {
        const std::string file = fDir.path() + "/unit.sav";
        {
            SmartPointer unit = CreateUnit(kTank, kKitRed, 3, 3, 0, 0, true);
            fId = unit.as<UNITINFO>()->id;
            if (text) {
                TextObjectWriter writer;
                EXPECT_TRUE(writer.open(file.c_str()));
                writer.writePointer("unit", unit.get());
                EXPECT_TRUE(writer.close());
            } else {
                BinaryObjectWriter writer;
                EXPECT_TRUE(writer.open(file.c_str()));
                writer.writeObject(unit.get());
                EXPECT_TRUE(writer.close());
            }
            remove(unit.as<UNITINFO>());
        }
        EXPECT_FALSE(IsUnitIdInUse(fId));
        if (text) {
            TextObjectReader reader;
            EXPECT_TRUE(reader.open(file.c_str()));
            SmartPointer loaded = reader.topLevel()->getPointer("unit");
            reader.close();
            return loaded;
        }
        BinaryObjectReader reader;
        EXPECT_TRUE(reader.open(file.c_str()));
        SmartPointer loaded = reader.readObject();
        EXPECT_FALSE(reader.hasError());
        reader.close();
        return loaded;
    }

    ScratchDir fDir;
    uint16_t fId = 0;
};

TEST_F(WorldLoad, ALoadedUnitHoldsItsIdSoNoNewUnitGetsIt) {
    for (const bool text : {false, true}) {
        SmartPointer loaded = reloaded(text);
        ASSERT_NE(loaded.as<UNITINFO>(), nullptr) << (text ? "text" : "binary");
        ASSERT_EQ(loaded.as<UNITINFO>()->id, fId);
        EXPECT_TRUE(IsUnitIdInUse(fId)) << (text ? "text" : "binary");
        // The team's counter comes round to the id again: the next id is another.
        gTeams[kKitRed].last_unit_id = int16_t(fId - kKitRed * kUnitIdsPerTeam - 1);
        EXPECT_NE(NextUnitId(kKitRed), fId);
        loaded.release();
        EXPECT_FALSE(IsUnitIdInUse(fId)) << (text ? "text" : "binary");
    }
}

}  // namespace
