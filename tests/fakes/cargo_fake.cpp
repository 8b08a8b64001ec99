#include "tests/fakes/cargo_fake.h"

#include "ui/placeholders.h"
#include "world/neighbours.h"

std::vector<int> gFakeCargoMenus;
std::function<bool(int)> gFakeCargoMenu;

int InitPurchaseList(int team) {
    StartLocation& start = gStartLocations[team];
    start.gold = 0;
    if (ObjectSmartArrayData* list = start.cargo.data()) list->clear();
    for (int32_t type : {36, 45}) start.cargo.append(&type);
    return start.cargo.count();
}
int AddStartingPurchases(int, SmartArray&) { return 0; }
bool RunCargoMenu(int team) {
    gFakeCargoMenus.push_back(team);
    if (gStartLocations[team].cargo.count() == 0) InitPurchaseList(team);
    return gFakeCargoMenu ? gFakeCargoMenu(team) : true;
}
