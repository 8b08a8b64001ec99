/** @file lobbyserver.h The test lobby server: on one network instance it serves the
 *  directory session "QuorumFinder7" with its player "Root Server", answers the logon,
 *  account-creation and list lines from its account file, announces its own server record,
 *  serves its clients' chat channels and game sessions (the network object does that; the
 *  channels' chat lines, which go to the channel's host, it passes on to the channel's
 *  members), and takes their log, rank, begin and end lines. Passwords are kept only as salted digests and
 *  shown only as asterisks. */
#pragma once
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "net/netimp.h"
#include "tools/lobbyserver/accounts.h"

/** One line a client sent: its first word and the rest after one blank. */
struct LobbyLine {
    std::string verb;
    std::string rest;
};
/** Longest line taken: the library's account lines are at most 460 characters. */
constexpr int32_t kLobbyMaxLine = 460;
/** False for what is not a line: empty, too long, or holding a zero byte or a line break. */
bool LobbyReadLine(const uint8_t* data, int32_t length, LobbyLine* line);
/** The line as it may be shown: the password words replaced by asterisks. */
std::string LobbyMaskLine(const LobbyLine& line);

class LobbyServer : public tNetCallback {
public:
    /** The instance must be initialised with its "IP" transport enabled. Announced is the
     *  IPv4 address and port (network byte order) clients connect to. */
    LobbyServer(tNetImp& net, LobbyAccounts& accounts, FILE* out, uint32_t announcedIp, uint16_t announcedPort);
    /** Creates the directory session: 0 or the network's status. */
    int32_t start();
    /** Answers every line waiting. */
    void poll();
    /** Seconds since 1970, for revocations (tests set their own). */
    std::function<int64_t()> clock = [] { return int64_t(std::time(nullptr)); };
    int32_t directory() const { return fDirectory; }
    int32_t linesRefused() const { return fRefused; }
    /** Chat lines passed on to a channel's members. */
    int32_t chatLinesRelayed() const { return fRelayed; }

    void mOnPlayerEvent(int32_t event, tPlayer* player) override;
    void mOnSessionEvent(int32_t, iString, int32_t, int32_t) override {}
    void mOnConnectionStatus(int32_t) override {}

private:
    void handle(int32_t kind, int32_t session, int32_t from, const LobbyLine& line);
    /** A chat line a member of a served channel sent to the channel's host: the same bytes to
     *  every member, the sender too, or for a line to one member (a whisper) to that member
     *  only (false when the sender or the addressee is no member of it). */
    bool relayChat(int32_t session, int32_t to, int32_t from, const uint8_t* data, int32_t length);
    std::string logon(const std::string& name, const std::string& rest, bool create);
    /** The account named by "app name password[ text]" when its password matches. */
    LobbyAccount* accountLine(const std::string& name, const std::string& rest, std::string* text);
    void answer(int32_t session, int32_t to, const std::string& text);
    /** The name of a member that left the session since the last poll ended (none: null). */
    const std::string* departedName(int32_t session, int32_t id) const;
    void save();

    tNetImp& fNet;
    LobbyAccounts& fAccounts;
    FILE* fOut;
    uint32_t fIp;
    uint16_t fPort;
    int32_t fDirectory = 0;
    int32_t fRootId = 0;
    int32_t fRefused = 0;
    int32_t fRelayed = 0;
    /** Members that left a session, by session handle and player id, while lines they sent
     *  before leaving may still wait to be read. */
    std::map<std::pair<int32_t, int32_t>, std::string> fDeparted;
};
