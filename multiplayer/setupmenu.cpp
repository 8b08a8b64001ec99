// The Host Game Menu and the Join Game Menu: the button table, the fields, slots, chat and
// the game list or the summary, the menus' loop and the handlers of their buttons, the chat
// commands, and StartNetworkGame, which runs the menus and the games they start.
#include "multiplayer/setupmenu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <strings.h>
#include <vector>

#include "VRK/button.h"
#include "VRK/font.h"
#include "VRK/input.h"
#include "VRK/keycodes.h"
#include "VRK/memory.h"
#include "VRK/mouse.h"
#include "VRK/window.h"
#include "core/colortables.h"
#include "core/resources.h"
#include "core/settings.h"
#include "core/ticks.h"
#include "multiplayer/chatroom.h"
#include "multiplayer/placeholders.h"
#include "multiplayer/remoteplay.h"
#include "multiplayer/sessionlinks.h"
#include "multiplayer/setuproom.h"
#include "multiplayer/teamdata.h"
#include "platform/syscalendar.h"
#include "platform/systime.h"
#include "ui/gamescreen.h"
#include "ui/imagedraw.h"
#include "ui/layouttable.h"
#include "ui/messagebox.h"
#include "ui/textdraw.h"
#include "world/gamestate.h"
#include "world/teams.h"
#include "world/unitcatalogue.h"

// Runs the host's and the joiner's set-up screens and the games that come out of them.
// StartNetworkGame repeats a round of session reset, menu and game; runMenu keeps the menu state
// on its stack, registers it as gSetupMenu and calls SetupMenuPass until leave is set. A pass
// polls the network, whose handlers change that shared state and raise needsRefresh, then redraws,
// then gives one input code to the active text field or to a button's handler. The settings block
// carries the host's choices: fillBlock writes it and CheckLoadFile reads it at the joiner.
const SetupButtonRow gSetupButtonRows[32] = {
    {122, 50, 274, 61, -1, -1, nullptr, -1, 3232},
    {298, 49, 389, 140, 1893, 1893, nullptr, -1, 3232},
    {122, 86, 274, 98, -1, -1, nullptr, -1, 3232},
    {122, 123, 274, 135, -1, -1, nullptr, -1, 3232},
    {400, 28, 609, 48, -1, -1, nullptr, -1, 3232},
    {400, 48, 609, 68, -1, -1, nullptr, -1, 3232},
    {400, 68, 609, 88, -1, -1, nullptr, -1, 3232},
    {400, 88, 609, 108, -1, -1, nullptr, -1, 3232},
    {400, 108, 609, 128, -1, -1, nullptr, -1, 3232},
    {400, 128, 609, 148, -1, -1, nullptr, -1, 3232},
    {400, 148, 609, 168, -1, -1, nullptr, -1, 3232},
    {400, 168, 609, 188, -1, -1, nullptr, -1, 3232},
    {332, 212, -1, -1, 963, 963, "Load", -1, 3232},
    {332, 287, -1, -1, 961, 961, "Maps", -1, 3232},
    {332, 249, -1, -1, 965, 993, "Scenarios", -1, 3232},
    {30, 187, 82, 247, 1012, 1012, nullptr, -1, 3232},
    {131, 187, 183, 247, 1012, 1012, nullptr, -1, 3232},
    {234, 187, 286, 247, 1012, 1012, nullptr, -1, 3232},
    {30, 292, 82, 352, 1012, 1012, nullptr, -1, 3232},
    {131, 292, 183, 352, 1012, 1012, nullptr, -1, 3232},
    {234, 292, 286, 352, 1012, 1012, nullptr, -1, 3232},
    {131, 453, 627, 464, -1, -1, nullptr, -1, 3232},
    {332, 324, -1, -1, 967, 967, "Options", -1, 3232},
    {398, 193, -1, -1, 969, 995, "List", -1, 3232},
    {472, 193, -1, -1, 971, 997, "Graph", -1, 3232},
    {546, 193, -1, -1, 973, 999, "Options", -1, 3232},
    {13, 446, -1, -1, 959, 991, "Cancel", kKeyEsc, 3238},
    {13, 408, -1, -1, 1933, 987, "Join", -1, 3240},
    {13, 408, -1, -1, 955, 987, "Start", -1, 3240},
    {13, 372, -1, -1, 953, 985, "Announce", -1, 3240},
    {609, 378, -1, -1, 981, 1001, nullptr, -1, 3232},
    {609, 407, -1, -1, 983, 1003, nullptr, -1, 3232},
};

