// Fuzz target: one network instance's dispatcher fed arbitrary datagrams from a few
// addresses, with a served game session (members on two of them), a lobby, a game session
// served by the third machine (its host and this machine's server player, where this
// machine's last request went), a known session, an open channel and messages waiting for
// acknowledgement set up first. The input is a list of records:
// a byte with the high bit set moves the clock on by (byte & 0x7F) * 50 ms and runs a
// service pass; any other byte picks the sender (byte % 4: three machines of the network
// or this machine itself), then a length byte and that many message bytes follow. At the
// end every stream must be back in the pool.
#include <cstdint>
#include <cstdlib>

#include "net/ipxtransport.h"
#include "net/netimp.h"
#include "platform/systime.h"

namespace {

tNetAddress peerAddress(int i) { return tIPXTransport::addressFor({0x0A000002u + uint32_t(i), uint16_t(27100 + i)}); }

void setUp(tNetImp& net) {
    auto* game = new tNetSession;
    game->fName = iString("game");
    game->fAppName = iString("Qel2");
    game->fFlags = kSessionGame;
    game->fServedHere = 1;
    game->fAddress.fKind = kAddressLocal;
    game->fUniqueId = net.fMachineId;
    tNetSession* s = net.registerSession(game);
    s->fNetId = s->fHandle;  // 2: the first handle after initialising
    net.enterSession(s->fHandle);
    tNetAddress local;
    local.fKind = kAddressLocal;
    net.addMember(s, net.newPlayer(1, net.fMachineId, iString("me"), iString(), 0, 0, local))->fIsHost = 1;
    tNetPlayer* two = net.addMember(s, net.newPlayer(2, 0x200, iString("two"), iString(), 0, 0, peerAddress(0)));
    tNetPlayer* three = net.addMember(s, net.newPlayer(3, 0x300, iString("three"), iString(), 0, 0, peerAddress(1)));
    auto* lobby = new tNetSession;
    lobby->fName = iString("lobby");
    lobby->fFlags = kSessionLobby;
    lobby->fAddress = peerAddress(2);
    lobby->fNetId = 9;
    tNetSession* l = net.registerSession(lobby);
    net.enterSession(l->fHandle);
    net.addMember(l, net.newPlayer(4, 0x400, iString("four"), iString(), 0, 0, peerAddress(2)));
    // An open channel with player two (channel 0, its side 4).
    uint16_t index = net.openSequencedChannel();
    two->fChannel = index;
    tSequencedData* c = net.channelAt(index);
    c->fPeer = two;
    c->fState = kChannelOpen;
    c->fPeerIndex = 4;
    const uint8_t data[3] = {1, 2, 3};
    net.mSend(0, 2, s->fHandle, 2, 1, data, 3);
    net.mSend(0, 1, s->fHandle, 3, 1, data, 3);
    (void)three;
    // A session that the third machine serves and hosts (owner 0x400, net id 7).
    auto* joined = new tNetSession;
    joined->fName = iString("joined");
    joined->fAppName = iString("Qel2");
    joined->fAppVersion = 1;
    joined->fFlags = kSessionGame;
    joined->fMaxPlayers = 4;
    joined->fAddress = peerAddress(2);
    joined->fUniqueId = 0x400;
    joined->fNetId = 7;
    tNetSession* j = net.registerSession(joined);
    net.enterSession(j->fHandle);
    net.addMember(j, net.newPlayer(4, 0x400, iString("four"), iString(), 0, 0, peerAddress(2)))->fIsHost = 1;
    net.fServerPlayer = net.findPlayerByUniqueId(0x400);
    net.fRequestAddress = peerAddress(2);
    net.fJoinReplied = 0;
    // And one known from its description only.
    auto* known = new tNetSession;
    known->fName = iString("far");
    known->fAppName = iString("Qel2");
    known->fFlags = kSessionLobby;
    known->fAddress = peerAddress(1);
    known->fUniqueId = 0x300;
    known->fNetId = 5;
    net.registerSession(known);
    net.mRegisterName(iString("Qel2"), 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!sysClockIsVirtual()) sysClockSetVirtual(true, 1000);
    SysMemoryNetwork network;
    tNetOptions o;
    o.net = &network.host(0x0A000001u);
    o.inlineTransports = true;
    o.volumeSerial = 1;
    o.randomSeed = 9;
    // The pool is made afresh for every input, one stream at a time: a sixteenth of the
    // standard size (62 streams, its reserve scaled alike) holds what an input keeps waiting,
    // and a flood of messages still empties it as one of the standard size would be emptied
    // by a larger flood.
    o.streamPoolSize = kStreamPoolSize / 16;
    tNetImp net(o);
    net.mInitialize();
    net.mSetAppInfo(iString("Qel2"), 1);
    net.mEnableTransport(iString("IPX"));
    setUp(net);
    size_t at = 0;
    while (at < size) {
        uint8_t op = data[at++];
        if (op & 0x80) {
            sysClockAdvance(uint32_t(op & 0x7F) * 50);
            net.mService(0);
            continue;
        }
        if (at >= size) break;
        size_t length = data[at++];
        if (length > size - at) length = size - at;
        tNetAddress from;
        if (op % 4 == 3) from.fKind = kAddressLocal;
        else from = peerAddress(op % 4);
        net.DispatchNetMessage(from, data + at, int32_t(length));
        at += length;
    }
    net.mShutdown();
    if (net.streamsLostAtShutdown() != 0) std::abort();
    return 0;
}
