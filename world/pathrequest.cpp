// Path requests and the one path generator.
#include "world/pathrequest.h"

#include <memory>
#include <utility>
#include <vector>

#include "core/settings.h"
#include "core/settingstable.h"
#include "core/ticks.h"
#include "world/gamestate.h"
#include "world/attackrules.h"
#include "world/autotargets.h"
#include "world/groupfollow.h"
#include "world/lineofsight.h"
#include "world/movestep.h"
#include "world/neighbours.h"
#include "world/orders.h"
#include "world/pathsearch.h"
#include "world/unittype.h"
#include "world/teams.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitfinders.h"
#include "world/unitpath.h"
#include "world/unitvalues.h"


namespace {

/** The voice of a unit that finds no way. */
constexpr int32_t kNoPathVoice = 2082;
/** Failures after which a halted unit reacts at once. */
constexpr int16_t kPatientFailures = 3;
// Delay handed to haltMovement while path_failures is still below kPatientFailures. The count is
// raised first, so failures one and two pass 3 and the third passes 0.
constexpr int16_t kFailureReactionDelay = 3;
/** Passes a network game skips after a request jumped the queue. */
constexpr uint8_t kNetworkSkipPasses = 3;
/** Search rounds between two looks at the clock. */
constexpr int32_t kRoundsPerClockCheck = 6;
/** Goal distances from this value up choose their goals by a line-of-sight scan. */
constexpr int16_t kScannedGoalDistance = 4;
/** Goal distance of a move next to the destination. */
constexpr int16_t kAdjacentGoalDistance = 3;
/** Waypoints a route can hold. */
constexpr int kMaxWaypoints = 255;
/** Grid value of a square the walker enters cheaply, and of a carrier square it may end on. */
constexpr uint8_t kOpenSquare = 2;
// Written to the three squares of a two by two carrier beside its own grid square, which itself
// gets plain kOpenSquare.
constexpr uint8_t kOpenSeedSquare = kOpenSquare | kGridSeed;
// Caution used for the proxy's grid in place of the request's own value, which applies only to the
// walker.
constexpr int32_t kProxyCaution = 3;

using GoalList = std::vector<std::pair<int16_t, int16_t>>;

/** The one generator. */
struct PathGenerator {
    // The request taken off the queue. It is held here while it is being started or searched, and
    // deliver clears it before the answer goes out.
    SmartPointer current;
    SmartList queue;
    uint32_t startTick = 0;
    // Exists only while the current request needs more rounds. Requests answered at once by
    // StartNextRequest do not create one.
    std::unique_ptr<PathSearch> search;
    // Passes still to sit out before another request is started. Only network games read it, and a
    // search already running is not held up by it.
    uint8_t skip = 0;
};

// Built on first use, so nothing depends on the initialisation order of globals in other source
// files.
PathGenerator& generator() {
    static PathGenerator instance;
    return instance;
}

// The comparison is strict: with a budget of 36 ms, 36 elapsed ms still leave time and 37 do not.
bool budgetUsed() { return TicksSince(gFrameStartTick) > uint32_t(gFrameBudgetMs); }

// Whole-number distance for comparisons, with no root taken. A straight neighbour gives 1 and a
// diagonal one 2, which is why StartNextRequest tests for at most 2.
int32_t squaredDistance(int ax, int ay, int bx, int by) { return (ax - bx) * (ax - bx) + (ay - by) * (ay - by); }

bool isUnloadingTransport(int32_t t) { return t == kApc || t == kSeaTransport || t == kAlienSeaTransport; }

bool isBuilding(const UNITINFO* unit) { return unit->flags & kBuilding; }

/** The largest range or scan of the unit's values and of its group's members. */
int16_t groupReach(const UNITINFO* unit) {
    // A unit without values counts as reach 0, so it cannot lower the maximum taken over the
    // group.
    auto reachOf = [](const UNITINFO* u) -> int16_t {
        auto* values = u->base_values.as<UnitValues>();
        return values ? std::max(values->range, values->scan) : 0;
    };
    int16_t reach = reachOf(unit);
    if (unit->group)
        for (ListNode* node = unit->group->head(); node; node = node->nextNode())
            reach = std::max(reach, reachOf(node->item.as<UNITINFO>()));
    return reach;
}

/** Keeps the scanned squares in sight that the walker can enter. */
class AttackLineOfSight : public LineOfSightClass {
public:
    AttackLineOfSight(const MapByteGrid& grid, GoalList& goals) : fGrid(grid), fGoals(goals) {}
    // A slope equal to the highest so far still counts as visible. Squares with grid value 0 are
    // closed to the walker and are left out, so the grid must be filled before the scan.
    void visitSquare(uint32_t square, int32_t highestSlope, int32_t slope) override {
        const int x = SquareX(square);
        const int y = SquareY(square);
        if (slope >= highestSlope && fGrid[x][y] != 0) fGoals.push_back({int16_t(x), int16_t(y)});
    }

private:
    // Both members are references: the grid and the goal list must outlive the visitor.
    const MapByteGrid& fGrid;
    GoalList& fGoals;
};

/** Fills gPathGrid for the request (threat rectangle, proxy merge, own and open squares). */
void prepareSearchGrid(PathRequest& request) {
    UNITINFO* unit = request.walker();
    // Half the goal distance, rounded down, is the radius of the goal area. The box below spans
    // the start and that area.
    const int r = request.goal_distance / 2;
    const int l = std::min<int>(request.start_x, request.dest_x - r);
    const int rt = std::max<int>(request.start_x, request.dest_x + r);
    const int t = std::min<int>(request.start_y, request.dest_y - r);
    const int b = std::max<int>(request.start_y, request.dest_y + r);
    // The box is widened on every side by its own extent, then clipped to the map, to leave room
    // for detours. With start x 10, destination x 20 and goal distance 3, l is 10 and rt is 21, so
    // left is -1 clipped to 0, and right is 33, one past the last column.
    const int left = std::max(0, 2 * l - rt);
    const int top = std::max(0, 2 * t - b);
    const int right = std::min<int>(2 * rt - l + 1, gMapWidth);
    const int bottom = std::min<int>(2 * b - t + 1, gMapHeight);
    BuildPassabilityGrid(unit, gPathGrid, request.blocking_flags, request.caution, left, top, right, bottom);
    // The proxy's grid covers the same rectangle with the same blocking flags, so the two can be
    // merged square by square.
    if (auto* proxy = request.proxy_unit.as<UNITINFO>()) {
        MapByteGrid proxyGrid;
        BuildPassabilityGrid(proxy, proxyGrid, request.blocking_flags, kProxyCaution, left, top, right, bottom);
        MergeProxyGrid(gPathGrid, proxyGrid);
    }
    // The walker's own squares are opened after the grid is built and merged, since building it
    // earlier would overwrite them. A building covers two by two squares. The position is the
    // unit's present one, which for a later route leg differs from the request's start.
    const int size = isBuilding(unit) ? 2 : 1;
    for (int dx = 0; dx < size; ++dx)
        for (int dy = 0; dy < size; ++dy)
            if (gPathGrid.contains(unit->grid_x + dx, unit->grid_y + dy))
                gPathGrid[unit->grid_x + dx][unit->grid_y + dy] = kOpenSquare;
    if (request.open_destination && gPathGrid.contains(request.dest_x, request.dest_y))
        gPathGrid[request.dest_x][request.dest_y] = kOpenSquare;
    // Only requests that may end inside another unit look for a carrier here. Its squares are
    // opened last so that the carrier itself does not block the way in.
    if (request.accept_carrier) {
        if (UNITINFO* carrier = FindEnterableUnitAt(unit, request.dest_x, request.dest_y)) {
            gPathGrid[carrier->grid_x][carrier->grid_y] = kOpenSquare;
            if (isBuilding(carrier)) {
                for (int dx = 0; dx < 2; ++dx)
                    for (int dy = 0; dy < 2; ++dy)
                        if ((dx || dy) && gPathGrid.contains(carrier->grid_x + dx, carrier->grid_y + dy))
                            gPathGrid[carrier->grid_x + dx][carrier->grid_y + dy] = kOpenSeedSquare;
            }
        }
    }
}

// Collects the squares where the walk may end. It reads gPathGrid, so prepareSearchGrid must have
// run for the same request. An empty list means that no square near the destination can be
// entered.
GoalList chooseGoals(const PathRequest& request) {
    GoalList goals;
    const int gd = request.goal_distance;
    if (gd < kScannedGoalDistance) {
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                // Integer division sets the shape: distances 0 and 1 give 0 and keep only the
                // destination, 2 gives 1 and adds the four straight neighbours, 3 gives 2 and
                // takes in the full three by three block.
                if (dx * dx + dy * dy > gd * gd / 4) continue;
                const int x = request.dest_x + dx;
                const int y = request.dest_y + dy;
                if (IsOnMap(x, y) && gPathGrid[x][y] != 0) goals.push_back({int16_t(x), int16_t(y)});
            }
        }
        return goals;
    }
    const UNITINFO* unit = request.walker();
    // Heights are requested only for a direct-fire unit whose goals must see the destination, and
    // only with the line-of-sight setting on.
    const bool heights = request.visible_goals_only && (unit->flags & kDirectFire) &&
                         gSettings.getInt(kSettingLineOfSight) != 0;
    AttackLineOfSight visitor(gPathGrid, goals);
    visitor.scan(PackSquare(request.dest_x, request.dest_y), gd / 2, heights);
    return goals;
}

