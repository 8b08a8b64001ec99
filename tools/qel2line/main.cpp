// qel2line: makes a linked pair of pseudo-terminals, prints their device names ("A <path>",
// "B <path>") and carries bytes between them until interrupted, so two copies of the game on
// one machine can play over a "serial cable": QEL2_COM1=<path A> for one, <path B> for the
// other. --drop and --duplicate lose or repeat whole frames (percentages, seeded by --seed).
// With --modems each end has a scripted AT-command modem instead, joined by a simulated
// telephone line: QEL2_MODEM=<path> names a copy's modem; one answers, the other dials.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/sysserial.h"
#include "platform/systime.h"
#include "tools/qel2line/framefilter.h"
#include "tools/qel2line/scriptedmodem.h"

namespace {

std::atomic<bool> gStop{false};

void onSignal(int) { gStop = true; }

int usage() {
    std::fprintf(stderr, "usage: qel2line [--modems] [--seed N] [--drop PERCENT] [--duplicate PERCENT]\n");
    return 2;
}

bool percentArg(const char* text, int* value) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!end || *end || v < 0 || v > 100) return false;
    *value = int(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    uint32_t seed = 1;
    int drop = 0, duplicate = 0;
    bool modems = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--modems") {
            modems = true;
            continue;
        }
        if (i + 1 >= argc) return usage();
        if (a == "--seed") seed = uint32_t(std::strtoul(argv[++i], nullptr, 10));
        else if (a == "--drop") {
            if (!percentArg(argv[++i], &drop)) return usage();
        } else if (a == "--duplicate") {
            if (!percentArg(argv[++i], &duplicate)) return usage();
        } else return usage();
    }
    if (drop + duplicate > 100) return usage();
    auto link = SysSerialLink::create();
    if (!link) {
        std::fprintf(stderr, "qel2line: no pseudo-terminals can be made here\n");
        return 1;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::printf("A %s\nB %s\n", link->endA().c_str(), link->endB().c_str());
    std::fflush(stdout);
    FrameFilter toB(seed, drop, duplicate), toA(seed + 1, drop, duplicate);
    SysSerialLink::Filter filter;
    if (drop || duplicate)
        filter = [&](bool fromA, const uint8_t* bytes, int32_t length, std::vector<uint8_t>& out) {
            (fromA ? toB : toA).feed(bytes, length, out);
        };
    if (modems) {
        ScriptedModemPair pair(link->masterPort(true), link->masterPort(false));
        if (drop || duplicate)
            pair.lineFilter = [&](int fromSide, const uint8_t* bytes, int32_t length, std::vector<uint8_t>& out) {
                (fromSide == 0 ? toB : toA).feed(bytes, length, out);
            };
        while (!gStop.load()) {
            pair.step(sysTicks());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    } else {
        while (!gStop.load()) {
            if (link->pump(filter) == 0) std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }
    std::fprintf(stderr, "qel2line: frames %d/%d, dropped %d/%d, repeated %d/%d (to B/to A)\n", toB.frames(),
                 toA.frames(), toB.dropped(), toA.dropped(), toB.duplicated(), toA.duplicated());
    return 0;
}
