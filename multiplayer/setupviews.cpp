// The set-up menus' views of the game-list area: the list of games that can be joined, the
// graph of the hosts' ratings against their reliability, and the summary of a game's
// settings block. Games whose flags have 0x2000 are neither listed nor drawn; a row and a
// dot both name a game by its index in the session list.
#include "multiplayer/setupviews.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "VRK/font.h"
#include "VRK/mouse.h"
#include "VRK/window.h"
#include "core/colortables.h"
#include "core/settings.h"
#include "multiplayer/remoteplay.h"
#include "multiplayer/sessionlinks.h"
#include "multiplayer/setupmenu.h"
#include "multiplayer/setuproom.h"
#include "ui/gamescreen.h"
#include "ui/imagedraw.h"
#include "ui/textdraw.h"

namespace {

// Base for the row ids handed to the scroll display in THostScrollList::configure.
constexpr int32_t kListId = 6400;
constexpr int16_t kListW = 223, kListH = 151;
constexpr int16_t kListRows = 12;
constexpr int16_t kTrackX = 608, kTrackY = 36, kTrackH = 117, kThumbH = 12;
constexpr int32_t kThumbPicture = 1318, kListPicture = 1005, kTrackPicture = 1018;
constexpr int16_t kTrackPictureX = 605, kTrackPictureY = 16;
constexpr int kListFont = 5;
constexpr int kLabelFont = 2;
constexpr int kSummaryFont = 5;
constexpr int32_t kSummaryLineH = 10;
constexpr int32_t kSummaryIndent = 5;
// Upper clamp of a rating and the right end of the graph's scale. The axis label "3000" in
// makeLabels is separate text, so the two must change together.
constexpr int32_t kMaxRating = 3000;
// The whole graph including its labels. RatingPlotRect cuts the labels' strips off the left and
// the bottom, and what remains is the plot.
constexpr int32_t kPlotX = 414, kPlotY = 19, kPlotW = 202, kPlotH = 150;
// 21 rows make 20 intervals, so the first and last grid lines fall on the plot's edges. Columns
// are spaced in pixels instead.
constexpr int32_t kGridRows = 21, kGridColumnStep = 9;
constexpr int32_t kDot = 3;
// A sentinel in the pause field, which the summary shows as "infinite" and not as seconds.
constexpr int16_t kPauseInfinite = 10000;
constexpr int kPlayModeRealTime = 2;

// Low byte first, put together byte by byte because fields such as kTimer sit at odd offsets. The
// result is signed: E8 03 gives 1000 and FF FF gives -1.
int16_t at16(const uint8_t* b, int at) { return int16_t(b[at] | (b[at + 1] << 8)); }

// Each byte is widened to unsigned before its shift; a top byte of 0x80 or more shifted by 24 as a
// plain int would run into the sign bit. Callers cast or copy the bits to the type they need.
uint32_t at32(const uint8_t* b, int at) {
    return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) | (uint32_t(b[at + 3]) << 24);
}

/** A table's text, or the value as a number when it lies outside the table. */
std::string tableText(const char* const* table, int count, int value) {
    // Values come straight from bytes of the settings block, so the range test must precede the
    // lookup. With three entries, 2 gives the last text and 3 gives "3".
    if (value >= 0 && value < count) return table[value];
    return std::to_string(value);
}

// Clips to the 640 by 480 screen, so callers may pass rectangles that hang over an edge: x -2 with
// w 5 fills columns 0 to 2.
void fillRect(const DrawTarget& t, int32_t x, int32_t y, int32_t w, int32_t h, Pixel colour) {
    if (!t.pixels) return;
    for (int32_t yy = std::max(0, y); yy < std::min<int32_t>(y + h, 480); ++yy)
        for (int32_t xx = std::max(0, x); xx < std::min<int32_t>(x + w, 640); ++xx) t.pixels[yy * t.pitch + xx] = colour;
}

