/** @file textentry.h The game's one-line text editor: a field inside a drawing target that
 *  shows a string, takes keys from its owner's input loop while active, blinks a "|" caret
 *  every 500 ms, filters characters by mode and writes the edit back to the owner's string
 *  only on Enter (Esc puts the owner's string back). The first key typed after activation
 *  replaces the whole text. Used by the chat menu, the settings dialogs and the unit rename
 *  field. Main thread; the blink advances only while the owner passes keys (-1 included). */
#pragma once
#include <cstdint>
#include <string>

#include "VRK/pixel.h"
#include "ui/drawtarget.h"
#include "ui/imagebuffer.h"
#include "VRK/keycodes.h"

/** The font's character code for a typed key of 128 to 255 (0: the font has none); other
 *  keys come back unchanged. */
int32_t TranslateEntryKey(int32_t key);

class TextEntryField {
public:
    /** Character filters (setMode); any other mode value takes any text. */
    enum Mode : int32_t { kAnyText = 0, kDigits = 1, kHexDigits = 2, kNoSpaces = 3, kMasked = 4 };
    /** Milliseconds between two caret blinks. */
    static constexpr uint32_t kBlinkMs = 500;
    // Besides characters the field knows Backspace, Enter, Ctrl+X (clears), Esc, Home,
    // Left, Right, End, Insert and Delete (VRK/keycodes.h).

    /** A field at (x, y) of the target, width wide, centred down in height by the font's
     *  height; the string (capacity bytes, may be null) is copied into the edit. Selects
     *  the font. Inactive, caret hidden, replace-all on, mode 0. A capacity below 1 counts
     *  as 1 (the text stays empty). */
    TextEntryField(const DrawTarget& target, char* string, int16_t capacity, int32_t x, int32_t y, int32_t width,
                   int32_t height, Pixel colour, int16_t font);
    TextEntryField(const TextEntryField&) = delete;
    TextEntryField& operator=(const TextEntryField&) = delete;
    /** Deactivates (the caret erased) and frees the field's pictures. */
    ~TextEntryField();

    /** Grabs the target's pixels under the field: call once the background is drawn. */
    void saveBackground();
    /** The edit becomes the text, cut to capacity - 1 characters (no redraw). */
    void setText(const char* text);
    /** When inactive: the blink clock restarts, active, caret hidden at the end of the
     *  text, replace-all on, redrawn and refreshed. */
    void activate();
    /** When active: inactive, the caret erased, redrawn and refreshed (nothing committed). */
    void deactivate();
    /** Takes a key while active (false while inactive): blinks the caret when due, then
     *  edits. True when the key was used; refused characters count as used. */
    bool handleKey(int32_t key);
    /** Keeps the field's place and takes the pixels and pitch of another target with the
     *  same origin. */
    void attachTo(const DrawTarget& target);
    /** Restores the background and draws the text (white while the whole text is marked
     *  for replacement, else the field's colour; asterisks in mode 4). */
    void draw(bool refresh);
    /** The edit into the owner's string (bounded by the capacity). */
    void storeText();

    void setMode(int32_t mode) { fMode = mode; }
    int32_t mode() const { return fMode; }
    bool active() const { return fActive; }
    bool caretShown() const { return fCaretShown; }
    bool replaceAll() const { return fReplaceAll; }
    int16_t caret() const { return fCaret; }
    int16_t capacity() const { return fCapacity; }
    /** The edit text, and the text as shown (one '*' per character in mode 4). */
    const std::string& text() const { return fEdit; }
    std::string shownText() const;
    /** The field's target: its rectangle in the owner's target's coordinates. */
    const DrawTarget& area() const { return fArea; }

private:
    void blink();
    void clearText();
    void insertCharacter(int32_t character);
    void deleteAtCaret();
    void moveCaret(int32_t key);
    /** Draws the caret ("|") after the text before it; refreshes only the caret's place. */
    void drawCaret();
    /** Erases the caret by redrawing the field. */
    void eraseCaret() { draw(true); }
    /** Refreshes part of the field (field coordinates) on its window. */
    void refresh(int32_t left, int32_t right);
    bool accepts(int32_t character) const;
    int32_t fieldWidth() const { return fArea.right - fArea.left; }
    int32_t fieldHeight() const { return fArea.bottom - fArea.top; }

    DrawTarget fArea;
    bool fActive = false;
    ImageBuffer fBackground;
    bool fHasBackground = false;
    char* fString = nullptr;
    std::string fEdit;
    bool fCaretShown = false;
    int16_t fCaret = 0;
    int16_t fCapacity = 1;
    Pixel fColour = 0;
    bool fReplaceAll = true;
    int16_t fFont = 0;
    int32_t fMode = kAnyText;
    uint32_t fLastBlink = 0;
};
