/** @file assistants.h The base manager's defence and radar assistants: at every turn start
 *  each plans at most one more structure of its kind (a defence of its type, or a radar)
 *  where the base's need searches still find need, beyond the manager's own request limit.
 *  Made by the base manager when it begins. Main thread only. */
#pragma once
#include <cstdint>

#include "ai/task.h"

class TaskManageBuildings;

/** The planning priorities of the assistants' structures, and the need a defence site must
 *  meet. */
constexpr int16_t kDefenseAssistantPriority = 4352;
constexpr int16_t kRadarAssistantPriority = 2816;
constexpr int16_t kDefenseAssistantNeed = 1;

/** Plans defences of one type for a base. */
class TaskDefenseAssistant : public Task {
public:
    TaskDefenseAssistant(TaskManageBuildings* manager, int32_t defenseType);
    ~TaskDefenseAssistant() override = default;

    int16_t getMemoryUse() override { return 4; }
    /** The type's name followed by " defense assistant". */
    char* getStatusText(char* buffer) override;
    int getType() override { return kTaskDefenseAssistant; }
    void beginTurn() override;
    void finish() override;

    SmartPointer manager;
    int32_t defenseType = -1;
};

/** Plans radars for a base. */
class TaskRadarAssistant : public Task {
public:
    explicit TaskRadarAssistant(TaskManageBuildings* manager);
    ~TaskRadarAssistant() override = default;

    int16_t getMemoryUse() override { return 4; }
    char* getStatusText(char* buffer) override;
    int getType() override { return kTaskRadarAssistant; }
    void beginTurn() override;
    void finish() override;

    /** The radar type to plan: the Radar Station, or the Radar Pod where the team may build
     *  it and it scans farther; -1 when neither can be built. */
    int32_t radarType() const;

    SmartPointer manager;
};

/** The assistants of a base manager that begins: one per defence type the opponent setting
 *  and the game allow, and one radar assistant. */
void AddBaseAssistants(TaskManageBuildings* manager);
/** Ends the assistants of a manager that ends: they live as long as it does. */
void FinishBaseAssistants(TaskManageBuildings* manager);