void refreshArea(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const int32_t w = GetScreenWindow();
    if (w >= 0) windowDrawRect(w, ScreenRect{left, top, right, bottom});
}

/** The menu's capture of the area, or the background picture's part. */
void repaintArea(NetSetupMenu& m) {
    DrawTarget* t = m.target;
    if (!t || !t->pixels) return;
    // The area's right and bottom are inclusive, hence the + 1.
    const int32_t w = kSetupAreaRight - kSetupAreaX + 1, h = kSetupAreaBottom - kSetupAreaY + 1;
    // The capture is packed with w pixels to a row, while the target's rows are a pitch apart. A
    // capture of another size, such as an empty one, would be read out of bounds below, so nothing
    // is painted then.
    if (m.areaUnder.size() != size_t(w) * size_t(h)) return;
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(t->pixels + (kSetupAreaY + y) * t->pitch + kSetupAreaX, &m.areaUnder[size_t(y) * size_t(w)],
                    sizeof(Pixel) * size_t(w));
}

/** The game a listed game's place names, -1 none. */
int listedGame(int place) {
    // The list is rebuilt on every call, so a place is resolved against the sessions as they are
    // now. Places past the end give -1, which JoinSetupGame ignores.
    const std::vector<int> listed = ListedGames();
    return place >= 0 && size_t(place) < listed.size() ? listed[size_t(place)] : -1;
}

}  // namespace

// Shared end of a row click and a dot click. The game is an index in the session list; -1 from an
// empty row does nothing, nor does a call while joinState is 2. Success copies the host's room id
// out of the settings block and moves to view 2; failure stays in the current view and may open
// the password field.
void JoinSetupGame(NetSetupMenu& m, int game) {
    if (game < 0 || m.joinState == 2) return;
    CommitSetupField(m);
    if (RMT_JoinSession(game)) {
        RMT_AfterJoin();
        // Read after RMT_AfterJoin, from the menu's own copy of the settings block.
        m.roomId = int32_t(at32(m.settings.data(), SetupBlock::kHostRoomId));
        m.selectedGame = game;
        if (m.settings[SetupBlock::kLoadedGame]) CheckLoadFile(m, true);
        m.view = 2;
        m.sessionListShown = 0;
        m.needsRefresh = 1;
        return;
    }
    m.needsRefresh = 1;
    // The game wants a password: the field opens for it.
    if (m.activeField == kFieldNone && m.joinState != 2) SetupMenuHandleCode(m, 1000 + kSetupButtonPassword);
}

// Returns session indices in ascending order, not copies of the sessions. With sessions 0, 1 and 2
// and 1 unlisted the result is 0, 2, so place 1 means game 2. The indices hold only as long as the
// session list stays unchanged.
std::vector<int> ListedGames() {
    std::vector<int> out;
    const auto& sessions = gOurCallback.sessions;
    for (size_t i = 0; i < sessions.size(); ++i)
        if (!(sessions[i].fFlags & kSessionUnlisted)) out.push_back(int(i));
    return out;
}

// ---------------------------------------------------------------------------------------
// The list

void THostScrollList::configure(const DrawTarget& target, NetSetupMenu& m) {
    // The menu is kept by pointer and not owned, so it must outlive the list's use; fillRows reads
    // the selected game from it and clickRow joins through it.
    menu = &m;
    fRows.clear();
    ScrollLayout l;
    l.rowIdBase = kListId;
    l.backgroundX = kSetupAreaX;
    l.backgroundY = kSetupAreaY;
    l.listX = kSetupAreaX;
    l.listY = kSetupAreaY;
    l.listWidth = kListW;
    l.listHeight = kListH;
    l.textX = kSetupAreaX + 4;
    l.trackX = kTrackX;
    l.trackY = kTrackY;
    // The track takes the strip from kTrackX to the list's right edge.
    l.trackWidth = int16_t(kSetupAreaX + kListW - kTrackX);
    l.trackHeight = kTrackH;
    l.thumbHeight = kThumbH;
    l.backgroundPicture = kListPicture;
    l.thumbPicture = kThumbPicture;
    l.visibleRows = kListRows;
    l.normalColour = gColorWhite;
    l.selectedColour = PixelFromRgb(0, 0, 255);
    TScrollDisplay::configure(target, l);
}

