/** @file scrolllist.h The scrolling lists of the multiplayer screens and the store of chat
 *  lines behind them. TScrollDisplay is the text-list widget: a background picture, a
 *  column of visible rows of two text cells each and a track with a draggable thumb; it
 *  owns the geometry, the rows, the first-row and selection bookkeeping, the scroll
 *  operations and the mouse handling, and each list of those screens derives from it (or
 *  from TNewScrollDisplay, which also restores the track under the thumb) to supply its
 *  data, fill the rows and draw their texts. TScrollList is a display-less store of text
 *  lines, newest first, cut to a fixed width, with a maximum count, a view offset and a
 *  sound on every line added. Main thread. */
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "core/strings.h"
#include "ui/drawtarget.h"
#include "ui/imagebuffer.h"

/** The layout a list hands to TScrollDisplay::configure. */
struct ScrollLayout {
    int32_t rowIdBase = 0;  ///< visible row i gets id base + i
    int16_t backgroundX = 0, backgroundY = 0;
    int16_t listX = 0, listY = 0, listWidth = 0, listHeight = 0;  ///< the rows; the track lies in its right part
    int16_t textX = 0;
    int16_t trackX = 0, trackY = 0, trackWidth = 0, trackHeight = 0;
    int16_t thumbHeight = 0;
    int32_t backgroundPicture = -1;
    int32_t thumbPicture = -1;
    int16_t visibleRows = 0;
    int16_t spare = 0;  ///< kept for the list's own use
    uint32_t normalColour = 0;
    uint32_t selectedColour = 0;
};

/** One text cell of a row; the value and the place are the list's to use. */
struct ScrollCell {
    int32_t value = 0;
    int16_t x = 0, y = 0, width = 0, height = 0;
    uint16_t normalColour = 0;
    uint16_t selectedColour = 0;
    iString text;
};

/** One visible row. The values after the cells are the list's to use. */
struct ScrollRow {
    int32_t id = 0;
    int16_t height = 0;
    int16_t textX = 0;
    uint8_t selected = 0;
    ScrollCell first;
    ScrollCell second;
    int32_t value = 0;
    int16_t extraA = 0, extraB = 0;
    int32_t link = -1;
    int32_t spare = 0;
};

/** A stored text line and its colour. */
struct ScrollListLine {
    iString text;
    uint16_t colour = 0;
};

/** Colours of a row's second cell. */
constexpr uint16_t kScrollSecondCellColour = 0x07EC;
constexpr uint16_t kScrollSecondCellSelectedColour = 0x0404;

class TScrollDisplay {
public:
    /** Visible, no target, not dragging, first row, thumb offset and total 0, nothing
     *  selected. */
    TScrollDisplay() = default;
    TScrollDisplay(const TScrollDisplay&) = delete;
    TScrollDisplay& operator=(const TScrollDisplay&) = delete;
    virtual ~TScrollDisplay() = default;

    /** Keeps the target and the layout and appends one row per visible row (ids from the
     *  base, height list height / visible rows); draws nothing. A layout without visible
     *  rows builds none. */
    virtual void configure(const DrawTarget& target, const ScrollLayout& layout);
    /** Keeps the target. A list replaces it: builds its layout, configures, fills, draws. */
    virtual void setDrawTarget(const DrawTarget& target);
    /** A change is kept; becoming visible draws. */
    virtual void setVisible(bool on);
    /** Background, rows refreshed, thumb (while visible). */
    virtual void draw();
    /** The background picture (keyed by its first pixel) and the rows' selected flags; a
     *  list draws its rows' texts after calling this. */
    virtual void drawBackground();
    /** Refreshes the list rectangle of the target's window on the screen. */
    virtual void refreshList();
    /** The thumb picture at its offset down the track, and the track refreshed. */
    virtual void drawThumb();
    /** The list's data into the rows from the first row on; total rows set. */
    virtual void fillRows() {}
    /** Places the thumb for the first row; refills and redraws only when it moved. */
    virtual void updateThumb();
    virtual int32_t scrollPosition() const { return fFirstRow; }
    /** Each does nothing while the total is below the visible rows, else sets the first
     *  row within 0 .. total - visible and updates the thumb. */
    virtual void setScrollPosition(int32_t row);
    virtual void scrollUp();
    virtual void scrollDown();
    virtual void pageUp();
    virtual void pageDown();
    virtual void scrollToEnd();
    /** A left or right click released over the rows at the point. */
    virtual void clickRow(int32_t x, int32_t y) {
        (void)x;
        (void)y;
    }
    virtual void rightClickRow(int32_t x, int32_t y) {
        (void)x;
        (void)y;
    }
    /** One mouse-button event from the game screen's queue (none: the pointer without
     *  buttons): drags the thumb, starts a drag on a press in the track, or passes a
     *  release over the rows to clickRow or rightClickRow. False while hidden. */
    virtual bool handleMouseEvent();