namespace {

constexpr int32_t kHostPicture = 3421, kJoinPicture = 3422;
// Button i acts with code 1000 + i, so Cancel, row 26, sends 1026. Codes below the base are
// treated as keys and offered to the active field.
constexpr int32_t kCodeBase = 1000;
constexpr int32_t kLastKeyCode = 0x6FFF;
constexpr int kNameChars = 30, kChatChars = 120;
constexpr int kFieldFont = 5;
constexpr int kTitleFont = 1;
constexpr int kListFont = 2;
constexpr int32_t kTitleX = 22, kTitleY = 4, kTitleW = 344, kTitleH = 22;
// How often a joiner who has no seat yet asks for the session list again.
constexpr uint32_t kListRefreshMs = 1500;
// How long a joiner waits, after the menu closed, for the host's settings to start the game.
constexpr uint32_t kHostStateWaitMs = 30000;
constexpr int kChatLines = 6;
constexpr int32_t kChatX = 129, kChatY = 372, kChatW = 464, kChatLineH = 10;
constexpr int32_t kListX = 413, kListY = 18, kListW = 212;
// Stands in for a space in the password: "my key" is kept as "my`key".
constexpr char kPasswordBlank = '`';
constexpr uint16_t kHelpColour = 0x07EC;
// Stored in gGameState while the menu is open and passed on to PlayGame as its mode, so the values
// have to agree with the modes PlayGame takes.
constexpr int32_t kStateNewGame = 6, kStateSavedGame = 11;
constexpr int kFileTypeNetwork = 4;
constexpr int kFileTypeScenario = 9;
constexpr const char* kIncompatibleLoadFileText =
    "The host has selected a load file that is not compatible with the load file on your system. You will not be "
    "able to start this session until the host selects another load file or selects a new world map.";
// How long TakeSetupSlot waits for the host's own slot to show up.
constexpr uint32_t kRoomStateWaitMs = 5000;
// The world's index is added: world 3 shows picture 3481.
constexpr int32_t kWorldPictureBase = 3478;
constexpr int32_t kStartSeatPicture = 1016, kStartSeatX = 6, kStartSeatY = 405;
constexpr int32_t kWorldPictureX = 454, kWorldPictureY = 218, kWorldPictureW = 154, kWorldPictureH = 122;
// The value in a saved game's teamKinds that CheckLoadFile and TakeSetupLoadFile look for when
// they choose the slot to ask for.
constexpr int kTeamPlayedHere = 1;

struct LabelBox {
    int32_t x, y, w, h;
};
constexpr LabelBox kSlotNameBoxes[kNetTeams] = {{21, 164, 71, 10},  {121, 164, 73, 10}, {224, 164, 73, 10},
                                               {21, 268, 71, 11},  {121, 268, 72, 11}, {224, 268, 73, 11}};
constexpr LabelBox kFieldBoxes[3] = {{122, 50, 152, 11}, {122, 86, 152, 12}, {122, 123, 152, 12}};
constexpr const char* kLabels[3] = {"Player Name:", "Game Name:", "Password:"};
constexpr LabelBox kLabelBoxes[3] = {{10, 46, 90, 17}, {10, 84, 90, 16}, {10, 122, 90, 16}};

bool isSlotButton(int i) { return i >= kSetupButtonFirstSlot && i < kSetupButtonFirstSlot + kNetTeams; }
bool isViewButton(int i) { return i >= kSetupButtonList && i <= kSetupButtonOptionsView; }

void windowRedraw() {
    const int32_t w = GetScreenWindow();
    if (w >= 0) windowDraw(w);
}

std::string textOf(const NetSetupMenu& m, int field) { return m.fieldText[size_t(field)].data(); }

// Cuts the text to 120 characters for chat and 30 for the others. The buffer is zeroed first, so a
// shorter text leaves nothing of the old one behind. The widget, when there is one, is given the
// same text, which keeps the two in step.
void setFieldText(NetSetupMenu& m, int field, const std::string& text) {
    auto& buffer = m.fieldText[size_t(field)];
    const size_t cap = field == kFieldChat ? kChatChars : kNameChars;
    std::memset(buffer.data(), 0, buffer.size());
    std::memcpy(buffer.data(), text.data(), std::min(text.size(), cap));
    if (m.fields[size_t(field)]) m.fields[size_t(field)]->setText(buffer.data());
}

void drawText(NetSetupMenu& m, const char* text, const LabelBox& b, Pixel colour, bool centre) {
    if (!m.target || !m.target->pixels) return;
    DrawTextInBox(m.target->pixels, m.target->pitch, text, b.x, b.y, b.w, b.h, colour, centre, true);
}

// At most one field is active. The old field is deactivated without storing what was typed, so
// text that is to be kept must go through CommitSetupField first, as SetupMenuHandleCode does
// before it runs a button.
void activateField(NetSetupMenu& m, int field) {
    if (m.activeField == field) return;
    if (m.activeField != kFieldNone && m.fields[size_t(m.activeField)]) m.fields[size_t(m.activeField)]->deactivate();
    m.activeField = field;
    if (field != kFieldNone && m.fields[size_t(field)]) {
        m.fields[size_t(field)]->setText(m.fieldText[size_t(field)].data());
        m.fields[size_t(field)]->activate();
    }
}

// Once the host has announced or the joiner is seated, the name, game and password are fixed,
// because the others already know them. Chat stays open. Over an IP connection the player name is
// locked from the start.
bool fieldLocked(const NetSetupMenu& m, int field) {
    const bool roomLocked = (m.isHost && m.announced) || (!m.isHost && m.joinState == 2);
    if (field == kFieldChat) return false;
    if (roomLocked) return true;
    if (field == kFieldPlayerName) return m.connectMode == kConnectIP;
    if (field == kFieldGameName || field == kFieldPassword) return false;
    return false;
}

/** The settings block from the settings, with the continued game's fields. */
void fillBlock(NetSetupMenu& m) {
    // Comes first: the fields of the continued game are written over what this call puts into the
    // block.
    RMT_FillSettingsBlock(m);
    uint8_t* b = m.settings.data();
    b[SetupBlock::kLoadedGame] = m.isLoadedGame;
    b[SetupBlock::kFileNumber] = m.isLoadedGame ? m.loadFileNumber : 0;
    const uint32_t number = m.isLoadedGame ? uint32_t(m.loadGameNumber) : 0;
    // Low byte first, as CheckLoadFile puts it together again: 0x12345678 is stored as 78 56 34
    // 12. A new game stores 0.
    for (int i = 0; i < 4; ++i) b[SetupBlock::kGameNumber + i] = uint8_t(number >> (8 * i));
    b[SetupBlock::kLoadFileType] = uint8_t(m.isLoadedGame ? m.loadFileType : 0);
    std::memset(b + SetupBlock::kLoadDescription, 0, SetupBlock::kLoadDescriptionBytes);
    if (m.isLoadedGame) {
        // At most one byte less than the field is copied into the zeroed space, so the description
        // keeps its closing NUL.
        std::memcpy(b + SetupBlock::kLoadDescription, m.mapName.data(),
                    std::min<size_t>(m.mapName.size(), SetupBlock::kLoadDescriptionBytes - 1));
        // A saved game carries its victory condition apart from the setting.
        b[SetupBlock::kVictoryType] = uint8_t(gVictoryType);
    }
}

/** The host's block to the room: with changed, the others take their slots again. */
void sendOptions(NetSetupMenu& m, bool changed) {
    fillBlock(m);
    // Raised for this one sending and lowered right after, so that a later sending of the block
    // does not make the joiners give up their slots again.
    m.settings[SetupBlock::kLoadChanged] = changed ? 1 : 0;
    RMT_SendHostOptions();
    m.settings[SetupBlock::kLoadChanged] = 0;
}

/** The handler of button row i. */
void onButton(NetSetupMenu& m, int i) {
    m.lastCode = i;
    if (i == kSetupButtonName || i == kSetupButtonGameName || i == kSetupButtonPassword || i == kSetupButtonChat) {
        const int field = i == kSetupButtonName ? kFieldPlayerName
                          : i == kSetupButtonGameName ? kFieldGameName
                          : i == kSetupButtonPassword ? kFieldPassword
                                                      : kFieldChat;
        // A click on a locked field is ignored, even if its button is still on the screen.
        if (fieldLocked(m, field)) return;
        if (field == kFieldGameName && !m.isHost && m.joinState == 2) return;
        activateField(m, field);
        return;
    }
    if (i >= kSetupButtonFirstRow && i < kSetupButtonFirstRow + kSetupGameRows) {
        SetupGameRowClicked(m, i - kSetupButtonFirstRow);
        return;
    }
    if (isSlotButton(i)) {
        SetupSlotClicked(m, i - kSetupButtonFirstSlot);
        return;
    }
    switch (i) {
        case kSetupButtonClan: {
            // The buttons are destroyed before another menu takes the screen; RefreshSetupMenu
            // creates them again when it enables them. The other cases that open a menu do the
            // same.
            for (auto& b : m.buttons) b.reset();
            const int16_t clan = RunClanSelectMenu(m.mySlot < kNetTeams ? m.mySlot : 0);
            gSettings.setInt(kSettingPlayerClan, clan);
            m.myClan = uint8_t(clan);
            // In a new game all slots show the chosen clan; a continued game keeps the clans from
            // its file.
            if (!m.isLoadedGame) m.slotClan.fill(clan);
            RefreshSetupMenu(m);
            break;
        }
        case kSetupButtonMaps: {
            // The world page of the set-up pages chooses the world of the network game; a new
            // world ends a continued game.
            for (auto& b : m.buttons) b.reset();
            const bool chosen = RunWorldMenu();
            const bool wasLoaded = m.isLoadedGame != 0;
            if (chosen && wasLoaded) {
                m.isLoadedGame = 0;
                m.loadFileChanged = 1;
                gSettings.setInt(kSettingGameFileType, kFileTypeNetwork);
            }
            // Run even when no world was chosen. It also puts gGameState back to the value
            // PlayGame is to receive.
            LoadSetupSettings(m, m.isLoadedGame ? kStateSavedGame : kStateNewGame);
            // The joiners are told to take their slots again only when the choice ended a
            // continued game; a mere change of world leaves them seated.
            sendOptions(m, chosen && wasLoaded);
            RefreshSetupMenu(m);
            break;
        }
        case kSetupButtonOptions:
            for (auto& b : m.buttons) b.reset();
            // The mode is 5 for a saved network game and 4 for a new one.
            RunTeamSetupMenu(m.isLoadedGame ? 5 : 4);
            LoadSetupSettings(m, m.isLoadedGame ? kStateSavedGame : kStateNewGame);
            sendOptions(m, m.isLoadedGame != 0);
            RMT_UpdateSessionInfo();
            RefreshSetupMenu(m);
            break;
        case kSetupButtonLoad: {
            // A saved game can be loaded only by a host who has not announced yet and is not on an
            // IP connection; UpdateSetupButtons enables the button by the same conditions.
            if (!m.isHost || m.announced || m.connectMode == kConnectIP) break;
            for (auto& b : m.buttons) b.reset();
            gSettings.setInt(kSettingGameFileType, kFileTypeNetwork);
            const int slot = RunSaveLoadMenu(false, false);
            // TakeSetupLoadFile redraws the menu itself on success, so the refresh here is for a
            // cancelled choice (slot 0) or a file that could not be read.
            if (slot <= 0 || !TakeSetupLoadFile(m, slot, kFileTypeNetwork)) RefreshSetupMenu(m);
            break;
        }
        case kSetupButtonScenarios: {
            if (!m.isHost || m.announced) break;
            for (auto& b : m.buttons) b.reset();
            const int number = RunSavedGameChooser(kFileTypeScenario, true);
            // The region is fetched again after the chooser, before anything draws into it.
            m.target = GetLayoutRegion(kRegionWholeScreen);
            if (number <= 0 || !TakeSetupLoadFile(m, number, kFileTypeScenario)) RefreshSetupMenu(m);
            break;
        }
        case kSetupButtonList:
        case kSetupButtonGraph:
        case kSetupButtonOptionsView:
            // The three view buttons are consecutive: 0 the list, 1 the graph, 2 the options.
            m.view = i - kSetupButtonList;
            m.sessionListShown = m.view == 0;
            RefreshSetupMenu(m);
            break;
        case kSetupButtonCancel:
            // The release is sent before announced is cleared, since the test depends on it;
            // without a seat there is nothing to release. startNow is left alone, so runMenu takes
            // this exit for a cancel and closes the room.
            if (m.mySlot < kNetTeams && (m.joinState == 2 || m.announced)) RMT_SendSlotRelease(m.mySlot);
            m.announced = 0;
            gGameState = kGameStateLeaving;
            m.leave = 1;
            break;
        case kSetupButtonJoin:
            if (m.isHost || m.joinState != 1) break;
            // Stores a name or password still being typed before the slot is requested.
            CommitSetupField(m);
            RMT_RequestSlot(-1);
            m.lastCode = 0;
            RMT_SendJoinBurst(1);
            RefreshSetupMenu(m);
            break;
        case kSetupButtonStart:
            // The condition is tested again here because the room may have changed since the
            // button was last enabled.
            if (!m.isHost || !SetupCanStart(m)) break;
            RMT_StartGame();
            // Only ends the menu's loop; whether a game follows is decided in runMenu by startNow.
            m.leave = 1;
            break;
        case kSetupButtonAnnounce:
            if (!m.isHost || m.announced) break;
            CommitSetupField(m);
            fillBlock(m);
            // Announcing opens the session with slot 0, where a host who clicks a slot before
            // announcing opens it with that slot. The block must be filled beforehand, because it
            // is also the session's description.
            if (RMT_CreateSession(0)) RMT_SendHostOptions();
            RefreshSetupMenu(m);
            break;
        case kSetupButtonChatBack:
        case kSetupButtonChatForward:
            m.chatList.scrollBy(i == kSetupButtonChatBack ? -1 : 1);
            RefreshSetupMenu(m);
            break;
        default: break;
    }
}

}  // namespace