/** Hands the request its answer after the generator has let go of it. */
void deliver(PathRequest* request, GroundPath* path) {
    // These two hold the request and the path through the call. Clearing the generator's pointer
    // could otherwise drop the request before deliverPath runs. Letting go first also means that
    // orders issued from deliverPath can queue a new request without meeting this one as current.
    SmartPointer holdRequest(request);
    SmartPointer holdPath(path);
    PathGenerator& g = generator();
    if (g.current.get() == request) g.current = nullptr;
    request->deliverPath(path);
}

// Leaves current untouched, so callers must then deliver, requeue or clear that request.
void freeSearch() { generator().search.reset(); }

/** The pass: the clock or a round count ends it. */
void runGenerator(int32_t roundLimit) {
    PathGenerator& g = generator();
    // A negative limit selects the clock; zero or more is an exact number of rounds and ignores
    // the frame budget.
    const bool byClock = roundLimit < 0;
    auto outOfTime = [&]() { return byClock && budgetUsed(); };
    // A current request without a search cannot be continued, so it goes back to the front to be
    // started again. It is prepended before current is cleared so that it stays held.
    if (g.current && !g.search) {
        g.queue.prepend(g.current.get());
        g.current = nullptr;
    }
    if (outOfTime()) return;
    // Loops because a started request may be cancelled or answered at once, leaving current empty.
    // It ends when one needs a search, the queue is empty, the time is up or a network pass is
    // skipped.
    while (!g.current) {
        if (gRemotePlay && g.skip) {
            --g.skip;
            return;
        }
        if (g.queue.count() == 0) return;
        StartNextRequest();
        if (outOfTime()) return;
    }
    // Request and unit are held so that neither goes away during the rounds or the delivery.
    SmartPointer request = g.current;
    SmartPointer holdUnit = request.as<PathRequest>()->unit;
    for (int32_t round = 0;; ++round) {
        // In clock mode the time is read at rounds 0, 6, 12 and so on. With a limit of 10, rounds
        // 0 to 9 run and the search then waits for the next pass.
        if (byClock ? (round % kRoundsPerClockCheck == 0 && budgetUsed()) : round >= roundLimit) return;
        if (g.current.get() != request.get() || !g.search) return;
        if (!g.search->round()) break;
    }
    auto* req = request.as<PathRequest>();
    // The path is taken from the search, so it must be built before the search is freed.
    GroundPath* path = g.search->buildPath(req->dest_x, req->dest_y, req->max_cost);
    freeSearch();
    deliver(req, path);
}

}  // namespace

