// The one screen for choosing a saved game: ten numbered slots a page, ten pages (slots 1-100).
#include "session/menus/saveloadmenu.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "VRK/button.h"
#include "VRK/font.h"
#include "VRK/input.h"
#include "VRK/mouse.h"
#include "VRK/window.h"
#include "core/colortables.h"
#include "core/datafile.h"
#include "core/resources.h"
#include "core/settings.h"
#include "media/soundmanager.h"
#include "multiplayer/placeholders.h"
#include "multiplayer/teamdata.h"
#include "session/mapview/mapframe.h"
#include "session/menus/menuloop.h"
#include "session/game/savedgame.h"
#include "ui/gamescreen.h"
#include "ui/imagedraw.h"
#include "ui/layouttable.h"
#include "ui/modalloop.h"
#include "ui/sessionlinks.h"
#include "ui/textdraw.h"
#include "world/gamestate.h"
#include "world/neighbours.h"

// Lets the player pick a slot to load or save, and returns its number or 0. DrawSaveLoadMenu reads
// each slot's file, paints an up and a down picture per row and puts buttons over them;
// SaveLoadMenu then answers their codes through RunMenuLoop. A typed key goes first to the
// selected row's description field, and what the field leaves reaches the handlers. Loading only
// reports the slot to the caller, while saving is done here with the menu still open. This first
// slot outlives the menu, so the next one opens on the same page.
int16_t gSaveMenuFirstSlot = 1;

