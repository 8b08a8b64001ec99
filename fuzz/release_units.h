/** @file release_units.h Shared by the fuzz targets that read units: breaks the references
 *  of every unit an object stream read, so that a run frees what it made. */
#pragma once
#include "core/objectstream.h"
#include "world/unit.h"

/** Breaks the references and frees the activation list of a unit read by the run. */
inline void ReleaseFuzzUnit(UNITINFO* unit) {
    delete unit->activation_list;
    unit->activation_list = nullptr;
    unit->path.release();
    unit->waypoints.clear();
    unit->base_values.release();
    unit->parent_unit.release();
    unit->pursuit_target.release();
    unit->fire_target.release();
    unit->controlled_unit.release();
}

/** Releases every unit among the objects the reader read. */
inline void ReleaseFuzzUnitsRead(const BinaryObjectReader& reader) {
    for (int i = 0; i < reader.objectCount(); ++i) {
        if (auto* unit = dynamic_cast<UNITINFO*>(reader.objectAt(i))) ReleaseFuzzUnit(unit);
    }
}
