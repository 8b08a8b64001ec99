/** @file messagebox.h Every text the game shows the player outside its own menus: the modal
 *  message box with OK (and page buttons for long texts), the darkened popup over the map's
 *  uncovered corner, the two-button question boxes, the status window without buttons and
 *  the online service's terms window; before the screen exists the platform's message box
 *  stands in. ShowMessage and LogAndShowMessage are declared with the world's calls
 *  (world/neighbours.h) and defined here; the logs are messagelog.h's. Main thread. */
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/button.h"
#include "ui/imagebuffer.h"
#include "ui/window.h"
#include "world/neighbours.h"

/** Pictures of the dialogs. */
constexpr int32_t kDialogPicture = 3378;
constexpr int32_t kOkFramePicture = 1388;
constexpr int32_t kPageFramePicture = 1389;
constexpr int32_t kOkButtonUp = 1390;
constexpr int32_t kOkButtonDown = 1391;
constexpr int32_t kPageUpButtonUp = 1392;
constexpr int32_t kPageUpButtonDown = 1393;
constexpr int32_t kPageDownButtonUp = 1395;
constexpr int32_t kPageDownButtonDown = 1396;
constexpr int32_t kPageUpButtonDisabled = 1413;
constexpr int32_t kPageDownButtonDisabled = 1416;
/** Interface sounds of the dialogs' buttons. */
constexpr int32_t kSoundAccepted = 3240;
constexpr int32_t kSoundRefused = 3238;
constexpr int32_t kSoundListRow = 3265;
/** A modal message of this kind stays open when the turn time runs out. */
constexpr int kMessageKindKeepsOpen = 2;
/** Modal boxes open inside each other (through a network game's keep-alive) at most this
 *  deep; a modal message beyond it is logged and shown as a popup. */
constexpr int kMaxNestedMessageBoxes = 8;

/** The common frame: the darkened area and the text area inside the dialog picture. */
constexpr int32_t kDialogShadeX = 17, kDialogShadeY = 11, kDialogShadeWidth = 277, kDialogShadeHeight = 181;
constexpr int32_t kDialogTextX = 20, kDialogTextY = 14, kDialogTextWidth = 271, kDialogTextHeight = 175;
/** The dialog text colour, RGB (240, 220, 190), for the display's pixel format. */
Pixel DialogTextColor();
/** Darkens the frame's area of a dialog's own target and outlines it in black. */
void ShadeDialogFrame(const DrawTarget& target);
/** Opens a dialog: the arrow cursor shown, the dialog flags, the library window made with
 *  its picture, its own target taken and its frame shaded. */
void OpenDialogFrame(Window& window, DrawTarget* target);

/** A text in lines that pages through the dialog's text area. */
class PagedText {
public:
    /** The lines of the text in the text area's width in the current font, at most six
     *  pages; the text area's pixels grabbed from the target as its background. */
    void setup(const DrawTarget& target, const char* text);
    /** Redraws the visible lines (centred across when asked) over the background; the text
     *  area refreshed. */
    void draw(bool centreAcross) const;
    /** Scrolls one line at a time (10 ms a line) a page up or down; true when it moved. */
    bool pageUp(bool centreAcross);
    bool pageDown(bool centreAcross);
    bool needsPaging() const { return lineCount() > fVisible; }
    int16_t lineCount() const { return int16_t(fLines.size()); }
    int16_t visibleLines() const { return fVisible; }
    int16_t firstLine() const { return fFirst; }
    const std::vector<std::string>& lines() const { return fLines; }

private:
    DrawTarget fTarget;
    ImageBuffer fBackground;
    std::vector<std::string> fLines;
    int16_t fVisible = 1;
    int16_t fFirst = 0;
    int32_t fFont = 0;
};