NetSetupMenu::NetSetupMenu() { chatList.setVisibleLines(kChatLines); }

// Unregisters the menu only if it is still the registered one, so the receiver is not left with a
// pointer to a dead object and a newer menu is not removed.
NetSetupMenu::~NetSetupMenu() {
    if (gSetupMenu == this) RMT_SetSetupMenu(nullptr);
}

void NetSetupMenu::addChatLine(const std::string& text, int16_t colour) {
    MultiSetupMenu::addChatLine(text, colour);
    chatList.addText(text.c_str(), uint16_t(colour));
    // Scrolls to the newest line: with 9 lines and 6 visible the offset becomes 3; while the lines
    // fit it stays 0.
    const int32_t over = chatList.lineCount() - chatList.visibleLines();
    chatList.setOffset(over > 0 ? over : 0);
    needsRefresh = 1;
}

// A host's menu ignores the request, because its room is its own.
void NetSetupMenu::resetJoinMenu() {
    if (!isHost) ResetJoinGameMenu(*this);
}

void NetSetupMenu::clearSlot(int slot) { ClearSetupSlot(*this, slot); }

bool NetSetupMenu::printLine(const char* text, uint16_t colour) {
    addChatLine(text ? text : "", int16_t(colour));
    return true;
}

bool NetSetupMenu::setColor(uint16_t colour) {
    chatColour = int16_t(colour);
    return printLine("Setting chat color.", colour);
}

bool NetSetupMenu::setHistoryLimit(int32_t lines) {
    chatList.setMaxLines(lines);
    char text[64];
    // Reports the limit read back from the list, not the number asked for, so the player sees what
    // took effect.
    std::snprintf(text, sizeof text, "Setting chat limit to %d lines.", int(chatList.maxLines()));
    return printLine(text, RoomRed());
}

bool NetSetupMenu::clearHistory() {
    // There are two stores, the drawn list and the base class's chatLines; both must be emptied.
    chatList.clear();
    chatLines.clear();
    return printLine("Chat history cleared.", RoomRed());
}

bool NetSetupMenu::whisper(const char* player, const char* text) {
    // An unknown name sends nothing. Otherwise the line is echoed here first, since the message
    // goes to that one player.
    const int32_t id = RMT_FindPlayerByName(player);
    if (id == kNoPlayer) return printLine("No user by that name.", RoomRed());
    printLine(text, RoomRed());
    RMT_SendLobbyTextTo(id, text);
    return true;
}

bool NetSetupMenu::showHelp() {
    for (const std::string& line : ChatHelpLines()) printLine(line.c_str(), kHelpColour);
    return true;
}

bool NetSetupMenu::showVersion() { return printLine(ChatVersionLine().c_str(), RoomRed()); }

bool NetSetupMenu::unknownCommand(const char* line) {
    printLine(line, RoomRed());
    return printLine(kUnknownChatCommandText, RoomRed());
}

bool NetSetupMenu::banPlayer(const char* player) {
    if (!isHost) return printLine("You can't ban players.", RoomRed());
    const std::string name = player ? player : "";
    // The name is recorded before the look-up, so it is banned even if nobody in the room has it
    // now. A player found under it, other than this one, is also notified.
    gOurCallback.bannedNames.push_back(name);
    RMT_RefreshPlayerList();
    const int32_t id = RMT_FindPlayerByName(name.c_str());
    if (id != kNoPlayer && id == gOurCallback.myPlayerId) printLine("You can't ban yourself.", RoomRed());
    else if (id != kNoPlayer) RMT_SendBanned(id);
    char text[96];
    std::snprintf(text, sizeof text, "%s banned.", name.c_str());
    return printLine(text, RoomRed());
}

bool NetSetupMenu::setPlayerLimit(int32_t limit) {
    if (!isHost) return false;
    // The limit is held between 2 and 6, then raised to the number of players present. With 4
    // players and a request for 3, it ends at 4 and the text speaks of 1 player too many.
    maxPlayers = std::clamp<int32_t>(limit, 2, kNetTeams);
    if (maxPlayers < playerCount) {
        maxPlayers = playerCount;
        char text[96];
        std::snprintf(text, sizeof text, "If you did that we would have to kick out %d players.", int(playerCount - limit));
        printLine(text, RoomRed());
        printLine("I'm not going to do your dirty work! You should ask them to leave yourself.", RoomRed());
    }
    char text[64];
    std::snprintf(text, sizeof text, "Player limit set to %d.", int(maxPlayers));
    return printLine(text, RoomRed());
}

// The host needs a slot of its own, at least two players, and a ready mark on each slot that is
// not empty. A reserved slot (-1) also counts as not empty and so holds up the start.
bool SetupCanStart(const NetSetupMenu& m) {
    if (m.mySlot >= kNetTeams || m.playerCount < 2) return false;
    for (int s = 0; s < kNetTeams; ++s)
        if (m.slotPlayer[size_t(s)] != 0 && !m.slotReady[size_t(s)]) return false;
    return true;
}

