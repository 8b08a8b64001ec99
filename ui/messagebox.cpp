// The message box, the popup, the question boxes, the status window and the terms window.
#include "ui/messagebox.h"

#include <algorithm>

#include "VRK/font.h"
#include "VRK/input.h"
#include "VRK/mouse.h"
#include "VRK/rectlist.h"
#include "VRK/window.h"
#include "VRK/winmain.h"
#include "core/colortables.h"
#include "core/resources.h"
#include "platform/sysmsgbox.h"
#include "platform/systime.h"
#include "ui/controlpanel.h"
#include "ui/cursors.h"
#include "ui/gamescreen.h"
#include "ui/imagedraw.h"
#include "ui/layouttable.h"
#include "ui/messagelog.h"
#include "ui/modalloop.h"
#include "ui/textdraw.h"
#include "world/gamestate.h"
#include "VRK/keycodes.h"

namespace {

// Shows text in dialog windows with buttons, or in a popup painted over the map. ShowMessage picks
// the form; the question and terms boxes have their own entry functions and return the answer. A
// dialog draws its frame, then its handleKey turns incoming codes into paging, sounds and an end.
// The popup has no window: showPopup lays out the text and fills in the popup region, and
// DrawMessagePopup later paints from both. The current font is global, so each step selects the
// one it needs before measuring or drawing.
constexpr int kMessageFont = 5;
constexpr int kCaptionFont = 1;
constexpr int kLicenseFont = 3;
constexpr int32_t kPageLines = 6;  // a text keeps at most six pages
constexpr uint32_t kScrollLineMs = 10;
constexpr int32_t kButtonMarginX = 2, kButtonMarginY = 2;
constexpr int32_t kFrameGapBelow = 10;
constexpr int32_t kOkInFrameX = 6, kOkInFrameY = 4;
constexpr int32_t kPageUpInFrameX = 8, kPageDownInFrameX = 38, kPageInFrameY = 6;
// Release codes of the page buttons. They lie below kLastPlainKey, so letting go of such a button
// also makes the press sound ready again.
constexpr int32_t kCodePageUpButton = 1000, kCodePageDownButton = 1001;
constexpr int32_t kLastPlainKey = 0x6FFF;
// Pressing a button sends the base plus its key and letting go sends the key itself, so a finished
// click and the keyboard run the same branch of handleKey.
constexpr int32_t kOkPressCode = kPressCodeBase + kKeyEnter;
constexpr int32_t kCancelPressCode = kPressCodeBase + kKeyEsc;
constexpr int32_t kPopupMargin = 10;
constexpr int32_t kPopupLineHeight = 10;
constexpr int32_t kDialogLineGap = 10;
constexpr const char* kNoTitle = "";

// The measuring functions are pointers that may still be null. The result is then 0, which the
// line counts and box heights guard against by using at least 1.
int32_t fontHeight() { return gTextHeight ? gTextHeight() : 0; }
int32_t textWidth(const std::string& s) { return gTextWidth ? gTextWidth(s.c_str()) : 0; }

// A picture that is not found measures 0, so the layout sums still work without it.
int32_t imageWidth(int32_t id) {
    const ImageResource* image = GetImageResource(id);
    return image ? image->width : 0;
}
int32_t imageHeight(int32_t id) {
    const ImageResource* image = GetImageResource(id);
    return image ? image->height : 0;
}

/** A dialog button: its pictures at (x, y), its codes and sound, a caption in the standard
 *  colours, created on the window. */
std::unique_ptr<Button> makeButton(int32_t libraryWindow, int32_t up, int32_t down, int32_t x, int32_t y,
                                   const char* caption, int32_t pressCode, int32_t releaseCode, int32_t sound) {
    auto button = std::make_unique<Button>(up, down, int16_t(x), int16_t(y));
    button->setCodes(pressCode, releaseCode);
    button->setSound(sound);
    if (caption)
        button->drawCaption(caption, kButtonMarginX, kButtonMarginY, gCaptionBlue, gCaptionGold, gCaptionGrey,
                            gCaptionGrey);
    // Comes after codes, sound and caption are set. The caption font is the caller's business: it
    // has to be selected before makeButton is called.
    button->create(libraryWindow);
    return button;
}

/** The page-up and page-down buttons in the page frame at (frameX, frameY). */
void createPageButtons(int32_t libraryWindow, int32_t frameX, int32_t frameY, std::unique_ptr<Button>& up,
                       std::unique_ptr<Button>& down) {
    up = std::make_unique<Button>(kPageUpButtonUp, kPageUpButtonDown, int16_t(frameX + kPageUpInFrameX),
                                  int16_t(frameY + kPageInFrameY));
    up->loadDisabledImage(kPageUpButtonDisabled);
    up->setCodes(kPressCodeBase + kCodePageUpButton, kCodePageUpButton);
    up->setSound(kSoundListRow);
    up->create(libraryWindow);
    // Gets no sound of its own: the dialogs' handleKey plays the page-up button's sound for both
    // page buttons.
    down = std::make_unique<Button>(kPageDownButtonUp, kPageDownButtonDown, int16_t(frameX + kPageDownInFrameX),
                                    int16_t(frameY + kPageInFrameY));
    down->loadDisabledImage(kPageDownButtonDisabled);
    down->setCodes(kPressCodeBase + kCodePageDownButton, kCodePageDownButton);
    down->create(libraryWindow);
}

void refreshTextArea(const DrawTarget& target) {
    windowDrawRect(target.window, ScreenRect{kDialogTextX, kDialogTextY, kDialogTextX + kDialogTextWidth,
                                             kDialogTextY + kDialogTextHeight});
}

/** The platform's box while no screen exists, with the library's flag set around it. */
struct SystemBoxShown {
    // The flag ends at 0, not at its earlier value, so two of these objects must not overlap.
    SystemBoxShown() { gSystemCursorVisible = 1; }
    ~SystemBoxShown() { gSystemCursorVisible = 0; }
};

// Message boxes now running, one inside another. At kMaxNestedMessageBoxes ShowMessage turns to
// the popup instead of opening one more.
int gOpenMessageBoxes = 0;

// The laid-out text and its size. Hiding the popup resets the screen region but not this, so the
// last text can still be read afterwards.
struct Popup {
    std::vector<std::string> lines;
    int32_t width = 0;
    int32_t height = 0;
};
Popup& popup() {
    static Popup p;
    return p;
}

/** Lays the text out in lines of at most wrap pixels: a newline ends a line; a character
 *  that would make the line too wide breaks it at its last space, or, with no space, just
 *  before that character. */
void layOutPopup(const char* text, int32_t wrap, Popup& out) {
    out.lines.clear();
    int32_t widest = 0;
    // Starts with both margins; each ended line adds ten and the last line ten more. Three lines
    // give 20 + 20 + 10 = 50, and an empty text still counts as one line.
    int32_t height = 2 * kPopupMargin;
    std::string line;
    const auto endLine = [&](std::string next) {
        widest = std::max(widest, textWidth(line));
        out.lines.push_back(line);
        line = std::move(next);
        height += kPopupLineHeight;
    };
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') {
            endLine(std::string());
            continue;
        }
        if (*p == '\r') continue;
        std::string longer = line + *p;
        // An empty line takes any character, even one wider than wrap; otherwise such a character
        // would first push out an empty line.
        if (!line.empty() && textWidth(longer) > wrap) {
            const size_t space = line.rfind(' ');
            if (space != std::string::npos) {
                // The space at the break is dropped and the word begun after it moves down. With
                // room for six characters, "one two" overflows at the last letter: the line
                // becomes "one", and "tw" plus "o" starts the next.
                std::string rest = line.substr(space + 1) + *p;
                line.resize(space);
                endLine(std::move(rest));
            } else {
                endLine(std::string(1, *p));
            }
            continue;
        }
        line = std::move(longer);
    }
    widest = std::max(widest, textWidth(line));
    // The last line has no newline to end it, so it is measured and stored here.
    out.lines.push_back(line);
    out.height = height + kPopupLineHeight;
    out.width = widest + 2 * kPopupMargin;
}

