// TScrollDisplay's mouse step, one queued button event at a time:
// 1. the oldest event of the game screen's queue, or the pointer with no buttons;
// 2. a left release ends a drag;
// 3. while dragging, the pointer's height down the track picks the first row (the track
//    height scaled to total - visible + 1 rows; setScrollPosition cuts the last one);
// 4. a left press in the track starts a drag;
// 5. a release over the rows (the list less the track's width) is a row click.
//
// TScrollList::addLine: with wrap on, a text longer than the width goes in as pieces of
// width - 1 characters cut at character positions, each pushed at the front (so the text's
// last piece is the newest line) and the oldest line dropped whenever the count passes the
// maximum; a shorter text, or any text with wrap off (unless held), is one line.
#include "ui/scrolllist.h"

#include <algorithm>
#include <cstring>

#include "VRK/mouse.h"
#include "VRK/rectlist.h"
#include "VRK/window.h"
#include "media/soundmanager.h"
#include "ui/gamescreen.h"
#include "ui/imagedraw.h"

// Nothing is drawn here; the call only stores the layout and appends one blank row per visible
// line, with ids counting up from rowIdBase. The row height is a whole-number division, so a list
// 100 pixels high with 7 rows gets rows of 14 and leaves 2 pixels over; a layout without rows gets
// height 0 instead of a division by zero.
void TScrollDisplay::configure(const DrawTarget& target, const ScrollLayout& layout) {
    fTarget = target;
    fHasTarget = true;
    fLayout = layout;
    fVisibleRows = layout.visibleRows;
    fSpare = layout.spare;
    fRowHeight = layout.visibleRows > 0 ? int16_t(layout.listHeight / layout.visibleRows) : 0;
    for (int16_t i = 0; i < layout.visibleRows; ++i) {
        ScrollRow row;
        row.id = layout.rowIdBase + i;
        row.height = fRowHeight;
        row.textX = layout.textX;
        row.first.normalColour = uint16_t(layout.normalColour);
        row.first.selectedColour = uint16_t(layout.selectedColour);
        row.first.text.assignText(" ");
        row.second.normalColour = kScrollSecondCellColour;
        row.second.selectedColour = kScrollSecondCellSelectedColour;
        fRows.push_back(row);
    }
}

void TScrollDisplay::setDrawTarget(const DrawTarget& target) {
    fTarget = target;
    fHasTarget = true;
}

// The flag has to change before draw, which returns at once while the display is hidden. Hiding
// paints nothing, so the old pixels stay until something else covers them.
void TScrollDisplay::setVisible(bool on) {
    if (on == fVisible) return;
    fVisible = on;
    if (on) draw();
}

void TScrollDisplay::draw() {
    if (!fVisible) return;
    drawBackground();
    refreshList();
    drawThumb();
}

void TScrollDisplay::drawBackground() {
    if (!fVisible) return;
    if (fHasTarget) DrawImageResourceAt(fLayout.backgroundPicture, fLayout.backgroundX, fLayout.backgroundY, true, &fTarget);
    for (ScrollRow& row : fRows) row.selected = 0;
    // fSelected counts from the start of the whole list and fRows from the first row in view: with
    // fSelected 12 and fFirstRow 10, the row at index 2 is marked. A selection scrolled out of
    // view, or a negative one, marks none.
    const int64_t shown = int64_t(fSelected) - fFirstRow;
    if (fSelected >= 0 && shown >= 0 && shown < int64_t(fRows.size())) fRows[size_t(shown)].selected = 1;
}

void TScrollDisplay::refreshList() {
    if (!fVisible || !fHasTarget || fTarget.window <= 0) return;
    windowDrawRect(fTarget.window, ScreenRect{fLayout.listX, fLayout.listY, fLayout.listX + fLayout.listWidth,
                                              fLayout.listY + fLayout.listHeight});
}

