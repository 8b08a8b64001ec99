/** @file recordingnet.h A network object that only records: the test double at the bottom
 *  of the multiplayer layer for the programs that test its callers (the world, the
 *  interface, the menus). Every user message the game sends is kept with its kind, delivery,
 *  session, addressee and sender; every ask for a received message is counted and answered
 *  from the messages a test hands in; every other operation succeeds doing nothing.
 *  RecordingNetScope makes it the game's network object while it lives. */
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "net/net.h"

/** A game message built for a test: type, id (unit or team), payload length, then the
 *  payload values as the game writes them (little-endian). */
struct TestMessage {
    std::vector<uint8_t> bytes;
    TestMessage(int type, int id) { bytes = {uint8_t(type), uint8_t(id), uint8_t(uint32_t(id) >> 8), 0, 0}; }
    TestMessage& u8(uint32_t x) {
        bytes.push_back(uint8_t(x));
        return fix();
    }
    TestMessage& i16(int32_t x) { return u8(uint32_t(x)).u8(uint32_t(x) >> 8); }
    TestMessage& i32(int32_t x) { return i16(int16_t(x & 0xFFFF)).i16(int16_t(uint32_t(x) >> 16)); }

private:
    TestMessage& fix() {
        const size_t n = bytes.size() - 5;
        bytes[3] = uint8_t(n);
        bytes[4] = uint8_t(n >> 8);
        return *this;
    }
};

class RecordingNet : public tNet {
public:
    /** A user message the game sent (or one a test hands in for it to receive). */
    struct Message {
        int32_t kind = 0, delivery = 2, session = 0, to = 0, from = 0;
        std::vector<uint8_t> bytes;
        /** The game message's type, its id (unit or team), its payload. */
        int type() const { return bytes.empty() ? -1 : bytes[0]; }
        int id() const { return bytes.size() < 3 ? -1 : bytes[1] | (bytes[2] << 8); }
        std::vector<uint8_t> payload() const {
            return bytes.size() <= 5 ? std::vector<uint8_t>() : std::vector<uint8_t>(bytes.begin() + 5, bytes.end());
        }
        /** The payload's byte, 16-bit and 32-bit value at the offset (little-endian, as the
         *  game writes them); -1 past the end. */
        int u8(size_t at) const { return at + 5 < bytes.size() ? bytes[at + 5] : -1; }
        int i16(size_t at) const { return at + 6 < bytes.size() ? int16_t(bytes[at + 5] | (bytes[at + 6] << 8)) : -1; }
        int32_t i32(size_t at) const {
            return at + 8 < bytes.size() ? int32_t(uint32_t(uint16_t(i16(at))) | (uint32_t(i16(at + 2)) << 16)) : -1;
        }
    };

    std::vector<Message> sent;
    /** Messages the game takes, oldest first, each time it asks for one. */
    std::deque<Message> incoming;
    /** Asks for a received message: each poll of the game's network asks at least once. */
    int receives = 0;
    /** What went to the lobby server and the session's description: "rank <player> <text>",
     *  "begin <1 or 0>", "log <text>", "update <game flags>". */
    std::vector<std::string> lines;
    /** The local player's account text and games begun and ended, as the lobby server last
     *  told them. */
    std::string account;
    int32_t gamesBegun = 0, gamesEnded = 0;
    int32_t myId = 1;
    /** Runs at each ask for a received message, before it is answered (null: nothing): what
     *  a test lets arrive in the meantime, or what the messages of a room or peer not
     *  modelled here would do to the game. */
    std::function<void()> onReceive;

    /** The types of the messages sent, in order. */
    std::vector<int> types() const {
        std::vector<int> all;
        for (const Message& m : sent) all.push_back(m.type());
        return all;
    }
    /** How many messages of the type were sent. */
    int count(int type) const {
        int n = 0;
        for (const Message& m : sent) n += m.type() == type;
        return n;
    }
    /** Hands a game message to the game: it takes it at its next receive. */
    void deliver(const std::vector<uint8_t>& bytes, int32_t from = 2, int32_t kind = 0) {
        Message m;
        m.kind = kind;
        m.from = from;
        m.to = myId;
        m.bytes = bytes;
        incoming.push_back(m);
    }

    int32_t mSend(int32_t kind, int32_t delivery, int32_t session, int32_t to, int32_t from, const uint8_t* data,
                  int32_t length) override {
        Message m{kind, delivery, session, to, from, {}};
        if (data && length > 0) m.bytes.assign(data, data + length);
        sent.push_back(std::move(m));
        return 0;
    }
    int32_t mReceive(int32_t* kind, int32_t* session, int32_t* to, int32_t* from, uint8_t* buffer,
                     int32_t bufferSize, int32_t* length) override {
        ++receives;
        if (onReceive) onReceive();
        *length = 0;
        if (incoming.empty()) return 0;
        const Message& m = incoming.front();
        if (int32_t(m.bytes.size()) > bufferSize) return 1025;
        *kind = m.kind;
        *session = m.session;
        *to = m.to;
        *from = m.from;
        for (size_t i = 0; i < m.bytes.size(); ++i) buffer[i] = m.bytes[i];
        *length = int32_t(m.bytes.size());
        incoming.pop_front();
        return 0;
    }
    int32_t mService(uint32_t) override { return 0; }
    int32_t mGetMyPlayerId() override { return myId; }

