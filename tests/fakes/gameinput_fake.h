/** @file gameinput_fake.h Test fake of the game screen's input step for the turn loop's
 *  tests: each call recorded as "input" (sessionparts_fake.h's record) and the hook run; and
 *  what the turn loop calls of the input library (the square readout, the unit hints), recorded
 *  as "squareinfo x y" and "unithints"; the game start's reset of the input, "resetinput". */
#pragma once
#include <functional>

/** Run by HandleGameInput when set. */
extern std::function<void()> gFakeGameInput;