void showPopup(const char* text, bool log) {
    // Hiding the old popup first invalidates the map view while the old one still stands, then
    // clears the region that is filled again below.
    if (gMessagePopupShown) HideMessagePopup();
    // The entry is made before the regions are checked, so the text is kept even when the layout
    // has no place for a popup.
    if (log) AddMessageLogEntry(text, kLogSoundPopup, nullptr, 0, false);
    DrawTarget* uncovered = GetLayoutRegion(kRegionUncoveredView);
    DrawTarget* region = GetLayoutRegion(kRegionPopup);
    if (!uncovered || !region || uncovered->left < 0) return;
    // While a team chooses its start the view reaches under the panel's windows: the popup
    // keeps to the part of it that the layout leaves uncovered, where it can be read.
    int32_t left = uncovered->left, top = uncovered->top;
    if (gGameState == kGameStateSetup) {
        const DrawTarget open = gControlPanel.savedRegion(gControlPanel.layout, kRegionUncoveredView);
        // The saved region counts only if it exists and starts before the uncovered one ends;
        // otherwise the corner would land outside the view.
        if (open.left >= 0 && open.left < uncovered->right && open.top < uncovered->bottom) {
            left = std::max(left, open.left);
            top = std::max(top, open.top);
        }
    }
    // Must come before the layout, which measures with the current font. The wrap width is what
    // remains of the uncovered view after a margin on each side.
    fontSet(kMessageFont);
    Popup& p = popup();
    layOutPopup(text, uncovered->right - left - 2 * kPopupMargin, p);
    // The rectangle ends at the screen's edges: nothing of the popup lies beyond them.
    region->left = left;
    region->top = top;
    // Region rectangles include their right and bottom edges, so the last value allowed is one
    // less than the screen's size.
    region->right = std::min(left + p.width, kScreenWidth - 1);
    region->bottom = std::min(top + p.height, kScreenHeight - 1);
    region->pixels = uncovered->pixels;
    region->window = uncovered->window;
    gMessagePopupShown = true;
    // Nothing is painted here. The region and the flag are set, and the popup shows once the map
    // is redrawn and DrawMessagePopup runs.
    InvalidateMapView();
}

