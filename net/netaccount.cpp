// The account lines the network object sends to the lobby server during play (log, rank,
// begin and end) and the local player's account as the server last told it.
#include <cstdio>
#include <string>

#include "net/netimp.h"
#include "net/netstatus.h"

namespace {

constexpr int32_t kAccountKind = 3;
// Reliable and in order per player, so the server can't read an "end" ahead of the "begin" it
// closes.
constexpr int32_t kSequenced = 2;
constexpr int32_t kToServer = 0;
constexpr size_t kMaxLine = 460;

// A null text becomes "", because building a std::string from a null pointer is undefined.
std::string textOf(const iString& s) { return s.text() ? s.text() : ""; }

}  // namespace

// Each output pointer may be null and is then skipped; with no local player yet, the results are
// an empty text and zeros.
int32_t tNetImp::mGetMyPlayerName(iString* account, int32_t* gamesBegun, int32_t* gamesEnded) {
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    if (account) *account = fPlayer ? fPlayer->fInfo : iString();
    if (gamesBegun) *gamesBegun = fPlayer ? fPlayer->fInfoA : 0;
    if (gamesEnded) *gamesEnded = fPlayer ? fPlayer->fInfoB : 0;
    return kNetOk;
}

int32_t tNetImp::mServerLog(int32_t session, int32_t from, const iString& text) {
    if (fConnectionMode != 1) return 1;
    // The 5 covers the four characters of "log " and one more: a text of 455 passes and makes a
    // line of 459, while 456 is refused.
    if (size_t(text.length()) + 5 > kMaxLine) return kNetAddressTooLong;
    const std::string line = "log " + textOf(text);
    return mSend(kAccountKind, kSequenced, session, kToServer, from, reinterpret_cast<const uint8_t*>(line.data()),
                 int32_t(line.size()));
}

int32_t tNetImp::mServerRank(int32_t session, int32_t player, const iString& text) {
    tNetPlayer* member = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(fMutex);
        member = findMember(findSessionByHandle(session), player);
        // Membership is tested before the mode, so a non-member gets this result even with no
        // lobby server.
        if (!member) return kNetBadArgument;
        if (fConnectionMode != 1) return 1;
        fPlayer->fInfo = text;
    }
    // The password goes to the server as it expects it; the line is never logged.
    const std::string line =
        "rank " + textOf(fAppName) + " " + textOf(fPlayer->fName) + " " + textOf(fPassword) + " " + textOf(text);
    if (line.size() > kMaxLine) return kNetAddressTooLong;  // refused whole, as a log line is
    return mSend(kAccountKind, kSequenced, session, kToServer, player, reinterpret_cast<const uint8_t*>(line.data()),
                 int32_t(line.size()));
}

int32_t tNetImp::mServerBegin(int32_t session, int32_t player, int32_t begin) {
    std::string name;
    {
        std::lock_guard<std::recursive_mutex> guard(fMutex);
        tNetPlayer* member = findMember(findSessionByHandle(session), player);
        if (!member) return kNetBadArgument;
        if (fConnectionMode != 1) return 1;
        if (begin) ++fPlayer->fInfoA;
        else if (fPlayer->fInfoB < fPlayer->fInfoA) ++fPlayer->fInfoB;
        // Copied while the lock is held, since another thread could remove the member once it is
        // released.
        name = textOf(member->fName);
    }
    const std::string line = std::string(begin ? "begin " : "end ") + textOf(fAppName) + " " + name + " " + textOf(fPassword);
    // Tested on the finished line, as the names and password share the 460 characters with the
    // keyword.
    if (line.size() > kMaxLine) return kNetAddressTooLong;
    return mSend(kAccountKind, kSequenced, session, kToServer, player, reinterpret_cast<const uint8_t*>(line.data()),
                 int32_t(line.size()));
}
