/*
 * Runs one member of a network game session from a terminal: it lists sessions, or hosts or joins
 * one and trades lines of text with the other members. peerRun owns the library object and its
 * callback, sets them up, carries out the command and shuts down. Once in a session, converse
 * loops: input bytes become lines in PeerLineReader, each line becomes one Outbox entry per
 * recipient, and the library is serviced before arrived messages are printed. Reporter prints the
 * library's events and leaves flags that the loop reads on its next test.
 */
#include "tools/qel2peer/peer.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <deque>
#include <functional>
#include <memory>

#include "net/netimp.h"
#include "net/netstatus.h"
#include "platform/sysnet.h"
#include "platform/systime.h"

namespace {

// The game's own application name and network version, so that the peer meets its sessions.
const char* const kAppName = "Qel2";
constexpr int32_t kAppVersion = 284;
constexpr int32_t kMaxPlayers = 8;
/** Kind and delivery of the lines sent: text, in order. */
constexpr int32_t kTextKind = 2;
constexpr int32_t kInOrder = 2;
/** Every member but the sender. */
constexpr int32_t kToOthers = -1;
/** One loop pass waits this long on the input before it services the library again. */
constexpr uint32_t kPassMs = 20;
/** A join by name asks again this often, and gives up after the second figure. */
constexpr uint32_t kAskEveryMs = 500;
constexpr uint32_t kFindSessionMs = 10000;
/** At the end, messages still unacknowledged get this long to arrive before the peer leaves. */
constexpr uint32_t kDrainMs = 3000;
/** Longest line sent: the library's user-data limit, less the zero the receiver appends. */
constexpr size_t kMaxLine = size_t(tNetImp::kMaxUserData) - 1;

/** Reads a decimal number from 1 to max: digits only, no sign, no spaces. */
bool readNumber(const std::string& text, uint32_t max, uint32_t* value) {
    // Five digits at most keep the sum below 100000, so it can't overflow. 65536 gets through here
    // and is refused by the range test when max is 65535; 00080 reads as 80.
    if (text.empty() || text.size() > 5) return false;
    uint32_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + uint32_t(c - '0');
    }
    if (v == 0 || v > max) return false;
    *value = v;
    return true;
}

/** A name of 1 to kPeerMaxName printable ASCII characters, not only spaces. */
bool validName(const std::string& text) {
    if (text.empty() || text.size() > kPeerMaxName) return false;
    bool visible = false;
    for (char c : text) {
        // Bytes above 0x7E are refused whether char is signed or not: they are either negative,
        // and so below 0x20, or above the upper bound.
        if (c < 0x20 || c > 0x7E) return false;
        visible = visible || c != ' ';
    }
    return visible;
}

