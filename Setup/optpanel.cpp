// The options panel, the first of the installer's three panels.
#include "Setup/optpanel.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "Setup/config.h"
#include "Setup/focus.h"
#include "Setup/instlog.h"
#include "Setup/instutil.h"
#include "Setup/keycodes.h"
#include "Setup/memdbg.h"
#include "Setup/mousemgr.h"
#include "Setup/msgbox.h"
#include "Setup/scroll.h"
#include "Setup/setupmain.h"
#include "Setup/widget.h"
#include "Setup/window.h"
#include "VRK/color.h"
#include "VRK/font.h"
#include "VRK/input.h"
#include "VRK/keyboard.h"
#include "VRK/memory.h"
#include "VRK/mouse.h"
#include "VRK/setuplib.h"
#include "platform/systime.h"

// Lays out and opens the panel window, then polls input until panelResult leaves 0. Buttons and
// key handlers meet in panelAction, where Next runs acceptNext; that sets the destination and the
// type, and then the result 3, after its checks have passed. A new type refills the drive list
// through typeSelected. The functions share gPanel, which optionsPanel resets first, buildPanel
// fills and endPanel empties again, so handlers that use the lists belong between those two calls.
int32_t panelResult = 0;

namespace {

constexpr int32_t kPanelX = 90, kPanelWidth = 460;
constexpr uint32_t kPanelWindowFlags = 4;
constexpr int32_t kTitleY = 10, kTitleGap = 25, kLabelGap = 8, kListGap = 31;
constexpr int32_t kListX = 95, kListWidth = 270;
constexpr int32_t kArrowX = 370, kArrowSize = 15;
constexpr int32_t kDriveRows = 3;
constexpr int32_t kEditX = 60, kEditWidth = 340;
constexpr int32_t kDescriptionX = 8, kDescriptionWidth = 444, kDescriptionGap = 25;
constexpr int32_t kButtonMargin = 10, kButtonExtraWidth = 45, kButtonExtraHeight = 7;
constexpr int kMinTypeRows = 2, kMaxTypeRows = 7, kDefaultTypeRows = 3;
constexpr int kDirectoryBytes = 264, kDirectoryChars = 250;
constexpr int kMsgStyle = 0x4001;
constexpr float kBevelDark = 0.5f, kBevelLight = 1.3f;
constexpr char kArrowUpGlyph[] = "\x19", kArrowDownGlyph[] = "\x18";
constexpr const char* kPanelName = "InstallPanel";
constexpr uint32_t kIdleWaitMs = 10;
constexpr int kWhite555 = 0x7FFF, kBlack555 = 0;

struct Colour {
    int red, green, blue;
};
Colour gText{26, 26, 26};
Colour gHighlight{31, 31, 11};

// Packs three 5-bit components into a 15-bit table index: 26, 26, 26 gives 26624 + 832 + 26 =
// 27482. Components above 31 would spill into their neighbours, which is why the setters mask
// them.
uint32_t indexOf(const Colour& c) { return gColorIndexTable[(c.red << 10) | (c.green << 5) | c.blue]; }

// The panel while it is shown.
struct Panel {
    int font = 0;
    int32_t lineHeight = 0;
    int32_t typeCount = 0, typeRows = kDefaultTypeRows;
    // Window coordinates worked out by buildPanel from the font heights; typeListY stays 0 when
    // there is no type list.
    int32_t typeListY = 0, driveListY = 0, descriptionY = 0, height = 0;
    // Null when there are fewer than two install types; acceptNext then takes type 0.
    ListDevice* typeList = nullptr;
    ListDevice* driveList = nullptr;
    // The type list keeps a pointer to this array instead of a copy, so the array must live as
    // long as the list.
    const char* typeTexts[kInstMaxTypes] = {};
    bool hasDescription = false;
    // The window pixels under the description, copied before the first text is printed there.
    // Allocated in buildPanel and freed in endPanel.
    uint8_t* savedDescription = nullptr;
    // Starts at -1 so that the first showDescription(0) is not taken for a repeat.
    int32_t shownDescription = -1;
    char directory[kDirectoryBytes] = "";
    const char* title = "";
} gPanel;

char gProductTitle[kInstPathBytes] = "";

// Returns void, which lets acceptNext leave with "return box(...)" after a failed check.
void box(const char* key) { msgBox(instGetString(key), instGetString("MsgError"), kMsgStyle); }

uint32_t rowColour() { return indexOf(gText) | kWinTextTransparent; }
uint32_t selectedColour() { return indexOf(gHighlight) | kWinTextTransparent; }
uint32_t white() { return gColorIndexTable[kWhite555]; }

// Prints in the current font and uses gPanel.height, so the font must be selected and the layout
// finished before the call.
void label(const char* text, int32_t y) {
    winPrintLine(winGetLibWindow(), text, static_cast<int>(std::strlen(text)), kPanelWidth, gPanel.height, 0, y,
                 white() | kWinLabelFlags, kWinAlignCentre);
}

void bevel(int32_t x, int32_t y, int32_t width, int32_t height, int depth) {
    instShadeBevel(winGetBuffer(), kPanelWidth, x, y, width, height, depth, kBevelDark, kBevelLight);
}

// Arrow buttons are not added to the focus list; they act on a press through arrowButtonPressed,
// which tells them apart by code.
void arrowButton(const char* name, int32_t x, int32_t y, const char* glyph, int32_t code) {
    instCreateBevelButton(name, x, y, kArrowSize, kArrowSize, 0, kPanelWidth);
    winSetButtonLabel(name, glyph, 1, 1, 0, 0);
    winSetButtonCallback(name, arrowButtonPressed, code);
}

void panelButton(const char* name, const char* text, int32_t x, int32_t y, int32_t width, int32_t height,
                 int32_t code) {
    instCreateBevelButton(name, x, y, width, height, 0, kPanelWidth);
    winSetButtonLabel(name, text, 1, 1, 0, 0);
    winSetButtonCallback(name, panelAction, code);
    // The focus entry carries the button's own name because buttonKeyHandler finds the button to
    // press by the name of the selected entry.
    focusAdd(name, x - 1, y - 1, width + 1, height + 1, buttonKeyHandler);
}

// The list with its frame, its arrows when it has more rows than it shows, and its entry in
// the focus list.
void framedList(ListDevice** list, const char* focusName, FocusHandler handler, int32_t y, int32_t rowsHeight,
                int32_t rowCount, int32_t shownRows, const char* upName, const char* downName, int32_t upCode) {
    *list = listCreate(kListX, y, kListWidth, rowsHeight, 0);
    if (rowCount > shownRows) {
        // With a line height of 16 and three rows, the up arrow covers y - 4 to y + 10, the bevel
        // between the arrows starts at y + 12 and is 26 high, and the down arrow starts at y + 39.
        // The down code must be upCode + 1, since arrowButtonPressed reads an even code as up and
        // an odd one as down.
        arrowButton(upName, kArrowX, y - 4, kArrowUpGlyph, upCode);
        arrowButton(downName, kArrowX, y + gPanel.lineHeight * shownRows - 9, kArrowDownGlyph, upCode + 1);
        bevel(kArrowX, y + 12, kArrowSize, gPanel.lineHeight * shownRows - 22, 1);
    }
    bevel(kListX - 3, y - 3, kListWidth + 6, rowsHeight + 6, 3);
    focusAdd(focusName, kListX - 4, y - 4, kListWidth + 7, rowsHeight + 7, handler);
}

// Next: checks the choice; 1 when the installation may begin (the destination is made and
// the log open).
void acceptNext() {
    // Without a type list, or with no row selected in it, the first type is used.
    const int32_t type = gPanel.typeList ? std::max(listGetSelected(gPanel.typeList), 0) : 0;
    if (!gPanel.driveList || gPanel.driveList->count <= 0) return box("ErrNoDrivesFree");
    // The row number means something only together with the type, because the drive list shows the
    // drives of that type.
    const char letter = instGetDriveLetter(type, std::max(listGetSelected(gPanel.driveList), 0));
    const char* dir = gPanel.directory;
    if (!dir[0] || std::strcmp(dir, "\\") == 0) return box("ErrRootDir");
    if (instHasInvalidPathChars(dir)) return box("ErrInvalidChar");
    std::string destination;
    // A path typed with its own drive overrides the drive list, so the existence of the drive and
    // its free space have to be checked here.
    if (dir[1] == ':') {
        destination = dir;
        uint64_t freeBytes = 0;
        // Drives are numbered from 1 for A: both 'c' and 'C' give 67 - 64 = 3.
        const int drive = std::toupper(static_cast<unsigned char>(dir[0])) - 64;
        if (!instGetDriveFreeSpace(drive, &freeBytes)) return box("ErrNoDrive");
        if (static_cast<double>(freeBytes) < static_cast<double>(gInstallTypes[type].size) * kInstSizeMargin)
            return instMessageBoxf(instGetString("MsgError"), instGetString("ErrFreeSpace"), {dir[0]});
    } else {
        // With drive C selected, both "Games" and "\Games" become "C:\Games".
        destination = std::string(1, letter) + ":" + (dir[0] == '\\' ? "" : "\\") + dir;
    }
    // The log is opened first, so that it lists the folders made for the destination; it is
    // dropped again when they cannot be made.
    logOpen(gProductTitle, destination.c_str());
    if (!instMakeDirectory(destination.c_str())) {
        logDiscard();
        return instMessageBoxf(instGetString("Error"), instGetString("ErrCreateDir"), {destination.c_str()});
    }
    // The results are stored after the folder was made. A refusal above leaves panelResult at 0,
    // so the panel stays open for another choice.
    std::snprintf(gDestDir, sizeof gDestDir, "%s", destination.c_str());
    gInstallTypeIndex = type;
    debugPrint("Destination Path = '%20s'\n", gDestDir);
    panelResult = 3;
}

// Computes the vertical layout first, because the window's height and its centred position depend
// on it, then opens the window and fills it from top to bottom. False means that the window did
// not open; no list, focus entry or saved block exists at that point, so the caller has nothing to
// tear down.
bool buildPanel() {
    Panel& p = gPanel;
    const int32_t h = p.lineHeight;
    const int titleFont = setupSettingInt("Install", "TitleFont", 0);
    // The title font is selected just long enough to measure it; the heights and button widths
    // below need the panel font.
    fontSet(titleFont);
    const int32_t titleHeight = gTextHeight();
    fontSet(p.font);
    const int32_t sizeLabelY = titleHeight + kTitleY + kTitleGap;
    int32_t driveLabelY = sizeLabelY;
    // With a line height of 16 and three rows, the type list starts 24 below its label and the
    // drive label 103 below it (24 + 48 + 31). With a single type the drive label takes the place
    // of the size label.
    if (p.typeCount > 1) {
        p.typeListY = sizeLabelY + h + kLabelGap;
        driveLabelY = p.typeListY + h * p.typeRows + kListGap;
    }
    p.driveListY = driveLabelY + h + kLabelGap;
    const int32_t folderLabelY = p.driveListY + kDriveRows * h + kListGap;
    const int32_t editY = folderLabelY + h + kLabelGap;
    const char* next = instGetString("ButtonNext");
    const char* exit = instGetString("ButtonExit");
    // Both buttons get the width of the longer text.
    const char* longer = gTextWidth(next) > gTextWidth(exit) ? next : exit;
    const int32_t bw = gTextWidth(longer) + kButtonExtraWidth, bh = h + kButtonExtraHeight;
    // The first type decides whether the panel has a description box at all; a later type without
    // a description shows an empty one.
    p.hasDescription = p.typeCount > 0 && setupSetting(gInstallTypes[0].section, "Description") != nullptr;
    p.descriptionY = p.hasDescription ? editY + kDescriptionGap : editY;
    p.height = p.descriptionY + 2 * h + 48;
    // Must equal the height that showDescription computes, since that restores a block of this
    // size.
    const int32_t descriptionHeight = kDriveRows * (h + 1);

    const float brightness = static_cast<float>(setupSettingInt("Install", "Translucency", 60)) / 100.0f;
    // Centred on a screen 480 high: a panel 300 high starts at 90. The Translucency setting is a
    // percentage, so 60 becomes 0.6.
    if (!instOpenShadedWindow("installpanel", kPanelX, (480 - p.height) / 2, kPanelWidth, p.height, brightness,
                              kPanelWindowFlags))
        return false;
    winPush(kPanelName);
    focusInit();
    const int32_t window = winGetLibWindow();

    fontSet(titleFont);
    winPrintLine(window, p.title, static_cast<int>(std::strlen(p.title)), kPanelWidth, p.height, 0, kTitleY,
                 white() | kWinTextTransparent, kWinAlignCentre);
    fontSet(p.font);
    if (p.typeCount > 1) {
        label(instGetString("InstSizeStr"), sizeLabelY);
        // Rows are drawn one line height plus 1 apart: three rows of 16 ask for 52, and listDraw
        // stops after the third because 1 pixel is left.
        const int32_t rowsHeight = p.typeRows * (h + 1) + 1;
        framedList(&p.typeList, "TypeList", typeListHandler, p.typeListY, rowsHeight, p.typeCount, p.typeRows,
                   "TypesUp", "TypesDn", 0);
        for (int32_t t = 0; t < p.typeCount; ++t) p.typeTexts[t] = gInstallTypes[t].displayName;
        listSetItems(p.typeList, nullptr, p.typeTexts, p.typeCount, p.font, rowColour(), selectedColour());
        listSetCallbacks(p.typeList, typeSelected, nullptr, nullptr);
        // listSelect does not call the selection callback, so the drive list is filled for type 0
        // by the code below and not by typeSelected.
        listSelect(p.typeList, 0);
    }
    label(instGetString("SelectDriveStr"), driveLabelY);
    int drives = 0;
    const char* const* rows = instGetDriveList(0, &drives);
    // Exactly enough for three rows: at a line height of 16 they start at 0, 17 and 34, and the
    // third ends at 50, which is 3 * 16 + 2.
    framedList(&p.driveList, "DriveList", driveListHandler, p.driveListY, kDriveRows * h + 2, drives, kDriveRows,
               "DrivesUp", "DrivesDn", 2);
    listSetItems(p.driveList, nullptr, rows, drives, p.font, rowColour(), selectedColour());
    listSelect(p.driveList, 0);

    label(instGetString("SelectDirStr"), folderLabelY);
    const int32_t field = winCreateField(kEditX, editY, kEditWidth, p.font, kWinAlignLeft, indexOf(gText),
                                         gColorIndexTable[kBlack555]);
    // The default folder has to be in the buffer before editing starts on it; acceptNext later
    // reads the destination from the same buffer. The limit of 250 characters leaves room in its
    // 264 bytes.
    std::snprintf(p.directory, sizeof p.directory, "%s", setupSetting("Install", "DefaultDirectory", ""));
    editStart(field, p.directory, kDirectoryChars, nullptr, 0);
    bevel(kEditX - 3, editY - 3, kEditWidth + 6, h + 6, 3);
    focusAdd("Editbox", kEditX - 4, editY - 4, kEditWidth + 7, h + 7, editboxKeyHandler);

    const int32_t buttonY = p.height - bh - kButtonMargin;
    // The last argument is the code passed to panelAction: 2 exits, 1 goes on.
    panelButton("Exit", exit, kButtonMargin, buttonY, bw, bh, 2);
    panelButton("Next", next, kPanelWidth - kButtonMargin - bw, buttonY, bw, bh, 1);

    if (p.hasDescription) {
        const uint8_t* buffer = winGetBuffer();
        const size_t bytes = static_cast<size_t>(kDescriptionWidth) * descriptionHeight;
        p.savedDescription = static_cast<uint8_t*>(INST_CALLOC(bytes, 1));
        // Rows below the window's bottom edge are not read; their part of the block keeps the
        // zeros from the allocation.
        for (int32_t row = 0; row < descriptionHeight && p.descriptionY + row < p.height; ++row)
            std::memcpy(p.savedDescription + row * kDescriptionWidth,
                        buffer + (p.descriptionY + row) * kPanelWidth + kDescriptionX, kDescriptionWidth);
        showDescription(0);
    }
    return true;
}

// Undoes buildPanel. The pointers are cleared with the blocks, so a late typeSelected or
// showDescription returns at once. The type list may be null here, which listDestroy accepts.
void endPanel() {
    Panel& p = gPanel;
    if (p.savedDescription) INST_FREE(p.savedDescription);
    p.savedDescription = nullptr;
    listDestroy(p.typeList);
    listDestroy(p.driveList);
    p.typeList = p.driveList = nullptr;
    editStop();
    focusClear();
    winDelete(kPanelName);
    winPop();
}

}  // namespace