void THostScrollList::setVisible(bool on) {
    // Must run before the base call, while fVisible still holds the old state: the background
    // covers the list only on a change from shown to hidden.
    if (!on && fVisible && fHasTarget) DrawImageResourceAt(fLayout.backgroundPicture, fLayout.backgroundX, fLayout.backgroundY, true, &fTarget);
    TScrollDisplay::setVisible(on);
}

// The row counts from the top of the visible part; adding fFirstRow turns it into a place in the
// whole list.
int THostScrollList::gameOfRow(int row) const { return row >= 0 ? listedGame(fFirstRow + row) : -1; }

void THostScrollList::fillRows() {
    const std::vector<int> listed = ListedGames();
    fTotalRows = int32_t(listed.size());
    // Pulls the scroll position back when the list has shrunk. With 12 visible rows, 15 games
    // allow a first row of at most 3, and 5 games allow only 0.
    if (fFirstRow > std::max(0, fTotalRows - fVisibleRows)) fFirstRow = std::max(0, fTotalRows - fVisibleRows);
    // The selection is worked out afresh as a place in the list, while menu->selectedGame is a
    // session index. It stays -1 when the selected game is not among the rows filled here.
    fSelected = -1;
    for (size_t r = 0; r < fRows.size(); ++r) {
        const size_t place = size_t(fFirstRow) + r;
        ScrollRow& row = fRows[r];
        // Rows beyond the last game get -1, which marks them as empty.
        row.value = place < listed.size() ? listed[place] : -1;
        if (row.value >= 0) {
            const char* name = gOurCallback.sessions[size_t(row.value)].fName.text();
            row.first.text.assignText(name ? name : "");
            if (menu && row.value == menu->selectedGame) fSelected = int32_t(place);
        } else {
            row.first.text.assignText(" ");
        }
    }
    draw();
}

// The base class paints first, then the track picture, then the names, so that the names end up on
// top. The caller's font is put back at the end.
void THostScrollList::drawBackground() {
    if (!fVisible) return;
    TScrollDisplay::drawBackground();
    if (!fHasTarget || !fTarget.pixels) return;
    DrawImageResourceAt(kTrackPicture, kTrackPictureX, kTrackPictureY, true, &fTarget);
    const int previous = fontGetCurrent();
    fontSet(kListFont);
    for (size_t r = 0; r < fRows.size(); ++r) {
        const ScrollRow& row = fRows[r];
        const char* text = row.first.text.text();
        // The box ends at kTrackX, which keeps long names off the scroll track.
        DrawTextInBox(fTarget.pixels, fTarget.pitch, text ? text : "", row.textX, fLayout.listY + int32_t(r) * fRowHeight,
                      kTrackX - row.textX, fRowHeight, row.selected ? row.first.selectedColour : row.first.normalColour,
                      false, true);
    }
    fontSet(previous);
}

void THostScrollList::clickRow(int32_t, int32_t y) {
    // A row height of 0 would divide by zero below.
    if (!menu || fRowHeight <= 0) return;
    // The y is a screen position, so the list's top is taken off first. With a row height of 12, a
    // click 30 pixels down gives row 2.
    JoinSetupGame(*menu, gameOfRow((y - fLayout.listY) / fRowHeight));
}

// ---------------------------------------------------------------------------------------
// The graph