void say(FILE* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void say(FILE* out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(out, format, args);
    va_end(args);
    std::fputc('\n', out);
    // Flushing each line lets a program that reads this output through a pipe see it at once.
    std::fflush(out);
}

std::string nameOf(const iString& s) { return peerPrintable(reinterpret_cast<const uint8_t*>(s.text()), s.length()); }

/** Prints the library's reports as they come; remembers what the loop must act on. */
class Reporter : public tNetCallback {
public:
    explicit Reporter(FILE* out) : fOut(out) {}
    void mOnPlayerEvent(int32_t event, tPlayer* p) override {
        const char* what = event == kNetPlayerJoined   ? "joined"
                           : event == kNetPlayerLeft   ? "left"
                           : event == kNetPlayerKicked ? "kicked"
                           : event == kNetPlayerSilent ? "timed out"
                                                       : "player event";
        say(fOut, "* %s %s (player %d)", nameOf(p->fName).c_str(), what, p->fId);
    }
    void mOnSessionEvent(int32_t event, iString name, int32_t, int32_t handle) override {
        std::string n = nameOf(name);
        switch (event) {
            case kNetSessionCreated: say(fOut, "* session \"%s\" created", n.c_str()); break;
            case kNetSessionEnded:
                say(fOut, "* session \"%s\" ended", n.c_str());
                // Other sessions may end while the peer is in its own, so only the watched handle
                // stops the loop.
                if (handle == fWatched) fEnded = true;
                break;
            case kNetSessionChanged: say(fOut, "* session \"%s\" changed its description", n.c_str()); break;
            case kNetHostChanged:
                say(fOut, "* session \"%s\" changed its host", n.c_str());
                // Only a flag is set here; converse prints the member list after servicing,
                // outside the callback.
                fHostChanged = true;
                break;
            default: say(fOut, "* session \"%s\": event %d", n.c_str(), event); break;
        }
    }
    void mOnConnectionStatus(int32_t code) override { say(fOut, "* connection status %d", code); }

    int32_t fWatched = 0;  ///< handle of the session the peer is in
    bool fEnded = false;
    bool fHostChanged = false;

private:
    FILE* fOut;
};

/** The members of the current game session. */
std::vector<tPlayer> members(tNet& net) {
    // The listed objects belong to this function once returned. It copies them and deletes them
    // whatever the status, so callers hold plain values that need no cleanup.
    std::vector<tPlayer*> list;
    std::vector<tPlayer> out;
    if (net.mEnumeratePlayers(0, 0, &list, 0) == kNetOk)
        for (tPlayer* p : list) out.push_back(*p);
    for (tPlayer* p : list) delete p;
    return out;
}

void printMembers(tNet& net, FILE* out) {
    std::string line = "* members:";
    int32_t me = net.mGetMyPlayerId();
    const char* separator = " ";
    for (const tPlayer& p : members(net)) {
        line += separator + nameOf(p.fName);
        if (p.fIsHost) line += " (host)";
        if (p.fId == me) line += " (you)";
        separator = ", ";
    }
    say(out, "%s", line.c_str());
}

std::string memberName(tNet& net, int32_t id) {
    for (const tPlayer& p : members(net))
        if (p.fId == id) return nameOf(p.fName);
    // A message can be printed after its sender has left the member list; it then shows as, for
    // example, "player 7".
    return "player " + std::to_string(id);
}

/** The game sessions known now; ask (and wait the library's time for answers) first. */
std::vector<tSession> sessions(tNet& net, int32_t wait) {
    // Ownership is as in members: copies go out and the listed objects are deleted here. The
    // search by name passes a wait of 0 because it paces itself; a single listing passes 1.
    std::vector<tSession*> list;
    std::vector<tSession> out;
    if (net.mEnumerateSessions(0, &list, wait) == kNetOk)
        for (tSession* s : list) out.push_back(*s);
    for (tSession* s : list) delete s;
    return out;
}

void printSessions(const std::vector<tSession>& list, FILE* out) {
    if (list.empty()) say(out, "no game sessions found");
    // Numbering starts at 1 and follows the vector's order, which is what joinSession relies on
    // when it takes an index.
    for (size_t i = 0; i < list.size(); ++i)
        say(out, "%zu. \"%s\" (%d of %d players)", i + 1, nameOf(list[i].fName).c_str(), list[i].fPlayerCount,
            list[i].fMaxPlayers);
}

/** Lines on their way: one entry per recipient, each recipient's in the order typed. A
 *  recipient whose channel has its window full (or a pool running low) keeps its lines
 *  for the next pass; one that has left loses them. */
class Outbox {
public:
    void add(tNet& net, const std::string& line) {
        // Recipients are fixed when the line is typed: a member who joins later doesn't get it,
        // and with nobody else in the session nothing is queued.
        int32_t me = net.mGetMyPlayerId();
        for (const tPlayer& p : members(net))
            if (p.fId != me) fQueue.push_back({p.fId, line});
    }
    void flush(tNet& net, int32_t handle, FILE* out) {
        // Holds the recipients found busy in this pass. With the queue A1, B1, A2 and A busy, A1
        // stays, B1 goes out and A2 is skipped untried; trying it could let it overtake A1 if room
        // opened meanwhile.
        std::vector<int32_t> waiting;
        int32_t me = net.mGetMyPlayerId();
        for (auto i = fQueue.begin(); i != fQueue.end();) {
            if (std::find(waiting.begin(), waiting.end(), i->to) != waiting.end()) {
                ++i;
                continue;
            }
            int32_t r = net.mSend(kTextKind, kInOrder, handle, i->to, me,
                                  reinterpret_cast<const uint8_t*>(i->text.data()), int32_t(i->text.size()));
            if (r == kNetBusy || r == kNetTooFewStreams) {
                waiting.push_back(i->to);
                ++i;
                continue;
            }
            // Any other failure is reported and the entry dropped, so a line that can't be sent
            // doesn't hold up those behind it. A recipient who has gone is passed over without a
            // message.
            if (r != kNetOk && r != kNetNoSuchPlayer) say(out, "* line not sent: status %d", r);
            i = fQueue.erase(i);
        }
    }
    bool empty() const { return fQueue.empty(); }

private:
    struct Entry {
        int32_t to;
        std::string text;
    };
    std::deque<Entry> fQueue;
};

/** True while lines wait in the outbox or for their acknowledgement by a member. */
bool sendsPending(tNetImp& net, const Outbox& outbox) {
    if (!outbox.empty()) return true;
    // The channels are read directly, not through a library call, so the library's lock is held
    // for the whole scan.
    std::lock_guard<std::recursive_mutex> guard(net.mutex());
    // Channels whose peer is no longer a member are ignored; otherwise someone who left without
    // acknowledging would keep the peer waiting for the full drain time.
    for (const auto& c : net.fChannels)
        if (c && c->fPeer && net.isMember(c->fPeer) && (!c->fSendQueue.empty() || c->fPending)) return true;
    return false;
}

/** Services the library until done() or ms have passed, a pass every kPassMs. */
bool serviceUntil(tNet& net, const std::function<bool()>& done, uint32_t ms) {
    uint32_t start = sysTicks();
    for (;;) {
        net.mService(0);
        // The condition is tested before the time, so it gets at least one try, and a success in
        // the last pass still counts.
        if (done()) return true;
        // Unsigned subtraction gives the right elapsed time even when the tick counter wraps
        // between the two readings.
        if (uint32_t(sysTicks() - start) >= ms) return false;
        sysSleep(kPassMs);
    }
}

/** Finds the session to join (by name: asking until it answers; by number: in the list
 *  after the library's wait) and joins it. */
int joinSession(tNet& net, const PeerOptions& o, FILE* out, int32_t* handle) {
    std::vector<tSession> found;
    // Points into found, so found must not be refilled once a session is chosen. The search below
    // keeps to this by stopping at its first match.
    const tSession* chosen = nullptr;
    if (o.index > 0) {
        found = sessions(net, 1);
        printSessions(found, out);
        // The index is above 0 here, so the cast is sound; with three sessions found, 3 is the
        // last number accepted.
        if (size_t(o.index) > found.size()) {
            say(out, "no session number %d", o.index);
            return 1;
        }
        chosen = &found[size_t(o.index) - 1];
    } else {
        // Dated back by one interval so that the first pass asks at once instead of after half a
        // second.
        uint32_t lastAsked = sysTicks() - kAskEveryMs;
        auto lookUp = [&] {
            // serviceUntil calls this about every 20 ms, but most calls return here: the library
            // is serviced often and asked only twice a second.
            if (uint32_t(sysTicks() - lastAsked) < kAskEveryMs) return false;
            lastAsked = sysTicks();
            found = sessions(net, 0);
            // The name must match exactly, including case. If several sessions share it, the first
            // in the list is taken.
            for (const tSession& s : found)
                if (s.fName.text() && o.session == s.fName.text()) {
                    chosen = &s;
                    return true;
                }
            return false;
        };
        if (!serviceUntil(net, lookUp, kFindSessionMs)) {
            say(out, "no session named \"%s\" answered", o.session.c_str());
            return 1;
        }
    }
    std::string name = nameOf(chosen->fName);
    int32_t r = net.mJoinSession(chosen->fHandle, 0, iString());
    if (r != kNetOk) {
        say(out, "cannot join \"%s\": status %d", name.c_str(), r);
        return 1;
    }
    *handle = chosen->fHandle;
    say(out, "joined \"%s\" as %s (player %d)", name.c_str(), o.player.c_str(), net.mGetMyPlayerId());
    return 0;
}

/** Waits at most ms for the input to have bytes: true when it has (or has ended). */
bool inputReady(int fd, uint32_t ms) {
    pollfd p{fd, POLLIN, 0};
    int n = ::poll(&p, 1, int(ms));
    // Hang-up and error count as ready so that the following read meets the end of the input;
    // otherwise the loop would go on polling a closed input. A poll that fails or is interrupted
    // gives false, and the next pass tries again.
    return n > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL));
}