// Components are masked and not clamped: 32 becomes 0. Lists take their colours when they are
// filled, so a change does not reach rows already set.
void setTextColor(int red, int green, int blue) { gText = Colour{red & 31, green & 31, blue & 31}; }
void setHighlightColor(int red, int green, int blue) { gHighlight = Colour{red & 31, green & 31, blue & 31}; }
const char* optionsProductTitle() { return gProductTitle; }

int optionsPanel() {
    panelResult = 0;
    // Drops what an earlier run left, so the lists start as null and the remembered description as
    // -1.
    gPanel = Panel{};
    gPanel.font = setupSettingInt("Startup", "Font", 0);
    debugPrint("Selecting main text font %d...\n", gPanel.font);
    winSetFont(gPanel.font);
    // Checked before the types are loaded and the window is opened, so this exit needs no
    // clean-up.
    if (!setupIsAdministrator()) {
        msgBox(instGetString("NoAdminRights"), instGetString("ProgramName"), kMsgStyle);
        return 1;
    }
    setupSetTextColors(gSetupConfig, "Startup");
    mousemgrLoad(setupSetting("Startup", "Mouse"));
    if (instLoadInstallTypes()) {
        instBuildDriveLists();
        setupLoadFonts();
        widgetsInit();
    }
    // gTextHeight below measures the current font, so the panel font is selected again after the
    // fonts were loaded.
    winSetFont(gPanel.font);
    const char* background = setupSetting("Install", "Background");
    if (background && *background) setupLoadBackground(background);
    gPanel.typeRows = setupSettingInt("Install", "InstallTypesDisplay", kDefaultTypeRows);
    // A value out of range falls back to the default instead of the nearest limit: 9 gives 3 rows,
    // not 7.
    if (gPanel.typeRows < kMinTypeRows || gPanel.typeRows > kMaxTypeRows) {
        debugPrint("Illegal number in setting InstallTypesDisplay: %d (range is 2 - 7)\n", gPanel.typeRows);
        gPanel.typeRows = kDefaultTypeRows;
    }
    gPanel.typeCount = gInstallTypeCount;
    gPanel.lineHeight = gTextHeight();
    gPanel.title = setupSetting("Install", "Title", "");
    // A copy for the install log, cut to the size of the array.
    std::snprintf(gProductTitle, sizeof gProductTitle, "%s", gPanel.title);

    if (!buildPanel()) return 1;
    if (mouseIsHidden()) mouseShow();
    winDraw();
    int drives = 0;
    // Looks at the first type's drives. The panel stays open after the message, so another type
    // can still be chosen.
    instGetDriveList(0, &drives);
    if (drives == 0) box("ErrNoDrivesFree");

    while (panelResult == 0) {
        const int32_t code = inputPoll();
        if (code == kCodeEsc || code == kCodeAltX || code == kCodeAltF4) {
            // These keys act like the release of the Exit button.
            panelAction(2, 1);
        } else if (code == kCodeTab) {
            if (keyboardKeyIsDown(kScanLeftShift) || keyboardKeyIsDown(kScanRightShift))
                focusPrev();
            else
                focusNext();
        } else if (code == kCodeF5) {
            winDraw();
        }
        // Skipped once the result is set, so the same key cannot also reach a focus handler after
        // the panel was decided.
        if (panelResult == 0) focusTrackMouse(code);
        // Sleeps only when no code came, so waiting keys are handled without delay.
        if (code == kCodeNone) sysSleep(kIdleWaitMs);
    }
    endPanel();
    return panelResult;
}