// PathRequest ----------------------------------------------------------------------------

PathRequest::PathRequest(UNITINFO* walker, uint32_t flags, int16_t destX, int16_t destY)
    : PathRequest(walker, flags, walker->grid_x, walker->grid_y, destX, destY, 0) {}

PathRequest::PathRequest(UNITINFO* walker, uint32_t flags, int16_t startX, int16_t startY, int16_t destX,
                         int16_t destY, uint8_t openDestination)
    : unit(walker),
      start_x(startX),
      start_y(startY),
      dest_x(destX),
      dest_y(destY),
      blocking_flags(flags),
      open_destination(openDestination) {}

PathRequest::~PathRequest() {
    proxy_unit = nullptr;
    unit = nullptr;
}

// visibleOnly matters only from distance 4 up, where goals are scanned. Without keepAll, only the
// reachable goal closest to the destination is searched for.
void PathRequest::setGoalOptions(int16_t distance, uint8_t visibleOnly, uint8_t keepAll) {
    goal_distance = distance;
    visible_goals_only = visibleOnly;
    keep_all_goals = keepAll;
}

// A negative or unknown type removes the proxy. Otherwise a unit of the walker's team is created
// under kNoUnitId to supply the second grid, so the walker must already be set.
void PathRequest::setProxyType(int32_t unitType) {
    if (unitType < 0 || !IsValidUnitType(unitType)) {
        proxy_unit = nullptr;
        return;
    }
    proxy_unit = new UNITINFO(unitType, walker()->team, kNoUnitId, 0);
}