void CreateSetupMenuButton(NetSetupMenu& m, int i) {
    const int32_t window = GetScreenWindow();
    if (window < 0 || i < 0 || i >= 32) return;
    const SetupButtonRow& r = gSetupButtonRows[i];
    // The row holds one picture for each menu, because some buttons look different for host and
    // joiner.
    const int32_t picture = m.isHost ? r.hostPicture : r.joinPicture;
    std::unique_ptr<Button> b;
    // A row without a picture becomes a bare click area over the background, sized by its four
    // edges. Slots use the rectangle as well: the first is 82 - 30 = 52 wide and 247 - 187 = 60
    // high.
    if (picture < 0 || isSlotButton(i)) {
        b = std::make_unique<Button>(r.left, r.top, int16_t(r.right - r.left), int16_t(r.bottom - r.top));
        if (isSlotButton(i) && picture >= 0 && m.target && m.target->pixels) {
            // The up pictures are the window's background under the slot.
            const int w = r.right - r.left, h = r.bottom - r.top;
            std::vector<Pixel> under(size_t(w) * size_t(h));
            for (int y = 0; y < h; ++y)
                std::memcpy(&under[size_t(y) * size_t(w)], m.target->pixels + (r.top + y) * m.target->pitch + r.left,
                            sizeof(Pixel) * size_t(w));
            b->setUpPixels(under.data());
            b->makeDisabledImagesFrom(*m.target);
            b->loadDownImage(picture);
            b->loadDisabledDownImage(picture);
        }
    } else {
        // These rows name the first of two consecutive pictures and give just the top left corner;
        // their right and bottom are -1 and must not be used.
        b = std::make_unique<Button>(picture, picture + 1, r.left, r.top);
        // The font is global, so it is put back after the caption; the drawing functions further
        // down keep the same habit.
        const int previous = fontGetCurrent();
        fontSet(isViewButton(i) ? 2 : (i >= kSetupButtonCancel ? 1 : kFieldFont));
        if (r.caption) b->drawCaption(r.caption, 0, 0, gCaptionGold, gCaptionOrange, gCaptionGrey, gCaptionGrey);
        fontSet(previous);
        // These look absent while they cannot be used: disabled, they show what lies under.
        const bool hides = i == kSetupButtonLoad || i == kSetupButtonScenarios || i == kSetupButtonOptions ||
                           i == kSetupButtonJoin || i == kSetupButtonStart || i == kSetupButtonAnnounce;
        if (hides && m.target && m.target->pixels) b->makeDisabledImagesFrom(*m.target);
    }
    // SetupMenuHandleCode runs onButton for codes from kCodeBase and merely plays a sound for
    // those from kPressCodeBase. A slot carries the acting code in both places, so either of its
    // changes acts; a view button and an ordinary one carry one of each, in opposite order.
    if (isSlotButton(i)) {
        b->setFlags(kButtonToggle);
        b->setCodes(kCodeBase + i, kCodeBase + i);
    } else if (isViewButton(i)) {
        b->setFlags(kButtonToggle | kButtonStayDown);
        b->setCodes(kCodeBase + i, kPressCodeBase + i);
    } else {
        b->setCodes(kPressCodeBase + i, kCodeBase + i);
    }
    b->setSound(r.sound);
    b->create(window);
    m.buttons[size_t(i)] = std::move(b);
}

// Creates the button on first use, which is how the buttons come back after a submenu destroyed
// them. Disabling a button that does not exist creates nothing.
void SetSetupMenuButton(NetSetupMenu& m, int i, bool on) {
    if (on && !m.buttons[size_t(i)]) CreateSetupMenuButton(m, i);
    if (m.buttons[size_t(i)]) m.buttons[size_t(i)]->setEnabled(on, true);
}

void CreateSetupField(NetSetupMenu& m, int field) {
    if (!m.target || !m.target->pixels) return;
    const LabelBox b = field == kFieldChat ? LabelBox{131, 453, 496, 11} : kFieldBoxes[field];
    // One more than setFieldText keeps, 31 or 121, which leaves room for the closing NUL.
    const int16_t cap = int16_t((field == kFieldChat ? kChatChars : kNameChars) + 1);
    auto f = std::make_unique<TextEntryField>(*m.target, m.fieldText[size_t(field)].data(), cap, b.x, b.y, b.w, b.h,
                                              gColorYellow, kFieldFont);
    // The player name takes no spaces and the password is shown masked; the other two fields keep
    // the normal mode.
    if (field == kFieldPlayerName) f->setMode(TextEntryField::kNoSpaces);
    if (field == kFieldPassword) f->setMode(TextEntryField::kMasked);
    m.fields[size_t(field)] = std::move(f);
}

void CommitSetupField(NetSetupMenu& m) {
    const int field = m.activeField;
    if (field == kFieldNone || !m.fields[size_t(field)]) return;
    // Takes the typed text into fieldText, where the code below reads it. The field is marked
    // inactive before the text is acted on, so a commit reached from one of the calls below
    // returns at once.
    m.fields[size_t(field)]->storeText();
    m.fields[size_t(field)]->deactivate();
    m.activeField = kFieldNone;
    std::string text = textOf(m, field);
    switch (field) {
        case kFieldPlayerName:
            if (text.empty()) text = "No Name";
            setFieldText(m, field, text);
            m.playerName = text;
            RMT_SetPlayerName(text.c_str());
            // A seated player is already known to the room, so the new name goes into the slot and
            // out to the others.
            if (m.mySlot < kNetTeams) {
                m.slotNames[m.mySlot] = text;
                RMT_SendPlayerName();
            }
            break;
        case kFieldGameName:
            // A host's game without a name is called after the player.
            if (text.empty() && m.isHost) text = m.playerName;
            setFieldText(m, field, text);
            m.gameName = text;
            // For a joiner, typing a name is a way to join: the first listed session with that
            // name, upper and lower case alike, is chosen. Sessions without a name are passed
            // over.
            if (!m.isHost && !text.empty()) {
                int found = -1;
                const auto& sessions = gOurCallback.sessions;
                for (size_t i = 0; i < sessions.size() && found < 0; ++i)
                    if (sessions[i].fName.text() && strcasecmp(sessions[i].fName.text(), text.c_str()) == 0)
                        found = int(i);
                if (found < 0) m.addChatLine("No game by that name", int16_t(RoomGreen()));
                else JoinSetupGame(m, found);
            }
            break;
        case kFieldPassword:
            std::replace(text.begin(), text.end(), ' ', kPasswordBlank);
            setFieldText(m, field, text);
            m.password = text;
            // A new password tries the selected game again, unless the player is already seated.
            if (!m.isHost && m.selectedGame >= 0 && m.joinState != 2) JoinSetupGame(m, m.selectedGame);
            break;
        case kFieldChat:
            // A line that ParseChatCommand accepts as a command stays here; other text goes to the
            // room. The field is emptied in both cases.
            if (!text.empty() && !ParseChatCommand(m, text.c_str())) RMT_SendLobbyText(text.c_str());
            setFieldText(m, field, "");
            break;
        default: break;
    }
    m.needsRefresh = 1;
}

namespace {

/** The name an empty slot shows: the continued game's team name in angle brackets. */
std::string emptySlotName(const NetSetupMenu& m, int slot) {
    const std::string& name = m.loadTeamNames[size_t(slot)];
    return m.isLoadedGame && !name.empty() ? "<" + name + ">" : std::string();
}

}  // namespace

// Also removes the player from teamPlayerIds, so the message receiver no longer accepts that
// player as the team's owner. mySlot and playerCount are left to the caller, who must adjust them
// when the slot was counted.
void ClearSetupSlot(NetSetupMenu& m, int slot) {
    if (slot < 0 || slot >= kNetTeams) return;
    m.slotNames[size_t(slot)] = emptySlotName(m, slot);
    m.slotPlayer[size_t(slot)] = 0;
    m.slotReady[size_t(slot)] = 0;
    gOurCallback.teamPlayerIds[size_t(slot)] = kNoPlayer;
    m.needsRefresh = 1;
}

