// The chooser of saved games and scenarios: ten files a page with their descriptions from
// the headers, the page arrows, and a description panel that scrolls line by line. The
// description of the chosen file comes from its description file ("descr<n>.<extension>",
// read up to a bound) or is built from its header; a missing or damaged file shows an empty
// description.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "VRK/font.h"
#include "VRK/input.h"
#include "VRK/keycodes.h"
#include "VRK/mouse.h"
#include "VRK/window.h"
#include "core/colortables.h"
#include "core/datafile.h"
#include "core/settings.h"
#include "multiplayer/remotestate.h"
#include "multiplayer/sessionlinks.h"
#include "multiplayer/setupviews.h"
#include "platform/systime.h"
#include "ui/button.h"
#include "ui/controlpanel.h"
#include "ui/gamescreen.h"
#include "ui/imagedraw.h"
#include "ui/layouttable.h"
#include "ui/textdraw.h"

// Lets the player pick a numbered file in a loop of its own over a single SavedGameChooser.
// RunSavedGameChooser opens the screen, then hands polled codes to ChooserHandleCode, which turns
// them into paging, choosing, scrolling or leaving, until start or cancel is set. Text is erased
// by putting back pixels captured from the bare picture, so OpenChooser has to capture them before
// it draws a row. The choice is kept as a file number, not a row, and so survives a change of
// page. The table's order gives each button its index, on which its codes and its place in the
// buttons array depend.
const ChooserButtonRow gChooserButtonRows[kChooserButtons] = {
    {30, 104, 293, 132, -1, nullptr, -1, 3231},  {30, 132, 293, 160, -1, nullptr, -1, 3231},
    {30, 160, 293, 188, -1, nullptr, -1, 3231},  {30, 188, 293, 216, -1, nullptr, -1, 3231},
    {30, 216, 293, 244, -1, nullptr, -1, 3231},  {30, 244, 293, 272, -1, nullptr, -1, 3231},
    {30, 272, 293, 300, -1, nullptr, -1, 3231},  {30, 300, 293, 328, -1, nullptr, -1, 3231},
    {30, 328, 293, 356, -1, nullptr, -1, 3231},  {30, 356, 293, 384, -1, nullptr, -1, 3231},
    {35, 406, -1, -1, 849, nullptr, -1, 3231},   {55, 406, -1, -1, 851, nullptr, -1, 3231},
    {349, 406, -1, -1, 853, nullptr, -1, 3231},  {369, 406, -1, -1, 855, nullptr, -1, 3231},
    {458, 451, 531, 473, 847, "Cancel", kKeyEsc, 3238},
    {551, 451, 626, 473, 845, "Start", kKeyEnter, 3240},
};

SavedGameChooser* gSavedGameChooser = nullptr;