namespace {

constexpr int kTitleFont = 1;
constexpr int kNumberFont = 1;
constexpr int kTextFont = 5;
constexpr int kTypeFont = 2;
constexpr int32_t kScreenPitch = 640;

constexpr int32_t kSoundAction = 3265;
constexpr int32_t kSoundSave = 3288;
constexpr int32_t kSoundQuit = 3289;
constexpr int32_t kSoundCancel = 3290;
constexpr int32_t kSoundLoad = 3292;

/** Codes of the buttons (button n of the menu record reports 1000 + n). */
constexpr int kCancelButton = 0;  // 1000
constexpr int kFirstSlotButton = 1;
// Slot buttons are numbers 1 to 10, so the press codes 1001 to 1010 are also their usual button
// codes. The release codes take 1011 to 1020, which is why no button may be numbered 11 to 20 and
// Save starts at 21.
constexpr int32_t kSlotPressBase = 1001;
constexpr int32_t kSlotReleaseBase = 1011;
constexpr int kSaveButton = 21;  // 1021
constexpr int kLoadButton = 22;  // 1022
constexpr int kQuitButton = 23;  // 1023
// The page buttons report the page keys on release instead of 1024 and 1025, so a click and a key
// take the same way through filter and onPage.
constexpr int kPageUpButton = 24;
constexpr int kPageDownButton = 25;
constexpr int32_t kCodeCancel = kMenuCodeBase + kCancelButton;
constexpr int32_t kCodeSave = kMenuCodeBase + kSaveButton;
constexpr int32_t kCodeLoad = kMenuCodeBase + kLoadButton;
constexpr int32_t kCodeQuit = kMenuCodeBase + kQuitButton;
constexpr int32_t kPauseKey = 281;

/** Button pictures and places. */
constexpr int32_t kPageUpImage = 1041, kPageDownImage = 1043, kLoadImage = 1039, kCancelImage = 1037,
                  kQuitImage = 1033, kSaveImage = 1029, kQuitPlate = 1045;
constexpr int16_t kPageUpX = 53, kPageDownX = 83, kPageY = 456;
constexpr int16_t kLoadX = 550, kCancelX = 457, kQuitX = 270, kSaveX = 364, kButtonY = 450;
constexpr int16_t kQuitPlateX = 266, kQuitPlateY = 446;

/** The title box and the rows' places. */
constexpr int32_t kTitleX = 229, kTitleY = 5, kTitleW = 181, kTitleH = 21;
constexpr int16_t kRowX0 = 49, kRowColumnStep = 352;
// Tops of the five rows of a column, 81 apart; a row 76 high leaves a gap of 5.
constexpr int16_t kRowYs[5] = {47, 128, 209, 290, 371};
constexpr int32_t kRowUpImage = 3310, kRowDownImage = 3320;
/** The anchors of a row's texts: file name and type on the up picture, description and type
 *  on the down picture (their places inside the row are the anchors' offsets and sizes). */
constexpr int32_t kAnchorName = 3296, kAnchorDescription = 3297, kAnchorTypeUp = 3298, kAnchorTypeDown = 3299;
constexpr int16_t kRowW = 232, kRowH = 76;
constexpr int16_t kFieldX = 39, kFieldW = 152, kFieldH = 17;
constexpr int kDescriptionChars = 30;

// The first slot of the last page: 100 - 10 + 1 = 91.
constexpr int kLastFirstSlot = kSaveSlotCount - kSaveSlotRows + 1;

// Indexed by file type, so the order must follow the type numbers. A type added to the count
// without a name here would yield a null pointer, not an empty text.
constexpr const char* kTypeNames[kGameFileTypeCount] = {"Custom", "",      "Campaign", "Hot seat", "Multi",
                                                        "Demo",   "Debug", "Text",     "Scenario", "MPS"};

/** An anchor's box inside a row, with a fallback when the data has no such image. */
Rect anchorBox(int32_t id, const Rect& fallback) {
    const ImageResource* image = GetImageResource(id);
    if (!image) return fallback;
    // Right and bottom are exclusive: offset 39 and width 152 give 39 to 191, and drawBoxText gets
    // the width back by subtracting.
    return Rect{image->xOffset, image->yOffset, image->xOffset + image->width, image->yOffset + image->height};
}

void drawBoxText(const DrawTarget& target, const char* text, const Rect& box, uint32_t colour, bool centred,
                 int font) {
    DrawMenuText(target, text, box.left, box.top, box.right - box.left, box.bottom - box.top, colour, centred, font);
}

/** A header's description: up to the first NUL within its 30 bytes. */
void copyDescription(char (&out)[30], const uint8_t* from) {
    size_t n = 0;
    while (n < kSaveDescriptionSize && from[n]) ++n;
    // Leaves room for the terminator: a header text that fills all 30 bytes is cut to 29
    // characters.
    n = std::min(n, sizeof out - 1);
    std::memset(out, 0, sizeof out);
    std::memcpy(out, from, n);
}

/** Reads a row's file: whether it exists, its type and description. */
void readRow(SaveSlotRow& row, int slot, int type, bool textMode) {
    // Cleared first, so a file that cannot be read leaves an empty slot and nothing of the page
    // shown before.
    row.exists = 0;
    row.fileType = 0;
    std::memset(row.description, 0, sizeof row.description);
    // Set for an empty slot too, since onSave writes to this name; makeRowPictures shows it only
    // when the file exists.
    row.fileName = SaveSlotFileName(slot, type, textMode);
    if (textMode) {
        if (ReadScenarioDescription(row.fileName.c_str(), row.description)) {
            row.exists = 1;
            row.fileType = kFileText;
        }
        return;
    }
    uint8_t header[kSaveHeaderSize] = {};
    if (!ReadSaveHeader(slot, type, header, false)) return;
    row.exists = 1;
    // The type shown is the one in the file's header, not the type being browsed. The byte may
    // hold any value, and SaveSlotTypeName checks its range.
    row.fileType = header[kHeaderType];
    copyDescription(row.description, header + kHeaderDescription);
}

/** Makes the row's pictures (number, file name, type names) and its field over the down one. */
void makeRowPictures(SaveSlotRow& row, int n, int slot) {
    // onSave comes here with a row whose button still points to the old pixels, so showRow must
    // follow before the button is drawn again.
    row.up = ImageBuffer();
    row.down = ImageBuffer();
    if (!row.up.loadResource(kRowUpImage + n, row.x, row.y)) row.up = ImageBuffer(row.x, row.y, kRowW, kRowH);
    row.up.makeOwn();
    row.w = row.up.width();
    row.h = row.up.height();
    // The down picture takes the up picture's size: the button copies both at that size.
    ImageBuffer loaded;
    ImageBuffer sized(row.x, row.y, row.w, row.h);
    if (loaded.loadResource(kRowDownImage + n, row.x, row.y)) sized.copyFrom(loaded);
    row.down = sized;
    row.down.makeOwn();
    char number[8];
    std::snprintf(number, sizeof number, "%i", slot);
    const bool left = n < 5;
    // The right column's number box is 25 wide, not 20; the three digits of slot 100 fall there,
    // in the last row of the last page.
    const Rect numberBox = left ? Rect{2, 4, 22, 24} : Rect{4, 4, 29, 24};
    const Rect nameBox = anchorBox(kAnchorName, Rect{kFieldX, 6, kFieldX + kFieldW, 6 + kFieldH});
    const Rect descBox = anchorBox(kAnchorDescription, Rect{kFieldX, 29, kFieldX + kFieldW, 29 + kFieldH});
    const Rect typeUp = anchorBox(kAnchorTypeUp, Rect{kFieldX, 52, kFieldX + kFieldW, 52 + kFieldH});
    const Rect typeDown = anchorBox(kAnchorTypeDown, typeUp);
    const char* typeName = row.exists ? SaveSlotTypeName(row.fileType) : "";
    const DrawTarget up = row.up.target(), down = row.down.target();
    drawBoxText(up, number, numberBox, gColorText, true, kNumberFont);
    drawBoxText(down, number, numberBox, gColorYellow, true, kNumberFont);
    drawBoxText(up, row.exists ? row.fileName.c_str() : "", nameBox, gColorText, false, kTextFont);
    drawBoxText(up, typeName, typeUp, gColorText, true, kTypeFont);
    drawBoxText(down, typeName, typeDown, gColorYellow, true, kTypeFont);
    // The description is the field's text: it draws it on the down picture.
    row.field = std::make_unique<TextEntryField>(down, row.description, int16_t(kDescriptionChars), descBox.left,
                                                 descBox.top, kFieldW, kFieldH, gColorYellow, int16_t(kTextFont));
    // The background is saved before the first draw, while the box holds no description yet; the
    // other way round the old text would be part of it.
    row.field->saveBackground();
    row.field->draw(false);
}

/** The button shows the row's pictures, drawn at once (the description's field draws into
 *  the down picture, off the screen, as it is typed); a selected row stays down. */
void showRow(SaveSlotRow& row, bool selected) {
    if (!row.button) return;
    // A selected row gets the down picture for both states, so it looks the same whether the
    // library holds the button up or down.
    row.button->setUpPixels(selected ? row.down.pixels() : row.up.pixels());
    row.button->setDownPixels(row.down.pixels());
    row.button->redrawPictures();
}

/** The save/load menu's state while it runs. */
class SaveLoadMenu {
public:
    SaveLoadMenu(bool saveAllowed, bool textMode)
        : fSaveAllowed(saveAllowed), fTextMode(textMode), fType(BrowsedGameFileType()) {}
    int run();

private:
    void draw(bool withPicture) {
        DrawSaveLoadMenu(fRows.data(), kSaveSlotRows, fMenu, fSaveAllowed, fTextMode, fType, gSaveMenuFirstSlot,
                         withPicture);
    }
    int32_t filter(int32_t code);
    void onSlotPressed(int n);
    void onSlotReleased(int n);
    void onPage(int step);
    void onSave();
    void onLoad();
    void onQuit();
    void stopEditing();
    void startEditing();
    SaveSlotRow* selectedRow() { return fSelected >= 0 ? &fRows[size_t(fSelected)] : nullptr; }