// A press moves the focus to the button and the release acts, so key handlers pass event 1 to act
// directly. After code 1 panelResult may still be 0, when acceptNext refused the choice.
void panelAction(int32_t code, int32_t event) {
    static const char* const kFocusNames[] = {"OK", "Next", "Exit"};
    if (code < 0 || code > 2) return;
    if (event == 0) {
        focusSelectByName(kFocusNames[code]);
        return;
    }
    if (event != 1) return;
    if (code == 0) panelResult = 3;
    if (code == 2) panelResult = 1;
    if (code == 1) acceptNext();
}

// Up and Down leave the field, while Left and Right go to the editor with the other keys.
int editboxKeyHandler(int32_t code) {
    if (code == kCodeEnter)
        panelAction(1, 1);
    else if (code == kCodeUp)
        focusPrev();
    else if (code == kCodeDown)
        focusNext();
    else
        editKeyFromCaller(code);
    return 1;
}

// Works for whichever button has the focus, by looking up the focus entry's name. It hands the
// code back, where the other handlers here return 1.
int buttonKeyHandler(int32_t code) {
    if (code == kCodeSpace || code == kCodeEnter) {
        const FocusEntry* entry = focusGetSelected();
        if (entry) buttonPress(winFindButton(entry->name));
    } else if (code == kCodeUp || code == kCodeLeft) {
        focusPrev();
    } else if (code == kCodeRight || code == kCodeDown) {
        focusNext();
    }
    return code;
}