namespace {

constexpr int32_t kCodeBase = 1000;
constexpr int kFont = 5;
constexpr int kLastKeyCode = 0x6FFF;
constexpr size_t kEntryChars = 40;
constexpr size_t kMaxDescriptionBytes = 64 * 1024;
// Scenarios numbered above 24 are shown as empty rows even when their file can be read.
constexpr int kScenarioType = 8, kLastScenarioNumber = 24;
// File numbers are kept in a uint8_t, so a higher limit would need wider fields in the chooser.
constexpr int kLastFileNumber = 255;
constexpr uint32_t kScrollStepMs = 10;
/** The description panel. */
constexpr int32_t kDescX = 330, kDescY = 104, kDescW = 282, kDescH = 280;
// This must stay the rectangle the ten table rows cover: 293 - 30 = 263 wide and 10 * 28 = 280
// high. drawEntry takes a row's offset in the captured pixels from it.
constexpr int32_t kRowsX = 30, kRowsY = 104, kRowsW = 263, kRowsH = 280;

Pixel plainColour() { return PixelFromRgb(240, 220, 190); }
Pixel chosenColour() { return gColorYellow; }

// The copy is packed, w pixels to a line, while lines on the target lie pitch apart. restore
// expects the same packing and the same rectangle.
void capture(const DrawTarget& t, int32_t x, int32_t y, int32_t w, int32_t h, std::vector<Pixel>& out) {
    out.resize(size_t(w) * size_t(h));
    for (int32_t yy = 0; yy < h; ++yy)
        std::memcpy(&out[size_t(yy) * size_t(w)], t.pixels + (y + yy) * t.pitch + x, sizeof(Pixel) * size_t(w));
}

// fromY and rows count lines from the rectangle's top, so one row can be put back alone. The third
// row has top 160, which gives fromY 160 - 104 = 56 and 28 lines, 56 to 83.
void restore(const DrawTarget& t, int32_t x, int32_t y, int32_t w, int32_t h, const std::vector<Pixel>& in,
             int32_t fromY, int32_t rows) {
    // When nothing was captured, or a different size was, the screen is left as it is instead of
    // reading past the buffer.
    if (in.size() != size_t(w) * size_t(h)) return;
    for (int32_t yy = fromY; yy < fromY + rows && yy < h; ++yy)
        std::memcpy(t.pixels + (y + yy) * t.pitch + x, &in[size_t(yy) * size_t(w)], sizeof(Pixel) * size_t(w));
}

void refresh(int32_t x, int32_t y, int32_t w, int32_t h) {
    const int32_t window = GetScreenWindow();
    // The window's rectangle includes its right and bottom corner, hence the - 1: x 30 with width
    // 263 ends at 292.
    if (window >= 0) windowDrawRect(window, ScreenRect{x, y, x + w - 1, y + h - 1});
}

bool drawable(const SavedGameChooser& c) { return c.target && c.target->pixels; }

/** The row's text in its colour over its repainted place. */
void drawEntry(SavedGameChooser& c, int row, bool chosen) {
    if (!drawable(c)) return;
    const ChooserButtonRow& r = gChooserButtonRows[row];
    restore(*c.target, kRowsX, kRowsY, kRowsW, kRowsH, c.underRows, r.top - kRowsY, r.bottom - r.top);
    const std::string& d = c.descriptions[size_t(row)];
    // A file without a description still gets its number, because its button is enabled; a row
    // with neither stays blank. The button's state must therefore be set before the row is drawn.
    if (!d.empty() || (c.buttons[size_t(row)] && c.buttons[size_t(row)]->enabled())) {
        char text[64];
        std::snprintf(text, sizeof text, "%i. %s", int(c.first) + row, d.c_str());
        const int previous = fontGetCurrent();
        fontSet(kFont);
        DrawTextInBox(c.target->pixels, c.target->pitch, text, r.left + 4, r.top, r.right - r.left - 4, r.bottom - r.top,
                      chosen ? chosenColour() : plainColour(), false, true);
        fontSet(previous);
    }
    refresh(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// With first 11 and chosenNumber 15 the choice is on the page, in row 4; with first 21 it is not,
// and no row may be highlighted.
bool chosenOnPage(const SavedGameChooser& c) {
    return c.chosen && c.chosenNumber >= c.first && c.chosenNumber < c.first + kChooserRows;
}

/** Whether one of the ten numbers from first has a file of the chooser's type. */
bool pageHasFiles(const SavedGameChooser& c, int first) {
    for (int n = first; n < first + kChooserRows && n <= kLastFileNumber; ++n) {
        SavedGameInfo info;
        if (ReadSavedGameInfo(n, c.fileType, &info, false)) return true;
    }
    return false;
}

/** The text split into lines of the panel's width: each line break starts a line. */
std::vector<std::string> wrap(const std::string& text) {
    std::vector<std::string> lines;
    const int previous = fontGetCurrent();
    fontSet(kFont);
    size_t at = 0;
    // The test is <= so that the piece after the last line break is handled too, even when it is
    // empty. At the end of the text find returns npos, end becomes the size, and at moves one past
    // it, which ends the loop. Blank lines this leaves at the end are removed below.
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string paragraph = text.substr(at, end - at);
        paragraph.erase(std::remove(paragraph.begin(), paragraph.end(), '\r'), paragraph.end());
        // An empty paragraph becomes one blank line here, which keeps the spacing between
        // paragraphs.
        if (paragraph.empty()) {
            lines.emplace_back();
        } else {
            for (std::string& l : SplitTextLines(paragraph.c_str(), 1000, kDescW)) lines.push_back(std::move(l));
        }
        at = end + 1;
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    fontSet(previous);
    return lines;
}

int32_t lineHeight() {
    const int previous = fontGetCurrent();
    fontSet(kFont);
    // The result divides the panel's height, so it must not be 0. Before a text height function is
    // set, 10 is used.
    const int32_t h = std::max(1, gTextHeight ? gTextHeight() + 1 : 10);
    fontSet(previous);
    return h;
}

// Builds the text piece by piece through one line buffer; snprintf cuts a piece that is longer
// than 159 characters.
std::string describeFromHeader(const SavedGameInfo& info) {
    static const char* const kLevels[] = {"Poor", "Medium", "Rich"};
    // A level outside 0 to 2 is shown as its number: 1 gives "Medium", 7 gives "7".
    auto level = [](int v) { return v >= 0 && v < 3 ? std::string(kLevels[v]) : std::to_string(v); };
    std::string text;
    char line[160];
    std::snprintf(line, sizeof line, "%s\n\n", info.description.c_str());
    text += line;
    // The index is checked before the name is looked up; an unknown world, or one without a name,
    // appears as its number.
    const char* world = info.world < gWorldCount ? GetWorldName(info.world) : nullptr;
    std::snprintf(line, sizeof line, "%s: %s\n\n", "Planet", world ? world : std::to_string(info.world).c_str());
    text += line;
    int active = 0;
    // Only kinds 1 and 2 count as active. The list below goes by the team's name instead.
    for (uint8_t kind : info.teamKinds) active += kind == 1 || kind == 2 ? 1 : 0;
    std::snprintf(line, sizeof line, "%s: %i\n", "Active Teams", active);
    text += line;
    for (int t = 0; t < 6; ++t) {
        const std::string& name = info.teamNames[size_t(t)];
        if (!name.empty()) {
            const int clan = info.teamClans[size_t(t)];
            const char* clanName = clan >= 0 && clan < 10 ? kClanNames[clan] : "";
            std::snprintf(line, sizeof line, "- %s %i. %s, %s\n", "Team", t + 1, name.c_str(), clanName ? clanName : "");
        } else {
            std::snprintf(line, sizeof line, "- %s %i. %s\n", "Team", t + 1, "no player");
        }
        text += line;
    }
    const char* victory = VictoryConditionText(info.victoryType);
    std::snprintf(line, sizeof line, "\n%s: %s\n", "Victory Condition",
                  victory && *victory ? victory : std::to_string(info.victoryType).c_str());
    text += line;
    std::snprintf(line, sizeof line, "%s: %s\n", "Raw Material", level(info.rawLevel).c_str());
    text += line;
    std::snprintf(line, sizeof line, "%s: %s\n", "Gold", level(info.goldLevel).c_str());
    text += line;
    return text;
}

/** The description file's text, up to the bound; empty when it cannot be read. */
std::string readDescriptionFile(int number, int type) {
    char name[64];
    std::snprintf(name, sizeof name, "descr%i.%s", number, SavedGameExtension(type));
    DataFile* file = OpenDataFile((gProgramDirectory + name).c_str(), "rb");
    if (!file) return {};
    std::string text;
    char buffer[4096];
    // The size is tested before each read, so n is always set when the body runs. After short
    // reads the last block can carry the text past the bound, which is why it is trimmed after the
    // loop.
    for (size_t n; text.size() < kMaxDescriptionBytes && (n = ReadDataFile(buffer, 1, sizeof buffer, file)) > 0;)
        text.append(buffer, n);
    CloseDataFile(file);
    if (text.size() > kMaxDescriptionBytes) text.resize(kMaxDescriptionBytes);
    // A text ends at its first NUL, whatever the file holds after it.
    text.resize(strnlen(text.c_str(), text.size()));
    return text;
}

void createButton(SavedGameChooser& c, int i) {
    const int32_t window = GetScreenWindow();
    // Without a window the slot stays null, so users of c.buttons test the pointer first.
    if (window < 0) return;
    const ChooserButtonRow& r = gChooserButtonRows[i];
    std::unique_ptr<Button> b;
    // A row with no picture is a plain rectangle sized from its corners. A picture button takes
    // only left and top, and its pressed picture is the id after the raised one.
    if (r.picture < 0) {
        b = std::make_unique<Button>(r.left, r.top, int16_t(r.right - r.left), int16_t(r.bottom - r.top));
    } else {
        b = std::make_unique<Button>(r.picture, r.picture + 1, r.left, r.top);
        if (r.caption) {
            const int previous = fontGetCurrent();
            fontSet(kFont);
            b->drawCaption(r.caption, 0, 0, gCaptionGold, gCaptionOrange, gCaptionGrey, gCaptionGrey);
            fontSet(previous);
        }
    }
    // Each button has two codes built from its index, which ChooserHandleCode takes apart again:
    // row 3 sends kPressCodeBase + 3 when pressed and 1003 when clicked.
    b->setCodes(kPressCodeBase + i, kCodeBase + i);
    b->setSound(r.sound);
    b->create(window);
    c.buttons[size_t(i)] = std::move(b);
}

}  // namespace

// Reads the header of every number on the page again, so it also serves to refresh the page. On
// the last page, from 251, the rows for 256 to 260 are past the limit and come out empty.
void FillChooserPage(SavedGameChooser& c) {
    for (int row = 0; row < kChooserRows; ++row) {
        const int number = c.first + row;
        SavedGameInfo info;
        const bool read = number <= kLastFileNumber && ReadSavedGameInfo(number, c.fileType, &info, false);
        const bool usable = read && !(c.fileType == kScenarioType && number > kLastScenarioNumber);
        c.descriptions[size_t(row)] = usable ? info.description.substr(0, kEntryChars) : std::string();
        // This comes before drawEntry, which asks the button whether to print a number for a file
        // without a description.
        if (Button* b = c.buttons[size_t(row)].get()) b->setEnabled(usable, true);
        drawEntry(c, row, usable && c.chosen && c.chosenNumber == number);
    }
}

// Pages start at 1, 11, 21 and so on up to 251. From 251 the next start would be 261, above 255,
// so the click does nothing and the cast to uint8_t below cannot wrap.
void ChooserPageClicked(SavedGameChooser& c, int button) {
    int first = c.first;
    if (button == kChooserPrevious) {
        if (c.first <= 1) return;
        first = std::max(1, c.first - kChooserRows);
    } else {
        first = c.first + kChooserRows;
        if (first > kLastFileNumber) return;
    }
    // A neighbouring page without files is refused, not skipped, and the chooser stays where it
    // is.
    if (!pageHasFiles(c, first)) return;
    c.first = uint8_t(first);
    FillChooserPage(c);
    if (chosenOnPage(c)) drawEntry(c, c.chosenNumber - c.first, true);
    DrawChooserDescription(c);
}

// A click moves by up to a whole panel, one line at a time with a redraw and a pause, and no input
// is polled meanwhile. With 40 lines and 25 visible, last is 15, so a click on down from the top
// stops after 15 steps with the final line at the bottom.
void ScrollChooserDescription(SavedGameChooser& c, int button) {
    // A text shorter than the panel gives 0 here and does not scroll.
    const int32_t last = std::max<int32_t>(0, int32_t(c.lines.size()) - c.visibleLines);
    for (int32_t moved = 0; moved < c.visibleLines; ++moved) {
        if (button == kChooserDown) {
            if (c.firstLine >= last) break;
            ++c.firstLine;
        } else {
            if (c.firstLine <= 0) break;
            --c.firstLine;
        }
        DrawChooserDescription(c);
        sysSleep(kScrollStepMs);
    }
}

void ChooserEntryClicked(SavedGameChooser& c, int row) {
    if (row < 0 || row >= kChooserRows) return;
    const int number = c.first + row;
    // Clicking the entry that is already chosen starts it, so a double click both chooses and
    // starts.
    if (c.chosen && c.chosenNumber == number) {
        c.start = 1;
        return;
    }
    // The old row must lose its highlight before chosenNumber changes, since its place is worked
    // out from the old number.
    if (chosenOnPage(c)) drawEntry(c, c.chosenNumber - c.first, false);
    c.chosen = 1;
    c.chosenNumber = uint8_t(number);
    drawEntry(c, row, true);
    LoadChooserDescription(c);
    DrawChooserDescription(c);
}

// A file that cannot be read leaves the text empty, which wraps to no lines and clears the panel
// at the next draw. Scrolling goes back to the top, as the old position means nothing in a new
// text.
void LoadChooserDescription(SavedGameChooser& c) {
    std::string text;
    if (c.descriptionFiles) {
        text = readDescriptionFile(c.chosenNumber, c.fileType);
    } else {
        SavedGameInfo info;
        if (ReadSavedGameInfo(c.chosenNumber, c.fileType, &info, false)) text = describeFromHeader(info);
    }
    c.lines = wrap(text);
    c.firstLine = 0;
    c.visibleLines = std::max<int32_t>(1, kDescH / lineHeight());
}

void DrawChooserDescription(SavedGameChooser& c) {
    if (!drawable(c)) return;
    // The whole panel is put back first, otherwise new lines would be drawn over the old ones.
    restore(*c.target, kDescX, kDescY, kDescW, kDescH, c.underDescription, 0, kDescH);
    const int previous = fontGetCurrent();
    fontSet(kFont);
    const int32_t h = lineHeight();
    for (int32_t i = 0; i < c.visibleLines; ++i) {
        const size_t at = size_t(c.firstLine + i);
        if (at >= c.lines.size()) break;
        DrawTextInBox(c.target->pixels, c.target->pitch, c.lines[at].c_str(), kDescX, kDescY + i * h, kDescW, h,
                      plainColour(), false, true);
    }
    fontSet(previous);
    refresh(kDescX, kDescY, kDescW, kDescH);
}

void ChooserCancel(SavedGameChooser& c) { c.cancel = 1; }

void ChooserStart(SavedGameChooser& c) {
    // Start with nothing chosen leaves as a cancel, so the caller gets 0 and not a start without a
    // file.
    if (c.chosen) c.start = 1;
    else c.cancel = 1;
}

void OpenChooser(SavedGameChooser& c, int32_t fileType, bool descriptionFiles) {
    c.target = GetLayoutRegion(kRegionWholeScreen);
    c.fileType = fileType;
    c.descriptionFiles = descriptionFiles;
    c.first = 1;
    c.chosen = c.chosenNumber = 0;
    c.start = c.cancel = 0;
    c.lines.clear();
    c.firstLine = 0;
    c.visibleLines = std::max<int32_t>(1, kDescH / lineHeight());
    mouseHide();
    if (drawable(c)) {
        // The order matters: the picture is drawn, then captured while bare, and only then do the
        // buttons and rows add their text.
        DrawImageResource(kChooserPicture, c.target, c.target->pitch, false, 0, 0);
        capture(*c.target, kRowsX, kRowsY, kRowsW, kRowsH, c.underRows);
        capture(*c.target, kDescX, kDescY, kDescW, kDescH, c.underDescription);
    }
    for (int i = kChooserButtons - 1; i >= 0; --i) createButton(c, i);
    // The buttons must exist by now, because filling the page enables or disables them.
    FillChooserPage(c);
    const int32_t window = GetScreenWindow();
    if (window >= 0) windowDraw(window);
    mouseShow();
}

void ChooserHandleCode(SavedGameChooser& c, int32_t code) {
    // Escape and Enter are turned into the click codes of Cancel and Start, and so take the same
    // path as the mouse.
    if (code == kKeyEsc) code = kCodeBase + kChooserCancelButton;
    if (code == kKeyEnter) code = kCodeBase + kChooserStartButton;
    // A press only plays the button's sound; the action waits for the click code.
    if (code >= kPressCodeBase && code < kPressCodeBase + kChooserButtons) {
        if (Button* b = c.buttons[size_t(code - kPressCodeBase)].get()) b->playSound();
        return;
    }
    if (code < kCodeBase || code >= kCodeBase + kChooserButtons) return;
    const int i = code - kCodeBase;
    c.lastCode = i;
    if (i < kChooserRows) ChooserEntryClicked(c, i);
    else if (i == kChooserPrevious || i == kChooserNext) ChooserPageClicked(c, i);
    else if (i == kChooserUp || i == kChooserDown) ScrollChooserDescription(c, i);
    else if (i == kChooserCancelButton) ChooserCancel(c);
    else ChooserStart(c);
}

// Returns the chosen file number, or 0 when the player cancelled; files are numbered from 1, so 0
// is free for that.
int RunSavedGameChooser(int32_t fileType, bool descriptionFiles) {
    SavedGameChooser c;
    // The global points at a local object, so it has to be cleared before returning.
    gSavedGameChooser = &c;
    // The menu it returns to takes the pointer's clicks only while it is shown.
    const bool pointerShown = !mouseIsHidden();
    OpenChooser(c, fileType, descriptionFiles);
    while (!c.start && !c.cancel) {
        const int32_t code = inputPoll();
        RMT_Poll();
        if (gLobbyState == 2) c.cancel = 1;  // the set-up room around it closed
        ChooserHandleCode(c, code);
        // The pause comes only when no input was waiting, so queued input is handled without
        // delay.
        if (code == kInputNone) sysSleep(2);
    }
    mouseHide();
    for (auto& b : c.buttons) b.reset();
    // Clicks still waiting are dropped, so that they do not reach the menu underneath.
    ClearMouseEvents();
    if (pointerShown) mouseShow();
    gSavedGameChooser = nullptr;
    return c.start ? c.chosenNumber : 0;
}
