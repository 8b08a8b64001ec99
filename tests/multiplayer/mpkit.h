/** @file mpkit.h Test kit of the game's messages: this machine (instance 0 of a network
 *  harness, made the game's network object) in a game session with two peers that are plain
 *  network instances, the multiplayer state set up as a running game's (teams 0, 1 and 2
 *  played by the three players), a small map with the world fixture's teams, and helpers
 *  that build game messages, let a peer send them, and read what a peer received. */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "multiplayer/gamemessage.h"
#include "multiplayer/remoteplay.h"
#include "multiplayer/remotestate.h"
#include "tests/net/netharness.h"
#include "tests/world/world_fixture.h"

/** A game message: type, id, then the payload bytes as given. */
struct Msg {
    std::vector<uint8_t> v;
    Msg(int type, int id) { v = {uint8_t(type), uint8_t(id), uint8_t(uint32_t(id) >> 8), 0, 0}; }
    Msg& u8(uint32_t x) { v.push_back(uint8_t(x)); return fix(); }
    Msg& i16(int32_t x) { v.push_back(uint8_t(x)); v.push_back(uint8_t(uint32_t(x) >> 8)); return fix(); }
    Msg& i32(int32_t x) { return i16(int16_t(x & 0xFFFF)).i16(int16_t(uint32_t(x) >> 16)); }
    Msg& pad(size_t n) { v.insert(v.end(), n, 0); return fix(); }
    Msg& fix() {
        const size_t n = v.size() - 5;
        v[3] = uint8_t(n);
        v[4] = uint8_t(n >> 8);
        return *this;
    }
};

/** An item a peer received. */
struct Got {
    int32_t kind, from;
    std::vector<uint8_t> bytes;
};

class MpKit : public WorldTest {
protected:
    static constexpr int kPeers = 3;
    void SetUp() override;
    void TearDown() override;

    /** Peer i sends the bytes (kind 0, in order) to player `to` of the session. */
    int32_t peerSend(int i, const std::vector<uint8_t>& bytes, int32_t to = 1, int32_t kind = 0);
    /** Everything peer i has received so far. */
    std::vector<Got> peerReceive(int i);
    /** Services every instance for ms on the virtual clock. */
    void run(uint32_t ms = 50) { h->run(ms); }
    /** Player id of instance i. */
    int32_t id(int i) { return h->idOf(i); }

    std::unique_ptr<NetHarness> h;
    tNet* fSavedNet = nullptr;
};