    bool fSaveAllowed;
    bool fTextMode;
    int fType;
    // The buttons point to pixels in these rows, and the rows point to buttons that fMenu owns.
    // Members are destroyed in reverse order, so with fMenu declared after fRows the buttons go
    // before the pictures.
    std::array<SaveSlotRow, kSaveSlotRows> fRows;
    MenuRecord fMenu;
    // Index into fRows, not a slot number; -1 when no row is selected, as after a page change.
    int fSelected = -1;
    // The slot to load, counted from 1; it stays 0 unless onLoad accepts.
    int fResult = 0;
};

int32_t SaveLoadMenu::filter(int32_t code) {
    // The turn ran out behind the menu: it closes as on Esc.
    if (fSaveAllowed && gGameTimer.isExpired()) code = kMenuKeyEsc;
    SaveSlotRow* row = selectedRow();
    if (!row || !row->field || !row->field->active()) return code;
    if (code == kMenuKeyPageUp || code == kMenuKeyPageDown) {
        // Editing ends as on Esc before the page turns. The row is shown here because onPage does
        // nothing at the first or last page, and the row would then keep its old look.
        row->field->handleKey(kKeyEsc);
        showRow(*row, true);
        return code;
    }
    // A code the field declines goes on to the menu, so the buttons keep working while a
    // description is being typed.
    if (!row->field->handleKey(code)) return code;
    showRow(*row, true);
    // Enter in a description saves at once. The field has already had the key, which is why onSave
    // tests active() before it sends Enter itself.
    if (code == kMenuKeyEnter && fSaveAllowed) return kCodeSave;
    return kInputNone;
}

void SaveLoadMenu::stopEditing() {
    SaveSlotRow* row = selectedRow();
    if (!row) return;
    if (row->field) {
        row->field->deactivate();
        // Puts back the row's own description, so text typed but not stored is dropped when
        // another slot is chosen.
        row->field->setText(row->description);
        row->field->draw(false);
    }
    showRow(*row, false);
}

void SaveLoadMenu::startEditing() {
    SaveSlotRow* row = selectedRow();
    if (!row) return;
    showRow(*row, true);
    // In load-only mode the row is merely shown as selected; its description cannot be edited.
    if (fSaveAllowed && row->field) {
        row->field->activate();
        showRow(*row, true);
    }
}

void SaveLoadMenu::onSlotPressed(int n) {
    gSoundManager.playEffect(kSoundAction);
    // Must run before fSelected changes, as it works on the old selection. Pressing the selected
    // row again skips it and so keeps the text being typed.
    if (n != fSelected) stopEditing();
    fSelected = n;
    startEditing();
}

void SaveLoadMenu::onSlotReleased(int n) {
    if (!fSaveAllowed) {
        // A click on a slot in load-only mode loads it.
        if (n == fSelected) onLoad();
        return;
    }
    // A release on a row that is not the selected one is treated as a press first, so the
    // selection and the field always belong to row n below.
    if (n != fSelected) onSlotPressed(n);
    SaveSlotRow& row = fRows[size_t(n)];
    showRow(row, true);
    if (row.field && !row.field->active()) {
        row.field->activate();
        showRow(row, true);
    }
}

void SaveLoadMenu::onPage(int step) {
    const int next = gSaveMenuFirstSlot + step;
    // From slot 1 a step of -10 gives -9, and from 91 a step of 10 gives 101: both are refused, so
    // the pages do not wrap.
    if (next < 1 || next > kLastFirstSlot) return;
    gSoundManager.playEffect(kSoundAction);
    // The order matters: the buttons point to the rows' pixels and the fields draw into them, so
    // both go before the pixels are freed. The rows' button pointers dangle after this call and
    // are set to null below.
    fMenu.deleteButtons();
    for (SaveSlotRow& row : fRows) {
        row.field.reset();
        row.button = nullptr;
        row.up.freePixels();
        row.down.freePixels();
    }
    gSaveMenuFirstSlot = int16_t(next);
    fSelected = -1;
    // The background and title stay on the screen; the new rows and buttons are put in the same
    // places as the old ones.
    draw(false);
}

void SaveLoadMenu::onSave() {
    SaveSlotRow* row = selectedRow();
    if (!row || !fSaveAllowed) return;
    gSoundManager.playEffect(kSoundSave);
    char before[sizeof row->description];
    // storeText below overwrites the description, so a copy is kept to put back if the save fails.
    std::memcpy(before, row->description, sizeof before);
    if (row->field) {
        if (row->field->active()) row->field->handleKey(kKeyEnter);
        row->field->storeText();
    }
    // The description is passed on as a C string, so its last byte is forced to 0 whatever the
    // field stored.
    row->description[sizeof row->description - 1] = 0;
    if (gRemotePlay && !fTextMode) RMT_SendSaveRequest(row->fileName.c_str(), row->description);
    if (!SaveGame(row->fileName.c_str(), row->description, true)) {
        // Nothing was written: the row and the quick-save slot stay as they were.
        std::memcpy(row->description, before, sizeof before);
        if (row->field) {
            row->field->setText(row->description);
            row->field->draw(false);
        }
        showRow(*row, true);
        MenuShowScreen();
        return;
    }
    row->exists = 1;
    // The row is updated from what was just saved, without reading the file again.
    row->fileType = uint8_t(SaveFileType());
    // Slot number from page and row: first slot 21 and row index 4 give slot 25.
    const int slot = gSaveMenuFirstSlot + fSelected;
    // The pictures are painted again because the file name and type may be new. This also replaces
    // the field, and the new one is not active.
    makeRowPictures(*row, fSelected, slot);
    showRow(*row, true);
    MenuShowScreen();
    gQuickSaveSlot = slot;
}

void SaveLoadMenu::onLoad() {
    gSoundManager.playEffect(kSoundLoad);
    // Loading from inside a network game is refused with a message; the load-only menu does not
    // stop here. The state is set to loading while the message shows and put back after it.
    if (fSaveAllowed && gRemotePlay) {
        const int32_t state = gGameState;
        gGameState = kGameStateLoading;
        ShowMessage(kNetworkLoadRefusedText, 2, 1, 0, 0);
        // A turn end or leave that a handler set while the message showed stays.
        if (gGameState == kGameStateLoading) gGameState = state;
        return;
    }
    const SaveSlotRow* row = selectedRow();
    // An empty slot is ignored and the menu stays open.
    if (!row || !row->exists) return;
    // Nothing is loaded here: the number goes back through run to the caller, which has to do the
    // loading.
    fResult = gSaveMenuFirstSlot + fSelected;
    MenuAccept(fMenu);
}

void SaveLoadMenu::onQuit() {
    gSoundManager.playEffect(kSoundQuit);
    if (!ConfirmQuitGame(1)) return;
    // The menu closes as on a cancel and returns 0, so only gGameState tells the caller that the
    // player is leaving.
    gGameState = kGameStateLeaving;
    MenuCancel(fMenu);
}

int SaveLoadMenu::run() {
    // The turn timer is paused and the control panel's buttons are off while the menu runs;
    // on leaving the timer goes on and the mouse queue is emptied.
    ModalLoop modal(kModalSettings);
    draw(true);
    fMenu.lobby = MenuLobby::kFollow;
    fMenu.filter = [this](int32_t code) { return filter(code); };
    // Each handler captures its row n because the argument it gets is code - 1000: release code
    // 1011 would pass 11, not row 0.
    for (int n = 0; n < kSaveSlotRows; ++n) {
        fMenu.addRow(kSlotPressBase + n, 0, [this, n](int32_t) { onSlotPressed(n); });
        fMenu.addRow(kSlotReleaseBase + n, 0, [this, n](int32_t) { onSlotReleased(n); });
    }
    fMenu.addRow(kCodeCancel, 0, [this](int32_t) {
        gSoundManager.playEffect(kSoundCancel);
        MenuCancel(fMenu);
    });
    fMenu.addRow(kCodeSave, 0, [this](int32_t) { onSave(); });
    fMenu.addRow(kCodeLoad, 0, [this](int32_t) { onLoad(); });
    fMenu.addRow(kCodeQuit, 0, [this](int32_t) {
        if (fSaveAllowed) onQuit();
    });
    fMenu.onOtherCode = [this](int32_t code) {
        switch (code) {
        case kMenuKeyEsc: MenuCancel(fMenu); break;
        case kMenuKeyPageUp: onPage(-kSaveSlotRows); break;
        case kMenuKeyPageDown: onPage(kSaveSlotRows); break;
        case kPauseKey:
            // Pause only starts a pause here; when the game is already paused the key does
            // nothing.
            if (!gGamePaused) PauseGame(gLocalTeam);
            break;
        default: break;
        }
    };
    fMenu.onPass = [this] {
        // An active field blinks its caret on the row's picture.
        if (SaveSlotRow* row = selectedRow(); row && row->field && row->field->active()) {
            row->field->handleKey(kInputNone);
            showRow(*row, true);
        }
        if (gRemotePlay) RunBackgroundTick(0, 1);
    };
    RunMenuLoop(fMenu);
    // RunMenuLoop has deleted the buttons, so the rows' pointers to them are stale. Its return
    // value is not needed: fResult is still 0 after a cancel, Esc or a closed room.
    for (SaveSlotRow& row : fRows) {
        row.field.reset();
        row.button = nullptr;
    }
    return fResult;
}

/** A quoted text value after "description =" (any letter case), escapes read. */
bool findDescription(const std::string& text, char (&out)[30]) {
    static constexpr char kKey[] = "description";
    const size_t keyLength = sizeof kKey - 1;
    // Tries each position until the key, an equals sign and an opening quote follow one another.
    // The casts to unsigned char are required, because the character functions are undefined for
    // negative values other than EOF.
    for (size_t at = 0; at + keyLength <= text.size(); ++at) {
        size_t i = 0;
        while (i < keyLength && std::tolower(static_cast<unsigned char>(text[at + i])) == kKey[i]) ++i;
        if (i < keyLength) continue;
        // Refuses the key as the tail of a longer word, such as "mydescription". A longer word
        // that starts with it, such as "descriptions", fails at the test for the equals sign.
        if (at > 0 && (std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_')) continue;
        size_t p = at + keyLength;
        while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p]))) ++p;
        if (p >= text.size() || text[p] != '=') continue;
        ++p;
        while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p]))) ++p;
        if (p >= text.size() || text[p] != '"') continue;
        ++p;
        size_t n = 0;
        for (; p < text.size() && text[p] != '"'; ++p) {
            char c = text[p];
            // The character after a backslash is taken as it stands, apart from n and r, so an
            // escaped quote does not end the text. A backslash at the very end of the file is
            // kept.
            if (c == '\\' && p + 1 < text.size()) {
                c = text[++p];
                c = c == 'n' ? '\n' : c == 'r' ? '\r' : c;
            }
            // Characters past the 29th are dropped, but the scan goes on to the closing quote, so
            // a long text is cut short and not rejected.
            if (n < sizeof out - 1) out[n++] = c;
        }
        out[n] = 0;
        return p < text.size();  // a text without its closing quote is not made out
    }
    return false;
}

}  // namespace

