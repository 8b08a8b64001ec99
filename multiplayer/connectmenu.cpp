// The serial and modem connect menus: their buttons, value labels, the list panel with its
// rows, the value fields, the phone book, and the connection they start.
#include "multiplayer/connectmenu.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "VRK/buffer.h"
#include "VRK/button.h"
#include "VRK/font.h"
#include "VRK/input.h"
#include "VRK/keycodes.h"
#include "VRK/mouse.h"
#include "VRK/window.h"
#include "core/colortables.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "multiplayer/remoteplay.h"
#include "multiplayer/remotestate.h"
#include "platform/systime.h"
#include "ui/button.h"
#include "ui/drawtarget.h"
#include "ui/gamescreen.h"
#include "ui/imagedraw.h"
#include "ui/layouttable.h"
#include "ui/textdraw.h"
#include "ui/textentry.h"
#include "world/neighbours.h"

// The order matters twice: showList gives these rates as rows 0 to 5 and rowClicked takes
// kConnectBaudRates[r] for the clicked row, so row 2 is 38400. buildMenu also compares the saved
// rate with these texts and falls back to 115200 when none is equal.
const char* const kConnectBaudRates[6] = {"115200", "57600", "38400", "19200", "14400", "9600"};

// Indexed by button number, so the rows must stay in the order of the kConnect button constants. A
// picture of -1 makes a plain rectangle whose right and bottom edges are inclusive; any other
// picture number is used together with the one after it.
const ConnectMenuButtonRow ConnectMenuButtons[kConnectButtonCount] = {
    {124, 234, 0, 0, 1379, "Phone Book", 0, 3232},
    {19, 278, 0, 0, 1369, "Modem", 0, 3232},  // the joining side's place is below
    {15, 323, 163, 340, -1, nullptr, 0, 3232},
    {182, 323, 330, 340, -1, nullptr, 0, 3232},
    {19, 278, 0, 0, 1369, "COMM Port", 0, 3232},
    {19, 315, 0, 0, 1371, "Baud Rate", 0, 3232},
    {372, 448, 0, 0, 1381, "Cancel", 0, 3240},
    {528, 448, 0, 0, 1383, "Dial", 'D', 3240},
    {528, 448, 0, 0, 1383, "Join", 'J', 3240},
    {528, 448, 0, 0, 1383, "Answer", 'A', 3240},
    {528, 448, 0, 0, 1383, "Host", 'H', 3240},
};

// Defined here, where Button and TextEntryField are complete types, because the owning pointers in
// the state need the full types to delete them.
ConnectMenuState::~ConnectMenuState() = default;

