// The chat menu's parts: the background picture centred in the map view; Cancel, Send,
// Resign and Draw along the bottom; one toggle per team, which only a remote team's toggle
// makes live (its codes 1003 + team); the 60-character entry line; the remote teams' names
// beside their toggles.
//
// ChatMenu::handleKey:
// - plain codes (1 to 0x6FFF) re-arm the press sound;
// - Send (13): the text is stored, sent to every team whose toggle is down (those toggles
//   remembered for next time), logged, and the menu closes as on Cancel;
// - Cancel (27): editing stops, the menu closes;
// - the pause key pauses the game unless it is paused;
// - Resign and Draw ask first; outside a network game they only close the menu;
// - a toggle sounds and relights the names;
// - any other code below 0x7000 goes to the entry line;
// - the first press code after a plain key sounds its button.
#include "ui/chatmenu.h"

#include <cstring>

#include "VRK/button.h"
#include "VRK/font.h"
#include "VRK/window.h"
#include "core/colortables.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "ui/cursors.h"
#include "ui/messagebox.h"
#include "ui/messagelog.h"
#include "ui/textdraw.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/teams.h"

uint8_t gChatRecipients[kChatTeams] = {};

namespace {

constexpr int kChatFont = 5;
constexpr int32_t kToggleSound = 3265;
constexpr int32_t kSendSound = 3240;
constexpr int32_t kCancelSound = 3238;
constexpr int32_t kAnswerSound = 3232;
constexpr uint32_t kToggleFlags = 1;
constexpr int32_t kButtonMargin = 2;
constexpr int32_t kPressCodeLimit = 0x7000;

/** The pictures (up, down) and place of each toggle, team 0 to 5. */
struct TogglePlace {
    int32_t up, down;
    int16_t x, y;
};
constexpr TogglePlace kToggles[kChatTeams] = {
    {1210, 1211, 14, 15}, {1212, 1213, 223, 15}, {1214, 1215, 14, 45},
    {1216, 1217, 223, 45}, {1218, 1219, 14, 74}, {1220, 1221, 223, 74},
};

/** The entry line and the team-name boxes. */
constexpr int32_t kEntryX = 16, kEntryY = 113, kEntryWidth = 395, kEntryHeight = 12;
constexpr int32_t kNameWidth = 128, kNameHeight = 12, kNameEvenX = 59, kNameOddX = 266;
constexpr int32_t kNameTop = 22, kNameRowStep = 29;
constexpr int kTeamNameLength = 30;

Pixel normalColour() { return gColorText; }
Pixel highlightColour() { return gColorYellow; }
Pixel entryColour() { return gColorWhite; }

bool isRemoteTeam(int team) { return gTeams[team].kind == kTeamRemoteHuman; }

std::unique_ptr<Button> makeButton(int32_t up, int32_t down, int16_t x, int16_t y, const char* caption,
                                   int32_t pressCode, int32_t releaseCode, int32_t sound) {
    auto button = std::make_unique<Button>(up, down, x, y);
    button->setCodes(pressCode, releaseCode);
    button->setSound(sound);
    if (caption)
        button->drawCaption(caption, kButtonMargin, kButtonMargin, gCaptionBlue, gCaptionGold, gCaptionGrey,
                            gCaptionGrey);
    return button;
}

}  // namespace

ChatMenu::ChatMenu(int16_t senderTeam) : Window(kChatMenuPicture, kChatMenuRegion), fSender(senderTeam) {
    SetCursorShape(kCursorPointer);
    fontSet(kChatFont);
    setFlags(kDialogWindowFlags);
    open(false);
    fCancel = makeButton(1222, 1223, 24, 137, "Cancel", kPressCodeBase + kChatCodeCancel, kChatCodeCancel, kCancelSound);
    fSend = makeButton(1228, 1229, 321, 137, "Send", kPressCodeBase + kChatCodeSend, kChatCodeSend, kSendSound);
    fResign = makeButton(1224, 1225, 123, 137, "Resign", kPressCodeBase + kChatCodeResign, kChatCodeResign, kAnswerSound);
    fDraw = makeButton(1226, 1227, 221, 137, "Draw", kPressCodeBase + kChatCodeDraw, kChatCodeDraw, kAnswerSound);
    for (int team = 0; team < kChatTeams; ++team) {
        const TogglePlace& p = kToggles[team];
        fToggles[team] = std::make_unique<Button>(p.up, p.down, p.x, p.y);
        if (!isRemoteTeam(team)) continue;
        fToggles[team]->setCodes(kChatCodeFirstTeam + team, kChatCodeFirstTeam + team);
        fToggles[team]->setFlags(kToggleFlags);
        fToggles[team]->setSound(kToggleSound);
    }
    for (Button* b : {fCancel.get(), fSend.get(), fResign.get(), fDraw.get()}) b->create(fLibraryWindow);
    for (int team = 0; team < kChatTeams; ++team) {
        fToggles[team]->create(fLibraryWindow);
        if (isRemoteTeam(team) && gChatRecipients[team]) fToggles[team]->setPressed(true);
    }
    // The entry line; its mode is the plain one (any text).
    DrawTarget own;
    getDrawTarget(&own);
    fEntry = std::make_unique<TextEntryField>(own, fText, int16_t(kChatTextCapacity), kEntryX, kEntryY, kEntryWidth,
                                              kEntryHeight, entryColour(), int16_t(kChatFont));
    fEntry->setMode(0);
    fEntry->saveBackground();
    fText[0] = 0;
    fEntry->setText(fText);
    fEntry->draw(true);
    fEntry->activate();
    drawTeamNames();
}