/** Reads what the input holds into the reader: false at its end (or on a read error). */
bool readInput(int fd, PeerLineReader& reader) {
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            reader.feed(buffer, size_t(n));
            // Returns after one successful read, however much more is waiting, so that a large
            // piped input doesn't keep the loop from servicing the network.
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        return false;
    }
}

/** Prints every user message that has arrived. */
void printReceived(tNet& net, FILE* out) {
    for (;;) {
        int32_t kind = 0, session = 0, to = 0, from = 0, length = 0;
        uint8_t buffer[tNetStream::kCapacity];
        // The buffer is a whole stream's capacity, not just the limit for lines typed here, as
        // other members may send other kinds of data.
        if (net.mReceive(&kind, &session, &to, &from, buffer, int32_t(sizeof buffer), &length) != kNetOk ||
            length == 0)
            return;
        std::string who = memberName(net, from);
        if (kind == kTextKind || kind == 1 || kind == 4)
            say(out, "%s: %s", who.c_str(), peerPrintable(buffer, length).c_str());
        else
            say(out, "* %s sent %d bytes of kind %d", who.c_str(), length, kind);
    }
}

/** The loop: lines in, messages and events out, until the input ends, the quit line or
 *  the session's end. */
void converse(tNetImp& net, Reporter& reporter, int32_t handle, int inputFd, FILE* out) {
    PeerLineReader reader(kMaxLine);
    Outbox outbox;
    bool inputOpen = true, quit = false;
    while (!quit && !reporter.fEnded) {
        // While the input is open this wait also paces the loop: up to 20 ms when nothing is
        // typed, no delay when bytes are there.
        if (inputOpen && inputReady(inputFd, kPassMs)) {
            inputOpen = readInput(inputFd, reader);
            // Releases a last line that has no line end. It is queued in this same pass; only the
            // next pass sets quit, so the end of the input loses nothing already read.
            if (!inputOpen) reader.finish();
        } else if (!inputOpen) {
            quit = true;
        }
        std::string line;
        bool tooLong = false;
        // Takes every complete line the last read gave. The quit line stops this at once, so lines
        // after it are not sent, while those before it are already in the outbox.
        while (!quit && reader.next(&line, &tooLong)) {
            if (line == kPeerQuitLine) {
                quit = true;
            } else if (tooLong) {
                // The line is refused whole, not sent cut short.
                say(out, "* line not sent: longer than %zu bytes", kMaxLine);
            } else if (!line.empty()) {
                outbox.add(net, line);
            }
        }
        outbox.flush(net, handle, out);
        net.mService(0);
        printReceived(net, out);
        if (reporter.fHostChanged) {
            reporter.fHostChanged = false;
            printMembers(net, out);
        }
    }
    // A session that has ended has nobody left to wait for and can't be left again, so both
    // closing steps are skipped.
    if (reporter.fEnded) return;
    serviceUntil(
        net,
        [&] {
            // Flushing on every pass matters: entries kept back by a full window can go only when
            // acknowledgements have made room.
            outbox.flush(net, handle, out);
            return !sendsPending(net, outbox);
        },
        kDrainMs);
    // Prints what arrived while the last lines were draining, before leaving.
    printReceived(net, out);
    // Held so that the player id read here is still the right one when the leave call uses it. The
    // mutex is recursive, so taking it again on this thread doesn't block. It is released before
    // printing.
    std::unique_lock<std::recursive_mutex> guard(net.mutex());
    int32_t r = net.mLeaveSession(net.mGetMyPlayerId());
    guard.unlock();
    if (r == kNetOk) say(out, "left the session");
    else say(out, "leaving the session: status %d", r);
}

}  // namespace