// Halts the unit only if it is alive and still waiting for a path under a move order. A unit that
// has since moved on to something else keeps its present order.
void PathRequest::cancel() {
    UNITINFO* u = walker();
    if (u->hits > 0 && IsMoveOrder(u->orders) && u->state == STATE_WAIT_PATH) u->issueOrders(u->orders, STATE_HALT);
}

void PathRequest::deliverPath(GroundPath* delivered) {
    // Order and state are read once here, because the calls further down change them and later
    // branches need the values from arrival. The path is held before the early returns, so a
    // refused answer is still released.
    UNITINFO* u = walker();
    SmartPointer path(delivered);
    const int32_t orders = u->orders;
    const int32_t state = u->state;
    if (u->hits == 0) return;
    // An answer can arrive after the unit has been given other work. Unless order and state still
    // expect a path, it is dropped and the unit's present path stays as it is.
    if (orders != ORDER_MOVE && orders != ORDER_MOVE_TO_ENTER && orders != ORDER_BUILD && orders != ORDER_PURSUE) return;
    if (state != STATE_WAIT_PATH && state != STATE_ROUTE && state != STATE_ARRIVED_NEAR) return;

    // A transport that moves to unload stops beside the unload square.
    if (path && orders == ORDER_MOVE && isUnloadingTransport(u->unit_type) && u->getPriorOrders() == ORDER_UNLOAD &&
        u->getPriorState() != STATE_UNLOAD_CANCEL) {
        auto* full = path.as<GroundPath>();
        if (full->stepCount() == 0) {
            path = nullptr;
        } else if (full->stepCount() >= 2) {
            // Copies everything but the last step and sums the steps to find the new end. From
            // (5,5) with steps (1,0), (1,0), (1,1), the shorter path has two steps and ends at
            // (7,5).
            auto* shorter = new GroundPath();
            int x = u->grid_x;
            int y = u->grid_y;
            for (int i = 0; i + 1 < full->stepCount(); ++i) {
                shorter->addStep(full->step(i).dx, full->step(i).dy);
                x += full->step(i).dx;
                y += full->step(i).dy;
            }
            shorter->x_end = int16_t(x);
            shorter->y_end = int16_t(y);
            path = shorter;
        }
    }
    // Stored before the failure branch, so a null answer also clears the previous path.
    u->path = path;

    if (!path) {
        // No path can simply mean that the pursuer need not move. If the target square is already
        // in weapon range, the unit becomes ready where it stands and no failure is counted.
        if (orders == ORDER_PURSUE) {
            EndSelectionPause();
            if (IsSquareInWeaponRange(u, u->MoveTo_grid_x, u->MoveTo_grid_y, WeaponRangeOf(u))) {
                u->issueOrders(ORDER_PURSUE, STATE_READY);
                u->invalidateScreenRects();
                return;
            }
        }
        ++u->path_failures;
        u->haltMovement(false, u->path_failures < kPatientFailures ? kFailureReactionDelay : 0);
        if (gRemotePlay) RMT_SendUnitHalt(u, 0);
        if (orders == ORDER_BUILD || orders == ORDER_CLEAR) u->abandonBuildSite();
        if (isUnloadingTransport(u->unit_type)) ReleaseUnitAtSquare(u, u->MoveTo_grid_x, u->MoveTo_grid_y, 1);
        if ((gSelectedUnit.get() == u || orders == ORDER_MOVE_TO_ENTER) && u->team == gLocalTeam)
            PlayUnitVoice(kNoPathVoice, kNoPathVoice, 0);
        return;
    }
    if (orders == ORDER_BUILD) {
        if (gRemotePlay) RMT_SendUnitPath(u, 0);
        u->reissueOrders(ORDER_BUILD, 0);
        EndSelectionPause();
        return;
    }
    if (state == STATE_ARRIVED_NEAR) {
        if (orders == ORDER_PURSUE) u->replaceOrders(ORDER_PURSUE, STATE_READY);
        else u->restorePriorOrders();
        InvalidateMapView();
        return;
    }
    // The new leg joins the end of the route, and path is set back to the first leg so that the
    // route begins there. The unit stays in this state and does not start moving here.
    if (state == STATE_ROUTE) {
        if (gRemotePlay) RMT_SendUnitPath(u, 1);
        u->waypoints.append(path.get());
        u->path = u->waypoints.headItem();
        u->next_waypoint = 0;
        if (gSelectedUnit.get() == u) InvalidateMapView();
        return;
    }
    // Only a path planned with this flag clears the failure count. One found under looser blocking
    // leaves the count as it was.
    if (blocking_flags & kBlockAllUnits) u->path_failures = 0;
    // Followers get their orders from the leader's success alone; a member that is not the leader
    // sets only itself in motion.
    if (GroupLeader(u) == u) OrderGroupToFollow(u);
    u->releaseFromSquare();
    u->replaceOrders(orders, STATE_GO);
    // Sent once, whether or not the unit is in a group.
    if (gRemotePlay) RMT_SendUnitPath(u, 0);
    u->wakeDependentTasks();
    if (gGamePaused) InvalidateMapView();
    EndSelectionPause();
}

