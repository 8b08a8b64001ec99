// The base manager's defence and radar assistants.
#include "ai/assistants.h"

#include <cstdio>
#include <cstring>

#include "ai/basemanager.h"
#include "ai/buildingtask.h"
#include "ai/planner.h"
#include "ai/sitesearch.h"
#include "ai/taskmanager.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "world/building.h"
#include "world/unitavailability.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

namespace {

/** The defence types that get an assistant, with the least opponent setting each needs. The
 *  Artillery Turret gets none. */
struct AssistedDefence {
    int32_t type;
    int32_t leastOpponent;
};
constexpr AssistedDefence kAssistedDefences[] = {
    {kAntiAircraftTurret, 2}, {kAntiAirPod, 2}, {kGunTurret, 0},  {kGunPod, 0},
    {kMissileTurret, 2},      {kBiobombPod, 2}, {kEwPod, 3},
};

int16_t turnsOf(int team, int32_t type) {
    const UnitValues* values = TeamValues(team, type);
    return values ? values->turns : 0;
}

int16_t scanOf(int team, int32_t type) {
    const UnitValues* values = TeamValues(team, type);
    return values ? values->scan : 0;
}

/** Plans the structure at the site for the assistant and lists it with the manager's plans. */
void planFor(Task* assistant, TaskManageBuildings* base, int16_t priority, int32_t type, int32_t site) {
    SmartPointer made(new TaskCreateBuilding(assistant, priority, type, TaskSquare{SquareX(site), SquareY(site)}, base));
    base->planned.append(made.get());
    gTaskManager.addTask(made.as<Task>());
}

}  // namespace

TaskDefenseAssistant::TaskDefenseAssistant(TaskManageBuildings* base, int32_t type)
    : Task(base ? base->team : 0, base, -1), manager(base), defenseType(type) {}

char* TaskDefenseAssistant::getStatusText(char* buffer) {
    std::sprintf(buffer, "%s defense assistant", IsValidUnitType(defenseType) ? gUnitTypes[defenseType].singularName : "");
    return buffer;
}

void TaskDefenseAssistant::beginTurn() {
    auto* base = manager.as<TaskManageBuildings>();
    if (!base || TurnsLeftInGame() < turnsOf(team, defenseType)) return;
    SmartPointer self(this);
    BuildingSiteSearch search(base->siteInfo());
    int32_t site = 0;
    if (!search.findDefenceSite(defenseType, nullptr, &site, kDefenseAssistantNeed, kDefenseAssistantPriority)) return;
    planFor(this, base, kDefenseAssistantPriority, defenseType, site);
}

void TaskDefenseAssistant::finish() {
    SmartPointer self(this);
    parent = nullptr;
    manager = nullptr;
    gTaskManager.removeTask(this);
}

TaskRadarAssistant::TaskRadarAssistant(TaskManageBuildings* base) : Task(base ? base->team : 0, base, -1), manager(base) {}

char* TaskRadarAssistant::getStatusText(char* buffer) {
    std::strcpy(buffer, "Radar assistant");
    return buffer;
}

int32_t TaskRadarAssistant::radarType() const {
    const bool station = CanTeamProduce(team, kRadarStation);
    int32_t type = station ? kRadarStation : -1;
    if (CanTeamProduce(team, kRadarPod) && scanOf(team, kRadarPod) > (station ? scanOf(team, kRadarStation) : 0)) {
        type = kRadarPod;
    }
    return type;
}

void TaskRadarAssistant::beginTurn() {
    auto* base = manager.as<TaskManageBuildings>();
    if (!base || TurnsLeftInGame() < turnsOf(team, kRadarStation)) return;
    const int32_t type = radarType();
    if (type < 0) return;
    SmartPointer self(this);
    BuildingSiteSearch search(base->siteInfo());
    int32_t site = 0;
    if (!search.findRadarSite(nullptr, &site, type)) return;
    planFor(this, base, kRadarAssistantPriority, type, site);
}

void TaskRadarAssistant::finish() {
    SmartPointer self(this);
    parent = nullptr;
    manager = nullptr;
    gTaskManager.removeTask(this);
}

void AddBaseAssistants(TaskManageBuildings* base) {
    if (!base) return;
    const int32_t opponent = gSettings.getInt(kSettingOpponent);
    for (const AssistedDefence& defence : kAssistedDefences) {
        if (opponent < defence.leastOpponent || !IsUnitTypeBuildable(defence.type)) continue;
        SmartPointer assistant(new TaskDefenseAssistant(base, defence.type));
        gTaskManager.addTask(assistant.as<Task>());
    }
    SmartPointer radar(new TaskRadarAssistant(base));
    gTaskManager.addTask(radar.as<Task>());
}

void FinishBaseAssistants(TaskManageBuildings* base) {
    WalkList(gTaskManager.tasks, [base](SmartObject* item) {
        auto* task = static_cast<Task*>(item);
        if (task->parent.get() != base) return false;
        if (task->getType() == kTaskDefenseAssistant || task->getType() == kTaskRadarAssistant) task->finish();
        return false;
    });
}