void runMessageBox(const char* text, int kind, bool overMenuScreen) {
    ++gOpenMessageBoxes;
    {
        // The inner block destroys the box before the count goes down, so the count also covers
        // its closing.
        DialogMenu box(text, overMenuScreen);
        box.run(kind);
    }
    --gOpenMessageBoxes;
}

ModalStyle dialogStyle(bool overMenuScreen, bool timeout) {
    // Works on a copy, so clearing the timeout key leaves the shared style constants as they are.
    ModalStyle style = overMenuScreen ? kModalOverMenuScreen : kModalMessageBox;
    if (!timeout) style.timeoutKey = 0;
    return style;
}

}  // namespace

bool gMessagePopupShown = false;

Pixel DialogTextColor() { return Pixel(PixelFromRgb(240, 220, 190)); }

// Halves the brightness of what is already in the target, so the dialog picture must be there
// first, and a second call would darken it further. The area is cut to the target's surface, while
// the black frame keeps its full size.
void ShadeDialogFrame(const DrawTarget& target) {
    if (!target.pixels) return;
    const Rect surface = TargetSurface(target);
    const int32_t right = std::min(kDialogShadeX + kDialogShadeWidth, surface.right);
    const int32_t bottom = std::min(kDialogShadeY + kDialogShadeHeight, surface.bottom);
    for (int32_t y = std::max(kDialogShadeY, surface.top); y < bottom; ++y) {
        Pixel* row = target.pixels + ptrdiff_t(y) * target.pitch;
        for (int32_t x = std::max(kDialogShadeX, surface.left); x < right; ++x)
            row[x] = Pixel((row[x] >> 1) & gHalfBrightMask);
    }
    FrameRect(target, Rect{kDialogShadeX, kDialogShadeY, kDialogShadeX + kDialogShadeWidth,
                           kDialogShadeY + kDialogShadeHeight},
              Pixel(gColorBlack));
}

// The order matters: flags are set before the window opens, the draw target is fetched from the
// open window, and the shading then works on those pixels. The caller's target is filled in on
// return.
void OpenDialogFrame(Window& window, DrawTarget* target) {
    SetCursorShape(kCursorPointer);
    mouseShow();
    window.setFlags(kDialogWindowFlags);
    window.open(false);
    window.getDrawTarget(target);
    ShadeDialogFrame(*target);
}

// ---------------------------------------------------------------------------------------
// Paged text