FactoryPathRequest::FactoryPathRequest(UNITINFO* factory, int16_t destX, int16_t destY)
    : PathRequest(factory, kBlockOtherTeams, destX, destY) {}

// Only the pending flag is cleared; the factory's orders are left alone, unlike in the base class.
void FactoryPathRequest::cancel() { walker()->status &= uint16_t(~kStatusExitPathPending); }

void FactoryPathRequest::deliverPath(GroundPath* delivered) {
    UNITINFO* factory = walker();
    SmartPointer path(delivered);
    // A null answer replaces the old exit path too. The pending flag goes in either case, or the
    // next request would try to cancel one that is already finished.
    factory->path = path;
    factory->status &= uint16_t(~kStatusExitPathPending);
    const bool selected = gSelectedUnit.get() == factory;
    if (path && selected) InvalidateMapView();
    if (!path && selected && factory->team == gLocalTeam) PlayUnitVoice(kNoPathVoice, kNoPathVoice, 0);
}

// The generator --------------------------------------------------------------------------

void RunPathGenerator() { runGenerator(-1); }

// Negative counts are raised to 0, because a negative value would switch runGenerator to the
// clock. With 0, a waiting request may still be started, but no search round runs.
void RunPathGeneratorRounds(int32_t maxRounds) { runGenerator(std::max<int32_t>(maxRounds, 0)); }

