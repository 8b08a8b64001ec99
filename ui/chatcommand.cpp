// The words of a command: at most 79 characters after the slash are read; each run up to a
// space goes into the next of six slots, keeping its first 19 characters. Spaces after a
// space start no word; a word ending in "/" does not complete its slot, so the next word
// is written over it (the slot keeps the place of the first word written into it, which is
// where a whisper's message starts). A space right after the slash leaves an empty first
// word. Numbers are the leading digits (with a sign), saturated at the integer range.
#include "ui/chatcommand.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "core/colortables.h"

bool TChatCommand::setColor(uint16_t) { return false; }
bool TChatCommand::setHistoryLimit(int32_t) { return false; }
bool TChatCommand::clearHistory() { return false; }
bool TChatCommand::whisper(const char*, const char*) { return false; }
bool TChatCommand::showHelp() { return false; }
bool TChatCommand::showVersion() { return false; }
bool TChatCommand::unknownCommand(const char*) { return false; }
bool TChatCommand::banPlayer(const char*) { return false; }
bool TChatCommand::setPlayerLimit(int32_t) { return false; }
bool TChatCommand::setHost(int32_t) { return false; }
bool TChatCommand::ping(int32_t) { return false; }
bool TChatCommand::whoAmI() { return false; }
bool TChatCommand::dump() { return false; }

namespace {

constexpr int kHistoryMin = 1, kHistoryMax = 1000;
constexpr int kPingMin = 1, kPingMax = 5;
constexpr int kColourMax = 255;

/** The words of the text after the slash. */
struct Words {
    std::string text;                         ///< at most kChatCommandTextLimit characters
    std::string slot[kChatCommandWordSlots];  ///< at most kChatCommandWordLimit characters each
    size_t start[kChatCommandWordSlots] = {};  ///< where the slot's first word starts in text
    int count = 0;
};

Words splitWords(const char* afterSlash) {
    Words w;
    w.text.assign(afterSlash, strnlen(afterSlash, kChatCommandTextLimit));
    const std::string& t = w.text;
    if (t.empty()) return w;
    size_t i = 0;
    bool freshSlot = true;
    while (w.count < kChatCommandWordSlots) {
        const size_t begin = i;
        while (i < t.size() && t[i] != ' ') ++i;
        if (freshSlot) w.start[w.count] = begin;
        std::string& slot = w.slot[w.count];
        slot = t.substr(begin, std::min<size_t>(i - begin, kChatCommandWordLimit));
        freshSlot = slot.empty() || slot.back() != '/';
        if (freshSlot) ++w.count;
        if (i >= t.size()) break;
        ++i;  // the space
        while (i < t.size() && t[i] == ' ') ++i;
        if (i >= t.size()) break;
    }
    return w;
}

/** The leading decimal digits (after an optional sign), 0 when none, saturated. */
int32_t readInteger(const std::string& word) {
    size_t i = 0;
    bool negative = false;
    if (i < word.size() && (word[i] == '+' || word[i] == '-')) negative = word[i++] == '-';
    int64_t value = 0;
    for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) {
        value = value * 10 + (word[i] - '0');
        if (value > int64_t(INT32_MAX) + 1) value = int64_t(INT32_MAX) + 1;
    }
    if (negative) value = -value;
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

int32_t component(const std::string& word) { return std::clamp(readInteger(word), 0, kColourMax); }

enum class Command { kColor, kHistory, kHost, kLimit, kPing, kWhoAmI, kDump, kClear, kWhisper, kBan, kVersion, kHelp };

/** One command: its first word (alternatives split by '|'), the second word for "set"
 *  (empty for none), the word counts it takes (kAny: no upper bound). */
struct CommandEntry {
    const char* first;
    const char* second;
    int minWords;
    int maxWords;
    Command command;
};
constexpr int kAny = kChatCommandWordSlots;
constexpr CommandEntry kCommands[] = {
    {"set", "chatcolor|color|c", 5, 5, Command::kColor},
    {"set", "history|h", 3, 3, Command::kHistory},
    {"set", "host", 3, 3, Command::kHost},
    {"set", "limit|l", 3, 3, Command::kLimit},
    {"ping|p", "", 2, 2, Command::kPing},
    {"whoami", "", 1, kAny, Command::kWhoAmI},
    {"dump", "", 1, kAny, Command::kDump},
    {"clear|cl", "", 1, kAny, Command::kClear},
    {"whisper|w", "", 3, kAny, Command::kWhisper},
    {"ban|b", "", 2, 2, Command::kBan},
    {"version", "", 1, 1, Command::kVersion},
    {"?", "", 1, kAny, Command::kHelp},
};

/** Whether the word is one of the '|'-separated names. */
bool isOneOf(const std::string& word, const char* names) {
    const std::string all(names);
    size_t from = 0;
    for (;;) {
        const size_t bar = all.find('|', from);
        if (all.compare(from, bar == std::string::npos ? std::string::npos : bar - from, word) == 0) return true;
        if (bar == std::string::npos) return false;
        from = bar + 1;
    }
}

const CommandEntry* findCommand(const Words& w) {
    for (const CommandEntry& e : kCommands) {
        if (!isOneOf(w.slot[0], e.first)) continue;
        if (*e.second && (w.count < 2 || !isOneOf(w.slot[1], e.second))) continue;
        return &e;
    }
    return nullptr;
}

bool run(TChatCommand& handler, const CommandEntry& e, const Words& w) {
    switch (e.command) {
    case Command::kColor:
        return handler.setColor(PixelFromRgb(component(w.slot[2]), component(w.slot[3]), component(w.slot[4])));
    case Command::kHistory:
        return handler.setHistoryLimit(std::clamp(readInteger(w.slot[2]), kHistoryMin, kHistoryMax));
    case Command::kHost: return handler.setHost(readInteger(w.slot[2]));
    case Command::kLimit: return handler.setPlayerLimit(readInteger(w.slot[2]));
    case Command::kPing: return handler.ping(std::clamp(readInteger(w.slot[1]), kPingMin, kPingMax));
    case Command::kWhoAmI: return handler.whoAmI();
    case Command::kDump: return handler.dump();
    case Command::kClear: return handler.clearHistory();
    case Command::kWhisper: return handler.whisper(w.slot[1].c_str(), w.text.c_str() + w.start[2]);
    case Command::kBan: return handler.banPlayer(w.slot[1].c_str());
    case Command::kVersion: return handler.showVersion();
    case Command::kHelp: return handler.showHelp();
    }
    return false;
}

}  // namespace

bool ParseChatCommand(TChatCommand& handler, const char* line) {
    if (!line || line[0] != '/') return false;
    const Words w = splitWords(line + 1);
    if (w.count == 0) return false;
    const CommandEntry* e = findCommand(w);
    if (e && w.count >= e->minWords && w.count <= e->maxWords && run(handler, *e, w)) return true;
    return handler.unknownCommand(line);
}