void PagedText::setup(const DrawTarget& target, const char* text) {
    // The font current at this moment is the one the text keeps: it sets the lines per page and is
    // stored for draw, since button captions change the font later. The caller must select it
    // first.
    fTarget = target;
    fFont = fontGetCurrent();
    const int32_t h = fontHeight();
    fVisible = int16_t(h > 0 ? std::max(1, kDialogTextHeight / h) : 1);
    // Splitting stops at six pages. If ten lines fit in the text area, at most 60 are kept and the
    // rest of the text is not shown.
    fLines = SplitTextLines(text, kPageLines * fVisible, kDialogTextWidth);
    fFirst = 0;
    fBackground = ImageBuffer(kDialogTextX, kDialogTextY, kDialogTextWidth, kDialogTextHeight);
    // Grabbed after the shading and before any text is drawn, so that draw can wipe old lines by
    // putting this copy back.
    fBackground.grab(target);
}

void PagedText::draw(bool centreAcross) const {
    if (!fTarget.pixels) return;
    // Puts back the clean background first; without it, lines of the earlier position would show
    // through while scrolling.
    fBackground.draw(fTarget);
    const int saved = fontGetCurrent();
    fontSet(fFont);
    const int32_t h = fontHeight();
    const int32_t count = lineCount();
    int32_t y = kDialogTextY;
    // Centres a short text from top to bottom. A text of more than one page is higher than the
    // area and starts at the top.
    if (count * h < kDialogTextHeight) y += (kDialogTextHeight - count * h) / 2;
    const Rect clip{kDialogTextX, kDialogTextY, kDialogTextX + kDialogTextWidth, kDialogTextY + kDialogTextHeight};
    // The last page may hold fewer lines than fit, so the loop ends at the line count.
    const int32_t last = std::min<int32_t>(count, fFirst + fVisible);
    for (int32_t i = fFirst; i < last; ++i, y += h) {
        const Rect box{kDialogTextX, y, kDialogTextX + kDialogTextWidth, y + h};
        DrawTextInBoxClipped(fTarget.pixels, fTarget.pitch, fLines[size_t(i)].c_str(), box, clip, DialogTextColor(),
                             centreAcross);
    }
    // The caller's font is restored, so a redraw in the middle of other work does not change how
    // that work measures text.
    fontSet(saved);
    refreshTextArea(fTarget);
}

bool PagedText::pageUp(bool centreAcross) {
    if (fFirst <= 0) return false;
    const int16_t goal = int16_t(std::max(0, fFirst - fVisible));
    while (fFirst > goal) {
        --fFirst;
        draw(centreAcross);
        sysSleep(kScrollLineMs);
    }
    return true;
}