// Must be called with no current request, since it overwrites current. Afterwards the request has
// been dropped, has been answered, or has a search that runGenerator continues round by round.
void StartNextRequest() {
    PathGenerator& g = generator();
    if (g.queue.count() == 0) return;
    SmartPointer head = g.queue.headItem();
    g.queue.remove(head.get());
    auto* request = head.as<PathRequest>();
    g.current = head;
    if (request->shouldCancel()) {
        g.current = nullptr;
        return;
    }
    g.startTick = GetTicks();
    UNITINFO* unit = request->walker();
    const int sx = request->start_x, sy = request->start_y;
    const int dx = request->dest_x, dy = request->dest_y;
    // There is no step to take, so the answer is null, which deliverPath handles like a failed
    // search.
    if (sx == dx && sy == dy) return deliver(request, nullptr);

    // Squared distances 1 and 2 are the eight neighbours. They are answered without a grid or a
    // search: one step if a carrier can be entered there or the square is passable and not
    // dangerous, otherwise null.
    if (squaredDistance(sx, sy, dx, dy) <= 2) {
        const bool carrier = request->accept_carrier && FindEnterableUnitAt(unit, dx, dy);
        const bool open = GetSquareMoveCost(unit->unit_type, unit->team, dx, dy, request->blocking_flags) != 0 &&
                          !IsSquareDangerousForUnit(unit, dx, dy, request->caution);
        GroundPath* path = nullptr;
        if (carrier || open) {
            path = new GroundPath(request->dest_x, request->dest_y);
            path->addStep(dx - sx, dy - sy);
        }
        return deliver(request, path);
    }

    prepareSearchGrid(*request);
    GoalList goals = chooseGoals(*request);
    if (goals.empty()) return deliver(request, nullptr);
    // The walker already stands on a goal, so null is delivered. For a pursuer, deliverPath then
    // checks the weapon range and may make it ready on the spot.
    for (auto [gx, gy] : goals)
        if (gx == sx && gy == sy) return deliver(request, nullptr);

    if (!gPathGrid.contains(sx, sy)) return deliver(request, nullptr);
    // Marks what can be reached from the start, so that goals behind closed ground are dropped
    // before any search round is spent on them.
    PathFill fill(gPathGrid);
    fill.fill(PackSquare(sx, sy));
    // Runs from the back so that erasing does not shift entries still to be tested. The decrement
    // inside the condition keeps the unsigned index from wrapping below 0.
    for (size_t i = goals.size(); i-- > 0;)
        if (!(gPathGrid[goals[i].first][goals[i].second] & kGridReached)) goals.erase(goals.begin() + ptrdiff_t(i));
    // Done after the reachability filter, so the goal kept can be walked to. Around a blocked
    // (10,10) with (9,9) and (9,10) left, the distances are 2 and 1 and (9,10) wins. On a tie the
    // earlier goal stays.
    if (!request->keep_all_goals && goals.size() > 1) {
        size_t best = 0;
        for (size_t i = 1; i < goals.size(); ++i)
            if (squaredDistance(goals[i].first, goals[i].second, dx, dy) <
                squaredDistance(goals[best].first, goals[best].second, dx, dy))
                best = i;
        goals = {goals[best]};
    }
    if (goals.empty()) return deliver(request, nullptr);

    const auto* proxy = request->proxy_unit.as<UNITINFO>();
    const bool transition = proxy && (proxy->unit_type == kAirTransport || proxy->unit_type == kAlienAirTransport);
    g.search = std::make_unique<PathSearch>(gPathGrid, sx, sy, dx, dy, goals, transition);
}

// The queue holds the request from here on, so the caller may let go of its own pointer.
void QueuePathRequest(PathRequest* request) { generator().queue.append(request); }

// With C being searched, A and B queued and N arriving, the order becomes N, C, A, B. C loses its
// search progress and starts afresh.
void QueuePathRequestFirst(PathRequest* request) {
    PathGenerator& g = generator();
    if (g.current && g.search) {
        // The running search is abandoned; its request runs again right after this one.
        freeSearch();
        g.queue.prepend(g.current.get());
        g.current = nullptr;
    }
    g.queue.prepend(request);
    if (gRemotePlay) g.skip = kNetworkSkipPasses;
}

// Counts the request in progress as well as the queued ones.
bool HasPathRequest(const UNITINFO* unit) {
    PathGenerator& g = generator();
    if (g.current && g.current.as<PathRequest>()->walker() == unit) return true;
    for (ListNode* node = g.queue.head(); node; node = node->nextNode())
        if (node->item.as<PathRequest>()->walker() == unit) return true;
    return false;
}

void CancelPathRequest(PathRequest* request) {
    PathGenerator& g = generator();
    // Held because leaving current and the queue could release the last reference before cancel()
    // is called. cancel() comes last, since it can issue orders and should find the generator
    // already clear of this request.
    SmartPointer hold(request);
    if (g.current.get() == request) {
        freeSearch();
        g.current = nullptr;
    }
    g.queue.remove(request);
    request->cancel();
}

void CancelUnitPathRequests(UNITINFO* unit) {
    PathGenerator& g = generator();
    // The matches are collected first: removing entries while walking the list would disturb the
    // walk, and cancel() can issue orders.
    std::vector<SmartPointer> mine;
    for (ListNode* node = g.queue.head(); node; node = node->nextNode())
        if (node->item.as<PathRequest>()->walker() == unit) mine.emplace_back(node->item);
    for (SmartPointer& request : mine) {
        g.queue.remove(request.get());
        request.as<PathRequest>()->cancel();
    }
    if (g.current && g.current.as<PathRequest>()->walker() == unit) CancelPathRequest(g.current.as<PathRequest>());
}

// Empties the generator without calling cancel(), so unit states and the factories' pending flags
// stay as they are.
void ClearPathRequests() {
    PathGenerator& g = generator();
    freeSearch();
    g.current = nullptr;
    g.queue.clear();
    g.skip = 0;
}

