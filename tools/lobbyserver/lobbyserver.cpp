// The test lobby server.
#include "tools/lobbyserver/lobbyserver.h"

#include <cstring>

#include "net/netmessages.h"
#include "net/netstatus.h"

namespace {

const char kDirectory[] = "QuorumFinder7";
const char kRootServer[] = "Root Server";
const char kNewAccount[] = "0-0-0-0";

bool isMachineId(const std::string& id) {
    if (id.size() != 16) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

/** A name the account file can hold: not empty, no tab or line break. */
bool isStorableName(const std::string& name) {
    return !name.empty() && name.find_first_of("\t\r\n") == std::string::npos;
}

}  // namespace

bool LobbyReadLine(const uint8_t* data, int32_t length, LobbyLine* line) {
    if (!data || length <= 0 || length > kLobbyMaxLine) return false;
    std::string text(reinterpret_cast<const char*>(data), size_t(length));
    if (text.find_first_of(std::string("\0\r\n", 3)) != std::string::npos) return false;
    size_t blank = text.find(' ');
    line->verb = text.substr(0, blank);
    line->rest = blank == std::string::npos ? std::string() : text.substr(blank + 1);
    return !line->verb.empty();
}

std::string LobbyMaskLine(const LobbyLine& line) {
    // pass and create: "app password id"; rank: "app name password text"; begin and end:
    // "app name password". Names may hold blanks, so everything after the application
    // name but the machine id (or the rank text's last word) is shown as asterisks.
    const std::string& v = line.verb;
    if (v == "log" || v == "list") return v + (line.rest.empty() ? "" : " " + line.rest);
    size_t app = line.rest.find(' ');
    if (app == std::string::npos) return v + " " + line.rest;
    std::string shown = v + " " + line.rest.substr(0, app) + " ******";
    if (v == "pass" || v == "create") {
        size_t last = line.rest.rfind(' ');
        if (last != app) shown += line.rest.substr(last);
    }
    return shown;
}

LobbyServer::LobbyServer(tNetImp& net, LobbyAccounts& accounts, FILE* out, uint32_t announcedIp,
                         uint16_t announcedPort)
    : fNet(net), fAccounts(accounts), fOut(out), fIp(announcedIp), fPort(announcedPort) {}

int32_t LobbyServer::start() {
    fNet.mSetCallback(this);
    fNet.setServesClients(true);
    fNet.mSetPlayerInfo(iString(kRootServer), iString());
    fNet.mSetAppInfo(iString(kDirectory), 0);
    int32_t r = fNet.mCreateSession(iString(kDirectory), 0, iString(), 1000, nullptr, 0);
    if (r != kNetOk) return r;
    fNet.mGetCurrentSessionId(int32_t(kSessionGame), &fDirectory);
    fRootId = fNet.mGetMyPlayerId();
    if (fOut) std::fprintf(fOut, "serving %s as %s\n", kDirectory, kRootServer);
    return kNetOk;
}

void LobbyServer::poll() {
    uint8_t buffer[tNetImp::kMaxUserData];
    int32_t kind = 0, session = 0, to = 0, from = 0, length = 0;
    while (fNet.mReceive(&kind, &session, &to, &from, buffer, int32_t(sizeof buffer), &length) == kNetOk &&
           length > 0) {
        if (kind == 1 && session != fDirectory) {
            // A chat line of a channel; the library ended its text with a zero byte of its own.
            if (!relayChat(session, to, from, buffer, buffer[length - 1] == 0 ? length - 1 : length)) ++fRefused;
            continue;
        }
        LobbyLine line;
        if (!LobbyReadLine(buffer, length, &line)) {
            ++fRefused;
            continue;
        }
        handle(kind, session, from, line);
    }
    // Every line a departed member sent before it left has been read now.
    fDeparted.clear();
}

const std::string* LobbyServer::departedName(int32_t session, int32_t id) const {
    auto at = fDeparted.find({session, id});
    return at == fDeparted.end() ? nullptr : &at->second;
}

bool LobbyServer::relayChat(int32_t session, int32_t to, int32_t from, const uint8_t* data, int32_t length) {
    tNetSession* channel = fNet.findSessionByHandle(session);
    if (!channel || !(channel->fFlags & kSessionLobby) || length <= 0) return false;
    std::vector<int32_t> members;
    bool fromMember = false;
    for (const tNetPlayer* m : channel->fMembers) {
        if (m->fId == from && !m->fIsLocal) fromMember = true;
        if (!m->fIsLocal && (to == 0 || m->fId == to)) members.push_back(m->fId);
    }
    if ((!fromMember && !departedName(session, from)) || members.empty()) return false;
    for (int32_t id : members) {
        // A message handled on the way may have changed the lists.
        channel = fNet.findSessionByHandle(session);
        tNetPlayer* m = channel ? fNet.findMember(channel, id) : nullptr;
        if (!m) continue;
        // The header names the player who wrote the line; the channel it goes on is this
        // machine's own to the member.
        tNetStream* s = fNet.makeUserMessage(kNetUserKind1, channel->fNetId, id, from, data, length);
        if (!s) break;
        s->fTo = id;
        s->fFrom = 0;
        s->fSession = channel->fHandle;
        s->fAddress = m->fAddress;
        fNet.sendMessage(2, s);
    }
    ++fRelayed;
    return true;
}

void LobbyServer::handle(int32_t kind, int32_t session, int32_t from, const LobbyLine& line) {
    // Who sent it: the member of that id in the session it came in (the library checked
    // that the message came from that member's machine).
    std::vector<tPlayer*> members;
    fNet.mEnumeratePlayers(session, 0, &members, 0);
    std::string name;
    bool found = false;
    for (tPlayer* p : members) {
        if (p->fId == from && p->fId != fRootId) {
            name = p->fName.text() ? p->fName.text() : "";
            found = true;
        }
        delete p;
    }
    if (const std::string* departed = found ? nullptr : departedName(session, from)) {
        name = *departed;
        found = true;
    }
    if (!found) {
        ++fRefused;
        return;
    }
    if (fOut) std::fprintf(fOut, "%s: %s\n", name.c_str(), LobbyMaskLine(line).c_str());
    const bool inDirectory = session == fDirectory && kind == 0;
    if (inDirectory && (line.verb == "pass" || line.verb == "create")) {
        answer(session, from, logon(name, line.rest, line.verb == "create"));
    } else if (inDirectory && line.verb == "list") {
        tPlayer record;
        record.fName = iString(kRootServer);
        record.fIpAddress = fIp;
        record.fPort = fPort;
        fNet.mAnnounceServer(from, fRootId, 0, record);
        answer(session, from, "ok");
    } else if (kind == 3 && line.verb == "log") {
        // shown above; nothing is kept
    } else if (kind == 3 && line.verb == "rank") {
        std::string text;
        if (LobbyAccount* a = accountLine(name, line.rest, &text)) {
            if (text.find_first_of("\t") == std::string::npos) {
                a->text = text;
                save();
            }
        } else {
            ++fRefused;
        }
    } else if (kind == 3 && (line.verb == "begin" || line.verb == "end")) {
        if (LobbyAccount* a = accountLine(name, line.rest, nullptr)) {
            if (line.verb == "begin") ++a->begun;
            else if (a->ended < a->begun) ++a->ended;
            save();
        } else {
            ++fRefused;
        }
    } else {
        ++fRefused;
    }
}

std::string LobbyServer::logon(const std::string& name, const std::string& rest, bool create) {
    // "app password id": the password is what lies between the first and the last blank.
    size_t first = rest.find(' '), last = rest.rfind(' ');
    if (first == std::string::npos || last == first) return "bad";
    const std::string password = rest.substr(first + 1, last - first - 1);
    const std::string id = rest.substr(last + 1);
    LobbyAccount* a = fAccounts.find(name);
    if (create) {
        if (!isMachineId(id)) return "badguid";
        if (a || !isStorableName(name) || password.empty()) return "refused";
        LobbyAccount made;
        made.name = name;
        made.digest = LobbyDigestPassword(password);
        made.text = kNewAccount;
        made.inUse = 1;
        fAccounts.add(made);
        save();
        return std::string("ok ") + kNewAccount + " 0 0";
    }
    if (!a) return "unknown";
    if (!LobbyPasswordMatches(a->digest, password)) return "badpw";
    if (a->revokedUntil == -1) return "badacct";
    if (a->revokedUntil > clock()) return "badacct " + std::to_string(a->revokedUntil - clock());
    if (a->inUse) return "mult";
    a->inUse = 1;
    save();
    return "ok " + (a->text.empty() ? std::string(kNewAccount) : a->text) + " " + std::to_string(a->begun) + " " +
           std::to_string(a->ended);
}

LobbyAccount* LobbyServer::accountLine(const std::string& name, const std::string& rest, std::string* text) {
    // "app name password[ text]" with the sender's own name.
    size_t app = rest.find(' ');
    if (app == std::string::npos || rest.compare(app + 1, name.size(), name) != 0) return nullptr;
    size_t at = app + 1 + name.size();
    if (at >= rest.size() || rest[at] != ' ') return nullptr;
    std::string tail = rest.substr(at + 1);
    std::string password = tail;
    if (text) {
        size_t blank = tail.find(' ');
        if (blank == std::string::npos) return nullptr;
        password = tail.substr(0, blank);
        *text = tail.substr(blank + 1);
    }
    LobbyAccount* a = fAccounts.find(name);
    if (!a || !LobbyPasswordMatches(a->digest, password)) return nullptr;
    return a;
}

void LobbyServer::answer(int32_t session, int32_t to, const std::string& text) {
    fNet.mSend(0, 2, session, to, fRootId, reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()));
}

void LobbyServer::save() {
    std::string error;
    if (!fAccounts.save(&error) && fOut) std::fprintf(fOut, "accounts not saved: %s\n", error.c_str());
}

void LobbyServer::mOnPlayerEvent(int32_t event, tPlayer* player) {
    if (!player || event == kNetPlayerJoined) return;
    // The library handles a leave as it arrives, and the lines the member sent before it
    // wait in the queue until the next poll: they are still the member's.
    fDeparted[{player->fSessionHandle, player->fId}] = player->fName.text() ? player->fName.text() : "";
    if (player->fSessionHandle != fDirectory) return;
    // A player that left the directory is no longer logged on there.
    if (LobbyAccount* a = fAccounts.find(player->fName.text() ? player->fName.text() : "")) {
        if (a->inUse) {
            a->inUse = 0;
            save();
        }
    }
}
