/** @file setupmenu.h The set-up menus of a network game: the Host Game Menu, in which the
 *  host names, sets and announces the game and starts it, and the Join Game Menu, in which a
 *  player finds a game in the list and joins it; both hold the room's six slots, its chat
 *  and the chat commands. StartNetworkGame runs them and the games they start one after
 *  another. The room's messages (multiplayer/setuproom.h) write the open menu's fields and
 *  mark it for a redraw. Main thread. */
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "multiplayer/remotestate.h"
#include "multiplayer/setupviews.h"
#include "ui/button.h"
#include "ui/chatcommand.h"
#include "ui/scrolllist.h"
#include "ui/textentry.h"

/** The menus' button slots (32 used) and the field indexes. */
constexpr int kSetupButtonSlots = 33;
constexpr int kSetupButtonName = 0, kSetupButtonClan = 1, kSetupButtonGameName = 2, kSetupButtonPassword = 3,
              kSetupButtonFirstRow = 4, kSetupButtonLoad = 12, kSetupButtonMaps = 13, kSetupButtonScenarios = 14,
              kSetupButtonFirstSlot = 15, kSetupButtonChat = 21, kSetupButtonOptions = 22, kSetupButtonList = 23,
              kSetupButtonGraph = 24, kSetupButtonOptionsView = 25, kSetupButtonCancel = 26, kSetupButtonJoin = 27,
              kSetupButtonStart = 28, kSetupButtonAnnounce = 29, kSetupButtonChatBack = 30,
              kSetupButtonChatForward = 31;
constexpr int kSetupGameRows = 8;
enum SetupField { kFieldPlayerName = 0, kFieldGameName = 1, kFieldPassword = 2, kFieldChat = 3, kFieldNone = -1 };

/** One row of the button table. */
struct SetupButtonRow {
    int16_t left, top, right, bottom;  ///< right -1: a picture row (the picture's size)
    int32_t hostPicture, joinPicture;  ///< -1: an invisible rectangle button
    const char* caption;
    int32_t hotKey;
    int32_t sound;
};
extern const SetupButtonRow gSetupButtonRows[32];

class NetSetupMenu : public MultiSetupMenu, public TChatCommand {
public:
    NetSetupMenu();
    ~NetSetupMenu() override;

    void addChatLine(const std::string& text, int16_t colour) override;
    void resetJoinMenu() override;
    void clearSlot(int slot) override;

    // The chat commands.
    bool printLine(const char* text, uint16_t colour);
    bool setColor(uint16_t colour) override;
    bool setHistoryLimit(int32_t lines) override;
    bool clearHistory() override;
    bool whisper(const char* player, const char* text) override;
    bool showHelp() override;
    bool showVersion() override;
    bool unknownCommand(const char* line) override;
    bool banPlayer(const char* player) override;
    bool setPlayerLimit(int32_t limit) override;

    int32_t lastCode = 0;
    uint8_t sessionListShown = 1;
    int32_t selectedGame = -1;
    uint8_t myClan = 0;
    uint8_t loadFileMismatch = 0;
    uint8_t isLoadedGame = 0;
    uint8_t loadFileChanged = 0;
    int32_t view = 0;
    std::string mapName;
    std::array<int16_t, kNetTeams> slotClan{};
    /** The continued game's load file: the team names it holds, its number, type and game
     *  number. */
    std::array<std::string, kNetTeams> loadTeamNames;
    uint8_t loadFileNumber = 0;
    int32_t loadFileType = 4;
    int32_t loadGameNumber = 0;
    /** The Graph view's dots and the Join Game Menu's list of games. */
    std::vector<GraphDot> graphDots;
    THostScrollList hostList;
    /** The window's pixels under the game-list area, captured as the menu is built. */
    std::vector<Pixel> areaUnder;
    TScrollList chatList{65, true};
    std::array<std::unique_ptr<Button>, kSetupButtonSlots> buttons;
    std::array<std::unique_ptr<TextEntryField>, 4> fields;
    std::array<std::array<char, 121>, 4> fieldText{};
    int activeField = kFieldNone;
    DrawTarget* target = nullptr;
    uint32_t lastListRefresh = 0;
};

/** Runs the set-up menus and their games until the player leaves or the connection goes;
 *  true when at least one game was played. */
bool StartNetworkGame(int32_t mode, bool host);
/** The two menus: true when the game starts (the caller stores it in gRemotePlay). */
bool RunHostGameMenu(int32_t mode);
bool RunJoinGameMenu(int32_t mode);

void BuildHostGameMenu(NetSetupMenu& m);
void BuildJoinGameMenu(NetSetupMenu& m);
void ResetJoinGameMenu(NetSetupMenu& m);
void CreateSetupMenuButton(NetSetupMenu& m, int index);
/** On: created if missing and enabled; off: disabled. */
void SetSetupMenuButton(NetSetupMenu& m, int index, bool on);
void CreateSetupField(NetSetupMenu& m, int field);
void CommitSetupField(NetSetupMenu& m);
void RefreshSetupMenu(NetSetupMenu& m);
void RefreshSetupFields(NetSetupMenu& m);
void UpdateSetupButtons(NetSetupMenu& m);
void DrawSetupSlots(NetSetupMenu& m);
void ClearSetupSlot(NetSetupMenu& m, int slot);
void DrawSetupChatLines(NetSetupMenu& m, bool refresh);
void LoadSetupSettings(NetSetupMenu& m, int32_t state);
void TakeSetupSlot(NetSetupMenu& m, int wanted);
void SetupSlotClicked(NetSetupMenu& m, int slot);
bool CheckLoadFile(NetSetupMenu& m, bool checkOnly);
void SetupGameRowClicked(NetSetupMenu& m, int row);
void FreeSetupMenuPictures(NetSetupMenu& m);
/** Whether the host may start: it holds a slot, two players are in the room and every held
 *  slot is ready. */
bool SetupCanStart(const NetSetupMenu& m);
/** The host takes the saved game or multiplayer scenario of the number as the game to
 *  continue: its settings, team names and clans, a slot; false when it cannot be read. */
bool TakeSetupLoadFile(NetSetupMenu& m, int number, int type);
/** A joiner's wait, once the host started, for the host's settings to set the game's
 *  state: false (the room left) on Esc, when the host or the link is gone, or after 30 s. */
bool WaitForHostsStart();
/** Handles one input code as the menus' loop does (tests drive the menus with it). */
void SetupMenuHandleCode(NetSetupMenu& m, int32_t code);
/** One pass of the menus' loop with the code (-1 none). */
void SetupMenuPass(NetSetupMenu& m, int32_t code);