// Returns false when nothing was queued, either because the route is full or because the
// destination is off the map; in the second case the unit is halted as well.
bool RequestUnitPath(UNITINFO* unit, uint32_t blockingFlags, bool openDestination) {
    // The target may have moved since the order was given, so the destination is refreshed.
    // Without a target the last destination stands.
    if (unit->orders == ORDER_PURSUE) {
        if (auto* target = unit->pursuit_target.as<UNITINFO>()) {
            unit->MoveTo_grid_x = target->grid_x;
            unit->MoveTo_grid_y = target->grid_y;
        }
    }
    int16_t startX = unit->grid_x;
    int16_t startY = unit->grid_y;
    // A further leg begins where the last one ends, or at the unit itself if there is none yet. A
    // destination on the unit's own square closes the loop and marks a patrol.
    if (unit->state == STATE_ROUTE_START) {
        if (unit->waypoints.count() >= kMaxWaypoints) return false;
        unit->on_patrol = (startX == unit->MoveTo_grid_x && startY == unit->MoveTo_grid_y);
        if (auto* last = unit->waypoints.tail() ? unit->waypoints.tail()->item.as<UnitPath>() : nullptr) {
            startX = last->x_end;
            startY = last->y_end;
        }
    }
    if (!IsOnMap(unit->MoveTo_grid_x, unit->MoveTo_grid_y)) {
        unit->haltMovement(false, 20);
        if (gRemotePlay) RMT_SendUnitHalt(unit, 0);
        return false;
    }
    SmartPointer holder = new PathRequest(unit, blockingFlags, startX, startY, unit->MoveTo_grid_x,
                                          unit->MoveTo_grid_y, openDestination ? 1 : 0);
    auto* request = holder.as<PathRequest>();
    request->accept_carrier = unit->orders == ORDER_MOVE_TO_ENTER;
    if (unit->orders == ORDER_PURSUE) {
        auto* values = unit->base_values.as<UnitValues>();
        int r = values ? values->range : 0;
        // A unit without an attack works from the largest reach among itself, its group and its
        // target, plus one square.
        if (unit->attack == 0) {
            int reach = groupReach(unit);
            if (values) reach = std::max<int>(reach, values->scan);
            if (auto* target = unit->pursuit_target.as<UNITINFO>())
                if (auto* tv = target->base_values.as<UnitValues>()) reach = std::max<int>(reach, std::max(tv->range, tv->scan));
            r = 1 + reach;
        }
        // The goal distance is a diameter: range 4 gives 8, which chooseGoals scans with radius 4.
        // Range 1 would give 2 and is raised to 3, so the diagonal neighbours count too. All goals
        // are kept, as any of them will do.
        request->setGoalOptions(int16_t(std::max(2 * r, 3)), 1, 1);
    } else if ((blockingFlags & kBlockOtherTeams) && !unit->group) {
        request->setGoalOptions(kAdjacentGoalDistance, 0, 0);
    }
    // Must come before queueing, or the new request would be cancelled along with the old ones.
    if (unit->state == STATE_WAIT_PATH) CancelUnitPathRequests(unit);
    const bool leader = unit->group && unit->group->headItem() == unit;
    // Computer teams and group followers wait their turn at the back. Group leaders and single
    // units of other teams go to the front and interrupt a running search.
    if (IsComputerTeam(unit->team) || (unit->group && !leader)) QueuePathRequest(request);
    else QueuePathRequestFirst(request);
    return true;
}

void RequestFactoryExitPath(UNITINFO* factory, int16_t destX, int16_t destY) {
    if (factory->team != gLocalTeam) return;
    // Cancelling clears the pending flag, so the flag is set again only afterwards.
    if (factory->status & kStatusExitPathPending) CancelUnitPathRequests(factory);
    SmartPointer request = new FactoryPathRequest(factory, destX, destY);
    factory->status |= kStatusExitPathPending;
    QueuePathRequestFirst(request.as<PathRequest>());
}

// Null while no request is in progress.
PathRequest* CurrentPathRequest() { return generator().current.as<PathRequest>(); }
// The request in progress is not included.
int QueuedPathRequestCount() { return generator().queue.count(); }
bool IsPathSearchRunning() { return bool(generator().search); }