void LoadSetupSettings(NetSetupMenu& m, int32_t state) {
    gGameState = state;
    fillBlock(m);
    const char* name = GetWorldName(gSettings.getInt(kSettingWorld));
    // A continued game keeps its description as the map name, so the world's name is set only for
    // a new game. A world without a name gives an empty text.
    if (state == kStateNewGame) m.mapName = name ? name : "";
}

void TakeSetupSlot(NetSetupMenu& m, int wanted) {
    // The slot held so far is given up first, so it is itself free to be chosen again below. The
    // count is not allowed to go below zero.
    if (m.mySlot < kNetTeams) {
        ClearSetupSlot(m, m.mySlot);
        if (m.playerCount > 0) --m.playerCount;
    }
    // A joiner who is not seated stops here, with the old slot given up.
    if (!m.isHost && m.joinState != 2) return;
    if (!m.isHost) {
        // The room's state is here once the host's own slot arrived.
        const uint32_t began = GetTicks();
        auto arrived = [&] {
            return std::find(m.slotPlayer.begin(), m.slotPlayer.end(), int16_t(m.roomId)) != m.slotPlayer.end();
        };
        // The loop polls the network itself, because the slot it waits for arrives that way. It
        // also ends when another menu is registered or the lobby state leaves 1, so it does not
        // keep waiting on a room that is gone.
        while (!arrived() && TicksSince(began) < kRoomStateWaitMs && gSetupMenu == &m && gLobbyState == 1) {
            RMT_Poll();
            sysSleep(2);
        }
        if (!arrived()) return;
    }
    const bool continued = m.isLoadedGame != 0;
    // A slot can be taken when it is empty and, in a continued game, when the file has a team
    // there. Reserved slots hold -1 and do not qualify.
    auto usable = [&](int s) {
        return s >= 0 && s < kNetTeams && m.slotPlayer[size_t(s)] == 0 &&
               (!continued || !m.loadTeamNames[size_t(s)].empty());
    };
    int slot = -1;
    // Order of choice: in a continued game the slot whose saved team name equals the player's,
    // then the wanted slot, then the lowest usable one. With slots 0 and 3 free, wanted 3 and no
    // matching name, slot 3 is taken; with wanted 2 it would be slot 0.
    for (int s = 0; s < kNetTeams && continued && slot < 0; ++s)
        if (usable(s) && strcasecmp(m.loadTeamNames[size_t(s)].c_str(), m.playerName.c_str()) == 0) slot = s;
    if (slot < 0 && usable(wanted)) slot = wanted;
    for (int s = 0; s < kNetTeams && slot < 0; ++s)
        if (usable(s)) slot = s;
    if (slot < 0) return;
    // The button is pressed as a click would leave it; SetupSlotClicked releases it again if the
    // slot cannot be had.
    if (Button* b = m.buttons[size_t(kSetupButtonFirstSlot + slot)].get()) b->setPressed(true);
    SetupSlotClicked(m, slot);
}

bool TakeSetupLoadFile(NetSetupMenu& m, int number, int type) {
    SavedGameInfo info;
    // A file that cannot be read leaves the menu as it was. On success its game options have
    // already become the settings, which is why the block is filled only afterwards.
    if (!ReadSavedGameInfo(number, type, &info, true)) return false;
    m.loadFileNumber = uint8_t(number);
    m.loadFileType = type;
    gSettings.setInt(kSettingGameFileNumber, number);
    gSettings.setInt(kSettingGameFileType, type);
    gSettings.setInt(kSettingWorld, info.world);
    for (int s = 0; s < kNetTeams; ++s) m.slotClan[size_t(s)] = info.teamClans[size_t(s)];
    m.isLoadedGame = 1;
    m.loadTeamNames = info.teamNames;
    m.loadGameNumber = info.gameNumber;
    m.mapName = info.description;
    // Must follow the lines above: it fills the block from the loaded fields.
    LoadSetupSettings(m, kStateSavedGame);
    // Consumed by the redraw below, where DrawSetupSlots empties the slots for the new game. The
    // host then has no slot (255) and TakeSetupSlot has none to give up.
    m.loadFileChanged = 1;
    sendOptions(m, true);
    RefreshSetupMenu(m);
    // The first of teams 0 to 4 that was played on this machine; if there is none, the last slot,
    // 5.
    int wanted = kNetTeams - 1;
    for (int t = 0; t < kNetTeams - 1; ++t)
        if (info.teamKinds[size_t(t)] == kTeamPlayedHere) {
            wanted = t;
            break;
        }
    TakeSetupSlot(m, wanted);
    RefreshSetupMenu(m);
    return true;
}

void SetupSlotClicked(NetSetupMenu& m, int slot) {
    // Commits first, so a name or password still being typed counts for the request.
    CommitSetupField(m);
    if (slot < 0 || slot >= kNetTeams) return;
    // For a joiner, or once the host has announced, a click is only a request. Before that, the
    // host's click opens the session with the clicked slot, further down.
    if (!m.isHost || m.announced) {
        if (m.loadFileMismatch) {
            ShowMessage(kIncompatibleLoadFileText, 0, 1, 1, 0);
            // The click has already pushed the button in; it is released, as the slot was not
            // taken.
            if (m.buttons[size_t(kSetupButtonFirstSlot + slot)]) m.buttons[size_t(kSetupButtonFirstSlot + slot)]->setPressed(false);
            return;
        }
        if (!m.isHost && m.joinState == 0) return;
        RMT_RequestSlot(slot);
        return;
    }
    fillBlock(m);
    if (!RMT_CreateSession(slot)) {
        if (m.buttons[size_t(kSetupButtonFirstSlot + slot)]) m.buttons[size_t(kSetupButtonFirstSlot + slot)]->setPressed(false);
        return;
    }
    RMT_SendHostOptions();
}

// Returns true when the continued game's file is here and is the same game, false for a new game
// or a mismatch. With checkOnly it stops after the comparison and leaves the slots alone. Without
// it, a pending change empties the slots and asks for one again.
bool CheckLoadFile(NetSetupMenu& m, bool checkOnly) {
    const uint8_t* b = m.settings.data();
    if (!m.isHost) {
        // A joiner follows the host's block: whether it continues a game, which one, and
        // whether the slots are to be taken again.
        m.isLoadedGame = b[SetupBlock::kLoadedGame];
        m.loadFileNumber = b[SetupBlock::kFileNumber];
        m.loadFileType = b[SetupBlock::kLoadFileType];
        m.loadGameNumber = int32_t(uint32_t(b[SetupBlock::kGameNumber]) | (uint32_t(b[SetupBlock::kGameNumber + 1]) << 8) |
                                   (uint32_t(b[SetupBlock::kGameNumber + 2]) << 16) |
                                   (uint32_t(b[SetupBlock::kGameNumber + 3]) << 24));
        // The mark is taken out of the block once seen; left in, the next check would empty the
        // slots again.
        if (b[SetupBlock::kLoadChanged]) {
            m.loadFileChanged = 1;
            m.settings[SetupBlock::kLoadChanged] = 0;
        }
    }
    // A new game needs no file: each slot shows the player's own clan, and marks left from a
    // continued game are cleared.
    if (!m.isLoadedGame) {
        m.myClan = uint8_t(gSettings.getInt(kSettingPlayerClan));
        m.slotClan.fill(m.myClan);
        m.loadFileMismatch = 0;
        m.loadFileChanged = 0;
        return false;
    }
    // Without a pending change the last result is repeated, so the file is not read again and a
    // mismatch is not reported again at each redraw.
    if (!checkOnly && !m.loadFileChanged) return !m.loadFileMismatch;
    // The local file of the number must be the same game: a saved network game, else a
    // multiplayer scenario.
    SavedGameInfo info;
    // Read without applying the options, so comparing files does not change the settings. Having a
    // file of that number is not enough: the game number in it must match too.
    bool same = ReadSavedGameInfo(m.loadFileNumber, kFileTypeNetwork, &info, false) && info.gameNumber == m.loadGameNumber;
    if (!same)
        same = ReadSavedGameInfo(m.loadFileNumber, kFileTypeScenario, &info, false) && info.gameNumber == m.loadGameNumber;
    if (!same) {
        ShowMessage(kIncompatibleLoadFileText, 0, 1, 1, 0);
        m.loadFileMismatch = 1;
        // Takes back the permission to join, which disables the Join button; a seated player's
        // state is left as it is.
        if (m.joinState == 1) m.joinState = 0;
        m.loadFileChanged = 0;
        return false;
    }
    m.loadFileMismatch = 0;
    if (!m.isHost && m.joinState == 0 && m.chosenGame >= 0) m.joinState = 1;  // a chosen game can be joined again
    m.loadTeamNames = info.teamNames;
    if (checkOnly) return true;
    // Remembered before the slots are emptied, because mySlot becomes 255 there and the held slot
    // is the first candidate below.
    const int held = m.mySlot;
    if (m.loadFileChanged) {
        m.loadFileChanged = 0;
        for (int s = 0; s < kNetTeams; ++s) ClearSetupSlot(m, s);
        m.playerCount = 0;
        m.mySlot = 255;
    }
    for (int s = 0; s < kNetTeams; ++s) m.slotClan[size_t(s)] = info.teamClans[size_t(s)];
    int wanted = held < kNetTeams ? held : 0;
    // For a saved network game the team this machine played counts for more than the slot held so
    // far: holding slot 0 with team 2 marked in the local file asks for slot 2. A scenario keeps
    // the held slot.
    if (m.loadFileType == kFileTypeNetwork)
        for (int t = 0; t < kNetTeams; ++t)
            if (info.teamKinds[size_t(t)] == kTeamPlayedHere) {
                wanted = t;
                break;
            }
    TakeSetupSlot(m, wanted);
    return true;
}

