/** @file chatmenu.h The chat menu of a network game: a modal window over the map view where
 *  the player writes one line to the opponents whose toggles are down, resigns or proposes
 *  a draw. The network game keeps running while it is open (a full game tick every pass).
 *  The game screen opens it through RunChatMenu. Main thread. */
#pragma once
#include <cstdint>
#include <memory>

#include "ui/button.h"
#include "ui/modalloop.h"
#include "ui/sessionlinks.h"
#include "ui/textentry.h"
#include "ui/window.h"

/** The teams with a toggle, one per player team. */
constexpr int kChatTeams = 6;
/** Which toggles were down at the last Send; they preset the toggles the next time. */
extern uint8_t gChatRecipients[kChatTeams];

/** Resources and codes of the menu. */
constexpr int32_t kChatMenuPicture = 3355;
constexpr int kChatMenuRegion = 94;
constexpr int32_t kChatCodeSend = 13;
constexpr int32_t kChatCodeCancel = 27;
constexpr int32_t kChatCodePause = 281;
constexpr int32_t kChatCodeResign = 1001;
constexpr int32_t kChatCodeDraw = 1002;
constexpr int32_t kChatCodeFirstTeam = 1003;  ///< team t's toggle: 1003 + t
constexpr int kChatTextCapacity = 60;

class ChatMenu : public Window {
public:
    /** Opens the menu for the sending team (see the source for its parts). */
    explicit ChatMenu(int16_t senderTeam);
    /** Deletes the buttons and the entry, runs one game tick, closes the window. */
    ~ChatMenu() override;
    /** One input code (every code of the loop, -1 and -2 too); always true. */
    bool handleKey(int32_t code);
    /** The names of the remote teams, lit while their toggle is down. */
    void drawTeamNames();

    bool closed() const { return fClose; }
    bool resigned() const { return fResigned; }
    /** Whether team t's toggle is down. */
    bool toggleDown(int team) const;
    const Button* teamToggle(int team) const { return fToggles[team].get(); }
    const TextEntryField* entry() const { return fEntry.get(); }

private:
    void send();

    bool fClose = false;
    std::unique_ptr<Button> fCancel, fSend, fResign, fDraw;
    std::unique_ptr<Button> fToggles[kChatTeams];
    std::unique_ptr<TextEntryField> fEntry;
    char fText[kChatTextCapacity] = {};
    int16_t fSender;
    PressSoundGuard fSoundGuard;
    bool fResigned = false;
};

/** Runs the chat menu for the team until it closes; a confirmed resignation then leaves
 *  the network game and loses it. */
void RunChatMenu(int16_t senderTeam);

// What the chat menu asks of the layers above it; they implement these.
/** Sends the chat text from the sender to the destination team (multiplayer). */
void RMT_SendChat(int senderTeam, int destinationTeam, const char* text);
/** Asks every other player for a draw and votes for it (multiplayer). */
void RMT_RequestDraw();
/** The team leaves the network game, resigning when asked (multiplayer). */
void RMT_LeaveGame(int team, int resign);
/** The local team has lost; with stamp the time is noted (game session). */
void SetGameLost(bool stamp);
