// The one-line text editor: editing on a bounded string, drawing through a field-sized
// scratch block so that nothing is written outside the target's surface.
#include "ui/textentry.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "VRK/font.h"
#include "VRK/window.h"
#include "core/colortables.h"
#include "core/ticks.h"

namespace {

/** Typed key (128-255) and the font's code for it; keys not listed have none. */
struct KeyTranslation {
    // Key as typed, in 128 to 255; TranslateEntryKey compares it with the whole key.
    uint8_t key;
    uint8_t code;
};
// The table is searched from front to back, so its order is free; each key stands in it once.
constexpr KeyTranslation kKeyTranslations[] = {
    {131, 159}, {136, 94},  {150, 45},  {151, 95},  {152, 126}, {159, 152}, {161, 173}, {162, 155}, {163, 156},
    {164, 214}, {165, 157}, {166, 124}, {167, 213}, {168, 215}, {170, 166}, {171, 174}, {172, 170}, {176, 248},
    {177, 241}, {180, 216}, {181, 230}, {182, 20},  {183, 250}, {186, 248}, {187, 175}, {188, 172}, {189, 171},
    {191, 168}, {192, 192}, {193, 193}, {194, 194}, {195, 195}, {196, 142}, {197, 143}, {198, 146}, {199, 128},
    {200, 196}, {201, 144}, {202, 197}, {203, 198}, {204, 217}, {205, 199}, {206, 200}, {207, 201}, {209, 165},
    {210, 202}, {211, 203}, {212, 204}, {213, 205}, {214, 153}, {215, 218}, {217, 206}, {218, 207}, {219, 208},
    {220, 154}, {221, 209}, {223, 225}, {224, 133}, {225, 160}, {226, 131}, {227, 210}, {228, 132}, {229, 134},
    {230, 145}, {231, 135}, {232, 138}, {233, 130}, {234, 136}, {235, 137}, {236, 141}, {237, 161}, {238, 140},
    {239, 139}, {241, 164}, {242, 149}, {243, 162}, {244, 147}, {245, 211}, {246, 148}, {247, 246}, {248, 237},
    {249, 151}, {250, 163}, {251, 150}, {252, 129}, {253, 212},
};
constexpr int32_t kFirstTranslatedKey = 128;
constexpr int32_t kLastCharacter = 255;
constexpr int32_t kFirstCharacter = 32;
constexpr char kCaret[] = "|";
constexpr char kMaskCharacter = '*';

// Measures in the currently selected font, so callers select the field's font first. Without a
// font function every text counts as 0 wide.
int32_t textWidth(const std::string& text) { return gTextWidth ? gTextWidth(text.c_str()) : 0; }

bool isHexDigit(int32_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

// Looks the key up in the table: 228 gives 132, while 130 is not listed and gives 0, which
// handleKey then turns down as being below kFirstCharacter.
int32_t TranslateEntryKey(int32_t key) {
    if (key < kFirstTranslatedKey || key > kLastCharacter) return key;
    for (const KeyTranslation& t : kKeyTranslations)
        if (t.key == key) return t.code;
    return 0;
}

// Works out the field's rectangle once; later drawing uses coordinates relative to it. With height
// 20 and a font 12 high, dy is 4 and the field is 12 rows high. The capacity is raised to at least
// 1 so that fCapacity - 1, the longest text, cannot go negative.
TextEntryField::TextEntryField(const DrawTarget& target, char* string, int16_t capacity, int32_t x, int32_t y,
                               int32_t width, int32_t height, Pixel colour, int16_t font)
    : fString(string), fCapacity(std::max<int16_t>(capacity, 1)), fColour(colour), fFont(font) {
    // The font has to be selected before its height is read.
    fontSet(font);
    const int32_t fh = gTextHeight ? gTextHeight() : 0;
    const int32_t dy = (height - fh) / 2;
    fArea = target;
    fArea.left = target.left + x;
    fArea.top = target.top + y + dy;
    fArea.right = fArea.left + std::max(width, 0);
    fArea.bottom = fArea.top + std::max(fh, 0);
    // Points at the field's own first pixel, which is why the block copies below start at (0, 0).
    fArea.pixels = target.pixels ? target.pixels + ptrdiff_t(y + dy) * target.pitch + x : nullptr;
    fBackground = ImageBuffer(0, 0, int16_t(fieldWidth()), int16_t(fieldHeight()));
    setText(string);
}

// An active field draws once more here, so the target's pixels must still exist when the field is
// destroyed.
TextEntryField::~TextEntryField() { deactivate(); }

void TextEntryField::saveBackground() {
    if (!fArea.pixels) return;
    CopyBlockFromTarget(fArea, 0, 0, fBackground.writablePixels(), fieldWidth(), fieldHeight(), fieldWidth());
    fHasBackground = true;
}

void TextEntryField::setText(const char* text) {
    // strnlen stops at the bound, so a string without a terminator is not read past the capacity.
    // Capacity 8 keeps 7 characters.
    const size_t length = text ? strnlen(text, size_t(fCapacity - 1)) : 0;
    fEdit.assign(text ? text : "", length);
    // A caret beyond the shorter text would make the later substr and insert calls throw.
    fCaret = std::min<int16_t>(fCaret, int16_t(fEdit.size()));
}

void TextEntryField::storeText() {
    if (!fString) return;
    // One byte is kept back for the terminator.
    const size_t length = std::min(fEdit.size(), size_t(fCapacity - 1));
    std::memcpy(fString, fEdit.data(), length);
    fString[length] = '\0';
}

void TextEntryField::activate() {
    // A repeated call must not mark a half-typed edit for replacement again.
    if (fActive) return;
    fLastBlink = GetTicks();
    fActive = true;
    fCaretShown = false;
    fReplaceAll = true;
    fCaret = int16_t(fEdit.size());
    draw(true);
}

void TextEntryField::deactivate() {
    if (!fActive) return;
    // Cleared before drawing, because draw picks the white ink from this flag.
    fActive = false;
    fCaretShown = false;
    draw(true);
}

void TextEntryField::attachTo(const DrawTarget& target) {
    // The offset inside the target comes from the old rectangle, which stays as it is. A field at
    // left 110 in a target at left 100 lands 10 pixels into each row of the new surface.
    const int32_t dx = fArea.left - target.left;
    const int32_t dy = fArea.top - target.top;
    fArea.pitch = target.pitch;
    fArea.window = target.window;
    fArea.pixels = target.pixels ? target.pixels + ptrdiff_t(dy) * target.pitch + dx : nullptr;
}

// The mask has as many characters as the edit, so fCaret is a valid index into either.
std::string TextEntryField::shownText() const {
    return fMode == kMasked ? std::string(fEdit.size(), kMaskCharacter) : fEdit;
}

void TextEntryField::refresh(int32_t left, int32_t right) {
    if (fArea.window <= 0) return;
    windowDrawRect(fArea.window, ScreenRect{fArea.left + left, fArea.top, fArea.left + right, fArea.bottom});
}

// Composes backdrop and text in a scratch block and copies it over in one go. That also wipes the
// caret, which is never part of the composition.
void TextEntryField::draw(bool refreshField) {
    fontSet(fFont);
    const int32_t w = fieldWidth(), h = fieldHeight();
    if (!fArea.pixels || w <= 0 || h <= 0) return;
    std::vector<Pixel> scratch(size_t(w) * size_t(h), 0);
    // Without a saved background the target's present pixels, old text included, become the
    // backdrop. Erasing therefore depends on saveBackground having been called.
    if (fHasBackground && fBackground.pixels())
        std::copy_n(fBackground.pixels(), scratch.size(), scratch.begin());
    else
        CopyBlockFromTarget(fArea, 0, 0, scratch.data(), w, h, w);
    const Pixel ink = fActive && fReplaceAll ? Pixel(gColorWhite) : fColour;
    if (gTextToBuffer) gTextToBuffer(scratch.data(), shownText().c_str(), w, w, ink);
    CopyBlockToTarget(fArea, 0, 0, scratch.data(), w, h, w);
    if (refreshField) refresh(0, w);
}

void TextEntryField::drawCaret() {
    fontSet(fFont);
    const int32_t w = fieldWidth(), h = fieldHeight();
    if (!fArea.pixels || w <= 0 || h <= 0) return;
    const int32_t x = textWidth(shownText().substr(0, size_t(fCaret)));
    // The caret is cut at the field's right edge: with w 100, x 98 and a caret 4 wide, 2 columns
    // are drawn. At x 100 nothing is.
    const int32_t caretWidth = std::min(textWidth(kCaret), w - x);
    if (caretWidth <= 0) return;
    std::vector<Pixel> scratch(size_t(caretWidth) * size_t(h), 0);
    CopyBlockFromTarget(fArea, x, 0, scratch.data(), caretWidth, h, caretWidth);
    if (gTextToBuffer) gTextToBuffer(scratch.data(), kCaret, caretWidth, caretWidth, fColour);
    CopyBlockToTarget(fArea, x, 0, scratch.data(), caretWidth, h, caretWidth);
    refresh(x, x + caretWidth);
}

// Toggles at most once per call. The clock restarts from now, so after a 1700 ms gap the caret
// changes once and the missed intervals are dropped.
void TextEntryField::blink() {
    if (TicksSince(fLastBlink) < kBlinkMs) return;
    fCaretShown = !fCaretShown;
    if (fCaretShown)
        drawCaret();
    else
        eraseCaret();
    fLastBlink = GetTicks();
}

void TextEntryField::clearText() {
    fCaret = 0;
    fEdit.clear();
    draw(true);
}

void TextEntryField::deleteAtCaret() {
    if (size_t(fCaret) >= fEdit.size()) return;
    fEdit.erase(size_t(fCaret), 1);
    draw(true);  // erases the old caret with the character
    fCaretShown = true;
    drawCaret();
}

void TextEntryField::moveCaret(int32_t key) {
    const int16_t end = int16_t(fEdit.size());
    switch (key) {
    case kKeyHome: fCaret = 0; break;
    case kKeyLeft: fCaret = int16_t(std::max(fCaret - 1, 0)); break;
    case kKeyRight: fCaret = std::min<int16_t>(int16_t(fCaret + 1), end); break;
    default: fCaret = end; break;
    }
    // Moving the caret means the text is to be kept. This comes before eraseCaret so that the
    // redraw uses the field's normal colour.
    fReplaceAll = false;
    eraseCaret();
    fCaretShown = true;
    drawCaret();
}

bool TextEntryField::accepts(int32_t c) const {
    switch (fMode) {
    case kDigits: return c >= '0' && c <= '9';
    case kHexDigits: return isHexDigit(c);
    case kNoSpaces: return c != ' ';
    default: return true;
    }
}

// The marked text is cleared before the checks, so even a refused first character empties the
// field. After that a character must pass the mode, the capacity and the width.
void TextEntryField::insertCharacter(int32_t c) {
    if (fReplaceAll) {
        fReplaceAll = false;
        clearText();
    }
    if (!accepts(c)) return;
    if (int32_t(fEdit.size()) >= fCapacity - 1) return;
    // The edit is tried on a copy, so a character that does not fit leaves the text untouched.
    std::string next = fEdit;
    next.insert(size_t(fCaret), 1, char(uint8_t(c)));
    fontSet(fFont);
    // Room for a caret at the end is reserved: in a field 100 wide with a caret 4 wide, the text
    // may reach 96.
    if (textWidth(next) + textWidth(kCaret) > fieldWidth()) return;
    fEdit = std::move(next);
    draw(true);
    // The caret steps past the new character before drawCaret measures the text in front of it.
    ++fCaret;
    fCaretShown = true;
    drawCaret();
}

bool TextEntryField::handleKey(int32_t key) {
    if (!fActive) return false;
    blink();
    switch (key) {
    case kKeyBackspace:
        if (fReplaceAll) {
            clearText();
        } else if (fCaret > 0) {
            // Backspace is a step left and then a delete: in "abc" with the caret at 2, the caret
            // goes to 1 and "ac" remains.
            --fCaret;
            deleteAtCaret();
        }
        return true;
    case kKeyCtrlX: clearText(); return true;
    case kKeyEnter:
        // Stored first, since deactivate commits nothing.
        storeText();
        deactivate();
        return true;
    case kKeyEsc:
        // The old string is put back before deactivate, whose redraw then shows it. A null string
        // leaves the field empty.
        setText(fString);
        deactivate();
        return true;
    case kKeyHome:
    case kKeyLeft:
    case kKeyRight:
    case kKeyEnd: moveCaret(key); return true;
    case kKeyDelete:
        if (fReplaceAll)
            clearText();
        else
            deleteAtCaret();
        return true;
    case kKeyInsert: return true;
    default: break;
    }
    // An owner passes -1 to keep the caret blinking; the blink has already run above, and the key
    // is reported as unused.
    if (key < 0) return false;
    const int32_t c = TranslateEntryKey(key);
    // Codes outside 32 to 255 are left to the owner.
    if (c < kFirstCharacter || c > kLastCharacter) return false;
    insertCharacter(c);
    return true;
}
