// Paths for computer-player tasks.
#include "ai/pathtasks.h"

#include <cstdio>

#include "ai/planner.h"
#include "ai/taskmanager.h"
#include "world/unit.h"
#include "world/unitpath.h"

// Carries a path request from a task to the path generator and brings the answer back through
// exactly one callback. FindPathForTask makes the waiting task, whose begin puts it on the unit's
// list and queues the request. The request then ends in answer, by a search or a stored path, or
// in cancel. Request and task point at each other, and either ending breaks both links before the
// callback runs, so a late second ending finds no owner.
TaskPathRequest::TaskPathRequest(UNITINFO* walker, uint32_t blockingFlags, int16_t destX, int16_t destY)
    : PathRequest(walker, blockingFlags, destX, destY) {}

bool TaskPathRequest::shouldCancel() {
    auto* waiting = owner.as<TaskFindPath>();
    if (!mayUseStoredPath || !waiting || waiting->team < 0 || waiting->team >= kPlayerTeamCount) return false;
    // Held because reuseStoredPath delivers the answer inside this call, and the waiting task then
    // drops its reference to this request.
    SmartPointer self(this);
    if (!gComputerPlayers[waiting->team].reuseStoredPath(this)) return false;
    owner = nullptr;
    unit = nullptr;
    return true;
}

void TaskPathRequest::answer(int32_t square, GroundPath* path, bool stored) {
    SmartPointer self(this);
    SmartPointer held(path);
    SmartPointer waiting(owner);
    auto* task = waiting.as<TaskFindPath>();
    owner = nullptr;
    // A request its owner has let go of answers no one: exactly one callback runs.
    if (!task || task->request.get() != this) return;
    // Held in a local since done clears the task's parent, and the callback may let go of its own
    // task.
    SmartPointer parent(task->parent);
    // The owner lets go first, so that a new request the callback makes for the unit finds
    // this one answered and cancels nothing twice.
    task->request = nullptr;
    if (UNITINFO* walking = walker()) walking->removeTask(task, false);
    if (task->onFound && parent.isNotNull()) task->onFound(parent.as<Task>(), this, square, path, stored);
    task->done();
    // Cleared last: the callback receives this request and may still ask it for its walker.
    unit = nullptr;
}

void TaskPathRequest::cancel() {
    SmartPointer self(this);
    SmartPointer waiting(owner);
    auto* task = waiting.as<TaskFindPath>();
    owner = nullptr;
    // The same ownership test as in answer, so a request that was already answered runs no
    // onFailed.
    if (task && task->request.get() == this) {
        SmartPointer parent(task->parent);
        task->request = nullptr;
        if (UNITINFO* walking = walker()) walking->removeTask(task, false);
        if (task->onFailed && parent.isNotNull()) task->onFailed(parent.as<Task>(), this);
        task->done();
    }
    unit = nullptr;
}

void TaskPathRequest::deliverPath(GroundPath* path) {
    const UNITINFO* walking = walker();
    // The square is read at delivery, so a unit that moved while the search ran reports where it
    // stands now. Without a walker the square is 0.
    const int32_t square = walking ? PackSquare(walking->grid_x, walking->grid_y) : 0;
    answer(square, path, false);
}

void TaskPathRequest::deliverStoredPath(int32_t square, GroundPath* path) { answer(square, path, true); }

TaskFindPath::TaskFindPath(Task* parentTask, TaskPathRequest* pathRequest, PathFoundCallback found,
                           PathFailedCallback failed)
    : Task(parentTask ? parentTask->team : 0, parentTask, -1), request(pathRequest), onFound(found), onFailed(failed) {
    // Closes the loop of references between request and task; answer, cancel or done must open it
    // again.
    if (pathRequest) pathRequest->owner = this;
}

TaskFindPath::~TaskFindPath() = default;

UNITINFO* TaskFindPath::unit() const {
    const auto* pending = request.as<TaskPathRequest>();
    return pending ? pending->walker() : nullptr;
}

char* TaskFindPath::getStatusText(char* buffer) {
    const auto* pending = request.as<TaskPathRequest>();
    if (!pending) {
        std::snprintf(buffer, 64, "Find path (finished)");
    } else {
        // Squares are shown counting from one, so destination 0,0 reads [1,1].
        std::snprintf(buffer, 64, "Find Path to [%i,%i]", pending->dest_x + 1, pending->dest_y + 1);
    }
    return buffer;
}

void TaskFindPath::begin() {
    SmartPointer self(this);
    UNITINFO* walking = unit();
    if (!walking) {
        done();
        return;
    }
    SmartPointer held(walking);
    walking->pushTask(this);
    CancelUnitPathRequests(walking);
    // Queued after the older requests are cancelled, so the new one is not among them. The test is
    // repeated because their callbacks may have ended this task meanwhile.
    if (request.isNotNull()) QueuePathRequest(request.as<PathRequest>());
}

void TaskFindPath::done() {
    SmartPointer self(this);
    request = nullptr;
    parent = nullptr;
    gTaskManager.removeTask(this);
}

void TaskFindPath::finish() {
    SmartPointer self(this);
    // Cancelled while the parent is still set, because cancel needs it to run onFailed; done
    // clears it only afterwards.
    if (auto* pending = request.as<TaskPathRequest>()) CancelPathRequest(pending);
    done();
}

void TaskFindPath::unitRemoved(UNITINFO*) {
    if (request.isNotNull()) finish();
}

void FindPathForTask(Task* parentTask, TaskPathRequest* pathRequest, PathFoundCallback found,
                     PathFailedCallback failed) {
    SmartPointer held(pathRequest);
    SmartPointer task(new TaskFindPath(parentTask, pathRequest, found, failed));
    gTaskManager.addTask(task.as<Task>());
}