int BrowsedGameFileType() {
    const int32_t type = gSettings.getInt(kSettingGameFileType);
    switch (type) {
    case kFileTraining:
    case kFileCampaign:
    case kFileScenario: return kFileCustom;
    case kFileMultiplayerScenario:
        // Remote play is tested first, so it wins over hot seat; with neither, the custom files
        // are listed.
        if (gRemotePlay) return kFileMultiplayer;
        return gHotSeatPlayers ? kFileHotSeat : kFileCustom;
    // A stored setting out of range falls back to custom, so a bad value does not reach the file
    // names.
    default: return type >= 0 && type < kGameFileTypeCount ? type : kFileCustom;
    }
}

const char* SaveSlotTypeName(int type) { return type >= 0 && type < kGameFileTypeCount ? kTypeNames[type] : ""; }

std::string SaveSlotFileName(int slot, int type, bool textMode) {
    if (!textMode) return SaveFileName(slot, type);
    // The type plays no part in text mode: slot 7 is "scnrio7.txt" whatever is being browsed.
    char name[32];
    std::snprintf(name, sizeof name, "scnrio%i.txt", slot);
    return name;
}

bool ReadScenarioDescription(const char* fileName, char (&description)[30]) {
    // The scenario texts are read by a small reader of their own: the text-object reader ends
    // the program on a malformed file, and a slot list must survive any file it meets.
    constexpr size_t kMaxScenarioText = 256 * 1024;
    std::memset(description, 0, sizeof description);
    DataFile* file = OpenDataFile(fileName, "rb");
    if (!file) return false;
    std::string text;
    char buffer[4096];
    // The limit is tested after the read and before the append: with full reads of 4096 bytes, 64
    // of them reach 256 KB and the 65th is dropped. A description beyond that point is not found.
    for (size_t n; (n = ReadDataFile(buffer, 1, sizeof buffer, file)) > 0 && text.size() < kMaxScenarioText;)
        text.append(buffer, n);
    CloseDataFile(file);
    // A failed search may leave part of a text behind, so the buffer is cleared. The result is
    // still true: it says that the file could be opened, not that it has a description.
    if (!findDescription(text, description)) std::memset(description, 0, sizeof description);
    return true;
}

