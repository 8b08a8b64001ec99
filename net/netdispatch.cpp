// The dispatcher of the network object: every received library message (and every inner
// message of a reliable or sequenced wrapper, and every message this machine addresses to
// itself) goes to the handler of its type byte.
#include "net/netimp.h"
#include "net/netstatus.h"

void tNetImp::DispatchNetMessage(const tNetAddress& address, const uint8_t* data, int32_t length) {
    if (length <= 0 || !data) return;
    if (length > tNetStream::kCapacity) {
        ++fDrops.truncated;
        return;
    }
    tNetStream* s = popStream();
    if (!s) return;  // counted: the message is dropped, the program goes on
    s->mLoad(data, length);
    uint8_t type = 0;
    s->mReadInt8(type);
    if (fDispatchObserver) fDispatchObserver(address, data, length);
    switch (type) {
        case 16: onChannelOpen(*s, address); break;
        case 17: onChannelAccept(*s, address); break;
        case 20:
        case 25:
        case 26:
        case 27:
        case 28: onUserMessage(type, *s, address); break;
        case 21: onReliable(*s, address); break;
        case 22: onReliableAck(*s, address); break;
        case 23: onSequenced(*s, address); break;
        case 24: onSequencedAck(*s, address); break;
        case 32: onKeepAlive(*s, address); break;
        case 33: onKeepAliveAnswer(*s, address); break;
        case 34: onServerGreeting(*s, address); break;
        case 35: onServerGreetingAnswer(*s, address); break;
        default: break;  // no row for this type
    }
    pushStream(s);
}
