#include "ai/unitrequests.h"

bool TaskObtainUnits::wishes(int32_t unitType) const {
    for (int i = 0; i < wishList.count(); ++i) {
        if (wishList.at<int32_t>(i) == unitType) return true;
    }
    return false;
}

TaskObtainUnits* AsUnitRequest(Task* task) {
    return task && task->getType() == kTaskObtainUnits ? dynamic_cast<TaskObtainUnits*>(task) : nullptr;
}