int32_t DescribedRating(const uint8_t* block, int32_t length) {
    // The rating occupies bytes 242 to 245, so a block under 246 bytes has none and counts as 0.
    // Negative values also become 0, and those above 3000 become 3000.
    if (!block || length < SetupBlock::kHostRating + 4) return 0;
    const int32_t rating = int32_t(at32(block, SetupBlock::kHostRating));
    return std::clamp(rating, 0, kMaxRating);
}

double DescribedReliability(const uint8_t* block, int32_t length) {
    if (!block || length < SetupBlock::kHostReliability + 4) return 0.0;
    const uint32_t bits = at32(block, SetupBlock::kHostReliability);
    float value = 0;
    // Copies the bit pattern into the float; a cast would convert the integer's value instead.
    std::memcpy(&value, &bits, sizeof value);
    // NaN must not reach the clamp, which would pass it on to the conversion to a pixel position.
    // Infinities go through and clamp to 1.0 or 0.0.
    if (!std::isfinite(value) && !std::isinf(value)) return 0.0;
    if (std::isnan(value)) return 0.0;
    return std::clamp(double(value), 0.0, 1.0);
}

namespace {

/** The labels, made once. */
struct AxisLabels {
    bool made = false;
    ImageBuffer rating, reliability, low, lowTurned, high, highTurned;
} gAxis;

/** Text into its own picture, keyed on black (its first pixel stays 0). */
ImageBuffer renderText(const char* text, Pixel colour) {
    const int previous = fontGetCurrent();
    // Set before measuring, since the width and height calls take no font and the picture's size
    // depends on them.
    fontSet(kLabelFont);
    // Two columns are added, one of them for the free column at the left where the key pixel sits.
    // A text 20 wide gives a picture 22 wide, drawn from column 1 with 21 columns left. Without
    // the text functions the picture is 2 by 1 and holds no text.
    const int32_t w = std::max(1, (gTextWidth ? gTextWidth(text) : 0) + 2);
    const int32_t h = std::max(1, gTextHeight ? gTextHeight() : 0);
    ImageBuffer out(0, 0, int16_t(w), int16_t(h));
    out.clear();
    Pixel* px = out.writablePixels();
    if (px && gTextToBuffer) gTextToBuffer(px + 1, text, w - 1, w, colour);
    if (px) px[0] = 0;
    fontSet(previous);
    return out;
}

/** The picture turned by 90 degrees: its top row becomes the left column, reading upwards. */
ImageBuffer turned(const ImageBuffer& in) {
    const int32_t w = in.width(), h = in.height();
    ImageBuffer out(0, 0, int16_t(h), int16_t(w));
    out.clear();
    Pixel* dst = out.writablePixels();
    const Pixel* src = in.pixels();
    // Source column x goes to row w - 1 - x and source row y to column y. In a 3 by 2 picture the
    // top row's left pixel lands at the bottom of the left column and its right pixel at the top.
    if (dst && src)
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) dst[(w - 1 - x) * h + y] = src[y * w + x];
    // The corner now holds what was the source's top right pixel, so the key pixel is set again.
    if (dst) dst[0] = 0;
    return out;
}

/** The picture into the target, its black pixels left out. */
void drawKeyed(const ImageBuffer& p, const DrawTarget& t, int32_t x, int32_t y) {
    const Pixel* src = p.pixels();
    if (!src || !t.pixels) return;
    for (int32_t yy = 0; yy < p.height(); ++yy)
        for (int32_t xx = 0; xx < p.width(); ++xx) {
            // Clipping is done per pixel, so a label may hang over the screen's edge.
            const int32_t px = x + xx, py = y + yy;
            const Pixel v = src[yy * p.width() + xx];
            if (v != 0 && px >= 0 && px < 640 && py >= 0 && py < 480) t.pixels[py * t.pitch + px] = v;
        }
}

