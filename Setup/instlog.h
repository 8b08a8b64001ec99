/** @file instlog.h The install log "uninst.log": a header naming the product and the time,
 *  then one line per change the installation made ("MadeDir <folder>", "Copied <file>",
 *  "MadeShortcut <link>", "AddedRegKey <key>") and a closing line. It is written in the root
 *  folder of drive C: while the installation runs and moved into the destination folder when
 *  it is closed; the rollback of a cancelled installation and the uninstaller read it. The
 *  log also remembers which lines this run wrote, so that the rollback undoes only those.
 *  Main thread. */
#pragma once
#include <string>

/** The log's file name. */
constexpr const char* kLogFileName = "uninst.log";

/** Opens the temporary log "C:\\uninst.log" (replacing an old one) and writes its header;
 *  the final path is destinationFolder + "\\uninst.log". 1, or 0 when it cannot be made. */
int logOpen(const char* productTitle, const char* destinationFolder);
/** The log's path in a folder (no doubled backslash). */
std::string logPathIn(const char* folder);
/** Formats a line (1024 bytes) and writes it with a line feed; dropped while no log is
 *  open. The formatted length. */
int logWrite(const char* format, ...) __attribute__((format(printf, 1, 2)));
/** Writes the closing line, closes the log and moves it to its final path (a box when the
 *  move fails); 1. */
int logClose();
/** Closes the log without moving it and deletes it (nothing was installed). */
void logDiscard();
/** Copies source to destination in 4 KB blocks and deletes the source; 0 (nothing deleted)
 *  when either cannot be opened or a write fails. Installer paths. */
int logMoveFile(const char* source, const char* destination);

/** True when this run wrote the line "<keyword> <argument>" to a log (case-insensitive). */
bool logWroteThisRun(const char* keyword, const char* argument);
/** The file copy reports a destination file that was there before it wrote over it: the
 *  rollback leaves such a file in place. */
void logNoteExistingFile(const char* path);
/** True for a file reported with logNoteExistingFile. */
bool logIsExistingFile(const char* path);
/** True when this run's logClose moved its log to that path (installer path). */
bool logPlacedThisRun(const char* path);
/** Forgets what this run wrote and reported (tests). */
void logResetRun();
