/** @file menuscript.h Test helper: steps run one after the other on the virtual clock while a
 *  menu's loop waits for input (a periodic timer that the loop's idle sleep moves), each
 *  pushing codes, moving the pointer or pressing its button, or looking at the state. Once
 *  the steps are done Esc is pushed on every tick, so that a menu that did not end as
 *  expected still ends and the test fails instead of hanging. Main thread. */
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

class MenuScript {
public:
    /** A step; it returns false to be run again on the next tick (a wait). */
    using Step = std::function<bool()>;
    explicit MenuScript(std::vector<Step> steps, uint32_t periodMs = 20);
    MenuScript(const MenuScript&) = delete;
    MenuScript& operator=(const MenuScript&) = delete;
    ~MenuScript();
    /** Whether every step ran. */
    bool finished() const;

    /** Steps: codes pushed; the pointer moved to a screen point; the left button pressed or
     *  released there (with the pointer moved first). */
    static Step push(std::vector<int32_t> codes);
    static Step moveTo(int32_t x, int32_t y);
    static Step button(bool pressed);
    /** A step that runs the function and goes on. */
    static Step run(std::function<void()> fn);
};
