// The install log "uninst.log": a header naming the product and the time.
#include "Setup/instlog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>
#include <strings.h>

#include "Setup/instutil.h"
#include "platform/sysdrives.h"

namespace {

// Keeps at most one log open, writing it to a temporary path in the root of C: and moving it to
// the final path on closing. The calls go logOpen, then logWrite for each change, then either
// logClose or logDiscard. Beside the file, every written line is kept in memory, together with the
// files that existed before the copy and the place the log was moved to. These records outlive the
// closed file, which is when the rollback asks for them, and last until logResetRun.
constexpr size_t kLineBytes = 1024;
constexpr size_t kCopyBlock = 4096;

std::FILE* gLog = nullptr;
std::string gTempPath;
std::string gFinalPath;

// Ignoring case makes two spellings of one path a single entry, so "C:\Game\A.dat" is found as
// "c:\game\a.dat".
struct NoCase {
    bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};
std::set<std::string, NoCase> gWritten;   // "<keyword> <argument>" lines of this run
std::set<std::string, NoCase> gExisting;  // files that were there before the copy
std::string gPlaced;                      // where this run's log was moved

}  // namespace

std::string logPathIn(const char* folder) {
    std::string dest = folder ? folder : "";
    return dest + (!dest.empty() && dest.back() == '\\' ? "" : "\\") + kLogFileName;
}

int logOpen(const char* productTitle, const char* destinationFolder) {
    if (gLog) std::fclose(gLog);
    gFinalPath = logPathIn(destinationFolder);
    gTempPath = std::string("C:\\") + kLogFileName;
    gLog = std::fopen(sysDrivePath(gTempPath.c_str()).c_str(), "w");
    if (!gLog) return 0;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[16], clock[16];
    std::strftime(date, sizeof date, "%m/%d/%y", &local);
    std::strftime(clock, sizeof clock, "%H:%M:%S", &local);
    std::fprintf(gLog, "Glimmerax Uninstaller 1.11, Jun 26 1998\n");
    std::fprintf(gLog, "Copyright (c) 1998 Glimmerax. All rights reserved.\n\n");
    std::fprintf(gLog, "Installation Report\n");
    std::fprintf(gLog, "Please do not modify this file.\n\n");
    std::fprintf(gLog, "Program: %s\n", productTitle ? productTitle : "");
    std::fprintf(gLog, "Installed: %s at %s.\n\n", date, clock);
    std::fprintf(gLog, "-- Log Begin --\n");
    return 1;
}

int logWrite(const char* format, ...) {
    char line[kLineBytes];
    va_list args;
    va_start(args, format);
    // The result is the full formatted length, even where the line itself was cut to 1023
    // characters.
    int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (gLog) {
        std::fprintf(gLog, "%s\n", line);
        // Flushing each line keeps the file on disk current if the program ends before logClose.
        std::fflush(gLog);
        gWritten.insert(line);
    }
    return n;
}

int logClose() {
    if (!gLog) return 1;
    std::fprintf(gLog, "-- Log End--\n");
    std::fclose(gLog);
    gLog = nullptr;
    // The final path is remembered only after a successful move, so logPlacedThisRun does not
    // claim an older log lying there.
    if (logMoveFile(gTempPath.c_str(), gFinalPath.c_str()))
        gPlaced = gFinalPath;
    else
        instMessageBoxf(instGetString("ErrMovingUninst"), "%s", {gFinalPath.c_str()});
    return 1;
}

void logDiscard() {
    if (!gLog) return;
    std::fclose(gLog);
    gLog = nullptr;
    std::remove(sysDrivePath(gTempPath.c_str()).c_str());
}

int logMoveFile(const char* source, const char* destination) {
    std::string from = sysDrivePath(source), to = sysDrivePath(destination);
    if (from.empty() || to.empty()) return 0;
    std::FILE* in = std::fopen(from.c_str(), "rb");
    if (!in) return 0;
    std::FILE* out = std::fopen(to.c_str(), "wb");
    if (!out) {
        std::fclose(in);
        return 0;
    }
    char block[kCopyBlock];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, in)) > 0) {
        if (std::fwrite(block, 1, n, out) != n) {
            std::fclose(in);
            std::fclose(out);
            return 0;
        }
    }
    std::fclose(in);
    // Closing writes out the buffered rest, so a full disk may show only here; the source must not
    // be deleted before this succeeds.
    if (std::fclose(out) != 0) return 0;
    std::remove(from.c_str());
    return 1;
}

bool logWroteThisRun(const char* keyword, const char* argument) {
    // The key has to be built exactly as callers of logWrite format their lines: keyword, one
    // space, argument.
    return gWritten.count(std::string(keyword) + " " + argument) != 0;
}

void logNoteExistingFile(const char* path) {
    if (path) gExisting.insert(path);
}

bool logIsExistingFile(const char* path) { return path && gExisting.count(path) != 0; }

bool logPlacedThisRun(const char* path) { return path && !gPlaced.empty() && strcasecmp(path, gPlaced.c_str()) == 0; }

void logResetRun() {
    gPlaced.clear();
    gWritten.clear();
    gExisting.clear();
}