const char* peerUsage() {
    return "usage: qel2peer [--transport IPX|IP] [--port N] host SESSION PLAYER | list | join SESSION PLAYER | "
           "join --index N PLAYER";
}

bool peerParseArguments(const std::vector<std::string>& arguments, PeerOptions* options, std::string* error) {
    // Everything is gathered in a local copy and handed over only on success, so a refused command
    // line leaves the caller's options as they were.
    PeerOptions o;
    std::vector<std::string> words;
    bool transportSet = false, portSet = false, indexSet = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // A lone "-" counts as a word. Anything longer that starts with a dash is taken as an
        // option, so a name can't begin with one.
        if (a.size() > 1 && a[0] == '-') {
            if (a != "--transport" && a != "--port" && a != "--index") {
                *error = "unknown option " + peerPrintable(reinterpret_cast<const uint8_t*>(a.data()), int32_t(a.size()));
                return false;
            }
            if (i + 1 >= arguments.size()) {
                *error = a + " needs a value";
                return false;
            }
            // The next argument is the value whatever it looks like: in "--port --index" the text
            // "--index" is read as the port and refused.
            const std::string& v = arguments[++i];
            uint32_t n = 0;
            if (a == "--transport") {
                if (transportSet || (v != "IPX" && v != "IP")) {
                    *error = "--transport is IPX or IP, once";
                    return false;
                }
                transportSet = true;
                o.transport = v;
            } else if (a == "--port") {
                if (portSet || !readNumber(v, 65535, &n)) {
                    *error = "--port is a port from 1 to 65535, once";
                    return false;
                }
                portSet = true;
                o.port = uint16_t(n);
            } else {
                if (indexSet || !readNumber(v, uint32_t(kPeerMaxIndex), &n)) {
                    *error = "--index is a session number from 1 to " + std::to_string(kPeerMaxIndex) + ", once";
                    return false;
                }
                indexSet = true;
                o.index = int32_t(n);
            }
        } else {
            words.push_back(a);
        }
    }
    if (words.empty()) {
        *error = "no command";
        return false;
    }
    const std::string& command = words[0];
    size_t operands = words.size() - 1;
    if (command == "list") {
        o.command = PeerOptions::kList;
        // An index is refused here too, but the transport and port options still apply to a
        // listing.
        if (operands != 0 || indexSet) {
            *error = "list takes no session or player";
            return false;
        }
    } else if (command == "host" || command == "join") {
        o.command = command == "host" ? PeerOptions::kHost : PeerOptions::kJoin;
        if (command == "host" && indexSet) {
            *error = "host takes a session name, not --index";
            return false;
        }
        // With an index the session name is left out: "join --index 2 PLAYER" has one operand,
        // "join SESSION PLAYER" has two.
        size_t wanted = indexSet ? 1 : 2;
        if (operands != wanted) {
            *error = command + (indexSet ? " --index N takes a player name" : " takes a session name and a player name");
            return false;
        }
        if (!indexSet) o.session = words[1];
        // The player is the last word in both forms. The count was checked above, so this can't be
        // the command itself.
        o.player = words.back();
        if (!indexSet && !validName(o.session)) {
            *error = "a session name is 1 to " + std::to_string(kPeerMaxName) + " printable characters";
            return false;
        }
        if (!validName(o.player)) {
            *error = "a player name is 1 to " + std::to_string(kPeerMaxName) + " printable characters";
            return false;
        }
    } else {
        *error = "unknown command";
        return false;
    }
    *options = o;
    return true;
}