int typeListHandler(int32_t code) {
    if (code == kCodeEnter) {
        panelAction(1, 1);
        return 1;
    }
    listInput(gPanel.typeList, code, 1);
    // listInput also polls the mouse, so the selection may have changed without a key.
    // showDescription returns early when the row is the same as before.
    if (gPanel.hasDescription) showDescription(listGetSelected(gPanel.typeList));
    return 1;
}

int driveListHandler(int32_t code) {
    if (code == kCodeEnter)
        panelAction(1, 1);
    else
        listInput(gPanel.driveList, code, 1);
    return 1;
}

void arrowButtonPressed(int32_t code, int32_t event) {
    // Acts on the press alone; the release would otherwise move the list a second time.
    if (event != 0 || code < 0 || code > 3) return;
    const bool types = code < 2;
    ListDevice* list = types ? gPanel.typeList : gPanel.driveList;
    focusSelectByName(types ? "TypeList" : "DriveList");
    const int32_t row = listGetSelected(list) + (code % 2 == 0 ? -1 : 1);
    // listSelect refuses rows outside the list, so Up on row 0 asks for -1 and nothing happens. As
    // it does not report the selection, typeSelected is called by hand.
    if (!listSelect(list, row) || !types) return;
    typeSelected(row);
    if (gPanel.hasDescription) showDescription(row);
}