    int32_t mEnumerateServers(std::vector<iString>*, const iString&) override { return 0; }
    int32_t mConnectServer(const iString&, const iString&) override { return 0; }
    int32_t mDisconnectServer() override { return 0; }
    int32_t mAnnounceServer(int32_t, int32_t, int32_t, const tPlayer&) override { return 0; }
    int32_t mEnumerateLobbies(int32_t, std::vector<tSession*>*, int32_t) override { return 0; }
    int32_t mCreateLobby(const iString&, int32_t, const iString&, int32_t) override { return 0; }
    int32_t mJoinLobby(int32_t, int32_t, const iString&) override { return 0; }
    int32_t mReserved8(int32_t, int32_t) override { return 1; }
    int32_t mLeaveLobby(int32_t) override { return 0; }
    int32_t mEnumerateSessions(int32_t, std::vector<tSession*>*, int32_t) override { return 0; }
    int32_t mCreateSession(const iString&, int32_t, const iString&, int32_t, const uint8_t*, int32_t) override {
        return 0;
    }
    int32_t mJoinSession(int32_t, int32_t, const iString&) override { return 0; }
    int32_t mUpdateSession(int32_t flags, const iString&, int32_t, const uint8_t*, int32_t) override {
        lines.push_back("update " + std::to_string(flags));
        return 0;
    }
    int32_t mLeaveSession(int32_t) override { return 0; }
    int32_t mGetTimeSinceHeard(int32_t, int32_t* ms) override {
        *ms = 0;
        return 0;
    }
    int32_t mGetCurrentSessionId(int32_t, int32_t*) override { return 1131; }
    int32_t mGetSessionInfo(int32_t, tSession*) override { return 22; }
    int32_t mEnumeratePlayers(int32_t, int32_t, std::vector<tPlayer*>*, int32_t) override { return 0; }
    int32_t mFindPlayerInSession(int32_t, const iString&) override { return -2; }
    int32_t mFindPlayer(const iString&) override { return -2; }
    int32_t mGetCounts(int32_t* players, int32_t* lobbies, int32_t* games) override {
        *players = *lobbies = *games = 0;
        return 0;
    }
    int32_t mKickPlayer(const iString&) override { return 22; }
    int32_t mGetMyPlayerName(iString* text, int32_t* begun, int32_t* ended) override {
        *text = iString(account.c_str());
        *begun = gamesBegun;
        *ended = gamesEnded;
        return 0;
    }
    int32_t mGetAccountInfo(int32_t* revoked) override {
        *revoked = 0;
        return 0;
    }
    int32_t mServerLog(int32_t, int32_t, const iString& text) override {
        lines.push_back(std::string("log ") + (text.text() ? text.text() : ""));
        return 0;
    }
    int32_t mServerRank(int32_t, int32_t player, const iString& text) override {
        lines.push_back("rank " + std::to_string(player) + " " + (text.text() ? text.text() : ""));
        return 0;
    }
    int32_t mServerBegin(int32_t, int32_t, int32_t begin) override {
        lines.push_back("begin " + std::to_string(begin));
        return 0;
    }
    int32_t mSetServiceThread(int32_t) override { return 0; }
    int32_t mSetCallback(tNetCallback*) override { return 0; }
    int32_t mSetAppInfo(const iString&, int32_t) override { return 0; }
    int32_t mSetPlayerInfo(const iString&, const iString&) override { return 0; }
    int32_t mRegisterName(const iString&, int32_t) override { return 0; }
    int32_t mSetMode(int32_t mode) override { return mode == 0 ? 0 : 22; }
    int32_t mShutdown() override { return 0; }
    int32_t mInitialize() override { return 0; }
    int32_t mEnumerateTransports(std::vector<iString>&) override { return 0; }
    int32_t mEnableTransport(const iString&) override { return 8; }
    int32_t mDisableTransport() override { return 9; }
};

/** While it lives, the game's network object is its recording one; the one before comes back
 *  after. */
class RecordingNetScope {
public:
    RecordingNetScope() : fSaved(theNet) { theNet = &net; }
    ~RecordingNetScope() { theNet = fSaved; }
    RecordingNetScope(const RecordingNetScope&) = delete;
    RecordingNetScope& operator=(const RecordingNetScope&) = delete;
    RecordingNet net;

private:
    tNet* fSaved;
};