void SetupGameRowClicked(NetSetupMenu& m, int row) {
    if (m.isHost) return;
    // The row is a place on the screen; the list turns it into the game shown there.
    JoinSetupGame(m, m.hostList.gameOfRow(row));
}

void FreeSetupMenuPictures(NetSetupMenu& m) {
    for (auto& f : m.fields) f.reset();
    for (auto& b : m.buttons) b.reset();
    // No field may stay active once the widgets are gone.
    m.activeField = kFieldNone;
}

void ResetJoinGameMenu(NetSetupMenu& m) {
    for (int s = 0; s < kNetTeams; ++s) ClearSetupSlot(m, s);
    m.joinState = 0;
    m.mySlot = 255;
    m.roomId = 0;
    m.myId = -1;
    m.selectedGame = -1;
    m.chosenGame = -1;
    m.view = 0;
    m.sessionListShown = 1;
    m.isLoadedGame = m.loadFileMismatch = m.loadFileChanged = 0;
    m.settings.fill(0);
    // Emptied a second time because the first round still ran as a continued game and put its team
    // names in angle brackets into the slots; now they become blank.
    for (int s = 0; s < kNetTeams; ++s) ClearSetupSlot(m, s);
    // Back to 1, in the room. Left at 2, it would make SetupMenuPass reset the menu on each pass.
    gLobbyState = 1;
    m.needsRefresh = 1;
}

void DrawSetupChatLines(NetSetupMenu& m, bool refresh) {
    if (!m.target || !m.target->pixels) return;
    const int previous = fontGetCurrent();
    fontSet(kListFont);
    const auto& lines = m.chatList.lines();
    // The list's offset chooses the first of six lines; drawing stops early when the history is
    // shorter.
    const int32_t first = m.chatList.offset();
    for (int i = 0; i < kChatLines; ++i) {
        const size_t at = size_t(first + i);
        if (at >= lines.size()) break;
        const char* t = lines[at].text.text();
        DrawTextInBox(m.target->pixels, m.target->pitch, t ? t : "", kChatX, kChatY + i * kChatLineH, kChatW,
                      kChatLineH, lines[at].colour, false, true);
    }
    fontSet(previous);
    if (refresh) windowRedraw();
}

void DrawSetupSlots(NetSetupMenu& m) {
    // A pending change of file empties the slots here, but only when the new state is a continued
    // game. Otherwise just the names of empty slots are renewed, as they depend on the loaded
    // file.
    if (m.loadFileChanged) {
        m.loadFileChanged = 0;
        if (m.isLoadedGame) {
            for (int s = 0; s < kNetTeams; ++s) ClearSetupSlot(m, s);
            m.playerCount = 0;
            m.mySlot = 255;
        }
    } else {
        for (int s = 0; s < kNetTeams; ++s)
            if (m.slotPlayer[size_t(s)] == 0) m.slotNames[size_t(s)] = emptySlotName(m, s);
    }
    const int previous = fontGetCurrent();
    fontSet(kListFont);
    // Slots can be clicked at the host, and at a joiner once seated.
    const bool roomOpen = m.isHost || m.joinState == 2;
    for (int s = 0; s < kNetTeams; ++s) {
        const int i = kSetupButtonFirstSlot + s;
        if (m.isLoadedGame && m.loadTeamNames[size_t(s)].empty()) {
            m.buttons[size_t(i)].reset();  // the continued game has no team here
            continue;
        }
        drawText(m, m.slotNames[size_t(s)].c_str(), kSlotNameBoxes[s], RoomBeige(), true);
        if (!m.buttons[size_t(i)]) CreateSetupMenuButton(m, i);
        Button* b = m.buttons[size_t(i)].get();
        if (!b) continue;
        // A taken or reserved slot is shown pressed and disabled, so it cannot be clicked away
        // from its holder.
        const bool held = m.slotPlayer[size_t(s)] != 0;
        b->setPressed(held);
        b->setEnabled(roomOpen && !held, true);
    }
    fontSet(previous);
    SetSetupMenuButton(m, kSetupButtonChat, true);
}

void RefreshSetupFields(NetSetupMenu& m) {
    const int previous = fontGetCurrent();
    fontSet(kFieldFont);
    for (int f = 0; f < 3; ++f) {
        drawText(m, kLabels[f], kLabelBoxes[f], RoomBeige(), false);
        const bool locked = fieldLocked(m, f);
        std::string shown = textOf(m, f);
        // The password is drawn as stars here as well, because an inactive field is plain text and
        // does not go through the masked widget.
        if (f == kFieldPassword) shown.assign(shown.size(), '*');
        if (m.activeField == f && m.fields[size_t(f)]) m.fields[size_t(f)]->draw(false);
        else drawText(m, shown.c_str(), kFieldBoxes[f], locked ? gColorLightCyan : gColorYellow, false);
        const int button = f == 0 ? kSetupButtonName : f == 1 ? kSetupButtonGameName : kSetupButtonPassword;
        // Enabling also creates the click area when it is missing; a locked field loses it and
        // turns cyan.
        SetSetupMenuButton(m, button, !locked);
    }
    // In a continued game the clans come from the file, so the choice is closed.
    SetSetupMenuButton(m, kSetupButtonClan, !m.isLoadedGame);
    fontSet(previous);
}

void UpdateSetupButtons(NetSetupMenu& m) {
    SetSetupMenuButton(m, kSetupButtonCancel, true);
    SetSetupMenuButton(m, kSetupButtonChatBack, true);
    SetSetupMenuButton(m, kSetupButtonChatForward, true);
    if (m.isHost) {
        SetSetupMenuButton(m, kSetupButtonStart, SetupCanStart(m));
        SetSetupMenuButton(m, kSetupButtonAnnounce, !m.announced);
        SetSetupMenuButton(m, kSetupButtonLoad, !m.announced && m.connectMode != kConnectIP);
        SetSetupMenuButton(m, kSetupButtonScenarios, !m.announced);
        SetSetupMenuButton(m, kSetupButtonOptions, true);
    } else {
        SetSetupMenuButton(m, kSetupButtonJoin, m.joinState == 1);
        SetSetupMenuButton(m, kSetupButtonList, true);
        // The graph is offered on an IP connection only, the options view once a game is selected.
        SetSetupMenuButton(m, kSetupButtonGraph, m.connectMode == kConnectIP);
        SetSetupMenuButton(m, kSetupButtonOptionsView, m.selectedGame >= 0);
        // The list takes the clicks on its rows (one way to a game, through the listed games).
        for (int r = 0; r < kSetupGameRows; ++r) SetSetupMenuButton(m, kSetupButtonFirstRow + r, false);
        // The three view buttons behave as one choice: the current one is down and the other two
        // are up.
        for (int v = 0; v < 3; ++v)
            if (m.buttons[size_t(kSetupButtonList + v)]) m.buttons[size_t(kSetupButtonList + v)]->setPressed(v == m.view);
    }
}

