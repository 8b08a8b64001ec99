/** @file peer.h A small command-line peer of the network library, for trying LAN play before
 *  the game's own multiplayer menus exist: it opens an instance on "IPX" or "IP", hosts a
 *  game session or finds one and joins it, sends each line read from its input to the
 *  session as a text message and prints what the library reports (players joining and
 *  leaving, host hand-over, messages received). Runs on one thread: its own loop services
 *  the library between waits on the input. */
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

/** What the command line asks for. */
struct PeerOptions {
    enum Command { kHost, kList, kJoin };
    Command command = kList;
    std::string transport = "IPX";
    /** 0: the transport's own (IP: its port; IPX: the shared broadcast port). */
    uint16_t port = 0;
    std::string session;   ///< the session to host, or to join by name
    int32_t index = 0;     ///< the session to join by its number in the printed list (from 1)
    std::string player;
};

/** Longest session and player names taken (the game keeps 30 characters of a player name). */
constexpr size_t kPeerMaxName = 30;
/** Highest session number a join takes. */
constexpr int32_t kPeerMaxIndex = 999;
/** The input line that ends the peer (end of input does too). */
constexpr const char* kPeerQuitLine = "/quit";

/** The usage line printed for a command line that cannot be read. */
const char* peerUsage();
/** Reads the arguments after the program name: true, or false with the reason in *error. */
bool peerParseArguments(const std::vector<std::string>& arguments, PeerOptions* options, std::string* error);

/** Splits input bytes into lines (LF or CR LF). A line longer than the limit is cut to it
 *  and marked, so that the caller can refuse it rather than send part of it. */
class PeerLineReader {
public:
    explicit PeerLineReader(size_t limit) : fLimit(limit) {}
    /** Takes bytes as they arrive. */
    void feed(const char* bytes, size_t count);
    /** The next complete line without its ending; false when none is complete. */
    bool next(std::string* line, bool* tooLong);
    /** After the end of input: the unterminated rest becomes the last line. */
    void finish();

private:
    struct Line {
        std::string text;
        bool tooLong;
    };
    size_t fLimit;
    std::string fPartial;
    bool fPartialTooLong = false;
    std::vector<Line> fLines;
    size_t fNext = 0;
};

/** Received text made safe for a terminal: up to the first zero byte, control characters
 *  shown as '?'. */
std::string peerPrintable(const uint8_t* bytes, int32_t length);

/** Runs the peer on the machine's network, reading lines from the file descriptor and
 *  printing to out, until the end of input, the quit line or the end of the session. The
 *  program's exit status: 0, or 1 when the network or the session could not be had. */
int peerRun(const PeerOptions& options, int inputFd, FILE* out);
