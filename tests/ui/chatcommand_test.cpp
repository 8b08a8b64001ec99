// The chat-line command parser against a handler that records its calls.
#include <gtest/gtest.h>

#include <climits>

#include "core/colortables.h"
#include "ui/chatcommand.h"

namespace {

/** Records every call as a short line; dump answers false (not handled), unknownCommand
 *  answers as set, the others true. */
class Recorder : public TChatCommand {
public:
    bool setColor(uint16_t c) override { return note("color " + std::to_string(c)); }
    bool setHistoryLimit(int32_t n) override { return note("history " + std::to_string(n)); }
    bool clearHistory() override { return note("clear"); }
    bool whisper(const char* p, const char* t) override { return note("whisper " + std::string(p) + "|" + t); }
    bool showHelp() override { return note("help"); }
    bool showVersion() override { return note("version"); }
    bool unknownCommand(const char* line) override {
        note("unknown " + std::string(line));
        return unknownAnswer;
    }
    bool banPlayer(const char* p) override { return note("ban " + std::string(p)); }
    bool setPlayerLimit(int32_t n) override { return note("limit " + std::to_string(n)); }
    bool setHost(int32_t n) override { return note("host " + std::to_string(n)); }
    bool ping(int32_t n) override { return note("ping " + std::to_string(n)); }
    bool whoAmI() override { return note("whoami"); }
    bool dump() override {
        note("dump");
        return false;
    }
    std::vector<std::string> calls;
    bool unknownAnswer = true;

private:
    bool note(const std::string& call) {
        calls.push_back(call);
        return true;
    }
};

using Calls = std::vector<std::string>;

TEST(ChatCommand, EachLineMakesTheCallsOfItsCommand) {
    InitPixelFormatFromMasks(0xF800, 0x07E0, 0x001F);
    const std::string longLine = "/w bob " + std::string(200, 'x');
    const std::string longWord = "/ban " + std::string(40, 'a');
    const struct {
        std::string line;
        bool result;
        Calls calls;
    } cases[] = {
        {"/set color 255 0 0", true, {"color 63488"}},  // pure red
        {"/set chatcolor 0 255 0", true, {"color 2016"}},
        {"/set c 999 0 0", true, {"color 63488"}},  // clamped: nothing spills into green
        {"/set c 0 -5 999", true, {"color 31"}},
        {"/set color 255 0", true, {"unknown /set color 255 0"}},  // four words
        {"/set history 0", true, {"history 1"}},
        {"/set h 5000", true, {"history 1000"}},
        {"/set  history   7", true, {"history 7"}},  // spaces after a space start no word
        {"/set host 99999999999", true, {"host " + std::to_string(INT32_MAX)}},
        {"/set l -99999999999", true, {"limit " + std::to_string(INT32_MIN)}},
        {"/set limit 4x", true, {"limit 4"}},
        {"/set nothing 1", true, {"unknown /set nothing 1"}},
        {"/p 9", true, {"ping 5"}},
        {"/ping -3", true, {"ping 1"}},
        {"/ping", true, {"unknown /ping"}},
        {"/w bob hello there", true, {"whisper bob|hello there"}},  // the message keeps its space
        {"/whisper bob", true, {"unknown /whisper bob"}},
        {"/w bob hi/", true, {"unknown /w bob hi/"}},  // a last word ending in "/" is not counted
        {"/w bob a/ b c", true, {"whisper bob|a/ b c"}},  // the slot keeps the first word's place
        {"/", false, {}},
        {"hello", false, {}},
        {"", false, {}},
        {"/ set", true, {"unknown / set"}},  // an empty first word
        {"/version", true, {"version"}},
        {"/version 2", true, {"unknown /version 2"}},
        {"/? a b c", true, {"help"}},
        {"/whoami", true, {"whoami"}},
        {"/cl all", true, {"clear"}},
        {"/b", true, {"unknown /b"}},
        {"/Version", true, {"unknown /Version"}},  // case counts
        {"/dump", true, {"dump", "unknown /dump"}},  // not handled
        {longLine, true, {"whisper bob|" + std::string(79 - 6, 'x')}},  // 79 characters after the slash
        {longWord, true, {"ban " + std::string(19, 'a')}},  // a word keeps 19
    };
    for (const auto& c : cases) {
        Recorder handler;
        EXPECT_EQ(ParseChatCommand(handler, c.line.c_str()), c.result) << c.line;
        EXPECT_EQ(handler.calls, c.calls) << c.line;
    }
}

TEST(ChatCommand, AnUnknownLineGivesTheHandlersAnswer) {
    Recorder handler;
    handler.unknownAnswer = false;
    EXPECT_FALSE(ParseChatCommand(handler, "/nonsense"));
    EXPECT_EQ(handler.calls, Calls{"unknown /nonsense"});
    TChatCommand base;
    EXPECT_FALSE(ParseChatCommand(base, "/version"));
}

}  // namespace