bool PagedText::pageDown(bool centreAcross) {
    if (fFirst + fVisible >= lineCount()) return false;
    // Moves a full page even when fewer lines remain. With 25 lines and 10 per page the first line
    // goes 0, 10, 20 and stays there, as 20 + 10 reaches the end; going up returns through the
    // same positions.
    const int16_t goal = int16_t(fFirst + fVisible);
    while (fFirst < goal) {
        ++fFirst;
        draw(centreAcross);
        sysSleep(kScrollLineMs);
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// The message box

DialogMenu::DialogMenu(const char* text, bool overMenuScreen)
    : Window(kDialogPicture, gGameState == kGameStateLeaving ? kRegionWholeScreen : kRegionMapView),
      fInGame(gGameState != kGameStateLeaving),
      fOverMenuScreen(overMenuScreen) {
    // The steps depend on each other: the frame gives the draw target, the font must be set before
    // setup stores it, and only after setup is it known whether the text needs page buttons.
    OpenDialogFrame(*this, &fTarget);
    fontSet(kMessageFont);
    fText.setup(fTarget, text);
    placeButtons(fText.needsPaging());
    draw();
}

DialogMenu::~DialogMenu() {
    // The buttons go before the library window they sit on.
    fOk.reset();
    fPageUp.reset();
    fPageDown.reset();
}

void DialogMenu::placeButtons(bool paging) {
    const int32_t okWidth = imageWidth(kOkFramePicture), pageWidth = imageWidth(kPageFramePicture);
    const int32_t frameHeight =
        paging ? std::max(imageHeight(kOkFramePicture), imageHeight(kPageFramePicture)) : imageHeight(kOkFramePicture);
    // Measured from the taller of the two frames when paging, so both have their top on the same
    // line and neither comes closer to the bottom than the gap.
    const int32_t y = height() - kFrameGapBelow - frameHeight;
    int32_t okX = (width() - okWidth) / 2;
    int32_t pageX = 0;
    if (paging) {
        // The space left over is shared in three. A window 300 wide with an OK frame of 100 and a
        // page frame of 80 gives 40: the page frame stands at 40 and OK at 80 + 80 = 160, leaving
        // 40 on the right.
        const int32_t third = (width() - okWidth - pageWidth) / 3;
        pageX = third;
        okX = pageWidth + 2 * third;
        DrawImageResourceAt(kPageFramePicture, pageX, y, true, &fTarget);
    }
    DrawImageResourceAt(kOkFramePicture, okX, y, true, &fTarget);
    fontSet(kCaptionFont);
    fOk = makeButton(fLibraryWindow, kOkButtonUp, kOkButtonDown, okX + kOkInFrameX, y + kOkInFrameY, "OK",
                     kOkPressCode, kKeyEnter, kSoundAccepted);
    fontSet(kMessageFont);
    if (!paging) return;
    createPageButtons(fLibraryWindow, pageX, y, fPageUp, fPageDown);
}

void DialogMenu::draw() { fText.draw(fOverMenuScreen); }

void DialogMenu::handleKey(int32_t key) {
    // A plain key or a release ends the press, so the next press code may sound again. Until then,
    // further press codes stay silent.
    if (key >= 1 && key <= kLastPlainKey) fSoundPlayed = false;
    if (key == kKeyEnter || key == kKeyEsc) {
        fDone = true;
    } else if (key == kKeyPageUp || key == kCodePageUpButton) {
        fText.pageUp(fOverMenuScreen);
    } else if (key == kKeyPageDown || key == kCodePageDownButton) {
        fText.pageDown(fOverMenuScreen);
    } else if (key >= kPressCodeBase && !fSoundPlayed) {
        // Any press code other than OK's plays the page-up sound, so both page buttons share it.
        // Without paging there is no such button and the pointer is null.
        const Button* button = key == kOkPressCode ? fOk.get() : fPageUp.get();
        if (button) button->playSound();
        fSoundPlayed = true;
    }
}

void DialogMenu::run(int kind) {
    fDone = false;
    // Each kind of message but kMessageKindKeepsOpen keeps the style's timeout. The callback
    // returns false to end the loop, which happens after Enter or Esc.
    RunModalLoop(dialogStyle(fOverMenuScreen, kind != kMessageKindKeepsOpen), [this](int32_t code, ModalLoop&) {
        handleKey(code);
        return !fDone;
    });
}

// ---------------------------------------------------------------------------------------
// The question box

OKCancelMenu::OKCancelMenu(const char* text, bool overMenuScreen, const char* caption1, const char* caption2)
    : Window(kDialogPicture), fCaption1(caption1 ? caption1 : ""), fCaption2(caption2 ? caption2 : ""),
      fOverMenuScreen(overMenuScreen) {
    if (!overMenuScreen) {
        // This window is built only to have the position over the map view worked out and is not
        // opened. The move has to come before OpenDialogFrame opens the real one.
        const Window placed(kDialogPicture, kRegionMapView);
        moveTo(placed.x(), placed.y());
    }
    fontSet(kMessageFont);
    OpenDialogFrame(*this, &fTarget);
    // Question text and captions share this font. placeButtons selects none itself, so the call
    // has to come first.
    fontSet(kCaptionFont);
    placeButtons();
    DrawTextInBox(fTarget.pixels, fTarget.pitch, text, kDialogTextX, kDialogTextY, kDialogTextWidth,
                  kDialogTextHeight, DialogTextColor(), true, true);
    // The frame, the buttons and the text are all in the pixels by now, so one call brings them to
    // the screen together.
    windowDraw(fLibraryWindow);
}

OKCancelMenu::~OKCancelMenu() {
    fConfirm.reset();
    fCancel.reset();
}

void OKCancelMenu::placeButtons() {
    const int32_t frameWidth = imageWidth(kOkFramePicture);
    const int32_t y = height() - imageHeight(kOkFramePicture) - kFrameGapBelow;
    // A quarter of the free width goes outside each frame and half between them. A window 300 wide
    // with frames of 100 gives 25, so the frames stand at 25 and at 75 + 100 = 175. Confirm is on
    // the right, cancel on the left.
    const int32_t a = (width() - 2 * frameWidth) / 4;
    const int32_t leftX = a, rightX = 3 * a + frameWidth;
    DrawImageResourceAt(kOkFramePicture, leftX, y, true, &fTarget);
    DrawImageResourceAt(kOkFramePicture, rightX, y, true, &fTarget);
    fConfirm = makeButton(fLibraryWindow, kOkButtonUp, kOkButtonDown, rightX + kOkInFrameX, y + kOkInFrameY,
                          fCaption1.c_str(), kOkPressCode, kKeyEnter, kSoundAccepted);
    fCancel = makeButton(fLibraryWindow, kOkButtonUp, kOkButtonDown, leftX + kOkInFrameX, y + kOkInFrameY,
                         fCaption2.c_str(), kCancelPressCode, kKeyEsc, kSoundRefused);
}

void OKCancelMenu::handleKey(int32_t key) {
    if (key >= 1 && key <= kLastPlainKey) fSoundPlayed = false;
    if (key == kKeyEnter) {
        fConfirmed = true;
    } else if (key == kKeyEsc) {
        fCancelled = true;
    } else if (key >= kPressCodeBase && !fSoundPlayed) {
        (key == kOkPressCode ? fConfirm : fCancel)->playSound();
        // Press codes other than OK's play the cancel sound. Both buttons exist from construction
        // on, so no null test is needed.
        fSoundPlayed = true;
    }
}

bool OKCancelMenu::run() {
    // Cleared on entry, so a box can be run again without ending at once on its old answer.
    fConfirmed = fCancelled = fSoundPlayed = false;
    // Runs without a timeout key, since a question must not answer itself. If the loop ends
    // without Enter, the result is false, the same as a cancel.
    RunModalLoop(dialogStyle(fOverMenuScreen, false), [this](int32_t code, ModalLoop&) {
        handleKey(code);
        return !fConfirmed && !fCancelled;
    });
    return fConfirmed;
}

// Without a main window there is nothing to draw a dialog in, so the platform's own box asks and
// its answer is returned directly.
bool AskOkCancel(const char* text, bool overMenuScreen) {
    if (!gScreenMainWindow) {
        const SystemBoxShown shown;
        return sysMessageBoxOkCancel(kNoTitle, text);
    }
    OKCancelMenu box(text, overMenuScreen, "OK", "Cancel");
    return box.run();
}

bool AskYesNo(const char* text, bool overMenuScreen) {
    // Before the screen exists (or without one) the system's box asks, as for OK/Cancel: the
    // menu would wait for a click no window can take.
    if (!gScreenMainWindow) {
        const SystemBoxShown shown;
        return sysMessageBoxOkCancel(kNoTitle, text);
    }
    OKCancelMenu box(text, overMenuScreen, "Yes", "No");
    return box.run();
}

// ---------------------------------------------------------------------------------------
// The status window

StatusWindow::StatusWindow(const char* text) : Window(kDialogPicture), fText(text ? text : "") {
    fontSet(kMessageFont);
    OpenDialogFrame(*this, &fTarget);
    fontSet(kCaptionFont);
    DrawTextInBox(fTarget.pixels, fTarget.pitch, fText.c_str(), kDialogTextX, kDialogTextY, kDialogTextWidth,
                  kDialogTextHeight, DialogTextColor(), true, true);
    windowDraw(fLibraryWindow);
}

// ---------------------------------------------------------------------------------------
// The terms window

DialogLicense::DialogLicense(const char* text) : Window(kDialogPicture) {
    OpenDialogFrame(*this, &fTarget);
    // Has to be selected before setup, which stores the current font as the one all pages are
    // drawn in.
    fontSet(kLicenseFont);
    fText.setup(fTarget, text);
    placeButtons();
    draw();
}

DialogLicense::~DialogLicense() {
    fAgree.reset();
    fRefuse.reset();
    fPageUp.reset();
    fPageDown.reset();
}

void DialogLicense::placeButtons() {
    const int32_t okWidth = imageWidth(kOkFramePicture), pageWidth = imageWidth(kPageFramePicture);
    // Four equal gaps around three frames. A window 400 wide with button frames of 100 and a page
    // frame of 80 gives 30: pages at 30, refuse at 80 + 60 = 140, agree at 180 + 90 = 270.
    const int32_t d = (width() - 2 * okWidth - pageWidth) / 4;
    const int32_t y =
        height() - std::max(imageHeight(kOkFramePicture), imageHeight(kPageFramePicture)) - kFrameGapBelow;
    const int32_t pageX = d, refuseX = pageWidth + 2 * d, agreeX = pageWidth + okWidth + 3 * d;
    DrawImageResourceAt(kPageFramePicture, pageX, y, true, &fTarget);
    DrawImageResourceAt(kOkFramePicture, refuseX, y, true, &fTarget);
    DrawImageResourceAt(kOkFramePicture, agreeX, y, true, &fTarget);
    fontSet(kCaptionFont);
    fAgree = makeButton(fLibraryWindow, kOkButtonUp, kOkButtonDown, agreeX + kOkInFrameX, y + kOkInFrameY,
                        "I Agree", kOkPressCode, kKeyEnter, kSoundAccepted);
    fRefuse = makeButton(fLibraryWindow, kOkButtonUp, kOkButtonDown, refuseX + kOkInFrameX, y + kOkInFrameY, "No",
                         kCancelPressCode, kKeyEsc, kSoundRefused);
    fontSet(kLicenseFont);
    // The empty page frame is drawn in any case; the buttons in it exist only when the text has
    // more than one page, so fPageUp and fPageDown may be null.
    if (!fText.needsPaging()) return;
    createPageButtons(fLibraryWindow, pageX, y, fPageUp, fPageDown);
}

void DialogLicense::draw() { fText.draw(true); }

void DialogLicense::handleKey(int32_t key) {
    if (key >= 1 && key <= kLastPlainKey) fSoundPlayed = false;
    if (key == kKeyEnter) {
        fAgreed = true;
    } else if (key == kKeyEsc) {
        fRefused = true;
    } else if (key == kKeyPageUp || key == kCodePageUpButton) {
        fText.pageUp(true);
    } else if (key == kKeyPageDown || key == kCodePageDownButton) {
        fText.pageDown(true);
    } else if (key >= kPressCodeBase && !fSoundPlayed) {
        // Here three cases share the sound branch: agree, refuse, and page up for any other press
        // code. The last may be null when the text fits on one page.
        const Button* button = key == kOkPressCode ? fAgree.get() : key == kCancelPressCode ? fRefuse.get()
                                                                                            : fPageUp.get();
        if (button) button->playSound();
        fSoundPlayed = true;
    }
}

// Polls the input itself instead of using RunModalLoop, so no timeout applies and it returns only
// after an answer. The mouse events left over are then cleared, so that they do not reach whatever
// is shown next.
bool RunDialogLicense(const char* text) {
    DialogLicense box(text);
    box.clearAnswer();
    while (!box.refused() && !box.agreed()) box.handleKey(inputPoll());
    ClearMouseEvents();
    return box.agreed();
}

void DrawDialogText(const DrawTarget& target, Pixel* pixels, int32_t pitch, int32_t x, int32_t y, const char* text,
                    Pixel colour, bool refresh) {
    if (!pixels || !text) return;
    fontSet(kMessageFont);
    const int32_t h = std::max(1, fontHeight());
    // This rectangle cuts nothing off in practice, so the caller has to place the text where it
    // fits inside the buffer.
    const Rect everywhere{-32768, -32768, 32767, 32767};
    const char* start = text;
    // Splits at newlines only and does not wrap. An empty line draws nothing but still moves the
    // next one down by ten pixels.
    for (int32_t line = 0;; ++line) {
        const char* end = start;
        while (*end && *end != '\n') ++end;
        const std::string one(start, end);
        // The box is one pixel wider than the measured line, and at least two wide.
        const Rect box{x, y + line * kDialogLineGap, x + std::max(1, textWidth(one)) + 1,
                       y + line * kDialogLineGap + h};
        if (!one.empty()) DrawTextInBoxClipped(pixels, pitch, one.c_str(), box, everywhere, colour, false);
        // Leaves at the terminator before start is moved past it.
        if (!*end) break;
        start = end + 1;
    }
    if (refresh && target.window > 0) windowDraw(target.window);
}

// ---------------------------------------------------------------------------------------
// ShowMessage and the popup

void ShowMessage(const char* text, int kind, int modal, int overMenuScreen, int log) {
    if (!text || !*text) return;
    // The tests go from the lightest form to the heaviest. Popups are settled before the screen is
    // looked at, and log has an effect only for them; overMenuScreen and kind matter only to the
    // modal box.
    if (!modal) {
        showPopup(text, log != 0);
        return;
    }
    if (!gScreenMainWindow) {
        const SystemBoxShown shown;
        sysMessageBox(kNoTitle, text, true);
        return;
    }
    // With too many boxes open the text goes to the popup and is always logged, as the popup can
    // be replaced before anyone reads it.
    if (gOpenMessageBoxes >= kMaxNestedMessageBoxes) {
        showPopup(text, true);
        return;
    }
    runMessageBox(text, kind, overMenuScreen != 0);
}

void LogAndShowMessage(const char* text, int kind, UNITINFO* unit, int32_t square) {
    if (!text || !*text) return;
    // Logged here with the unit and square, which the popup's own entry lacks; ShowMessage then
    // gets log 0 so that the text is not entered twice.
    AddMessageLogEntry(text, kLogSoundUnit, unit, square, true);
    ShowMessage(text, kind, 0, 0, 0);
}

// Paints into the whole screen's pixels from the region set by showPopup and the stored text. Each
// call halves the brightness again, so the map under the popup must have been redrawn before it.
void DrawMessagePopup() {
    const DrawTarget* region = GetLayoutRegion(kRegionPopup);
    const DrawTarget* screen = GetLayoutRegion(kRegionWholeScreen);
    // A left edge of -1 means that no popup is set, as HideMessagePopup leaves it.
    if (!region || region->left < 0 || !screen || !screen->pixels) return;
    Pixel* buffer = screen->pixels;
    const Popup& p = popup();
    // Worked out again from the stored size, because the region's own right edge is an included
    // one and the loops here need it excluded.
    const int32_t right = std::min(region->left + p.width, kScreenWidth);
    const int32_t bottom = std::min(region->top + p.height, kScreenHeight);
    for (int32_t y = std::max(0, region->top); y < bottom; ++y) {
        Pixel* row = buffer + ptrdiff_t(y) * kScreenWidth;
        // The shift would carry the lowest bit of one colour into the next; the mask removes those
        // bits.
        for (int32_t x = std::max(0, region->left); x < right; ++x) row[x] = Pixel((row[x] >> 1) & gHalfBrightMask);
    }
    fontSet(kMessageFont);
    const int32_t h = std::max(1, fontHeight());
    const Rect clip{std::max(0, region->left), std::max(0, region->top), right, bottom};
    int32_t y = region->top + kPopupMargin;
    for (const std::string& line : p.lines) {
        // Lines that would start below the cut-off edge are skipped together, as all later ones
        // lie lower still.
        if (y >= bottom) break;
        if (!line.empty()) {
            const Rect box{region->left + kPopupMargin, y, region->left + kPopupMargin + textWidth(line) + 1, y + h};
            DrawTextInBoxClipped(buffer, kScreenWidth, line.c_str(), box, clip, Pixel(gColorWhite), false);
        }
        y += kPopupLineHeight;
    }
}

// Invalidates the map view so that the darkened area is drawn afresh, then marks the region as
// absent. It does no harm when no popup is shown: the region is simply set to -1 again.
void HideMessagePopup() {
    InvalidateMapView();
    if (DrawTarget* region = GetLayoutRegion(kRegionPopup)) {
        region->left = region->top = region->right = region->bottom = kNoRegion;
        region->pixels = nullptr;
    }
    gMessagePopupShown = false;
}

// A reference to the live lines, which the next popup overwrites; copy them to keep them.
const std::vector<std::string>& MessagePopupLines() { return popup().lines; }
int32_t MessagePopupWidth() { return popup().width; }
int32_t MessagePopupHeight() { return popup().height; }
int OpenMessageBoxes() { return gOpenMessageBoxes; }