void makeLabels() {
    // Later calls return here, so the labels keep the font and pixel colours of the first call.
    if (gAxis.made) return;
    const Pixel green = PixelFromRgb(0, 255, 0), red = PixelFromRgb(255, 0, 0);
    MakeAxisLabels(gAxis.rating, "Rating", green, gAxis.reliability, "Reliability", red);
    MakeAxisLabels(gAxis.low, "100", green, gAxis.lowTurned, "0.0", red);
    MakeAxisLabels(gAxis.high, "3000", green, gAxis.highTurned, "1.0", red);
    gAxis.made = true;
}

}  // namespace

void MakeAxisLabels(ImageBuffer& label, const char* text, Pixel colour, ImageBuffer& rotated, const char* rotatedText,
                    Pixel rotatedColour) {
    // Both outputs are replaced. The second text is rendered upright first and then turned, so its
    // width is the text's height.
    label = renderText(text, colour);
    rotated = turned(renderText(rotatedText, rotatedColour));
}

PlotRect RatingPlotRect() {
    // The label sizes are needed below, so the labels must exist first.
    makeLabels();
    PlotRect p{kPlotX, kPlotY, kPlotW, kPlotH};
    // The turned label's width plus a gap of 2 comes off the left, and the upright label's height
    // plus 2 off the bottom. With a label 12 wide and one 10 high, the plot starts at x 428 and is
    // 188 wide and 138 high.
    const int32_t left = gAxis.reliability.width() + 2;
    p.x += left;
    p.w -= left;
    p.h -= gAxis.rating.height() + 2;
    return p;
}

// Painting goes from back to front: restored area, labels, grid, ticks, axes, dots. Each dot is
// also recorded in m.graphDots, which SetupGraphClicked searches.
void DrawRatingGraph(NetSetupMenu& m) {
    for (int r = 0; r < kSetupGameRows; ++r) SetSetupMenuButton(m, kSetupButtonFirstRow + r, false);
    // Cleared before the target test, so that a graph which could not be drawn leaves no old dots
    // to click.
    m.graphDots.clear();
    DrawTarget* t = m.target;
    if (!t || !t->pixels) return;
    repaintArea(m);
    const PlotRect p = RatingPlotRect();
    // The labels: the turned one centred along the left edge with 0.0 and 1.0 at its ends,
    // "Rating" centred under the plot with 100 and 3000 at its ends.
    drawKeyed(gAxis.reliability, *t, kPlotX, p.y + (p.h - gAxis.reliability.height()) / 2);
    drawKeyed(gAxis.lowTurned, *t, kPlotX, p.y + p.h - gAxis.lowTurned.height());
    drawKeyed(gAxis.highTurned, *t, kPlotX, p.y);
    // The gap of 2 matches the one RatingPlotRect reserved beneath the plot.
    const int32_t under = p.y + p.h + 2;
    drawKeyed(gAxis.rating, *t, p.x + (p.w - gAxis.rating.width()) / 2, under);
    drawKeyed(gAxis.low, *t, p.x, under);
    drawKeyed(gAxis.high, *t, p.x + p.w - gAxis.high.width(), under);
    // The grid, the ticks and the axes.
    const Pixel grey = PixelFromRgb(80, 80, 80), white = gColorWhite;
    for (int32_t i = 0; i < kGridRows; ++i) fillRect(*t, p.x, p.y + i * (p.h - 1) / (kGridRows - 1), p.w, 1, grey);
    for (int32_t x = 0; x < p.w; x += kGridColumnStep) fillRect(*t, p.x + x, p.y, 1, p.h, grey);
    // Every fifth tick is 6 pixels long, the others 3; they grow upwards from the bottom edge.
    for (int32_t i = 0, x = 0; x < p.w; x += kGridColumnStep, ++i) fillRect(*t, p.x + x, p.y + p.h - (i % 5 ? 3 : 6), 1, i % 5 ? 3 : 6, white);
    for (int32_t i = 0; i < kGridRows; ++i) fillRect(*t, p.x, p.y + i * (p.h - 1) / (kGridRows - 1), i % 5 ? 3 : 6, 1, white);
    fillRect(*t, p.x, p.y, 1, p.h, white);
    fillRect(*t, p.x, p.y + p.h - 1, p.w, 1, white);
    // The dots: reliability 1.0 at the top, where its label stands.
    const auto& sessions = gOurCallback.sessions;
    for (int game : ListedGames()) {
        const tSession& s = sessions[size_t(game)];
        const int32_t rating = DescribedRating(s.fData, s.fDataLength);
        const double reliability = DescribedReliability(s.fData, s.fDataLength);
        // The margins of 10 here and 16 below keep the 3 pixel dot inside the plot. With a width
        // of 188, rating 1500 gives 89 and 3000 gives 178, so the dot ends at column 180.
        const int32_t x = (p.w - 10) * rating / kMaxRating;
        // Inverted, as y grows downwards. With a height of 138, reliability 1.0 gives 0 and 0.0
        // gives 122.
        const int32_t y = int32_t((p.h - 16) * (1.0 - reliability));
        // The lowest set flag decides: a game with both 1 and 2 is drawn red.
        const Pixel colour = (s.fFlags & 1) ? PixelFromRgb(255, 0, 0)
                             : (s.fFlags & 2) ? PixelFromRgb(0, 255, 0)
                             : (s.fFlags & 4) ? PixelFromRgb(0, 0, 255)
                                              : white;
        fillRect(*t, p.x + x, p.y + y, kDot, kDot, colour);
        // Positions are relative to the plot, as SetupGraphClicked expects; the game is the
        // session index at the time of drawing.
        m.graphDots.push_back(GraphDot{x, y, kDot, kDot, game});
    }
    refreshArea(kPlotX, kPlotY, kPlotX + kPlotW, kPlotY + kPlotH);
}

