/** @file sitekit.h Test kit of a base's site searches: the task kit with no deposits, a
 *  list of green structures making up the base and a list of planned tasks, and the base
 *  information the searches read. */
#pragma once
#include "ai/sitesearch.h"
#include "tests/ai/taskkit.h"
#include "world/deposits.h"

class SiteKit : public TaskKit {
protected:
    void SetUp() override {
        TaskKit::SetUp();
        ResetMineralDeposits();
    }
    void TearDown() override {
        ResetMineralDeposits();
        fStructures.clear();
        fPlanned.clear();
        TaskKit::TearDown();
    }
    /** Places a green structure of the base. */
    UNITINFO* build(int32_t type, int16_t x, int16_t y) {
        UNITINFO* unit = place(type, kKitGreen, x, y);
        fStructures.append(unit);
        return unit;
    }
    /** The base's information: green, its centre and its attack focus. */
    BaseSiteInfo base(int16_t cx = 8, int16_t cy = 8, int16_t fx = 1, int16_t fy = 1) {
        BaseSiteInfo info;
        info.team = kKitGreen;
        info.structures = &fStructures;
        info.planned = &fPlanned;
        info.centre = int32_t(PackSquare(cx, cy));
        info.attackFocus = int32_t(PackSquare(fx, fy));
        return info;
    }

    SmartList fStructures;
    SmartList fPlanned;
};
