// The keyboard layout tables: layout 0 (US) in full, and the rows that layouts 1 to 4
// (French, German, Italian, Spanish) replace.
#include "VRK/keyboard.h"

#include <cstddef>

namespace {

// One replacement row; it takes the place of all five codes of its scan code.
struct LayoutRow {
    uint8_t scan;
    KeyRow codes;
};

// The same value keyboardGetKey returns for an empty queue, so a press without a code looks to the
// caller like no key.
constexpr int16_t N = -1;  // no code

// Layout 0 rows besides the letters, digits and function keys, which are built in code.
const LayoutRow kLayout0[] = {
    {1, {27, 27, 27, 27, 27}},       {12, {45, 95, N, N, N}},         {13, {61, 43, N, N, N}},
    {14, {8, 8, 8, 8, 127}},         {15, {9, 9, 9, 9, 9}},           {26, {91, 123, N, N, N}},
    {27, {93, 125, N, N, N}},        {28, {13, 13, 13, 13, 10}},      {39, {59, 58, N, N, N}},
    {40, {39, 34, N, N, N}},         {41, {96, 126, N, N, N}},        {43, {92, 124, N, N, 192}},
    {51, {44, 60, N, N, N}},         {52, {46, 62, N, N, N}},         {53, {47, 63, N, N, N}},
    {55, {42, 42, N, N, N}},         {57, {32, 32, 32, 32, 32}},      {71, {327, 55, 407, 407, 375}},
    {72, {328, 56, 408, 408, 397}},  {73, {329, 57, 409, 409, 388}},  {74, {45, 45, 463, 463, 461}},
    {75, {331, 52, 411, 411, 371}},  {76, {332, 53, 9999, 9999, 399}}, {77, {333, 54, 413, 413, 372}},
    {78, {43, 43, 462, 462, 460}},   {79, {335, 49, 415, 415, 373}},  {80, {336, 50, 416, 416, 401}},
    {81, {337, 51, 417, 417, 374}},  {82, {338, 48, 418, 418, 402}},  {83, {339, 46, N, 419, 403}},
    {156, {13, 13, N, N, N}},        {181, {47, 47, N, N, 3}},        {199, {327, 327, 407, 407, 375}},
    {200, {328, 328, 408, 408, 397}}, {201, {329, 329, 409, 409, 388}}, {203, {331, 331, 411, 411, 371}},
    {205, {333, 333, 413, 413, 372}}, {207, {335, 335, 415, 415, 373}}, {208, {336, 336, 416, 416, 401}},
    {209, {337, 337, 417, 417, 374}}, {210, {338, 338, 418, 418, 402}}, {211, {339, 339, 419, 419, 403}},
};

// Letters that move take their Alt and Ctrl codes with them: key 16 types a and gives Alt code
// 286, which is 256 + 30, the US place of that letter, and Ctrl code 1. Code that compares against
// Alt and Ctrl codes thus works by letter, not by position. Key 86 has no codes at all in layout
// 0.
const LayoutRow kLayout1[] = {
    {2, {38, 49, N, N, N}},       {3, {233, 50, N, 152, N}},    {4, {34, 51, N, 35, N}},
    {5, {39, 52, N, 123, N}},     {6, {40, 53, N, 91, N}},      {7, {150, 54, N, 166, N}},
    {8, {232, 55, N, 96, N}},     {9, {95, 56, N, 92, N}},      {10, {231, 57, N, 136, N}},
    {11, {224, 48, N, 64, N}},    {12, {41, 176, N, 93, N}},    {13, {61, 43, N, 125, N}},
    {16, {97, 65, 286, 286, 1}},  {17, {122, 90, 300, 300, 26}}, {26, {136, 168, N, N, N}},
    {27, {36, 163, N, 164, N}},   {30, {113, 81, 272, 272, 17}}, {39, {109, 77, 306, 306, 13}},
    {40, {249, 37, N, N, N}},     {41, {178, N, N, N, N}},      {43, {42, 181, N, N, N}},
    {44, {119, 87, 273, 273, 23}}, {50, {44, 63, N, N, N}},     {51, {59, 46, N, N, N}},
    {52, {58, 47, N, N, N}},      {53, {33, 167, N, N, N}},     {86, {60, 62, N, N, N}},
};

// Keys 21 and 44 trade z and y together with their Alt and Ctrl codes. Right Alt has a column of
// its own here: key 16 gives 64 with it but 272 with left Alt. The digit rows listed lose the Ctrl
// code of layout 0, so Ctrl with key 3 gives no code instead of 50. Row 83 changes only the Shift
// column, which makes the keypad decimal key a comma, 44, under Num Lock.
const LayoutRow kLayout2[] = {
    {3, {50, 34, N, 178, N}},     {4, {51, 167, N, 179, N}},    {7, {54, 38, N, N, N}},
    {8, {55, 166, N, 123, N}},    {9, {56, 40, N, 91, N}},      {10, {57, 41, N, 93, N}},
    {11, {48, 61, N, 125, N}},    {12, {223, 63, N, 92, N}},    {13, {180, 96, N, N, N}},
    {16, {113, 81, 272, 64, 17}}, {21, {122, 90, 300, 300, 26}}, {26, {252, 220, N, N, N}},
    {27, {43, 42, N, 152, N}},    {39, {246, 214, N, N, N}},    {40, {228, 196, N, N, N}},
    {41, {136, 186, N, N, N}},    {43, {35, 39, N, N, N}},      {44, {121, 89, 277, 277, 25}},
    {50, {109, 77, 306, 181, 13}}, {51, {44, 59, N, N, N}},     {52, {46, 58, N, N, N}},
    {53, {150, 151, N, N, N}},    {55, {215, 215, N, N, N}},    {83, {339, 44, N, 419, 403}},
    {86, {60, 62, N, 166, N}},    {181, {247, 247, N, N, 3}},
};

// The letters are not listed and stay as in layout 0, as do digit keys such as 5 and 6. The
// accented letters on keys 26 and 39 to 43 lie outside the range of isUsLetter, so Caps Lock
// leaves them alone and only Shift reaches their second column.
const LayoutRow kLayout3[] = {
    {0, {96, 126, N, N, N}},   {2, {49, 33, N, N, N}},    {3, {50, 34, N, N, N}},    {4, {51, 163, N, N, N}},
    {7, {54, 38, N, N, N}},    {8, {55, 47, N, N, N}},    {9, {56, 40, N, N, N}},    {10, {57, 41, N, N, N}},
    {11, {48, 61, N, N, N}},   {12, {39, 63, N, N, N}},   {13, {236, 94, N, N, N}},  {26, {232, 233, N, 91, N}},
    {27, {43, 42, N, 93, N}},  {39, {242, 231, N, 64, N}}, {40, {224, 176, N, 35, N}}, {41, {92, 124, N, N, N}},
    {43, {249, 167, N, N, N}}, {51, {44, 59, N, N, N}},   {52, {46, 58, N, N, N}},   {53, {45, 95, N, N, N}},
    {86, {60, 62, N, N, N}},
};

// The codes of dead key 26, 96 and 94, are returned only when no vowel follows it. Key 39 holds
// 241 and 209 as plain and Shift codes, and Caps Lock does not swap them because isUsLetter leaves
// that key out.
const LayoutRow kLayout4[] = {
    {0, {96, 126, N, N, N}},    {2, {49, 33, N, 124, N}},   {3, {50, 34, N, 64, N}},   {4, {51, 149, N, 35, N}},
    {7, {54, 38, N, 172, N}},   {8, {55, 47, N, N, N}},     {9, {56, 40, N, N, N}},    {10, {57, 41, N, N, N}},
    {11, {48, 61, N, N, N}},    {12, {146, 63, N, N, N}},   {13, {161, 191, N, N, N}}, {26, {96, 94, N, 91, N}},
    {27, {43, 42, N, 93, N}},   {39, {241, 209, N, N, N}},  {40, {168, 180, N, 123, N}}, {41, {176, 170, N, 92, N}},
    {43, {231, 199, N, 125, N}}, {51, {44, 59, N, N, N}},   {52, {46, 58, N, N, N}},   {53, {45, 95, N, N, N}},
    {86, {60, 62, N, N, N}},
};

// The letters of the US keyboard by scan code.
const char kLetterRows[][11] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
// Scan code of the first letter of each row above; the rest of the row follows without gaps, so
// both arrays must keep the same order.
const uint8_t kLetterRowStart[] = {16, 30, 44};
// Indexed from scan code 2, so the last entry belongs to the 0 key at scan code 11.
const int16_t kShiftedDigits[] = {33, 64, 35, 36, 37, 94, 38, 42, 40, 41};  // ! @ # $ % ^ & * ( )

constexpr int kFunctionKeyScan = 59;  // F1; F2 to F10 follow
// These two do not continue the run from F1 to F10, which ends at scan code 68, and so get rows of
// their own.
constexpr int kF11Scan = 87, kF12Scan = 88;

// Rows are overwritten whole, never merged, so each listed row must repeat the codes it wants to
// keep.
template <std::size_t Count>
void apply(KeyRow* table, const LayoutRow (&rows)[Count]) {
    for (const auto& row : rows) table[row.scan] = row.codes;
}

// Every row is first set to no code, and the listed rows come last so that they win over the
// computed ones. The table must have 256 rows.
void buildLayout0(KeyRow* table) {
    for (int i = 0; i < 256; ++i) table[i] = KeyRow{N, N, N, N, N};
    for (int r = 0; r < 3; ++r) {
        for (int i = 0; kLetterRows[r][i]; ++i) {
            int scan = kLetterRowStart[r] + i;
            int16_t small = kLetterRows[r][i];
            int16_t alt = static_cast<int16_t>(256 + scan);
            // For q, at scan code 16, this gives 113, 81, 272, 272 and 17.
            table[scan] = KeyRow{small, static_cast<int16_t>(small - 32), alt, alt, static_cast<int16_t>(small - 'a' + 1)};
        }
    }
    for (int i = 0; i < 10; ++i) {
        // The keys run from 1 to 9 and then 0, hence the exception for the last. Ctrl returns the
        // digit itself, Alt nothing.
        int16_t digit = static_cast<int16_t>(i == 9 ? '0' : '1' + i);
        table[2 + i] = KeyRow{digit, kShiftedDigits[i], N, N, digit};
    }
    for (int i = 0; i < 10; ++i) {
        // The plain code is 256 plus the scan code, and each modifier has its own run of ten: F5
        // gives 319, with Shift 344, with Alt 364 and with Ctrl 354.
        table[kFunctionKeyScan + i] = KeyRow{static_cast<int16_t>(315 + i), static_cast<int16_t>(340 + i),
                                             static_cast<int16_t>(360 + i), static_cast<int16_t>(360 + i),
                                             static_cast<int16_t>(350 + i)};
    }
    table[kF11Scan] = KeyRow{389, 391, 395, 395, 393};
    table[kF12Scan] = KeyRow{390, 392, 396, 396, 394};
    apply(table, kLayout0);
}

}  // namespace

void keyboardBuildTable(int layout, KeyRow* table) {
    // Starting from layout 0 each time leaves nothing of the previous layout behind, and supplies
    // every row that a layout does not list. An unknown number therefore gives plain layout 0.
    buildLayout0(table);
    switch (layout) {
    case 1:
        apply(table, kLayout1);
        break;
    case 2:
        apply(table, kLayout2);
        break;
    case 3:
        apply(table, kLayout3);
        break;
    case 4:
        apply(table, kLayout4);
        break;
    default:
        break;
    }
}
