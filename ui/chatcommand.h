/** @file chatcommand.h The slash commands of the multiplayer screens' chat lines. A screen
 *  that takes chat lines implements TChatCommand and hands every typed line to
 *  ParseChatCommand, which splits it into words, recognises the command and its arguments
 *  and calls the matching operation once. Main thread. */
#pragma once
#include <cstdint>

/** What a chat screen does for each command; each answers true when it handled it (the
 *  base answers false to all). */
class TChatCommand {
public:
    virtual ~TChatCommand() = default;
    /** A colour in the display's pixel format. */
    virtual bool setColor(uint16_t colour);
    /** 1 to 1000 lines of history. */
    virtual bool setHistoryLimit(int32_t lines);
    virtual bool clearHistory();
    /** The player word and the rest of the line from the third word on. */
    virtual bool whisper(const char* player, const char* text);
    virtual bool showHelp();
    virtual bool showVersion();
    /** The whole line, slash included: a command that is unknown, has the wrong number of
     *  words or was not handled. */
    virtual bool unknownCommand(const char* line);
    virtual bool banPlayer(const char* player);
    virtual bool setPlayerLimit(int32_t limit);
    virtual bool setHost(int32_t host);
    /** 1 to 5 pings. */
    virtual bool ping(int32_t count);
    virtual bool whoAmI();
    virtual bool dump();
};

/** Limits of the parser: the characters read after the slash, the word slots and the
 *  characters kept of each word. */
constexpr int kChatCommandTextLimit = 79;
constexpr int kChatCommandWordSlots = 6;
constexpr int kChatCommandWordLimit = 19;

/** False for a line that is not a command (no leading slash, or no word after it); otherwise
 *  the answer of the operation called, or when none was handled, the answer of
 *  unknownCommand. */
bool ParseChatCommand(TChatCommand& handler, const char* line);