namespace {

constexpr int32_t kConnectModeSerial = 1;
constexpr int32_t kConnectModeModem = 2;
constexpr int32_t kScreenPicture = 3408;
constexpr int32_t kModemHostPicture = 3409;
constexpr int32_t kSerialPicture = 3410;
constexpr int32_t kModemJoinPicture = 3411;
constexpr int32_t kJoinModemPicture = 1373;
constexpr int16_t kJoinModemX = 69, kJoinModemY = 406;
constexpr int32_t kListPanelPicture = 1386;
constexpr int16_t kListX = 348, kListY = 215, kListRight = 621;
constexpr int16_t kListTitleBottom = 230;
constexpr int16_t kRowTop = 231, kRowHeight = 20;
constexpr int32_t kRowSound = 3265;
constexpr int kLabelFont = 5;
constexpr int kTitleFont = 1;
constexpr int kMaxNames = 9;
constexpr size_t kShownChars = 29;
constexpr uint32_t kIdleSleepMs = 5;

// All four edges belong to the box, so its width is right - left + 1: kNameLabel, 15 to 163, is
// 149 pixels wide.
struct Box {
    int16_t left, top, right, bottom;
};
constexpr Box kTitleBox{208, 163, 451, 186};
constexpr Box kOpponentHeading{22, 282, 157, 298};
constexpr Box kPhoneHeading{189, 282, 325, 298};
constexpr Box kPortLabel{145, 281, 300, 300};
constexpr Box kBaudLabel{145, 318, 300, 337};
constexpr Box kNumberLabel{182, 323, 330, 340};
constexpr Box kNameLabel{15, 323, 163, 340};
constexpr Box kModemHostLabel{145, 281, 300, 300};
constexpr Box kModemJoinLabel{181, 409, 330, 428};

/** The standalone Cancel of a modem connection being made. */
std::unique_ptr<Button> gConnectCancel;

// The names as listed, refilled by buildMenu for its own mode only. Position i here is position i
// in the servers of the remote play state, which is why a clicked row can be stored directly as
// chosenServer.
std::vector<std::string> gPortNames, gModemNames;

bool joining(const ConnectMenuState& s) { return s.host == 0; }

const Box& modemLabel(const ConnectMenuState& s) { return joining(s) ? kModemJoinLabel : kModemHostLabel; }

// The destination must hold kConnectTextSize bytes. A longer text is cut to fit with its end mark,
// and null gives an empty text. Source and destination must not overlap, as snprintf does not
// allow it.
void copyText(char* to, const char* from) {
    std::snprintf(to, kConnectTextSize, "%s", from ? from : "");
}

std::string settingText(int row) {
    char buffer[256] = {};
    gSettings.getText(row, buffer, sizeof buffer);
    return buffer;
}

void redraw() { windowDraw(GetScreenWindow()); }

// Uses whatever font is current, so callers set theirs first and put the previous one back
// afterwards. Without pixels to draw on it does nothing.
void drawCentred(ConnectMenuState& s, const Box& b, const char* text, uint32_t colour) {
    if (!s.target || !s.target->pixels) return;
    DrawTextInBox(s.target->pixels, s.target->pitch, text, b.left, b.top, b.right - b.left + 1, b.bottom - b.top + 1,
                  colour, true, true);
}

void fillBlack(ConnectMenuState& s, const Box& b) {
    if (!s.target || !s.target->pixels) return;
    bufferFill(s.target->pixels + b.top * s.target->pitch + b.left, b.right - b.left + 1, b.bottom - b.top + 1,
               s.target->pitch, gColorBlack);
}

void drawListPanel(ConnectMenuState& s) {
    if (s.target) DrawImageResource(kListPanelPicture, s.target, s.target->pitch, false, kListX, kListY);
}

// Row r covers kRowHeight lines from kRowTop + kRowHeight * r, the last of them being the
// separating line: row 2 runs from 271 to 290 with its line at 290. The click areas made in
// showList use the same sum and must move with it.
void drawRowText(ConnectMenuState& s, int row, const std::string& text) {
    const int16_t top = int16_t(kRowTop + kRowHeight * row);
    drawCentred(s, Box{kListX, top, kListRight, int16_t(top + kRowHeight - 1)}, text.c_str(), gColorGreen);
    if (s.target && s.target->pixels)
        bufferDrawLine(s.target->pixels, s.target->pitch, kListX, top + kRowHeight - 1, kListRight, top + kRowHeight - 1,
                       gColorGreen);
}

void deleteRows(ConnectMenuState& s) {
    for (auto& b : s.rowButtons) b.reset();
}

// Works on a state that is already emptied, since resetting an empty pointer does nothing; after a
// cancel it runs a second time at the end of RunConnectMenu. gConnectCancel is not part of the
// state, so it would outlive the menu if it were not reset here.
void deleteEverything(ConnectMenuState& s) {
    gConnectCancel.reset();
    s.valueField.reset();
    for (auto& b : s.buttons) b.reset();
    deleteRows(s);
    s.openKind = 0xFF;
    redraw();
}

void drawTitle(ConnectMenuState& s) {
    const int previous = fontGetCurrent();
    fontSet(kTitleFont);
    drawCentred(s, kTitleBox, s.mode == kConnectModeSerial ? "Serial Connect Menu" : "Modem Play Menu", gColorText);
    if (s.mode == kConnectModeModem && joining(s)) {
        fontSet(kLabelFont);
        drawCentred(s, kOpponentHeading, "Opponent", gColorText);
        drawCentred(s, kPhoneHeading, "Phone", gColorText);
    }
    fontSet(previous);
}

// Later pictures cover earlier ones, so the order is the whole screen, the page of the mode, then
// the title text.
void drawPictures(ConnectMenuState& s) {
    if (!s.target) return;
    DrawImageResource(kScreenPicture, s.target, s.target->pitch, false, 0, 0);
    const int32_t page = s.mode == kConnectModeSerial ? kSerialPicture : joining(s) ? kModemJoinPicture : kModemHostPicture;
    DrawImageResource(page, s.target, s.target->pitch, false, -1, -1);
    drawTitle(s);
}

/** The value labels of the mode and the empty list panel. */
void drawLabels(ConnectMenuState& s) {
    const int previous = fontGetCurrent();
    fontSet(kLabelFont);
    // The black fill removes the previous value; without it a shorter text would leave the ends of
    // a longer one showing.
    auto label = [&](const Box& b, const char* text) {
        fillBlack(s, b);
        drawCentred(s, b, text, gColorText);
    };
    if (s.mode == kConnectModeSerial) {
        label(kPortLabel, s.portName);
        label(kBaudLabel, s.baudText);
    } else {
        if (joining(s)) {
            label(kNumberLabel, s.phoneNumber);
            label(kNameLabel, s.opponentName);
        }
        label(modemLabel(s), s.modemName);
    }
    fontSet(previous);
    // Drawing the empty panel also wipes the rows of a list just closed; closeField relies on
    // this, as deleteRows removes only the buttons and not their drawn text.
    drawListPanel(s);
    redraw();
}

// A button that the mode does not show leaves its slot null, so code that walks the buttons has to
// test each slot.
void createButton(ConnectMenuState& s, int index) {
    if (!ConnectButtonShown(s.mode, s.host, index)) return;
    const int32_t window = GetScreenWindow();
    if (window < 0) return;
    const ConnectMenuButtonRow& row = ConnectMenuButtons[index];
    const int previous = fontGetCurrent();
    // Indices up to kConnectBaud are the setting buttons, the rest the action buttons. The font is
    // set before the caption is drawn into the button.
    fontSet(index <= kConnectBaud ? kLabelFont : kTitleFont);
    std::unique_ptr<Button> b;
    if (row.picture < 0) {
        // The table's edges are inclusive, hence the + 1: the name field from 15,323 to 163,340
        // becomes 149 by 18 pixels.
        b = std::make_unique<Button>(row.x, row.y, int16_t(row.right - row.x + 1), int16_t(row.bottom - row.y + 1));
    } else {
        int32_t picture = row.picture;
        int16_t x = row.x, y = row.y;
        if (index == kConnectModemButton && joining(s)) {
            picture = kJoinModemPicture;
            x = kJoinModemX;
            y = kJoinModemY;
        }
        b = std::make_unique<Button>(picture, picture + 1, x, y);
        b->drawCaption(row.caption, 0, 0, gCaptionGold, gCaptionOrange, gCaptionGrey, gCaptionGrey);
    }
    // A setting button stays down while its field is open and gives the same code for press and
    // release. An action button gives a press code first, which only sounds, and its own code on
    // release, which acts.
    if (index <= kConnectBaud) {
        b->setFlags(kButtonToggle | kButtonStayDown);
        b->setCodes(kConnectCodeBase + index, kConnectCodeBase + index);
    } else {
        b->setCodes(kPressCodeBase + index, kConnectCodeBase + index);
    }
    b->setSound(row.sound);
    b->create(window);
    s.buttons[size_t(index)] = std::move(b);
    fontSet(previous);
}

// Needs the library ids, so it runs after the buttons are created. Joining by modem groups four
// buttons and serial two; a modem host has just the modem button, and one button needs no group.
void makeRadioGroup(ConnectMenuState& s) {
    std::vector<int32_t> ids;
    for (int i = 0; i <= kConnectBaud; ++i)
        if (s.buttons[size_t(i)]) ids.push_back(s.buttons[size_t(i)]->libraryId());
    if (ids.size() > 1) buttonMakeRadioGroup(int32_t(ids.size()), ids.data());
}

// Takes the first kMaxNames servers without skipping any, so the positions still match the full
// list. Names are cut to kShownChars for the row width.
std::vector<std::string> namesOf(const std::vector<std::string>& servers) {
    std::vector<std::string> names;
    for (size_t i = 0; i < servers.size() && int(i) < kMaxNames; ++i) names.push_back(servers[i].substr(0, kShownChars));
    return names;
}

// The casts matter because tolower is undefined for a negative char, which a letter outside ASCII
// can be.
bool sameLetters(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// Sets the whole menu up from the mode and host already in the state. It runs at the start and
// again after a failed serial connection; startConnection has stored the port and baud rate by
// then, so the player's choices come back from the settings.
void buildMenu(ConnectMenuState& s) {
    RemotePlayState& rp = *GetRemotePlay();
    s.target = GetLayoutRegion(kRegionWholeScreen);
    // A region without pixels counts as none, so later code can test the target alone.
    if (s.target && !s.target->pixels) s.target = nullptr;
    s.done = s.cancelled = false;
    s.waiting = 0;
    gConnectCancel.reset();
    mouseHide();
    drawPictures(s);
    for (int i = kConnectButtonCount - 1; i >= 0; --i) createButton(s, i);
    makeRadioGroup(s);
    std::snprintf(s.baudText, kConnectTextSize, "%d", int(gSettings.getInt(kSettingModemBaud)));
    copyText(s.portName, settingText(kSettingModemPort).c_str());
    if (s.mode == kConnectModeSerial) {
        gPortNames = namesOf(rp.servers);
        if (gPortNames.empty()) {
            copyText(s.portName, "Port Not Selected");
        } else {
            // The first port stands unless the saved name matches one, ignoring case. With COM1
            // and COM2 listed and "com2" saved, chosenServer becomes 1 and the label takes the
            // list's spelling.
            rp.chosenServer = 0;
            for (size_t i = 0; i < gPortNames.size(); ++i)
                if (sameLetters(gPortNames[i], s.portName)) {
                    rp.chosenServer = int32_t(i);
                    break;
                }
            copyText(s.portName, gPortNames[size_t(rp.chosenServer)].c_str());
        }
    } else {
        gModemNames = namesOf(rp.servers);
        if (gModemNames.empty()) {
            copyText(s.modemName, "No Modems");
        } else {
            rp.chosenServer = 0;
            copyText(s.modemName, gModemNames[0].c_str());
        }
    }
    ReadPhoneBook(s.phoneBook);
    // The newest phone book entry is at place 0, as SavePhoneBook puts it there, so the last
    // opponent is offered first.
    copyText(s.opponentName, s.phoneBook[0].name.text());
    copyText(s.phoneNumber, s.phoneBook[0].number.text());
    bool known = false;
    for (const char* rate : kConnectBaudRates) known = known || std::strcmp(rate, s.baudText) == 0;
    // Done before the rate is handed to the remote play state, so a saved rate outside the table
    // never reaches it.
    if (!known) copyText(s.baudText, "115200");
    rp.baudRate = s.baudText;
    copyText(s.initText, settingText(kSettingModemInit).c_str());
    // The number from the settings replaces the one just taken from the phone book; the opponent's
    // name stays.
    copyText(s.phoneNumber, settingText(kSettingModemPhone).c_str());
    // A host has no number to enter; the fixed text keeps startConnection from refusing an empty
    // number.
    if (s.host) copyText(s.phoneNumber, "HOST");
    rp.phoneNumber = s.phoneNumber;
    s.valueField.reset();
    s.openKind = 0xFF;
    drawLabels(s);
    mouseShow();
}

// Replaces the panel's rows and their buttons. Each row button sends nothing on press and
// kConnectRowCodeBase + r on release, which rowClicked turns back into r.
void showList(ConnectMenuState& s, const std::vector<std::string>& texts, const char* title) {
    drawListPanel(s);
    const int previous = fontGetCurrent();
    fontSet(kLabelFont);
    drawCentred(s, Box{kListX, kListY, kListRight, kListTitleBottom}, title ? title : "", gColorText);
    deleteRows(s);
    // Limits the rows to the size of rowTexts and rowButtons; rowClicked later checks the clicked
    // row against this count.
    s.rowCount = int16_t(std::min<size_t>(texts.size(), kConnectRows));
    const int32_t window = GetScreenWindow();
    for (int r = 0; r < s.rowCount; ++r) {
        drawRowText(s, r, texts[size_t(r)]);
        s.rowTexts[size_t(r)] = texts[size_t(r)];
        auto b = std::make_unique<Button>(kListX, int16_t(kRowTop + kRowHeight * r), int16_t(kListRight - kListX + 1),
                                          kRowHeight);
        b->setCodes(-1, kConnectRowCodeBase + r);
        b->setSound(kRowSound);
        if (window >= 0) b->create(window);
        b->setEnabled(true, false);
        s.rowButtons[size_t(r)] = std::move(b);
    }
    fontSet(previous);
    redraw();
}

/** The label a setting button's field lies over, and the text it shows. */
const Box* fieldBox(ConnectMenuState& s, int kind, char** text) {
    // The phone book has no label of its own and borrows the name's. The cases cover each setting
    // button, so openField, which lets no other kind through, always gets a box.
    switch (kind) {
    case kConnectPhoneBook: *text = s.opponentName; return &kNameLabel;
    case kConnectModemButton: *text = s.modemName; return &modemLabel(s);
    case kConnectName: *text = s.opponentName; return &kNameLabel;
    case kConnectNumber: *text = s.phoneNumber; return &kNumberLabel;
    case kConnectPort: *text = s.portName; return &kPortLabel;
    case kConnectBaud: *text = s.baudText; return &kBaudLabel;
    default: return nullptr;
    }
}

// Does nothing when no field is open. With store the edited text goes to the value that openKind
// names; without it the edit is dropped. Either way the button comes up, the rows go and the
// labels are drawn again, so openKind may be cleared only after its last use.
void closeField(ConnectMenuState& s, bool store) {
    if (!s.valueField) return;
    RemotePlayState& rp = *GetRemotePlay();
    if (store) {
        s.valueField->storeText();
        // The phone book and modem kinds copy nothing back: their values change through rowClicked
        // alone.
        switch (s.openKind) {
        case kConnectName: copyText(s.opponentName, s.editBuffer); break;
        case kConnectNumber:
            copyText(s.phoneNumber, s.editBuffer);
            rp.phoneNumber = s.phoneNumber;
            break;
        case kConnectPort: copyText(s.portName, s.editBuffer); break;
        case kConnectBaud: copyText(s.baudText, s.editBuffer); break;
        default: break;
        }
    }
    // An openKind of 0xFF means no field is open, and the range test keeps it from being used as
    // an index.
    if (s.openKind < kConnectButtonCount && s.buttons[s.openKind]) s.buttons[s.openKind]->setPressed(false);
    s.valueField->deactivate();
    s.valueField.reset();
    deleteRows(s);
    s.openKind = 0xFF;
    drawLabels(s);
}

// Opens the field of the button in currentCode, with its list in the panel if it has one. The name
// and the number have no list and are typed.
void openField(ConnectMenuState& s) {
    const int kind = s.currentCode;
    if (kind < kConnectPhoneBook || kind > kConnectBaud) return;
    // Must come before the new list is shown: closeField deletes the row buttons and repaints the
    // panel, which would wipe that list.
    if (s.valueField) closeField(s, true);
    switch (kind) {
    case kConnectPhoneBook: showList(s, BuildPhoneBookList(s.phoneBook), "Phone Book"); break;
    case kConnectModemButton: showList(s, gModemNames, "Modem"); break;
    case kConnectPort: showList(s, gPortNames, "COMM Port"); break;
    case kConnectBaud:
        showList(s, std::vector<std::string>(std::begin(kConnectBaudRates), std::end(kConnectBaudRates)), "Baud Rate");
        break;
    default: break;
    }
    char* text = nullptr;
    const Box* b = fieldBox(s, kind, &text);
    fillBlack(s, *b);
    s.openKind = uint8_t(kind);
    copyText(s.editBuffer, text);
    if (s.target) {
        // The field starts 10 pixels inside its box: for the number label, 182 to 330, it begins
        // at 192 and is 138 wide, ending at 329.
        s.valueField = std::make_unique<TextEntryField>(*s.target, s.editBuffer, int16_t(kConnectTextSize), b->left + 10,
                                                        b->top, b->right - b->left - 10, b->bottom - b->top + 1,
                                                        Pixel(gColorText), int16_t(kLabelFont));
        s.valueField->saveBackground();
        s.valueField->setText(s.editBuffer);
        s.valueField->draw(false);
        // Only these two accept typing. The other fields stay inactive and just show the value
        // while a row is chosen.
        if (kind == kConnectName || kind == kConnectNumber) s.valueField->activate();
    }
    redraw();
}

// Applies the clicked row to the setting that is open, both in the menu's text and in the remote
// play state that the connection uses.
void rowClicked(ConnectMenuState& s) {
    RemotePlayState& rp = *GetRemotePlay();
    const int r = s.currentCode - kConnectRowCodeBase;
    if (r < 0 || r >= s.rowCount) return;
    switch (s.openKind) {
    // Row r is entry r because BuildPhoneBookList stops at the first entry without a number
    // instead of skipping it. The full texts come from the book, not from the shortened row.
    case kConnectPhoneBook:
        copyText(s.opponentName, s.phoneBook[size_t(r)].name.text());
        copyText(s.phoneNumber, s.phoneBook[size_t(r)].number.text());
        rp.phoneNumber = s.phoneNumber;
        break;
    case kConnectModemButton:
        if (size_t(r) < gModemNames.size()) {
            copyText(s.modemName, gModemNames[size_t(r)].c_str());
            rp.chosenServer = r;
        }
        break;
    case kConnectPort:
        if (size_t(r) < gPortNames.size()) {
            rp.chosenServer = r;
            copyText(s.portName, gPortNames[size_t(r)].c_str());
        }
        break;
    case kConnectBaud:
        rp.baudRate = kConnectBaudRates[r];
        copyText(s.baudText, kConnectBaudRates[r]);
        break;
    default: break;
    }
    // Played before closeField, which deletes this row button.
    if (s.rowButtons[size_t(r)]) s.rowButtons[size_t(r)]->playSound();
    // The new value is already in place; storing here would overwrite it with the old text still
    // in the edit buffer.
    closeField(s, false);
}

// Stands in for the table's Cancel once startConnection has deleted the menu's buttons. Its Esc
// code takes the same way through handleCode to cancelMenu as the key does.
void createCancelButton() {
    const int32_t window = GetScreenWindow();
    if (window < 0) return;
    const ConnectMenuButtonRow& row = ConnectMenuButtons[kConnectCancel];
    const int previous = fontGetCurrent();
    fontSet(kTitleFont);
    gConnectCancel = std::make_unique<Button>(row.picture, row.picture + 1, row.x, row.y);
    gConnectCancel->drawCaption(row.caption, 0, 0, gCaptionGold, gCaptionOrange, gCaptionGrey, gCaptionGrey);
    gConnectCancel->setCodes(-1, kKeyEsc);  // releasing it acts as Esc
    gConnectCancel->setSound(row.sound);
    gConnectCancel->create(window);
    fontSet(previous);
}

// Shows the status texts from 0 up to statusIndex, the place of the next one, as far as the rows
// reach. Clearing statusChanged keeps the loop from drawing again until another text arrives.
void showModemStatus(ConnectMenuState& s) {
    tOurCallback& cb = GetRemotePlay()->callback;
    drawListPanel(s);
    s.rowCount = int16_t(std::min(cb.statusIndex, kConnectRows));
    cb.statusChanged = false;
    const int previous = fontGetCurrent();
    fontSet(kLabelFont);
    for (int r = 0; r < s.rowCount; ++r) drawRowText(s, r, cb.statusTexts[size_t(r)]);
    fontSet(previous);
    redraw();
}

// Serial has its result when RMT_ConnectServer returns: success ends the menu, failure rebuilds
// it. A modem call only begins here, and RunConnectMenu polls until the link is up or the player
// cancels.
void startConnection(ConnectMenuState& s, bool answering) {
    RemotePlayState& rp = *GetRemotePlay();
    // Returns before anything is deleted, so the menu stays usable; clearing waiting stops the
    // loop from polling for a call that was not started.
    if (s.mode == kConnectModeModem && rp.phoneNumber.empty()) {
        ShowMessage("Please enter a phone number.", 0, 1, 1, 0);
        s.waiting = 0;
        return;
    }
    // Stored before the connection is tried, since a failed serial attempt makes buildMenu read
    // these settings again.
    gSettings.setInt(kSettingModemBaud, std::atoi(s.baudText));
    gSettings.setText(kSettingModemPort, s.portName);
    gSettings.setText(kSettingModemInit, s.initText);
    gSettings.setText(kSettingModemPhone, s.phoneNumber);
    s.valueField.reset();
    for (auto& b : s.buttons) b.reset();
    deleteRows(s);
    s.openKind = 0xFF;
    redraw();
    if (s.mode == kConnectModeSerial) {
        if (RMT_ConnectServer()) s.done = true;
        else buildMenu(s);  // the player may change the settings and try again
        return;
    }
    mouseHide();
    drawPictures(s);
    drawListPanel(s);
    createCancelButton();
    redraw();
    mouseShow();
    // Only a dialled opponent goes into the phone book; when answering, the number is just the
    // text HOST.
    if (!answering) SavePhoneBook(s.phoneBook, s.opponentName, s.phoneNumber);
    RMT_ConnectServer();  // the menu waits for the link in its loop
}

// The sound comes first because the button is deleted next. While a modem call is being made that
// slot is already empty, hence the test. Resetting statusIndex lets the next call's status begin
// at the top row.
void cancelMenu(ConnectMenuState& s) {
    if (s.buttons[kConnectCancel]) s.buttons[kConnectCancel]->playSound();
    deleteEverything(s);
    s.waiting = 0;
    GetRemotePlay()->callback.statusIndex = 0;
    s.cancelled = true;
}

void runButton(ConnectMenuState& s, int index) {
    s.currentCode = index;
    switch (index) {
    case kConnectCancel: cancelMenu(s); break;
    case kConnectDial:
    case kConnectJoin:
        // Set before startConnection, which clears it again when it refuses to start.
        s.waiting = 1;
        s.rowCount = 0;
        startConnection(s, false);
        break;
    case kConnectAnswer:
    case kConnectHost: {
        s.waiting = 1;
        s.rowCount = 0;
        tOurCallback& cb = GetRemotePlay()->callback;
        // Written straight into the status ring, where the index wraps at kStatusRing; the flag
        // makes the modem loop show the text on its next pass.
        cb.statusTexts[size_t(cb.statusIndex)] = "waiting for incoming call";
        cb.statusIndex = (cb.statusIndex + 1) % tOurCallback::kStatusRing;
        cb.statusChanged = true;
        startConnection(s, true);
        break;
    }
    default: openField(s); break;
    }
}

/** One pass's code: the value field first, then the buttons. */
void handleCode(ConnectMenuState& s, int32_t typed) {
    // Two forms are kept: the upper-case code is compared with the button and row codes, while the
    // field gets the key as typed, so small letters stay small.
    int32_t code = typed;
    if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
    // A code other than a press ends the press, so a press code that repeats sounds only once
    // until then.
    if (code >= 1 && code < kPressCodeBase) s.pressHandled = false;
    // Tested before the field, so Esc leaves the menu even during typing. Cancel acts on its press
    // code and does not wait for the release.
    if (code == kKeyEsc || code == kPressCodeBase + kConnectCancel) {
        cancelMenu(s);
        return;
    }
    if (s.valueField) {
        if (s.valueField->active() && s.valueField->handleKey(typed)) {
            if (typed == kKeyEnter) closeField(s, true);
            return;
        }
        if (code >= kConnectRowCodeBase && code < kPressCodeBase) {
            s.currentCode = code;
            rowClicked(s);
            return;
        }
        // Any other code ends the open edit and keeps its text, then goes on to the buttons.
        // Clicking Dial while typing a number therefore dials the number just typed.
        if (code > 0) {
            if (s.valueField->active()) s.valueField->handleKey(kKeyEnter);
            closeField(s, true);
        }
    }
    for (int i = 0; i < kConnectButtonCount; ++i) {
        if (!s.buttons[size_t(i)]) continue;
        if (code == kPressCodeBase + i) {
            if (!s.pressHandled) s.buttons[size_t(i)]->playSound();
            s.pressHandled = true;
            return;
        }
        int32_t c = code;
        if (ConnectMenuButtons[i].key != 0 && typed == ConnectMenuButtons[i].key) c = kConnectCodeBase + i;
        if (c == kConnectCodeBase + i) {
            // Setting buttons have no separate press code, so their sound is played here; action
            // buttons have already sounded on the press.
            if (i <= kConnectBaud) s.buttons[size_t(i)]->playSound();
            runButton(s, i);
            // Leaves the loop at once, because runButton may have deleted or rebuilt the buttons
            // it walks.
            return;
        }
    }
}

}  // namespace

// Cancel belongs to every menu. Serial adds the port, the baud rate and either Host or Join; any
// other mode is taken as modem, where a host gets the modem and Answer, and a joining player the
// phone book, modem, name, number and Dial.
bool ConnectButtonShown(int32_t mode, int32_t host, int index) {
    if (index == kConnectCancel) return true;
    if (mode == kConnectModeSerial)
        return index == kConnectPort || index == kConnectBaud || index == (host ? kConnectHost : kConnectJoin);
    if (host) return index == kConnectModemButton || index == kConnectAnswer;
    return index == kConnectPhoneBook || index == kConnectModemButton || index == kConnectName ||
           index == kConnectNumber || index == kConnectDial;
}

// Names and numbers alternate in consecutive settings rows: entry 3 has its name at
// kSettingModemPhoneName1 + 6 and its number at + 7. SavePhoneBook writes the same layout.
void ReadPhoneBook(std::array<PhoneBookEntry, kPhoneBookEntries>& book) {
    for (int n = 0; n < kPhoneBookEntries; ++n) {
        book[size_t(n)].name = iString(settingText(kSettingModemPhoneName1 + 2 * n).c_str());
        book[size_t(n)].number = iString(settingText(kSettingModemPhoneName1 + 2 * n + 1).c_str());
    }
}

std::vector<std::string> BuildPhoneBookList(const std::array<PhoneBookEntry, kPhoneBookEntries>& book) {
    std::vector<std::string> rows;
    for (const PhoneBookEntry& e : book) {
        // The first entry without a number ends the list, which keeps row numbers equal to entry
        // numbers for rowClicked.
        if (e.number.length() == 0) break;
        std::string row = e.name.length() ? std::string(e.name.text()) + " === " + e.number.text()
                                          : std::string("No Name === ") + e.number.text();
        // Shortens only what is shown: "No Name === " takes 12 of the 29 characters and leaves 17
        // for the number.
        rows.push_back(row.substr(0, kShownChars));
    }
    return rows;
}

// Moves the entry to the front. With four entries A B C D, saving C gives C A B D, and saving a
// new E gives E A B C. An entry matches by name or by number, so a known name with a new number
// replaces its old entry.
void SavePhoneBook(std::array<PhoneBookEntry, kPhoneBookEntries>& book, const char* name, const char* number) {
    const std::string n = name ? name : "", d = number ? number : "";
    int found = kPhoneBookEntries - 1;  // none found: the last entry drops out
    for (int i = 0; i < kPhoneBookEntries; ++i) {
        const char* en = book[size_t(i)].name.text();
        const char* ed = book[size_t(i)].number.text();
        // Empty texts never match; otherwise a missing name would pick the first nameless entry.
        if ((en && n == en && !n.empty()) || (ed && d == ed && !d.empty())) {
            found = i;
            break;
        }
    }
    // Runs from the back so that each entry is copied before it is overwritten; the place of the
    // found or dropped entry is filled first.
    for (int i = found; i > 0; --i) book[size_t(i)] = book[size_t(i - 1)];
    book[0].name = iString(n.c_str());
    book[0].number = iString(d.c_str());
    // Every row is written, empty ones too, so that no place keeps an old name or number.
    for (int i = 0; i < kPhoneBookEntries; ++i) {
        gSettings.setText(kSettingModemPhoneName1 + 2 * i, book[size_t(i)].name.text() ? book[size_t(i)].name.text() : "");
        gSettings.setText(kSettingModemPhoneName1 + 2 * i + 1,
                          book[size_t(i)].number.text() ? book[size_t(i)].number.text() : "");
    }
}

// Blocks until a connection is made, giving true, or the player cancels, giving false. Each pass
// polls a modem call in progress, checks the link, then handles one input code.
bool RunConnectMenu(int32_t mode, int32_t host) {
    ConnectMenuState s;
    s.mode = uint8_t(mode == kConnectModeModem ? kConnectModeModem : kConnectModeSerial);
    s.host = host ? 1 : 0;
    RemotePlayState& rp = *GetRemotePlay();
    RMT_Connect(mode);  // lists the ports or modems; an empty list shows as such
    buildMenu(s);
    if (s.host) rp.phoneNumber = "HOST";
    while (!s.done && !s.cancelled) {
        if (s.mode == kConnectModeModem && s.waiting) {
            RMT_Poll();
            if (rp.callback.statusChanged) showModemStatus(s);
        }
        // Checked before input is read, so a link that came up in this pass ends the menu without
        // another key being handled.
        if (rp.linkUp) {
            gConnectCancel.reset();
            s.waiting = 0;
            s.done = true;
            break;
        }
        const int32_t code = inputPoll();
        handleCode(s, code);
        // Sleeps only when there was no input, so waiting codes are handled without delay while an
        // idle menu does not keep the processor busy.
        if (code == kInputNone) sysSleep(kIdleSleepMs);
    }
    // A cancel can come after the server or the link is already up; both are then taken down, the
    // server before the port.
    if (s.cancelled && (rp.linkUp || rp.serverConnected)) {
        RMT_DisconnectServer();
        RMT_ClosePort(kCloseLink);
    }
    deleteEverything(s);
    return !s.cancelled;
}