void SetupGraphClicked(NetSetupMenu& m) {
    MouseEvent event;
    // The event is taken from the queue even when it is not a left button release.
    if (!PopMouseEvent(&event) || !(event.code & kMouseLeftUp)) return;
    // The same rectangle the graph was drawn with, so click and dot positions share one origin.
    const PlotRect p = RatingPlotRect();
    if (event.x < p.x || event.x >= p.x + p.w || event.y < p.y || event.y >= p.y + p.h) return;
    const int32_t x = event.x - p.x, y = event.y - p.y;
    for (const GraphDot& d : m.graphDots)
        if (x >= d.x && x < d.x + d.w && y >= d.y && y < d.y + d.h) {
            // Where dots overlap, the first recorded one is joined. Returning at once keeps the
            // loop from going on over a dot list that the join might have changed.
            JoinSetupGame(m, d.game);
            return;
        }
}

// ---------------------------------------------------------------------------------------
// The summary

std::vector<std::string> SetupSummaryLines(const uint8_t* b, const std::string& loadDescription) {
    // Indexed by bytes of the block. The order is fixed by the block's values: entry 2 of the
    // modes must stay the one kPlayModeRealTime names.
    static const char* const kModes[] = {"Turn Based", "Simultaneous", "Real Time"};
    static const char* const kLevels[] = {"Poor", "Medium", "Rich"};
    static const char* const kAliens[] = {"None", "Rare", "Common"};
    std::vector<std::string> lines;
    char text[128];
    auto add = [&](const std::string& s) { lines.push_back(s); };
    add("Game Setup:");
    const int world = b[SetupBlock::kWorld];
    // The world comes from a byte and cannot be negative, so one bound is enough. Without a name
    // the number is shown.
    const char* worldName = world < gWorldCount ? GetWorldName(world) : nullptr;
    add("Map: " + (worldName ? std::string(worldName) : std::to_string(world)));
    if (b[SetupBlock::kLoadedGame]) add("File: " + loadDescription);
    const int mode = b[SetupBlock::kPlayMode];
    add("Play Mode: " + tableText(kModes, 3, mode));
    // Real time games get one pause line, the other modes a turn limit and an end turn line. A
    // pause of 10000 shows "infinite", 0 shows "None" and 30 shows "30 seconds".
    if (mode == kPlayModeRealTime) {
        const int16_t pause = at16(b, SetupBlock::kPauseTime);
        std::string value = pause == kPauseInfinite ? "infinite" : pause == 0 ? "None" : std::to_string(pause) + " seconds";
        add("Pause time: " + value);
    } else {
        const int16_t timer = at16(b, SetupBlock::kTimer), endTurn = at16(b, SetupBlock::kEndTurn);
        // A timer of 0 means no limit, and so does an end turn time of 0 below.
        if (timer) std::snprintf(text, sizeof text, "Turn Limit: %d seconds", int(timer));
        else std::snprintf(text, sizeof text, "Turn Limit: No Limit");
        add(text);
        if (endTurn) std::snprintf(text, sizeof text, "End Turn: %d seconds", int(endTurn));
        else std::snprintf(text, sizeof text, "End Turn: No Limit");
        add(text);
    }
    add(std::string("Line of sight") + ": " + (b[SetupBlock::kLineOfSight] ? "Enabled" : "Disabled"));
    std::snprintf(text, sizeof text, "Starting Credit: %i", int(at16(b, SetupBlock::kStartGold)));
    add(text);
    add("Raw Resources: " + tableText(kLevels, 3, b[SetupBlock::kRaw]));
    add("Gold Resources: " + tableText(kLevels, 3, b[SetupBlock::kGold]));
    add("Alien Animals: " + tableText(kAliens, 3, b[SetupBlock::kAlienLife]));
    add("Victory Condition:");
    const int victory = b[SetupBlock::kVictoryType];
    const char* victoryText = VictoryConditionText(victory);
    // A null or empty text falls back to the type's number, so the line is never blank.
    add("  " + (victoryText && *victoryText ? std::string(victoryText) : std::to_string(victory)));
    return lines;
}