void TScrollDisplay::drawThumb() {
    if (!fVisible || !fHasTarget) return;
    DrawImageResourceAt(fLayout.thumbPicture, fLayout.trackX, fLayout.trackY + fThumbOffset, true, &fTarget);
    if (fTarget.window > 0)
        windowDrawRect(fTarget.window, ScreenRect{fLayout.trackX, fLayout.trackY, fLayout.trackX + fLayout.trackWidth,
                                                  fLayout.trackY + fLayout.trackHeight});
}

void TScrollDisplay::updateThumb() {
    if (!fVisible) return;
    const int32_t old = fThumbOffset;
    // The thumb's free travel is shared out over the possible first rows: track 100, thumb 20, 30
    // rows with 10 visible and first row 5 give 80 * 5 / 20 = 20 pixels. The comparison also keeps
    // the divisor above zero.
    fThumbOffset = fTotalRows > fVisibleRows
                       ? int32_t(int64_t(fLayout.trackHeight - fLayout.thumbHeight) * fFirstRow /
                                 (int64_t(fTotalRows) - fVisibleRows))
                       : 0;
    if (fThumbOffset == old) return;
    fillRows();
    draw();
}

// The other scroll calls all end here, and the 64-bit row lets them add or subtract without
// overflow before the cut. With 30 rows and 10 visible the last first row is 20, so a page down
// from 15 asks for 25 and gets 20.
void TScrollDisplay::scrollTo(int64_t row) {
    if (fTotalRows < fVisibleRows) return;
    const int64_t last = int64_t(fTotalRows) - fVisibleRows;
    fFirstRow = int32_t(std::min(last, std::max<int64_t>(0, row)));
    updateThumb();
}

void TScrollDisplay::setScrollPosition(int32_t row) { scrollTo(row); }
void TScrollDisplay::scrollUp() { scrollTo(int64_t(fFirstRow) - 1); }
void TScrollDisplay::scrollDown() { scrollTo(int64_t(fFirstRow) + 1); }
void TScrollDisplay::pageUp() { scrollTo(int64_t(fFirstRow) - fVisibleRows); }
void TScrollDisplay::pageDown() { scrollTo(int64_t(fFirstRow) + fVisibleRows); }
void TScrollDisplay::scrollToEnd() { scrollTo(int64_t(fTotalRows) - fVisibleRows); }

// While visible it returns true wherever the pointer is, so the result does not tell whether
// anything was hit.
bool TScrollDisplay::handleMouseEvent() {
    if (!fVisible) return false;
    // 1.
    MouseEvent event;
    int32_t x = 0, y = 0;
    uint8_t flags = 0;
    if (PopMouseEvent(&event)) {
        flags = event.code;
        x = event.x;
        y = event.y;
    } else {
        // With flags left at 0, only a drag already under way can act on this position.
        mouseGetPosition(&x, &y);
    }
    // 2.
    if (flags & kMouseLeftUp) fDragging = false;
    // 3. A track without height gives no row.
    if (fDragging) {
        if (fTotalRows < fVisibleRows || fLayout.trackHeight <= 0) return true;
        // With a track of 100 pixels, 30 rows and 10 visible, a pointer 50 pixels down gives 0.5 *
        // 21 = 10.5, which is cut to row 10.
        const double rows = double(y - fLayout.trackY) / double(fLayout.trackHeight) *
                            double(int64_t(fTotalRows) - fVisibleRows + 1);
        // The clamp comes before the conversion because a double outside the int32_t range has no
        // defined result. A pointer above the track gives at least -1, which scrollTo raises to 0.
        setScrollPosition(int32_t(std::clamp(rows, -1.0, double(INT32_MAX))));
        return true;
    }
    // 4.
    if (PointInScreenRect(x, y, fLayout.trackX, fLayout.trackY, fLayout.trackWidth, fLayout.trackHeight) &&
        (flags & kMouseLeftDown)) {
        // The press itself does not scroll; the next call finds the drag on and follows the
        // pointer.
        fDragging = true;
        return true;
    }
    // 5.
    if (PointInScreenRect(x, y, fLayout.listX, fLayout.listY, fLayout.listWidth - fLayout.trackWidth,
                          fLayout.listHeight)) {
        if (flags & kMouseLeftUp) {
            clickRow(x, y);
            fDragging = false;
        } else if (flags & kMouseRightUp) {
            rightClickRow(x, y);
            fDragging = false;
        }
    }
    return true;
}