// Input may be cut anywhere between reads. An unfinished line waits in fPartial, and only a line
// feed moves it to the finished ones.
void PeerLineReader::feed(const char* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        char c = bytes[i];
        if (c == '\n') {
            // Only a CR right before the LF is removed. With a limit of 4, "abcd" and a CR fill
            // the 5 bytes kept and shrink back to 4, which is allowed; "abcde" stays at 5 and next
            // reports it as too long.
            if (!fPartial.empty() && fPartial.back() == '\r') fPartial.pop_back();
            fLines.push_back({fPartial, fPartialTooLong});
            fPartial.clear();
            fPartialTooLong = false;
        } else if (fPartial.size() < fLimit + 1) {
            // One byte over the limit is kept so that a CR before the LF is still seen.
            fPartial.push_back(c);
        } else {
            // Further bytes are dropped, so an endless line can't use up memory; the flag
            // remembers that it was cut.
            fPartialTooLong = true;
        }
    }
}

bool PeerLineReader::next(std::string* line, bool* tooLong) {
    // Handed-out lines stay in the list until all have been taken, and then it is emptied in one
    // go. Callers should therefore read until this returns false.
    if (fNext >= fLines.size()) {
        fLines.clear();
        fNext = 0;
        return false;
    }
    Line& l = fLines[fNext++];
    *tooLong = l.tooLong || l.text.size() > fLimit;
    // The caller still gets the start of an overlong line, cut to the limit, together with the
    // flag.
    if (*tooLong) l.text.resize(std::min(l.text.size(), fLimit));
    *line = std::move(l.text);
    return true;
}

