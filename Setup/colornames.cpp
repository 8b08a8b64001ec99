// The colour names a script may give for its text colours, as 5-bit red, green, blue.
#include <strings.h>

#include "Setup/setupmain.h"

namespace {

// Looks a text colour up by name in a fixed table and hands back its three components, each from 0
// to 31. The search runs down the table and stops at the first name that matches without regard to
// case.
struct ColorName {
    const char* name;
    int red, green, blue;
};

constexpr ColorName kColorNames[] = {
    {"darkred", 15, 0, 0},     {"red", 31, 0, 0},          {"darkgreen", 0, 15, 0},  {"green", 0, 31, 0},
    {"darkyellow", 15, 15, 0}, {"blue", 0, 0, 31},         {"darkblue", 0, 0, 15},   {"white", 31, 31, 31},
    {"darkmagenta", 15, 0, 15}, {"purple", 31, 0, 31},     {"darkcyan", 0, 15, 15},  {"nearwhite", 20, 20, 20},
    {"lightgrey", 15, 15, 15}, {"lightred", 31, 10, 10},   {"moneygreen", 24, 27, 24}, {"yellow", 31, 31, 11},
    {"cream", 31, 30, 29},     {"orange", 31, 24, 9},      {"grey", 10, 10, 10},     {"lightgreen", 1, 31, 5},
    {"darkgrey", 8, 8, 8},     {"cyan", 0, 31, 31},
};

}  // namespace

bool setupFindColor(const char* name, int* red, int* green, int* blue) {
    if (!name) return false;
    for (const auto& c : kColorNames)
        if (strcasecmp(c.name, name) == 0) {
            *red = c.red;
            *green = c.green;
            *blue = c.blue;
            return true;
        }
    // An unknown or null name leaves the three outputs as they were, so test the result before
    // using them.
    return false;
}