// Must run before a thumb is painted on the track, or the saved pixels would contain it and
// drawThumb would put it back each time.
void TNewScrollDisplay::saveTrackBackground() {
    if (!fHasTarget) return;
    fTrackBackground = std::make_unique<ImageBuffer>(fLayout.trackX, fLayout.trackY, fLayout.trackWidth,
                                                     fLayout.trackHeight);
    fTrackBackground->grab(fTarget);
}

void TNewScrollDisplay::drawThumb() {
    // Wipes the thumb from its former offset before the base class paints it at the new one and
    // refreshes the whole track.
    if (fTrackBackground && fHasTarget && fVisible) fTrackBackground->draw(fTarget);
    TScrollDisplay::drawThumb();
}

// The minimum of 2 keeps addLine's piece length, width - 1, at 1 or more; at 0 its loop would
// never advance.
TScrollList::TScrollList(int32_t width, bool wrap) : fWidth(std::max(width, int32_t(2))), fWrap(wrap) {}

void TScrollList::push(const char* text, int32_t length, uint16_t colour) {
    ScrollListLine line;
    if (length > 0) {
        // A piece may end in the middle of the text, so it is copied to gain the terminating zero
        // that assignText needs.
        std::string piece(text, size_t(length));
        line.text.assignText(piece.c_str());
    }
    line.colour = colour;
    fLines.push_front(line);
    while (int32_t(fLines.size()) > fMaxLines) fLines.pop_back();
}

int32_t TScrollList::addLine(const iString& text, uint16_t colour) {
    const char* chars = text.text() ? text.text() : "";
    const int32_t length = text.length();
    if (fWrap && length > fWidth) {
        // With width 10, a text of 20 characters becomes pieces of 9, 9 and 2, while one of
        // exactly 10 stays whole.
        const int32_t piece = fWidth - 1;
        for (int32_t at = 0; at < length; at += piece) push(chars + at, std::min(piece, length - at), colour);
    } else if (fWrap || !fHold) {
        push(chars, length, colour);
    }
    // The sound plays even when a held text was not added.
    gSoundManager.playEffect(kScrollListSound);
    return lineCount();
}

int32_t TScrollList::addText(const char* text, uint16_t colour) { return addLine(iString(text), colour); }

int32_t TScrollList::clear() {
    const int32_t count = lineCount();
    fLines.clear();
    fOffset = 0;
    return count;
}

void TScrollList::setMaxLines(int32_t n) {
    if (n < 0 || n > kMaxLinesLimit) return;
    fMaxLines = n;
    while (int32_t(fLines.size()) > fMaxLines) fLines.pop_back();
}

// Keeps the offset between 0 and the number of lines that do not fit: with 25 lines, 10 visible
// and offset 12, a step of 5 stops at 15. When every line fits, the offset is left alone.
void TScrollList::scrollBy(int32_t d) {
    const int64_t room = int64_t(lineCount()) - fVisibleLines;
    if (room <= 0) return;
    const int64_t next = int64_t(fOffset) + d;
    fOffset = next < 0 ? 0 : int32_t(std::min(room, next));
}

// Unlike scrollBy, an offset out of range is refused, not clamped.
void TScrollList::setOffset(int32_t n) {
    if (n >= 0 && int64_t(n) <= int64_t(lineCount()) - fVisibleLines) fOffset = n;
}

void TScrollList::setVisibleLines(int32_t n) {
    if (n >= 1 && n <= kVisibleLinesLimit) fVisibleLines = n;
}

// Takes the oldest line, since push adds new ones at the front.
iString TScrollList::popLastLine() {
    if (fLines.empty()) return iString();
    iString text = fLines.back().text;
    fLines.pop_back();
    // Follows the shorter list: at offset 15 of 25 lines with 10 visible, the limit drops to 14
    // and so does the offset.
    scrollBy(-1);
    return text;
}