void PeerLineReader::finish() {
    // Does nothing when no text is pending, so input that ends in a line feed doesn't produce an
    // extra empty line.
    if (!fPartial.empty() || fPartialTooLong) feed("\n", 1);
}

std::string peerPrintable(const uint8_t* bytes, int32_t length) {
    std::string s;
    // Stops at the first zero byte even if length goes further; null bytes give an empty string.
    for (int32_t i = 0; bytes && i < length && bytes[i] != 0; ++i) {
        uint8_t c = bytes[i];
        // A line feed or escape character becomes "?", so received text can't break a line or
        // drive the terminal. Bytes from 0x80 up pass unchanged.
        s.push_back(c < 0x20 || c == 0x7F ? '?' : char(c));
    }
    return s;
}

int peerRun(const PeerOptions& o, int inputFd, FILE* out) {
    tNetOptions netOptions;
    if (o.port != 0 && o.transport == "IP") netOptions.ipPort = o.port;
    if (o.port != 0 && o.transport == "IPX") {
        // Starts from the environment's settings so that only the broadcast port is replaced and
        // the other LAN ports keep their values.
        SysLanPorts ports = sysNetLanPortsFromEnvironment();
        ports.broadcastPort = o.port;
        netOptions.lanPorts = ports;
    }
    tNetImp net(netOptions);
    Reporter reporter(out);
    net.mInitialize();
    net.mSetAppInfo(iString(kAppName), kAppVersion);
    // A listing has no player name, so a stand-by name is given.
    net.mSetPlayerInfo(iString(o.player.empty() ? "peer" : o.player.c_str()), iString());
    // The identity, player name and callback are all in place before the transport opens, so
    // events are reported from the start.
    net.mSetCallback(&reporter);
    int status = 0;
    if (int32_t r = net.mEnableTransport(iString(o.transport.c_str())); r != kNetOk) {
        say(out, "cannot open the %s transport: status %d", o.transport.c_str(), r);
        status = 1;
    } else if (o.command == PeerOptions::kList) {
        printSessions(sessions(net, 1), out);
    } else {
        int32_t handle = 0;
        if (o.command == PeerOptions::kHost) {
            int32_t r = net.mCreateSession(iString(o.session.c_str()), 0, iString(), kMaxPlayers, nullptr, 0);
            if (r != kNetOk) {
                say(out, "cannot create \"%s\": status %d", o.session.c_str(), r);
                status = 1;
            } else {
                // Creating a session gives only a status, so the handle that sending and watching
                // need is asked for separately.
                net.mGetCurrentSessionId(int32_t(kSessionGame), &handle);
                say(out, "hosting \"%s\" on %s as %s (player %d)", o.session.c_str(), o.transport.c_str(),
                    o.player.c_str(), net.mGetMyPlayerId());
            }
        } else {
            status = joinSession(net, o, out, &handle);
        }
        if (status == 0) {
            // Must be set before converse services the library, or the end of this session would
            // not be recognised.
            reporter.fWatched = handle;
            printMembers(net, out);
            converse(net, reporter, handle, inputFd, out);
        }
    }
    // The reporter is declared after net and so is destroyed first; clearing the callback keeps
    // the library from calling it from here on, shutdown included.
    net.mSetCallback(nullptr);
    net.mShutdown();
    return status;
}
