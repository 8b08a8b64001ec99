// The lobby server's account file.
#include "tools/lobbyserver/accounts.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "tools/lobbyserver/sha256.h"

namespace {

// The end pointer catches trailing characters, so "12x" is refused. errno is cleared first because
// strtoll leaves it alone on success, and an old error would refuse a good number.
bool readNumber(const std::string& text, int64_t low, int64_t high, int64_t* value) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno || *end != '\0' || v < low || v > high) return false;
    *value = v;
    return true;
}

std::string digestWith(const std::string& salt, const std::string& password) {
    return salt + "$" + Sha256Hex(salt + password);
}

}  // namespace

bool LobbyParseAccountLine(const std::string& line, LobbyAccount* account) {
    std::vector<std::string> fields;
    size_t start = 0;
    // Adjacent tabs give an empty field, so an account without text still has its seven fields,
    // from six tabs.
    for (;;) {
        size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    if (fields.size() != 7 || fields[0].empty() || fields[1].find('$') == std::string::npos) return false;
    // Parsed into locals first, so a refused line leaves the caller's account untouched.
    int64_t begun = 0, ended = 0, revoked = 0, inUse = 0;
    if (!readNumber(fields[3], 0, INT32_MAX, &begun) || !readNumber(fields[4], 0, INT32_MAX, &ended) ||
        !readNumber(fields[5], -1, INT64_MAX, &revoked) || !readNumber(fields[6], 0, 1, &inUse))
        return false;
    account->name = fields[0];
    account->digest = fields[1];
    account->text = fields[2];
    account->begun = int32_t(begun);
    account->ended = int32_t(ended);
    account->revokedUntil = revoked;
    account->inUse = int32_t(inUse);
    return true;
}

// Field order must match LobbyParseAccountLine. Nothing is escaped, so a tab in the name or text
// would shift the fields.
std::string LobbyFormatAccountLine(const LobbyAccount& a) {
    return a.name + "\t" + a.digest + "\t" + a.text + "\t" + std::to_string(a.begun) + "\t" + std::to_string(a.ended) +
           "\t" + std::to_string(a.revokedUntil) + "\t" + std::to_string(a.inUse);
}

std::string LobbyDigestPassword(const std::string& password) {
    std::random_device random;
    char salt[17];
    // Two 32-bit values in eight hexadecimal digits each, plus the closing zero, fill the 17
    // bytes.
    std::snprintf(salt, sizeof salt, "%08x%08x", unsigned(random()), unsigned(random()));
    return digestWith(salt, password);
}

// The stored salt, the part before "$", is hashed with the offered password to rebuild the whole
// digest string.
bool LobbyPasswordMatches(const std::string& digest, const std::string& password) {
    size_t dollar = digest.find('$');
    if (dollar == std::string::npos) return false;
    const std::string expected = digestWith(digest.substr(0, dollar), password);
    // Compared whole, without stopping at the first difference.
    if (expected.size() != digest.size()) return false;
    // Collects differing bits from each position; one mismatch leaves it nonzero.
    unsigned diff = 0;
    for (size_t i = 0; i < digest.size(); ++i) diff |= unsigned(uint8_t(expected[i]) ^ uint8_t(digest[i]));
    return diff == 0;
}

bool LobbyAccounts::load(const std::string& path, std::string* error) {
    // Kept for save, which takes no path, so load has to run first.
    fPath = path;
    fAccounts.clear();
    fUnread.clear();
    std::ifstream in(path);
    if (!in) {
        if (errno == ENOENT) return true;  // a new file
        if (error) *error = path + ": " + std::strerror(errno);
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        LobbyAccount a;
        if (LobbyParseAccountLine(line, &a)) {
            a.inUse = 0;  // nobody is logged on to a server that just started
            fAccounts.push_back(a);
        } else {
            // Kept so that the next save does not drop the line.
            fUnread.push_back(line);
        }
    }
    return true;
}

bool LobbyAccounts::save(std::string* error) const {
    const std::string temporary = fPath + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        // Unread lines go first, so a save moves them ahead of the accounts.
        for (const std::string& line : fUnread) out << line << "\n";
        for (const LobbyAccount& a : fAccounts) out << LobbyFormatAccountLine(a) << "\n";
        // Pushes buffered text out so that a write error shows in the stream's state before the
        // old file is replaced.
        out.flush();
        if (!out) {
            if (error) *error = temporary + ": could not be written";
            std::remove(temporary.c_str());
            return false;
        }
    }
    // The inner block has closed the stream by now, so the rename acts on a finished file.
    if (std::rename(temporary.c_str(), fPath.c_str()) != 0) {
        if (error) *error = fPath + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// The pointer leads into the vector, so a later add or load can invalidate it. Names match
// exactly, and the first of two equal ones wins.
LobbyAccount* LobbyAccounts::find(const std::string& name) {
    for (LobbyAccount& a : fAccounts)
        if (a.name == name) return &a;
    return nullptr;
}

// Does not look for an existing name, so callers try find first; the file changes only at save.
LobbyAccount& LobbyAccounts::add(const LobbyAccount& account) {
    fAccounts.push_back(account);
    return fAccounts.back();
}
