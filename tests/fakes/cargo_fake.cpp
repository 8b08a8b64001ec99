/*
 * Takes the purchase menu's place through gCargoMenuHook, which is set during static
 * initialization, so linking this object is enough to install it.
 */
#include "tests/fakes/cargo_fake.h"

#include "ui/cargomenu.h"
#include "world/neighbours.h"

std::vector<int> gFakeCargoMenus;
std::function<bool(int)> gFakeCargoMenu;

namespace {

bool recordRunCargoMenu(int team) {
    gFakeCargoMenus.push_back(team);
    if (gStartLocations[team].cargo.count() == 0) InitPurchaseList(team);
    return gFakeCargoMenu ? gFakeCargoMenu(team) : true;
}

const bool gHookSet = (gCargoMenuHook = recordRunCargoMenu, true);

}  // namespace
