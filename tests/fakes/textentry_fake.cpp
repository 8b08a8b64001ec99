// Test fake of the text entry field while its own module is being built: the edit text only
// (no drawing); printable keys append while there is room, Backspace deletes, Enter stores
// into the owner's string, Esc restores it. The chat menu's tests type through it.
#include <algorithm>
#include <cstring>

#include "ui/placeholders.h"

TextEntryField::TextEntryField(const DrawTarget& target, char* string, int16_t capacity, int32_t x, int32_t y,
                               int32_t width, int32_t height, Pixel colour, int16_t font)
    : fArea(target), fString(string), fCapacity(std::max<int16_t>(capacity, 1)), fColour(colour), fFont(font) {
    fArea.left = x;
    fArea.top = y;
    fArea.right = x + width;
    fArea.bottom = y + height;
    setText(string);
}
TextEntryField::~TextEntryField() = default;
void TextEntryField::saveBackground() {}
void TextEntryField::setText(const char* text) {
    fEdit.assign(text ? text : "", text ? strnlen(text, size_t(fCapacity - 1)) : 0);
}
void TextEntryField::activate() { fActive = true; }
void TextEntryField::deactivate() { fActive = false; }
bool TextEntryField::handleKey(int32_t key) {
    if (!fActive) return false;
    if (key == 8 && !fEdit.empty()) fEdit.pop_back();
    if (key == 13) storeText();
    if (key == 27) setText(fString);
    if (key == 13 || key == 27) fActive = false;
    if (key >= 32 && key <= 255 && int32_t(fEdit.size()) < fCapacity - 1) fEdit.push_back(char(key));
    return key >= 8 && key <= 255;
}
void TextEntryField::attachTo(const DrawTarget& target) { fArea.pixels = target.pixels; }
void TextEntryField::draw(bool) {}
void TextEntryField::storeText() {
    if (!fString) return;
    const size_t n = std::min(fEdit.size(), size_t(fCapacity - 1));
    std::memcpy(fString, fEdit.data(), n);
    fString[n] = 0;
}
