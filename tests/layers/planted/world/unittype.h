// A planted tree for the names check: the check must fail on it.
enum UnitTypeId : int32_t {
    kScout = 37,
    kTank = 38,
};