namespace {

/** The game-list area by menu and view. */
void drawArea(NetSetupMenu& m) {
    if (m.isHost) {
        m.hostList.setVisible(false);
        DrawSetupSummary(m);
        return;
    }
    // A seated joiner sees the summary in place of the list, because the search for a game is
    // over.
    const bool list = m.view == 0 && m.joinState != 2;
    if (!list) m.hostList.setVisible(false);
    if (m.view == 1) {
        DrawRatingGraph(m);
    } else if (!list) {
        if (m.joinState != 0 || m.selectedGame >= 0) DrawSetupSummary(m);
        else {
            // Without a joined or selected game there is nothing to summarise, so the slot and
            // chat buttons are switched off.
            for (int s = 0; s < kNetTeams; ++s) SetSetupMenuButton(m, kSetupButtonFirstSlot + s, false);
            SetSetupMenuButton(m, kSetupButtonChat, false);
        }
    } else {
        m.hostList.setVisible(true);
        m.hostList.fillRows();
        if (ListedGames().empty() && m.target && m.target->pixels)
            drawText(m, "Searching for hosts...", LabelBox{kListX, kListY, kListW, 20}, RoomGreen(), true);
    }
}

}  // namespace

void RefreshSetupMenu(NetSetupMenu& m) {
    // Fetched anew at each redraw, since a submenu may have used the screen in between. Without
    // pixels nothing is drawn.
    m.target = GetLayoutRegion(kRegionWholeScreen);
    if (!m.target || !m.target->pixels) return;
    // The full background covers whatever was there, so it has to come before all other drawing.
    DrawImageResource(m.isHost ? kHostPicture : kJoinPicture, m.target, m.target->pitch, false, 0, 0);
    {
        const int32_t w = kSetupAreaRight - kSetupAreaX + 1, h = kSetupAreaBottom - kSetupAreaY + 1;
        // The area's background is copied now, before the list, graph or summary is drawn over it.
        m.areaUnder.resize(size_t(w) * size_t(h));
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(&m.areaUnder[size_t(y) * size_t(w)], m.target->pixels + (kSetupAreaY + y) * m.target->pitch + kSetupAreaX,
                        sizeof(Pixel) * size_t(w));
    }
    const int previous = fontGetCurrent();
    fontSet(kTitleFont);
    DrawTextInBox(m.target->pixels, m.target->pitch, m.isHost ? "Host Game Menu" : "Join Game Menu", kTitleX, kTitleY,
                  kTitleW, kTitleH, RoomBeige(), true, true);
    fontSet(previous);
    // The fields take their background while it is still free of text; taken later, it would
    // contain the text they are meant to erase.
    for (auto& f : m.fields)
        if (f) f->saveBackground();
    RefreshSetupFields(m);
    drawArea(m);
    DrawSetupSlots(m);
    DrawSetupChatLines(m, false);
    // In a room: the picture of the game's world, scaled into its frame.
    if ((m.isHost && m.announced) || (!m.isHost && m.joinState == 2)) {
        // The frame's edges are inclusive: 0 to 153 and 0 to 121 for a picture of 154 by 122.
        const DrawTarget box{0, 0, kWorldPictureW - 1, kWorldPictureH - 1, m.target->pitch, m.target->window,
                             m.target->pixels};
        DrawImageResource(kWorldPictureBase + m.settings[SetupBlock::kWorld], &box, m.target->pitch, false,
                          kWorldPictureX, kWorldPictureY);
    }
    if (m.activeField == kFieldChat && m.fields[kFieldChat]) m.fields[kFieldChat]->draw(false);
    // The seat behind Start or Join while it can be used.
    const bool usable = m.isHost ? SetupCanStart(m) : m.joinState == 1;
    if (usable) DrawImageResource(kStartSeatPicture, m.target, m.target->pitch, false, kStartSeatX, kStartSeatY);
    // Comes after the pictures, because a button created here takes its disabled look from the
    // pixels then on the screen.
    UpdateSetupButtons(m);
    windowRedraw();
}

namespace {

void buildMenu(NetSetupMenu& m, bool host) {
    m.target = GetLayoutRegion(kRegionWholeScreen);
    m.isHost = host ? 1 : 0;
    m.startNow = m.joinState = 0;
    m.roomId = 0;
    m.needsRefresh = 0;
    m.leave = 0;
    m.playerCount = 0;
    m.mySlot = 255;
    m.loadFileMismatch = m.isLoadedGame = m.loadFileChanged = 0;
    m.chatColour = int16_t(RoomBeige());
    m.activeField = kFieldNone;
    m.maxPlayers = kNetTeams;
    m.selectedGame = -1;
    m.myClan = uint8_t(gSettings.getInt(kSettingPlayerClan));
    m.slotClan.fill(m.myClan);
    m.playerName = gOurCallback.playerName;
    setFieldText(m, kFieldPlayerName, m.playerName);
    if (host) {
        // A host's game is first named after the player; the name can be changed until the
        // announcement.
        m.gameName = m.playerName;
        setFieldText(m, kFieldGameName, m.gameName);
    }
    for (int s = 0; s < kNetTeams; ++s) ClearSetupSlot(m, s);
    for (int f = 0; f < 4; ++f) CreateSetupField(m, f);
    m.addChatLine("Type /? for more options", int16_t(RoomGreen()));
    if (host) {
        LoadSetupSettings(m, kStateNewGame);
        // The host gives itself a room id, which is also the id of the room; a joiner starts with
        // -1 until it is given one.
        m.myId = m.roomId = RMT_NewRoomId(m);
        fillBlock(m);
    } else {
        m.myId = -1;
        if (m.target) m.hostList.configure(*m.target, m);
    }
    RefreshSetupMenu(m);
    // Registered last, so the receiver does not see a half-built menu. Registering also clears the
    // chosen game.
    RMT_SetSetupMenu(&m);
}

bool runMenu(int32_t mode, bool host) {
    // Set before the menu exists; TakeSetupSlot's wait and the reset of the join menu depend on
    // the value 1.
    gLobbyState = 1;
    NetSetupMenu m;
    gSettings.setInt(kSettingGameFileType, kFileTypeNetwork);
    m.connectMode = mode;
    m.announced = 0;
    if (host) BuildHostGameMenu(m);
    else BuildJoinGameMenu(m);
    RMT_SetInSetupMenu(1);
    mouseShow();
    while (!m.leave) {
        int32_t code = inputPoll();
        SetupMenuPass(m, code);
        // Sleeps only when there was no input, so a run of keys is handled without delay.
        if (code == kInputNone) sysSleep(2);
    }
    mouseHide();
    RMT_SetInSetupMenu(0);
    FreeSetupMenuPictures(m);
    // The menu is a local of this function, so it is unregistered before the wait for the host's
    // start, which polls the network again.
    RMT_SetSetupMenu(nullptr);
    bool started = m.startNow != 0;
    if (started && host) {
        // The host's clock in seconds becomes the game's number and is sent to the others. Saved
        // games are later compared by such a number in CheckLoadFile.
        gGameNumber = int32_t(sysCalendarSeconds());
        RMT_SendGameNumber(gGameNumber);
    } else if (started) {
        // A joiner told to start still has to wait for the host's settings; if they fail to come,
        // this counts as not started.
        started = WaitForHostsStart();
    } else {
        RMT_ClosePort(kCloseRoom);
    }
    ClearMouseEvents();
    return started;
}

}  // namespace