void typeSelected(int32_t index) {
    Panel& p = gPanel;
    // No drive list exists while buildPanel is still filling the type list.
    if (!p.driveList) return;
    int count = 0;
    const char* const* rows = instGetDriveList(index, &count);
    listSetContents(p.driveList, rows, count, p.font, 1, rowColour(), selectedColour());
    // listSetContents does not draw and leaves the top at -1, so setting it to 0 counts as a
    // change and draws the new rows, or clears the box when there are none. In the opposite order
    // a top already at 0 would be ignored.
    listSetTop(p.driveList, 0);
    listSelect(p.driveList, 0);
    const char* noSpace = setupSetting("Strings", "ErrNoSpace");
    // The text is drawn inside the list's box, and only when the type has no drive and the script
    // supplies it.
    if (count > 0 || !noSpace) return;
    const int32_t height = kDriveRows * p.lineHeight;
    winFillRect(kListX, p.driveListY, kListWidth, height, 0, 0, 0);
    winPrintLine(winGetLibWindow(), noSpace, static_cast<int>(std::strlen(noSpace)), kPanelWidth, p.height, 0,
                 p.driveListY, gColorIndexTable[(26 << 10) | (26 << 5) | 26] | kWinLabelFlags, kWinAlignCentre);
    // Takes the right and bottom edges, not a width and a height.
    winDrawRect(kListX, p.driveListY, kListX + kListWidth, p.driveListY + height);
}

void showDescription(int32_t index) {
    Panel& p = gPanel;
    // Also turns away the -1 of a list without a selection, and a repeated index, so the handler
    // can call this freely after each input.
    if (!p.savedDescription || index == p.shownDescription || index < 0 || index >= p.typeCount) return;
    const int32_t height = kDriveRows * (p.lineHeight + 1);
    // Puts the shaded background back first; without it the new text would be printed over the old
    // one.
    winCopyFrom(p.savedDescription, kDescriptionWidth, 0, kDescriptionX, p.descriptionY, kDescriptionWidth, height);
    // A type without a description leaves just the restored background.
    if (const char* text = setupSetting(gInstallTypes[index].section, "Description"))
        winPrintWrapped(winGetLibWindow(), text, kDescriptionWidth, height, kDescriptionX, p.descriptionY,
                        white() | kWinLabelFlags, kWinAlignCentre, 1);
    winDrawRect(kDescriptionX, p.descriptionY, kDescriptionX + kDescriptionWidth, p.descriptionY + height);
    p.shownDescription = index;
}