void DrawSetupSummaryLine(NetSetupMenu& m, int line, const char* text, int lineHeight, bool centred) {
    DrawTarget* t = m.target;
    if (!t || !t->pixels || !text) return;
    const int32_t y = kSetupAreaY + lineHeight * line;
    // A line that would not fit completely is left out, so a long summary loses its last lines and
    // does not draw below the area.
    if (y + lineHeight > kSetupAreaBottom + 1) return;
    DrawTextInBox(t->pixels, t->pitch, text, kSetupAreaX + kSummaryIndent, y, kSetupAreaRight - kSetupAreaX - kSummaryIndent,
                  lineHeight, PixelFromRgb(0, 255, 0), centred, true);
}

void DrawSetupSummary(NetSetupMenu& m) {
    repaintArea(m);
    const uint8_t* b = m.settings.data();
    // One byte longer than the field and zeroed, so the text is terminated even when all 30 bytes
    // are used.
    char description[SetupBlock::kLoadDescriptionBytes + 1] = {};
    std::memcpy(description, b + SetupBlock::kLoadDescription, SetupBlock::kLoadDescriptionBytes);
    const std::vector<std::string> lines = SetupSummaryLines(b, description);
    const int previous = fontGetCurrent();
    fontSet(kSummaryFont);
    for (size_t i = 0; i < lines.size(); ++i)
        DrawSetupSummaryLine(m, int(i), lines[i].c_str(), kSummaryLineH, i == 0);
    fontSet(previous);
    // The buttons change only on the host's machine: options and maps go on, the game rows off. A
    // joiner's buttons are left as they were.
    if (m.isHost) {
        SetSetupMenuButton(m, kSetupButtonOptions, true);
        SetSetupMenuButton(m, kSetupButtonMaps, true);
        for (int r = 0; r < kSetupGameRows; ++r) SetSetupMenuButton(m, kSetupButtonFirstRow + r, false);
    }
}
