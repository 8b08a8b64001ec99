/** @file accounts.h The lobby server's account file: one account a line, its fields
 *  separated by tabs (name, salted password digest, account text, games begun, games
 *  ended, revocation time, in use). Lines it cannot read are kept as they are. The file is
 *  written whole to a temporary name and renamed over the old one. */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct LobbyAccount {
    std::string name;
    std::string digest;  ///< salt, "$", SHA-256 of salt and password in hexadecimal
    std::string text;    ///< the game's account text
    int32_t begun = 0;
    int32_t ended = 0;
    /** 0 not revoked, -1 revoked for good, else revoked until these seconds since 1970. */
    int64_t revokedUntil = 0;
    int32_t inUse = 0;
};

/** Splits one line of the file: false for a line that is not an account. */
bool LobbyParseAccountLine(const std::string& line, LobbyAccount* account);
std::string LobbyFormatAccountLine(const LobbyAccount& account);
/** The digest of the password under a new salt, and whether a password matches a digest. */
std::string LobbyDigestPassword(const std::string& password);
bool LobbyPasswordMatches(const std::string& digest, const std::string& password);

class LobbyAccounts {
public:
    /** Reads the file (a missing one is an empty list): false with a message when it cannot
     *  be read. Every account starts not in use. */
    bool load(const std::string& path, std::string* error);
    /** Writes the file whole: false with a message on failure (the old file stays). */
    bool save(std::string* error) const;
    LobbyAccount* find(const std::string& name);
    LobbyAccount& add(const LobbyAccount& account);
    const std::vector<LobbyAccount>& all() const { return fAccounts; }

private:
    std::string fPath;
    std::vector<LobbyAccount> fAccounts;
    std::vector<std::string> fUnread;  ///< lines kept verbatim
};