/** The modal message box. */
class DialogMenu : public Window {
public:
    /** Opens the box over the map view (the whole screen while leaving the game) with the
     *  text in font 5, its OK button and, for more lines than fit, its page buttons. */
    DialogMenu(const char* text, bool overMenuScreen);
    ~DialogMenu() override;
    /** The modal loop until OK, Enter or Esc (or the turn time-out, unless kind 2). */
    void run(int kind);
    /** One input code: Enter and Esc close, PageUp/PageDown (or the page buttons) page,
     *  a press code sounds its button once until the next plain key. */
    void handleKey(int32_t key);
    void draw();
    bool done() const { return fDone; }
    const PagedText& text() const { return fText; }
    const Button* okButton() const { return fOk.get(); }
    const Button* pageUpButton() const { return fPageUp.get(); }
    const Button* pageDownButton() const { return fPageDown.get(); }

private:
    void placeButtons(bool paging);

    DrawTarget fTarget;
    PagedText fText;
    std::unique_ptr<Button> fOk, fPageUp, fPageDown;
    bool fDone = false;
    bool fSoundPlayed = false;
    bool fInGame = false;
    bool fOverMenuScreen = false;
};

/** The two-button question box. */
class OKCancelMenu : public Window {
public:
    /** caption1 confirms (Enter, the right button), caption2 cancels (Esc, the left). */
    OKCancelMenu(const char* text, bool overMenuScreen, const char* caption1, const char* caption2);
    ~OKCancelMenu() override;
    /** The modal loop; true when confirmed. */
    bool run();
    bool confirmed() const { return fConfirmed; }
    const Button* confirmButton() const { return fConfirm.get(); }
    const Button* cancelButton() const { return fCancel.get(); }

private:
    void placeButtons();
    void handleKey(int32_t key);

    std::string fCaption1, fCaption2;
    DrawTarget fTarget;
    std::unique_ptr<Button> fConfirm, fCancel;
    bool fConfirmed = false;
    bool fCancelled = false;
    bool fSoundPlayed = false;
    bool fOverMenuScreen = false;
};

/** A progress text without buttons, drawn at once; the owner deletes it when done. */
class StatusWindow : public Window {
public:
    explicit StatusWindow(const char* text);
    ~StatusWindow() override = default;
    const std::string& text() const { return fText; }

private:
    std::string fText;
    DrawTarget fTarget;
};

/** The online service's terms window: page buttons, "No" and "I Agree". */
class DialogLicense : public Window {
public:
    explicit DialogLicense(const char* text);
    ~DialogLicense() override;
    void handleKey(int32_t key);
    void draw();
    bool agreed() const { return fAgreed; }
    bool refused() const { return fRefused; }
    void clearAnswer() { fAgreed = fRefused = false; }
    const PagedText& text() const { return fText; }
    const Button* pageUpButton() const { return fPageUp.get(); }

private:
    void placeButtons();

    DrawTarget fTarget;
    PagedText fText;
    std::unique_ptr<Button> fAgree, fRefuse, fPageUp, fPageDown;
    bool fAgreed = false;
    bool fRefused = false;
    bool fSoundPlayed = false;
};

/** True when the player pressed OK (before the screen exists: the platform's box). */
bool AskOkCancel(const char* text, bool overMenuScreen);
/** True when the player pressed Yes. */
bool AskYesNo(const char* text, bool overMenuScreen);
/** Runs the terms window; true when the player agreed. */
bool RunDialogLicense(const char* text);
/** Text lines (a newline starts the next, 10 pixels lower) in font 5 at (x, y) of the
 *  pixels, cut to their surface; the target's window refreshed when asked. */
void DrawDialogText(const DrawTarget& target, Pixel* pixels, int32_t pitch, int32_t x, int32_t y, const char* text,
                    Pixel colour, bool refresh);

/** Whether the popup is shown (region 96 then holds its rectangle). */
extern bool gMessagePopupShown;
/** Draws the popup: its rectangle darkened, then its lines in white (the frame redraw calls
 *  it); nothing while region 96 is empty. */
void DrawMessagePopup();
/** Removes the popup: the visible map marked for redraw, region 96 emptied. */
void HideMessagePopup();
/** The popup's wrapped lines and its size in pixels (as laid out, before the screen's edges
 *  cut it). */
const std::vector<std::string>& MessagePopupLines();
int32_t MessagePopupWidth();
int32_t MessagePopupHeight();
/** Modal message boxes open now. */
int OpenMessageBoxes();