    bool visible() const { return fVisible; }
    bool dragging() const { return fDragging; }
    int32_t firstRow() const { return fFirstRow; }
    int32_t thumbOffset() const { return fThumbOffset; }
    int32_t totalRows() const { return fTotalRows; }
    int32_t selected() const { return fSelected; }
    int16_t visibleRows() const { return fVisibleRows; }
    int16_t rowHeight() const { return fRowHeight; }
    const std::vector<ScrollRow>& rows() const { return fRows; }
    const ScrollLayout& layout() const { return fLayout; }

protected:
    bool fVisible = true;
    ScrollLayout fLayout;
    int16_t fRowHeight = 0;
    DrawTarget fTarget;
    bool fHasTarget = false;
    bool fDragging = false;
    int32_t fFirstRow = 0;
    int32_t fThumbOffset = 0;
    int32_t fTotalRows = 0;
    int32_t fSelected = -1;
    int16_t fVisibleRows = 0;
    std::vector<ScrollRow> fRows;
    int16_t fSpare = 0;
    std::vector<ScrollListLine> fLines;  ///< data lines a list may keep

private:
    /** The first row := row clamped to 0 .. total - visible, then updateThumb (nothing while
     *  the total is below the visible rows). */
    void scrollTo(int64_t row);
};

/** A TScrollDisplay that puts the track's background back under the thumb. */
class TNewScrollDisplay : public TScrollDisplay {
public:
    /** Grabs the target's pixels under the track as its background (a list does this
     *  after configure, once the background is drawn). */
    void saveTrackBackground();
    /** The track background (when there is one and a target), then the base drawThumb. */
    void drawThumb() override;
    bool hasTrackBackground() const { return fTrackBackground != nullptr; }

protected:
    std::unique_ptr<ImageBuffer> fTrackBackground;
};

/** Sound of every line added. */
constexpr int32_t kScrollListSound = 3231;

class TScrollList {
public:
    /** Lines of at most width characters (below 2 taken as 2), cut to pieces of width - 1
     *  when wrap is on; 6 visible lines, offset 0, at most 50 lines. */
    TScrollList(int32_t width, bool wrap);
    TScrollList(const TScrollList&) = delete;
    TScrollList& operator=(const TScrollList&) = delete;
    virtual ~TScrollList() = default;

    /** Adds the text (see the source), plays the sound whether or not a line was added;
     *  the line count. */
    virtual int32_t addLine(const iString& text, uint16_t colour);
    virtual int32_t addText(const char* text, uint16_t colour);
    /** Removes every line, offset 0; the former count. */
    virtual int32_t clear();
    virtual int32_t lineCount() const { return int32_t(fLines.size()); }
    /** 0 to 1000 (else ignored); the oldest lines beyond it go at once. */
    virtual void setMaxLines(int32_t n);
    /** Moves the offset by d within 0 .. count - visible; nothing when all lines fit. */
    virtual void scrollBy(int32_t d);
    /** Taken when 0 <= n <= count - visible. */
    virtual void setOffset(int32_t n);
    virtual int32_t offset() const { return fOffset; }
    /** Taken when 1 <= n <= 59. */
    virtual void setVisibleLines(int32_t n);
    virtual int32_t visibleLines() const { return fVisibleLines; }
    /** Removes the oldest line and gives its text (empty when there is none), then
     *  scrollBy(-1). */
    virtual iString popLastLine();

    int32_t maxLines() const { return fMaxLines; }
    int32_t width() const { return fWidth; }
    /** The lines, newest first. */
    const std::deque<ScrollListLine>& lines() const { return fLines; }

    static constexpr int32_t kMaxLinesLimit = 1000;
    static constexpr int32_t kVisibleLinesLimit = 59;

private:
    void push(const char* text, int32_t length, uint16_t colour);

    int32_t fVisibleLines = 6;
    int32_t fOffset = 0;
    int32_t fMaxLines = 50;
    int32_t fWidth;
    bool fWrap;
    bool fHold = false;  ///< never set here: with wrap off a held list adds nothing
    std::deque<ScrollListLine> fLines;
};
