// The peer's command line, its input lines and the received text it prints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/qel2peer/peer.h"

namespace {

// One accepted command line and the options it must give. An option that was not given is expected
// at its default: transport IPX, port 0, an empty session and index 0.
struct GoodLine {
    std::vector<std::string> args;
    PeerOptions::Command command;
    const char* transport;
    uint16_t port;
    const char* session;
    int32_t index;
    const char* player;
};

// Options may stand before the command or after its words, as in "join battle Bob --port 65535".
// With --index, join takes a single word, the player, and the session name stays empty.
TEST(PeerArguments, ReadsEveryCommandWithItsOptions) {
    const GoodLine cases[] = {
        {{"list"}, PeerOptions::kList, "IPX", 0, "", 0, ""},
        {{"--transport", "IP", "list"}, PeerOptions::kList, "IP", 0, "", 0, ""},
        {{"host", "battle", "Ann"}, PeerOptions::kHost, "IPX", 0, "battle", 0, "Ann"},
        {{"--transport", "IP", "--port", "27010", "host", "big battle", "Ann Lee"},
         PeerOptions::kHost, "IP", 27010, "big battle", 0, "Ann Lee"},
        {{"join", "battle", "Bob", "--port", "65535"}, PeerOptions::kJoin, "IPX", 65535, "battle", 0, "Bob"},
        {{"join", "--index", "2", "Bob"}, PeerOptions::kJoin, "IPX", 0, "", 2, "Bob"},
        {{"join", "battle", std::string(kPeerMaxName, 'x')}, PeerOptions::kJoin, "IPX", 0, "battle", 0,
         "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
    };
    for (const GoodLine& c : cases) {
        SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : c.args[0]);
        PeerOptions o;
        std::string error;
        // Ends the test at the first refused line, since the option fields would then mean
        // nothing.
        ASSERT_TRUE(peerParseArguments(c.args, &o, &error)) << error;
        EXPECT_EQ(o.command, c.command);
        EXPECT_EQ(o.transport, c.transport);
        EXPECT_EQ(o.port, c.port);
        EXPECT_EQ(o.session, c.session);
        EXPECT_EQ(o.index, c.index);
        EXPECT_EQ(o.player, c.player);
    }
}

// The refused values sit just outside the limits: ports 0 and 65536 around 1 to 65535, and a name
// one character over kPeerMaxName. Signs, trailing letters, an empty number and a repeated option
// are refused too. Each refusal must also leave an error text.
TEST(PeerArguments, RefusesWhatItCannotRead) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"serve"},
        {"host", "battle"},
        {"host", "battle", "Ann", "extra"},
        {"host", "--index", "1", "Ann"},
        {"list", "battle"},
        {"list", "--index", "1"},
        {"join", "battle"},
        {"join", "--index", "1", "battle", "Bob"},
        {"--transport", "ipx", "list"},
        {"--transport", "Serial", "list"},
        {"--transport", "IP", "--transport", "IP", "list"},
        {"--transport"},
        {"--port", "0", "list"},
        {"--port", "65536", "list"},
        {"--port", "-1", "list"},
        {"--port", "+80", "list"},
        {"--port", "80x", "list"},
        {"--port", "", "list"},
        {"--port", "1000000000000", "list"},
        {"join", "--index", "0", "Bob"},
        {"join", "--index", "1000", "Bob"},
        {"--verbose", "list"},
        {"host", "", "Ann"},
        {"host", "battle", "   "},
        {"host", "battle", std::string(kPeerMaxName + 1, 'x')},
        {"host", "bat\ttle", "Ann"},
        {"host", "battle", "An\x1b[2Jn"},
        {"host", "battle", "Ann\xc3\xa9"},
    };
    for (const auto& args : cases) {
        PeerOptions o;
        std::string error;
        std::string shown;
        // The brackets make an empty argument visible, as [], and show where a name with spaces
        // ends.
        for (const std::string& a : args) shown += "[" + a + "]";
        EXPECT_FALSE(peerParseArguments(args, &o, &error)) << shown;
        EXPECT_FALSE(error.empty()) << shown;
    }
}

// The chunks fed to a reader, whether finish() follows the last one, and the lines that must come
// out.
struct Lines {
    std::vector<const char*> chunks;
    bool finish;
    std::vector<std::pair<std::string, bool>> lines;  // text, too long
};

// The limit is four characters, and a carriage return before the newline is not counted, so
// "abcd\r\n" is a whole line. A longer line keeps its first four characters and is marked; the
// rest is skipped up to its newline, even across chunks, so "ok" after it comes out unharmed. An
// unended line such as "two" appears only after finish().
TEST(PeerLineReader, SplitsLinesAcrossChunksAndMarksLongOnes) {
    const Lines cases[] = {
        {{"one\ntwo\n"}, false, {{"one", false}, {"two", false}}},
        {{"o", "ne\r", "\ntw", "o"}, false, {{"one", false}}},
        {{"o", "ne\r", "\ntw", "o"}, true, {{"one", false}, {"two", false}}},
        {{"\n\n"}, false, {{"", false}, {"", false}}},
        {{"abcd\n"}, false, {{"abcd", false}}},
        {{"abcd\r\n"}, false, {{"abcd", false}}},
        {{"abcde\n", "ok\n"}, false, {{"abcd", true}, {"ok", false}}},
        {{"abcdefghij", "klm\nok\n"}, false, {{"abcd", true}, {"ok", false}}},
        {{"abcdefgh"}, true, {{"abcd", true}}},
        {{}, true, {}},
    };
    for (const Lines& c : cases) {
        PeerLineReader reader(4);
        // Passes the characters without the terminating zero, which the reader would otherwise
        // take as input.
        for (const char* chunk : c.chunks) reader.feed(chunk, std::char_traits<char>::length(chunk));
        if (c.finish) reader.finish();
        std::vector<std::pair<std::string, bool>> got;
        std::string line;
        bool tooLong = false;
        while (reader.next(&line, &tooLong)) got.emplace_back(line, tooLong);
        EXPECT_EQ(got, c.lines) << (c.chunks.empty() ? "" : c.chunks[0]);
    }
}

// Escape, newline and 0x7F each become a question mark, while the bytes 0xC3 and 0xA9 stay as they
// are. The text ends at the zero byte or at the given length, whichever comes first, and a null
// pointer gives an empty string whatever the length.
TEST(PeerPrintable, StopsAtZeroAndMasksControlCharacters) {
    const uint8_t text[] = {'h', 'i', 0x1B, '[', '2', 'J', '\n', 0x7F, 0xC3, 0xA9, 0, 'x'};
    EXPECT_EQ(peerPrintable(text, int32_t(sizeof text)), "hi?[2J??\xc3\xa9");
    EXPECT_EQ(peerPrintable(text, 2), "hi");
    EXPECT_EQ(peerPrintable(nullptr, 5), "");
}

}  // namespace