void DrawSaveLoadMenu(SaveSlotRow* rows, int count, MenuRecord& menu, bool saveAllowed, bool textMode, int type,
                      int firstSlot, bool withPicture) {
    mouseHide();
    DrawTarget* screen = MenuScreen();
    if (screen && withPicture) {
        DrawImageResource(kSaveLoadPicture, screen, kScreenPitch, false, 0, 0);
        drawBoxText(*screen, saveAllowed ? "Save/Load Menu" : "Load Menu",
                    Rect{kTitleX, kTitleY, kTitleX + kTitleW, kTitleY + kTitleH}, gColorText | kTextColorShadowFlag,
                    true, kTitleFont);
    }
    const int32_t window = GetScreenWindow();
    std::vector<int32_t> slotIds;
    for (int n = 0; n < count; ++n) {
        SaveSlotRow& row = rows[n];
        // Rows 0 to 4 fill the left column and 5 to 9 the right: row 7 gets x = 49 + 352 = 401 and
        // y = kRowYs[2] = 209.
        row.x = int16_t(kRowX0 + kRowColumnStep * (n / 5));
        row.y = kRowYs[n % 5];
        const int slot = firstSlot + n;
        readRow(row, slot, type, textMode);
        // Must come before the button, which takes its size and pixels from the pictures made
        // here.
        makeRowPictures(row, n, slot);
        auto b = std::make_unique<Button>(row.x, row.y, row.w, row.h);
        b->setUpPixels(row.up.pixels());
        b->setDownPixels(row.down.pixels());
        b->setCodes(kSlotPressBase + n, kSlotReleaseBase + n);
        // Without a window the button is still recorded but not created.
        if (window >= 0) b->create(window);
        if (b->libraryId() > 0) slotIds.push_back(b->libraryId());
        row.button = menu.setButton(kFirstSlotButton + n, std::move(b));
    }
    if (!slotIds.empty()) buttonMakeRadioGroup(int32_t(slotIds.size()), slotIds.data());
    CreateMenuButtonWithCodes(menu, kPageUpButton, MenuButtonLook{kPageUpX, kPageY, 0, 0, kPageUpImage, nullptr, -1},
                              -1, kMenuKeyPageUp);
    CreateMenuButtonWithCodes(menu, kPageDownButton,
                              MenuButtonLook{kPageDownX, kPageY, 0, 0, kPageDownImage, nullptr, -1}, -1,
                              kMenuKeyPageDown);
    CreateMenuButtonWithCodes(menu, kLoadButton, MenuButtonLook{kLoadX, kButtonY, 0, 0, kLoadImage, "Load", -1}, -1,
                              kCodeLoad);
    CreateMenuButtonWithCodes(menu, kCancelButton,
                              MenuButtonLook{kCancelX, kButtonY, 0, 0, kCancelImage,
                                             saveAllowed ? "Return" : "Cancel", -1},
                              -1, kCodeCancel);
    // The load-only menu gets neither Quit nor Save. The quit plate is part of the background, so
    // it is drawn only along with the picture.
    if (saveAllowed) {
        if (screen && withPicture) DrawImageResourceAt(kQuitPlate, kQuitPlateX, kQuitPlateY, true, screen);
        CreateMenuButtonWithCodes(menu, kQuitButton, MenuButtonLook{kQuitX, kButtonY, 0, 0, kQuitImage, "Quit", -1},
                                  -1, kCodeQuit);
        CreateMenuButtonWithCodes(menu, kSaveButton, MenuButtonLook{kSaveX, kButtonY, 0, 0, kSaveImage, "Save", -1},
                                  -1, kCodeSave);
    }
    MenuShowScreen();
    mouseShow();
}

// When set, this function replaces the whole menu: nothing is drawn, and its result is returned as
// the chosen slot, so it must keep to 0 for none.
int (*gSaveLoadMenuHook)(bool saveAllowed, bool textMode) = nullptr;

int RunSaveLoadMenu(bool saveAllowed, bool textMode) {
    if (gSaveLoadMenuHook) {
        return gSaveLoadMenuHook(saveAllowed, textMode);
    }
    SaveLoadMenu menu(saveAllowed, textMode);
    return menu.run();
}
