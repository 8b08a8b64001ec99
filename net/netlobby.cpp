// The lobby server as the network object sees it: connecting to one (by name from the
// directory, or directly by address), saying goodbye, reading the root server's directory,
// announcing a server's record, and logging the local player on with its account.
#include <strings.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "net/datagramtransport.h"
#include "net/netimp.h"
#include "net/netstatus.h"
#include "platform/systime.h"

namespace {

constexpr int32_t kNoSuchServer = 12;
constexpr int32_t kRootUnreachable = 13;
constexpr int32_t kTooLong = 17;
constexpr int32_t kNoAnswer = 20;
constexpr int32_t kBadAnswer = 26;
constexpr int32_t kNoNameOrPassword = 27;

// These codes do double duty: some are reported through mOnConnectionStatus, while the outcomes
// from kUnknownAccount to kInUse also serve as the status in a tLogonAnswer, and ServerLogon can
// return them as its result.
constexpr int32_t kLogonStarted = 6000;
constexpr int32_t kUnknownAccount = 6001;
constexpr int32_t kBadPassword = 6002;
constexpr int32_t kNotCreated = 6003;
constexpr int32_t kRevoked = 6004;
constexpr int32_t kMachineRefused = 6005;
constexpr int32_t kInUse = 6006;
constexpr int32_t kLoggedOn = 6007;
constexpr int32_t kContactingRoot = 6008;
constexpr int32_t kListReceived = 6009;
// The replies expected from mOnUnknownAccount. ServerLogon treats a reply that is neither of the
// two as a bad argument, and it reports kCreateAccount back as a status before asking for the
// account.
constexpr int32_t kCreateAccount = 6100;
constexpr int32_t kDeclineAccount = 6101;

constexpr uint32_t kAnswerWaitMs = 10000;
constexpr uint32_t kListWaitMs = 5000;
constexpr uint32_t kGoodbyeWaitMs = 3000;
// The size counts the closing zero, so 99 characters of an answer can be used.
constexpr int32_t kAnswerSize = 100;
constexpr int32_t kLogonLineExtra = 28;

// The root server's session is searched for and joined under this application name in place of the
// game's own.
const char kDirectory[] = "QuorumFinder7";
const char kRootServer[] = "Root Server";

std::string textOf(const iString& s) { return s.text() ? std::string(s.text(), size_t(s.length())) : std::string(); }

bool startsWith(const char* answer, const char* word) { return strncasecmp(answer, word, std::strlen(word)) == 0; }

/** The blank-separated words of an answer line. */
std::vector<std::string> wordsOf(const char* answer) {
    // The closing zero is handled like a blank, so the last word is stored before the loop ends.
    // Runs of blanks give no empty words: "ok  bob 5 9" yields four words, whatever the spacing.
    std::vector<std::string> words;
    std::string word;
    for (const char* p = answer;; ++p) {
        if (*p == ' ' || *p == '\0') {
            if (!word.empty()) words.push_back(word);
            word.clear();
            if (*p == '\0') break;
        } else {
            word += *p;
        }
    }
    return words;
}

/** A decimal number that fits an int32, and nothing else in the word. */
bool readDecimal(const std::string& word, int32_t* value) {
    // Without this test an empty word would pass as 0, since strtoll would stop at once on the
    // closing zero.
    if (word.empty()) return false;
    // strtoll sets errno on overflow but does not clear it on success, so an older error would
    // otherwise reject a good number. "12x" fails on the leftover text, and "2147483648" fits a
    // long long but fails the int32 range. The caller's value is written only on success.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(word.c_str(), &end, 10);
    if (errno || !end || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
    *value = int32_t(v);
    return true;
}

}  // namespace

// Gives sixteen hex digits, the upper eight fixed at zero and the lower eight from the low 32 bits
// of the id: 0x1A2B becomes "0000000000001a2b". The player's id is preferred, and the machine's
// stands in when there is no local player. Sixteen digits and the closing zero fill the buffer
// exactly.
std::string tNetImp::machineIdText() const {
    char text[17];
    std::snprintf(text, sizeof text, "%08lx%08lx", 0ul,
                  static_cast<unsigned long>(uint64_t(fPlayer ? fPlayer->fUniqueId : fMachineId) & 0xFFFFFFFFu));
    return text;
}

// Drops what belonged to the previous server but keeps the local player, whose id and session
// handle are reset because they were given within a session.
void tNetImp::forgetEntities() {
    while (!fSessions.empty()) removeSession(fSessions.front().get());
    while (!fKnownSessions.empty()) removeSession(fKnownSessions.front().get());
    // The ids are gathered first because forgetPlayer works on the player list, which must not
    // change under the loop that walks it.
    std::vector<int64_t> others;
    for (auto& p : fPlayers)
        if (p.get() != fPlayer) {
            p->fSessionHandle = kNoSession;
            others.push_back(p->fUniqueId);
        }
    // This points at a player owned by fPlayers, so it is cleared before the players go.
    fServerPlayer = nullptr;
    for (int64_t id : others) forgetPlayer(id);
    fCurrentSession = fCurrentLobby = nullptr;
    if (fPlayer) {
        fPlayer->fId = 0;
        fPlayer->fSessionHandle = kNoSession;
    }
}

// The special name DIRECTIP makes text the address to connect to. Another name is looked up in
// fServers, so mEnumerateServers must have filled that list first. Without IP, both strings pass
// unchanged to the transport. The mutex is recursive because mEnumerateServers calls this while
// already holding it.
int32_t tNetImp::mConnectServer(const iString& name, const iString& text) {
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    tNetTransport* t = activeTransport();
    if (!t) return kNetNotOpen;
    if (fConnectionMode == 0 && fAppName.length() == 0) return kNetNotInitialised;
    // This comes before the name is looked up, so a kNoSuchServer result also leaves the old
    // sessions dropped.
    forgetEntities();
    int32_t result = kNetOk;
    if (fRegistry.ipEnabled()) {
        if (sameString(name, iString("DIRECTIP"))) {
            result = t->mConnect(text, iString());
        } else {
            tNetServer* server = nullptr;
            for (auto& s : fServers)
                if (s->fName.length() == name.length() && textOf(s->fName) == textOf(name)) {
                    server = s.get();
                    break;
                }
            if (!server) return kNoSuchServer;
            const tNetAddress& a = server->fAddress;
            if (a.fKind != kAddressExplicit || a.fArea[0] != 2 || a.fArea[1] != 0) return kNetBadAddressKind;
            char address[32];
            // The stored address is turned back into dotted text with a port, the form a direct
            // connection also passes. The longest result, four three-digit numbers and a
            // five-digit port, takes 21 characters and its closing zero.
            std::snprintf(address, sizeof address, "%d.%d.%d.%d:%d", a.fArea[4], a.fArea[5], a.fArea[6], a.fArea[7],
                          int(getNetWord(a.fArea, 2)));
            result = t->mConnect(iString(address), iString());
            // A directory entry carries the server's unique id, so its player can be set up at
            // once; a bare address offers no id to use.
            if (result == kNetOk) setServerPlayer(server->fUniqueId, server->fAddress);
        }
    } else {
        result = t->mConnect(name, text);  // a line: the endpoint and its settings
    }
    fServerConnected = 1;
    if (fConnectionMode == 0 && fRegistry.ipEnabled()) fConnectionMode = 1;
    return result;
}

// The mode must stay 1 until the goodbye is done, because sendMessage handles a message to a host
// address on this machine itself in the other modes. A missing acknowledgement does not stop the
// hang-up.
int32_t tNetImp::mDisconnectServer() {
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    tNetTransport* t = activeTransport();
    if (!t) return kNetNotOpen;
    if (fConnectionMode == 1) {
        fGoodbyeAcked = 0;
        if (tNetStream* s = popStream()) {
            s->mWriteInt8(kNetGoodbye).mWriteInt64(fPlayer ? fPlayer->fUniqueId : fMachineId);
            s->fAddress = fServerAddress;
            // Delivery 1 wraps and queues the message for resending. By the flush's timing the
            // sends fall at about 0, 1, 2 and 4 seconds, so the three-second wait leaves room for
            // three of them.
            sendMessage(1, s);
        }
        waitFor([&] { return fGoodbyeAcked != 0; }, kGoodbyeWaitMs);
        fConnectionMode = 0;
    }
    fServerConnected = 0;
    fServerPlayer = nullptr;
    // The transport is fetched again because it may have been closed while the wait was running.
    if (!(t = activeTransport())) return kNetNotOpen;
    return t->mHangUp();
}

int32_t tNetImp::mAnnounceServer(int32_t to, int32_t from, int32_t value, const tPlayer& server) {
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    tNetPlayer* named = nullptr;
    for (auto& p : fPlayers)
        if (p->fName.length() == server.fName.length() && textOf(p->fName) == textOf(server.fName)) {
            named = p.get();
            break;
        }
    if (!named) return kNetTooFewStreams;
    // The record travels in order in a session that has both players.
    tNetSession* session = nullptr;
    for (auto& s : fSessions)
        if (findMember(s.get(), to) && findMember(s.get(), from)) {
            session = s.get();
            break;
        }
    if (!session) return kNetNoSuchPlayer;
    tNetStream* s = popStream();
    if (!s) return kNetTooFewStreams;
    uint8_t ip[4], port[2];
    std::memcpy(ip, &server.fIpAddress, 4);  // both kept in network byte order
    std::memcpy(port, &server.fPort, 2);
    s->mWriteInt8(kNetServerRecord).mWriteInt16(int16_t(value)).mWriteString(server.fName);
    s->mWriteInt64(named->fUniqueId).mWriteBytes(ip, 4).mWriteBytes(port, 2);
    // With these three set, sendMessage can take the address from the member named by to, and
    // sendSequenced can find both the peer and the player who opens the channel. That is why the
    // session had to contain both.
    s->fSession = session->fHandle;
    s->fTo = to;
    s->fFrom = from;
    return sendMessage(2, s);
}

// ServerLogon zeroes this count as a logon starts and sets it when the server answers that the
// account is revoked with a positive number of seconds. A null pointer is accepted.
int32_t tNetImp::mGetAccountInfo(int32_t* revokedSeconds) {
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    if (revokedSeconds) *revokedSeconds = fRevokedSeconds;
    return kNetOk;
}

// Waits for a message from one sender in one session and copies it out as zero-terminated text.
// Messages that do not match stay in the receive queue in their order. Returns kNoAnswer when the
// time runs out.
int32_t tNetImp::waitForReply(uint32_t ms, int32_t session, int32_t from, char* buffer, int32_t size) {
    bool got = false;
    auto take = [&] {
        for (auto at = fReceiveQueue.begin(); at != fReceiveQueue.end(); ++at) {
            tNetStream* s = *at;
            int32_t n = s->mPosition();
            if (n == 0 || s->fSession != session || s->fFrom != from) continue;  // the game's
            // Erasing invalidates the iterator, so both paths below leave the loop by returning.
            // The stream now belongs to this function and goes back to the pool on either path.
            fReceiveQueue.erase(at);
            if (n > size) {
                ++fOversizeAnswers;  // no answer of the server's is that long
                pushStream(s);
                return false;
            }
            // Makes room for the closing zero. With a size of 100, a text of 99 characters that
            // arrives with its own zero fills 100 bytes, and the byte given up is that zero.
            if (n == size) --n;
            std::memcpy(buffer, s->mData(), size_t(n));
            buffer[n] = '\0';
            pushStream(s);
            got = true;
            return true;
        }
        return false;
    };
    if (size <= 0 || !buffer) return kNetBadArgument;
    waitFor([&] {
        // An oversized answer is discarded without ending the search. The shorter queue shows that
        // take removed something, so it runs again; an unchanged length means nothing matched and
        // the wait goes on.
        while (!got) {
            size_t before = fReceiveQueue.size();
            if (take() || fReceiveQueue.size() == before) break;
        }
        return got;
    }, ms);
    return got ? kNetOk : kNoAnswer;
}

// Sends the "pass" line and, if the server does not know the account and the callback agrees, a
// "create" line. It takes no lock and uses fPlayer without a test; mEnumerateServers holds the
// mutex and has checked the player. Each exchange has its own ten-second limit.
int32_t tNetImp::ServerLogon(int32_t session, int32_t own, int32_t server) {
    // A password of 72 characters just passes, as 72 + 28 is 100; one of 73 is refused before the
    // revoked count is reset or the callback told.
    if (fPassword.length() + kLogonLineExtra > kAnswerSize) return kTooLong;
    fRevokedSeconds = 0;
    if (fCallback) fCallback->mOnConnectionStatus(kLogonStarted);
    const std::string id = machineIdText();
    // The password goes to the server as it expects it; the line is never logged.
    auto sendLine = [&](const char* word) {
        const std::string line = std::string(word) + " " + textOf(fAppName) + " " + textOf(fPassword) + " " + id;
        return mSend(0, 2, session, server, own, reinterpret_cast<const uint8_t*>(line.data()), int32_t(line.size()));
    };
    if (sendLine("pass") != kNetOk) return kBadAnswer;
    char text[kAnswerSize];
    if (waitForReply(kAnswerWaitMs, session, server, text, kAnswerSize) != kNetOk) return kBadAnswer;
    tLogonAnswer answer = ReadLogonAnswer(text);
    switch (answer.status) {
        case kRevoked: fRevokedSeconds = answer.revokedSeconds; return kRevoked;
        case kInUse:
        case kBadPassword: return answer.status;
        case kUnknownAccount: {
            if (!fCallback) return kUnknownAccount;
            const int32_t choice = fCallback->mOnUnknownAccount();
            if (choice == kDeclineAccount) return kUnknownAccount;
            if (choice != kCreateAccount) return kNetBadArgument;
            fCallback->mOnConnectionStatus(kCreateAccount);
            if (sendLine("create") != kNetOk) return kBadAnswer;
            if (waitForReply(kAnswerWaitMs, session, server, text, kAnswerSize) != kNetOk) return kBadAnswer;
            answer = ReadLogonAnswer(text);
            if (answer.status == kMachineRefused) return kMachineRefused;
            // After a create request, every refusal but the machine's ends here, including a
            // repeated "unknown", so the callback is not asked twice.
            if (answer.status != kNetOk) return kNotCreated;
            break;
        }
        case kNetOk: break;
        default: return kBadAnswer;
    }
    if (!answer.complete) return kBadAnswer;  // what was stored stays
    fPlayer->fInfo = iString(answer.account.c_str());
    fPlayer->fInfoA = answer.begun;
    fPlayer->fInfoB = answer.ended;
    return kNetOk;
}

// Matches the start of the line without regard to case, so text after the keyword does not matter
// to the status. "ok bob 100 200" gives account bob, begun 100 and ended 200. A null text returns
// the answer as constructed.
tLogonAnswer ReadLogonAnswer(const char* text) {
    tLogonAnswer answer;
    if (!text) return answer;
    const std::vector<std::string> words = wordsOf(text);
    if (startsWith(text, "badacct")) {
        int32_t seconds = 0;
        answer.status = kRevoked;
        // A missing, unreadable, zero or negative count still means revoked, but leaves the
        // seconds at their initial value.
        if (words.size() >= 2 && readDecimal(words[1], &seconds) && seconds > 0) answer.revokedSeconds = seconds;
    } else if (startsWith(text, "mult")) {
        answer.status = kInUse;
    } else if (startsWith(text, "badpw")) {
        answer.status = kBadPassword;
    } else if (startsWith(text, "unknown")) {
        answer.status = kUnknownAccount;
    } else if (startsWith(text, "badguid")) {
        answer.status = kMachineRefused;
    } else if (startsWith(text, "ok")) {
        answer.status = kNetOk;
        // begun may already be written when the fourth word fails to parse, so the numbers count
        // only when complete is set.
        answer.complete = words.size() >= 4 && readDecimal(words[2], &answer.begun) && readDecimal(words[3], &answer.ended);
        if (answer.complete) answer.account = words[1];
    }
    return answer;
}

// A transport with its own list answers directly. Otherwise this connects to the root server,
// joins its session, logs on, asks for the list and disconnects, copying the names out last. A
// failure on the root server's path therefore leaves the caller's list empty.
int32_t tNetImp::mEnumerateServers(std::vector<iString>* names, const iString& rootAddress) {
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    if (!fPlayer || textOf(fPlayer->fName) == "fPlayer") return kNoNameOrPassword;
    std::vector<iString> none;
    std::vector<iString>& list = names ? *names : none;
    list.clear();
    fServers.clear();
    tNetTransport* t = activeTransport();
    if (!t) return kNetNotOpen;
    if (fConnectionMode == 0 && fAppName.length() == 0) return kNetNotInitialised;
    int32_t listed = t->mListen(fAppName, fAppVersion, list);
    if (listed != kNetUnsupported) return listed;  // the transport's own list (a line's, or none)
    list.clear();
    if (fPassword.length() == 0) return kNoNameOrPassword;
    if (fCallback) fCallback->mOnConnectionStatus(kContactingRoot);
    if (mConnectServer(iString("DIRECTIP"), rootAddress) != kNetOk) {
        mDisconnectServer();
        return kRootUnreachable;
    }
    // Copies are needed because mSetAppInfo replaces the current values, which must return before
    // the logon: ServerLogon puts fAppName in its line.
    const iString appName = fAppName;
    const int32_t appVersion = fAppVersion;
    mSetAppInfo(iString(kDirectory), 0);
    std::vector<tSession*> sessions;
    int32_t r = mEnumerateSessions(0, &sessions, 1);
    if (r != kNetOk || sessions.empty()) {
        mSetAppInfo(appName, appVersion);
        for (tSession* s : sessions) delete s;
        mDisconnectServer();
        return kRootUnreachable;
    }
    // The handle is copied out because the session objects are deleted before it is last used.
    const int32_t handle = sessions.front()->fHandle;
    r = mJoinSession(handle, 0, iString());
    mSetAppInfo(appName, appVersion);
    for (tSession* s : sessions) delete s;
    if (r != kNetOk) {
        mDisconnectServer();
        return kRootUnreachable;
    }
    const int32_t own = mFindPlayerInSession(handle, fPlayer->fName);
    const int32_t server = mFindPlayerInSession(handle, iString(kRootServer));
    // Leaves the session while the connection still stands, then hangs up. The results of both
    // calls are ignored so that the caller sees the original error.
    auto giveUp = [&](int32_t result) {
        mLeaveSession(own);
        mDisconnectServer();
        return result;
    };
    if ((r = ServerLogon(handle, own, server)) != kNetOk) return giveUp(r);
    if (fCallback) fCallback->mOnConnectionStatus(kLoggedOn);
    static const char kList[] = "list";
    if (mSend(0, 2, handle, server, own, reinterpret_cast<const uint8_t*>(kList), 4) != kNetOk)
        return giveUp(kBadAnswer);
    char answer[kAnswerSize];
    fReadingDirectory = true;
    r = waitForReply(kListWaitMs, handle, server, answer, kAnswerSize);
    // The flag comes down before the answer is judged, so the failure return below cannot leave it
    // set.
    fReadingDirectory = false;
    if (r != kNetOk || !startsWith(answer, "ok")) {
        // Records that arrived before a failed or missing "ok" may be an incomplete list, so none
        // are kept.
        fServers.clear();
        return giveUp(kBadAnswer);
    }
    if (fCallback) fCallback->mOnConnectionStatus(kListReceived);
    if (mLeaveSession(own) != kNetOk) {
        mDisconnectServer();
        return kBadAnswer;
    }
    if (mDisconnectServer() != kNetOk) return kRootUnreachable;
    for (auto& s : fServers) list.push_back(s->fName);
    return kNetOk;
}
