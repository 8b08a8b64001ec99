/*
 * Feeds a menu its input from a periodic timer while the menu's own loop holds the test. The
 * constructor stores the steps and starts the timer, and each tick runs one step until none is
 * left. The list, position and timer are shared by the whole file, so only one MenuScript may live
 * at a time.
 */
#include "tests/session/menus/menuscript.h"

#include "VRK/input.h"
#include "VRK/mouse.h"
#include "platform/sysinput.h"
#include "platform/systime.h"

namespace {
std::vector<MenuScript::Step> gSteps;
size_t gNext = 0;
int gTimer = 0;

void tick(void*) {
    if (gNext < gSteps.size()) {
        // A step that returns false leaves gNext alone and runs again next tick.
        if (gSteps[gNext]()) ++gNext;
        return;
    }
    inputPushCode(kKeyEsc);
}
}  // namespace

MenuScript::MenuScript(std::vector<Step> steps, uint32_t periodMs) {
    gSteps = std::move(steps);
    gNext = 0;
    gTimer = sysTimerStart(periodMs, tick, nullptr);
}

MenuScript::~MenuScript() {
    if (gTimer) sysTimerStop(gTimer);
    gTimer = 0;
    gSteps.clear();
}

bool MenuScript::finished() const { return gNext >= gSteps.size(); }

MenuScript::Step MenuScript::push(std::vector<int32_t> codes) {
    // The codes are copied into the step, which outlives this call.
    return [codes] {
        for (int32_t c : codes) inputPushCode(c);
        return true;
    };
}

MenuScript::Step MenuScript::moveTo(int32_t x, int32_t y) {
    return [x, y] {
        int32_t cx = 0, cy = 0;
        mouseGetPosition(&cx, &cy);
        sysInjectMouseMotion(x - cx, y - cy);
        return true;
    };
}

MenuScript::Step MenuScript::button(bool pressed) {
    return [pressed] {
        sysInjectMouseButton(0, pressed);
        return true;
    };
}

MenuScript::Step MenuScript::run(std::function<void()> fn) {
    return [fn] {
        fn();
        return true;
    };
}