ChatMenu::~ChatMenu() {
    fCancel.reset();
    fSend.reset();
    fResign.reset();
    fDraw.reset();
    for (auto& toggle : fToggles) toggle.reset();
    fEntry.reset();
    GameTick(1);
}

bool ChatMenu::toggleDown(int team) const {
    if (team < 0 || team >= kChatTeams || !isRemoteTeam(team) || !fToggles[team]) return false;
    const int32_t id = fToggles[team]->libraryId();
    return id > 0 ? buttonIsDown(id) != 0 : fToggles[team]->pressed();
}

void ChatMenu::drawTeamNames() {
    fontSet(kChatFont);
    DrawTarget own;
    getDrawTarget(&own);
    if (!own.pixels) return;
    for (int team = 0; team < kChatTeams; ++team) {
        if (!isRemoteTeam(team)) continue;
        char name[kTeamNameLength + 1] = {};
        gSettings.getText(kSettingRedTeamName + team, name, sizeof name);
        const int32_t x = team % 2 == 0 ? kNameEvenX : kNameOddX;
        const int32_t y = kNameTop + kNameRowStep * (team / 2);
        DrawTextInBox(own.pixels, own.pitch, name, x, y, kNameWidth, kNameHeight,
                      toggleDown(team) ? highlightColour() : normalColour(), true, true);
    }
    if (fLibraryWindow > 0) windowDraw(fLibraryWindow);
}

void ChatMenu::send() {
    fEntry->storeText();
    for (int team = 0; team < kChatTeams; ++team) {
        const bool down = toggleDown(team);
        gChatRecipients[team] = down ? 1 : 0;
        if (down) RMT_SendChat(fSender, team, fText);
    }
    LogMessage(fText, kLogSoundChat);
}

bool ChatMenu::handleKey(int32_t code) {
    const bool soundPress = fSoundGuard.shouldSound(code);
    switch (code) {
    case kChatCodeSend:
        send();
        [[fallthrough]];
    case kChatCodeCancel:
        fEntry->deactivate();
        fClose = true;
        return true;
    case kChatCodePause:
        if (!gGamePaused) PauseGame(gLocalTeam);
        return true;
    case kChatCodeResign:
        if (!AskOkCancel("Do you wish to resign this game?", false)) return true;
        if (gRemotePlay) fResigned = true;
        fClose = true;
        return true;
    case kChatCodeDraw:
        if (!AskOkCancel("Do you wish to request a draw?", false)) return true;
        if (gRemotePlay) RMT_RequestDraw();
        fClose = true;
        return true;
    default: break;
    }
    if (code >= kChatCodeFirstTeam && code < kChatCodeFirstTeam + kChatTeams) {
        fToggles[code - kChatCodeFirstTeam]->playSound();
        drawTeamNames();
        return true;
    }
    if (code < kPressCodeLimit) {
        fEntry->handleKey(code);
        return true;
    }
    if (!soundPress) return true;
    for (Button* b : {fSend.get(), fCancel.get(), fResign.get(), fDraw.get()})
        if (code == b->pressCode()) b->playSound();
    return true;
}

void RunChatMenu(int16_t senderTeam) {
    bool resigned = false;
    {
        ChatMenu menu(senderTeam);
        RunModalLoop(kModalChat, [&menu](int32_t code, ModalLoop&) {
            menu.handleKey(code);
            return !menu.closed();
        });
        resigned = menu.resigned();
    }
    if (!resigned) return;
    RMT_LeaveGame(gLocalTeam, 1);
    SetGameLost(false);
    CheckGameOver(0, 0, 0);
}
