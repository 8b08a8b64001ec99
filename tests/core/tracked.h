/** @file tracked.h Test helper: a SmartObject that counts how many of its kind are alive
 *  and records its id in a log when it dies. */
#pragma once
#include <vector>

#include "core/smartobject.h"

class Tracked : public SmartObject {
public:
    explicit Tracked(int id = 0) : id(id) { ++alive; }
    ~Tracked() override {
        --alive;
        deaths.push_back(id);
    }
    int id;
    static inline int alive = 0;
    static inline std::vector<int> deaths;
};
