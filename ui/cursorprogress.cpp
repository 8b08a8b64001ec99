// The attack cursor's hit bar from a target's values. Kept apart from cursors.cpp so that
// the start-up's cursor loading does not bring in the world's damage rules.
#include "ui/cursors.h"
#include "world/fireorder.h"
#include "world/unit.h"

void DrawProgressCursor(const UNITINFO* attacker, const UNITINFO* target, int n) {
    if (!target) {
        DrawCursorBar(0, 0, 0, n);
        return;
    }
    constexpr int16_t kAtTarget = 0;
    constexpr int16_t kFullDamage = 100;
    const int32_t loss = attacker ? ScaleDamageBySplash(attacker, target, kAtTarget, kFullDamage) : 0;
    DrawCursorBar(target->hits + target->shield_strength, loss, target->max_hits + target->max_shields, n);
}
