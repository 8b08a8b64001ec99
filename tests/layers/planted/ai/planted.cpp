// A planted copy of a unit type number: the names check must report it.
constexpr int32_t kTankType = 38;