bool WaitForHostsStart() {
    // The host's settings set the game's state; the wait ends also when the host or the link
    // is gone.
    const uint32_t began = GetTicks();
    while (gGameState == kGameStateLeaving) {
        RMT_Poll();
        // The local network has no link of its own to lose (its link flag stays down).
        const bool linkLost = gOurCallback.connectMode != kConnectIPX && !gOurCallback.linkUp;
        const bool hostGone = gOurCallback.hostPlayerId == kNoPlayer || linkLost ||
                              gOurCallback.departed.count(gOurCallback.hostPlayerId) != 0;
        // The wait ends on Esc, on the loss of the host or the link, or after 30 seconds. The room
        // is closed in these cases, so the caller must not close it again for this reason alone.
        if (inputPoll() == kKeyEsc || hostGone || TicksSince(began) > kHostStateWaitMs) {
            RMT_ClosePort(kCloseRoom);
            return false;
        }
        sysSleep(2);
    }
    return true;
}

void BuildHostGameMenu(NetSetupMenu& m) { buildMenu(m, true); }
void BuildJoinGameMenu(NetSetupMenu& m) { buildMenu(m, false); }

void SetupMenuHandleCode(NetSetupMenu& m, int32_t code) {
    // Esc is Cancel's key before any field sees it.
    if (code == kKeyEsc && !m.startNow && gLobbyState != 3) code = kCodeBase + kSetupButtonCancel;
    // The active field takes the code first.
    if (m.activeField != kFieldNone && m.fields[size_t(m.activeField)]) {
        // A click on a field's own button belongs to the field and must not commit it. At the
        // host, while one of the three upper fields is active, this covers the buttons of all
        // three.
        const bool ownCode = (m.activeField == kFieldChat && (code == kCodeBase + kSetupButtonChat ||
                                                              code == kPressCodeBase + kSetupButtonChat)) ||
                             (m.activeField != kFieldChat && (code == kCodeBase + kSetupButtonName ||
                                                              (m.isHost && (code == kCodeBase + kSetupButtonGameName ||
                                                                            code == kCodeBase + kSetupButtonPassword))));
        if (code == kInputNone || ownCode) {
            m.fields[size_t(m.activeField)]->handleKey(code);
            return;
        }
        // Keys go to the field first. Enter, and Esc when it was not turned into Cancel above,
        // finish the entry; a key the field does not take falls through to the scrolling keys.
        if (code < kCodeBase && m.fields[size_t(m.activeField)]->handleKey(code)) {
            if (code == kKeyEnter || code == kKeyEsc) {
                CommitSetupField(m);
                RefreshSetupMenu(m);
            }
            return;
        }
        // A button or an unused key ends the entry first, so the button's handler works with the
        // stored text. The code is then handled as usual.
        CommitSetupField(m);
    }
    if (code == kKeyPageUp || code == kKeyPageDown) {
        // A page is 6 lines for the host and 5 for a joiner.
        m.chatList.scrollBy((code == kKeyPageUp ? -1 : 1) * (m.isHost ? 6 : 5));
        RefreshSetupMenu(m);
        return;
    }
    if (code == kKeyUp || code == kKeyDown) {
        m.chatList.scrollBy(code == kKeyUp ? -1 : 1);
        RefreshSetupMenu(m);
        return;
    }
    // Once the start is set, the next code that gets this far closes the menu and no longer
    // reaches a button.
    if (m.startNow) {
        m.leave = 1;
        return;
    }
    if (gLobbyState == 3) return;
    if (code == kKeyEsc) code = kCodeBase + kSetupButtonCancel;
    if (code >= kPressCodeBase && code < kPressCodeBase + 32) {
        const int i = code - kPressCodeBase;
        if (m.buttons[size_t(i)]) m.buttons[size_t(i)]->playSound();
        return;
    }
    if (code >= kCodeBase && code < kCodeBase + 32) {
        const int i = code - kCodeBase;
        // A slot button has no press code that would play its sound above, so the sound is played
        // with its action.
        if (isSlotButton(i) && m.buttons[size_t(i)]) m.buttons[size_t(i)]->playSound();
        onButton(m, i);
        // No redraw is asked for once the menu is closing.
        if (!m.leave) m.needsRefresh = 1;
    }
}

void SetupMenuPass(NetSetupMenu& m, int32_t code) {
    RMT_Poll();
    // Refreshing the list stops once the joiner is seated.
    if (!m.isHost && m.joinState != 2 && TicksSince(m.lastListRefresh) >= kListRefreshMs) {
        m.lastListRefresh = GetTicks();
        RMT_RefreshSessionList();
    }
    // The poll stands first in the condition so that it runs on each pass, even when a redraw is
    // already due.
    if (RMT_PollInMenu() || m.needsRefresh) {
        m.needsRefresh = 0;
        // Before the redraw, because it can empty slots and change which game is shown.
        CheckLoadFile(m, false);
        RefreshSetupMenu(m);
    }
    // The joiner's list and graph take the mouse's button events.
    if (!m.isHost && m.view == 1) SetupGraphClicked(m);
    else if (!m.isHost && m.hostList.visible() && m.view == 0 && m.joinState != 2) m.hostList.handleMouseEvent();
    SetupMenuHandleCode(m, code);
    // Catches a start that came in with this pass's poll and not from a button.
    if (m.startNow) m.leave = 1;
    // Chat takes the keyboard whenever no other field has it, so typing goes to the room without a
    // click.
    if (m.activeField == kFieldNone && !m.leave) activateField(m, kFieldChat);
    // The room was closed or refused the player: the join menu starts over and stays open.
    if (!m.isHost && gLobbyState == 2) ResetJoinGameMenu(m);
}

bool RunHostGameMenu(int32_t mode) { return runMenu(mode, true); }
bool RunJoinGameMenu(int32_t mode) { return runMenu(mode, false); }

bool StartNetworkGame(int32_t mode, bool host) {
    mouseHide();
    if (mode == kConnectIPX) {
        RMT_Connect(kConnectIPX);
        // Without a transport there is no menu at all, and the return value says that no game was
        // played.
        if (!gOurCallback.transportEnabled) {
            ShowMessage("connection lost", 0, 1, 1, 0);
            return false;
        }
        for (int team = kTeamSlotCount - 1; team >= 0; --team) InitTeamCatalogue(team);
    }
    bool played = false;
    for (;;) {
        // Each round starts with empty counters and no deferred messages from the game before.
        RMT_ResetSession();
        if (host) {
            gRemotePlay = RunHostGameMenu(mode) ? 1 : 0;
            // The resource levels are applied before the settings go out. Both steps also run when
            // the host cancelled the menu.
            ApplyResourceLevels();
            RMT_SendSettings();
        } else {
            gRemotePlay = RunJoinGameMenu(mode) ? 1 : 0;
        }
        // The menu's outcome is kept before PlayGame runs, so a change of gRemotePlay during the
        // game cannot alter whether another round follows.
        const bool last = !gRemotePlay;
        if (gRemotePlay) {
            // gGameState holds 6 or 11 here and is passed as the mode. It is set to leaving
            // afterwards, the state WaitForHostsStart takes to mean that the host's settings have
            // not come yet.
            PlayGame(gGameState);
            gGameState = kGameStateLeaving;
            played = true;
        }
        // With the transport still up, the room is closed and the teams are reset, and the menu
        // opens again for another game; a cancelled menu ends the loop here. A lost transport is
        // reported and the link itself is closed.
        if (gOurCallback.transportEnabled) {
            RMT_ClosePort(kCloseRoom);
            ResetTeams();
            for (int team = kTeamSlotCount - 1; team >= 0; --team) InitTeamCatalogue(team);
            if (last) break;
        } else {
            ShowMessage("connection lost", 0, 1, 1, 0);
            RMT_ClosePort(kCloseLink);
            break;
        }
    }
    gLobbyState = 0;
    return played;
}
