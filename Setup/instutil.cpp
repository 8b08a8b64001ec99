// The installer's toolbox: the installer database.
#include "Setup/instutil.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <strings.h>
#include <vector>

#include "Setup/instlog.h"
#include "Setup/memdbg.h"
#include "Setup/msgbox.h"
#include "Setup/setupmain.h"
#include "Setup/uninstall.h"
#include "VRK/archive.h"
#include "VRK/archstream.h"
#include "VRK/memory.h"
#include "VRK/mouse.h"
#include "platform/sysdrives.h"
#include "platform/sysexit.h"
#include "platform/sysfiles.h"
#include "platform/sysmsgbox.h"

namespace fs = std::filesystem;

// Supplies the installer's shared services: settings text, macros, installation types, drive
// lists, folder creation, path checks, message boxes and the rollback. The database has to be open
// before the types are loaded, and the types loaded before the drive lists are built, since each
// list keeps the drives with room for that type. Folders made here are logged, and the rollback
// reads that log back to remove what this run added. Paths are installer paths, turned into host
// paths just before a file call.
InstallType gInstallTypes[kInstMaxTypes];
int gInstallTypeCount = 0;
int gInstallTypeIndex = 0;

namespace {

constexpr int kStringBytes = 256;
constexpr int kLogLineBytes = 512;
constexpr int kMessageBytes = 2096;
constexpr int kSystemMessageBytes = 512;
constexpr double kBytesPerMegabyte = 1000000.0;
constexpr fs::perms kProgramPermissions = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
constexpr int kFirstScannedDrive = 3;  // C:; the floppy drives A: and B: are never asked

// The text is allocated by instBuildDriveLists and freed by instFreeDriveLists; the parallel texts
// array only borrows the same pointers.
struct DriveRow {
    char letter;
    char* text;
};
struct DriveList {
    DriveRow rows[kInstMaxDrives];
    const char* texts[kInstMaxDrives];  // the rows' texts, as instGetDriveList hands them out
    int count;
};
DriveList gDriveLists[kInstMaxTypes];
char gDriveLetters[kInstMaxDrives][3];
uint64_t gDriveFree[kInstMaxDrives];

// The library's file layer allocates through these once the database is open.
void* fileLayerAlloc(size_t size) { return INST_MALLOC(size ? size : 1); }
// A size of zero is raised to one, because reallocating to zero bytes may free the block or return
// null, which would look like a failure.
void* fileLayerRealloc(void* block, size_t size) { return INST_REALLOC(block, size ? size : 1); }
char* fileLayerStrdup(const char* text) { return INST_STRDUP(text); }
void fileLayerFree(void* block) {
    if (block) INST_FREE(block);
}

void copyText(char* out, const char* text, size_t size) {
    std::snprintf(out, size, "%s", text ? text : "");
}

// The index follows the order of kMacroNames, as instExpandMacros uses one counter for both. A new
// macro needs its place in both and a higher loop limit there.
const char* macroValue(int index) {
    switch (index) {
    case 0: return gDestDir;
    case 1: return gLanguage;
    case 2: return "WIN";
    default: return gSrcDir;
    }
}
constexpr const char* kMacroNames[] = {"%destdir%", "%language%", "%os%", "%srcdir%"};

bool isDirectory(const std::string& host) {
    std::error_code ec;
    return !host.empty() && fs::is_directory(host, ec);
}

}  // namespace

int instOpenDatabase(const char* fileName) {
    // The functions are set before the archive is opened, so that blocks allocated during the
    // opening match the function that later frees them.
    assocSetMemoryFunctions(fileLayerAlloc, fileLayerRealloc, fileLayerFree);
    archiveSetMemoryFunctions(fileLayerAlloc, fileLayerStrdup, fileLayerFree);
    return archiveOpen(fileName, nullptr, nullptr) != kArchiveNoHandle ? 1 : 0;
}

const char* instGetString(const char* key) {
    const char* text = nullptr;
    // A missing or empty entry yields the key itself, so callers get something to display and need
    // no null check.
    if (!configGetString(gSetupConfig, "Strings", key, &text) || !*text) return key;
    // The stored text itself is unescaped, once: it holds no backslash-n pair afterwards.
    char* stored = const_cast<char*>(text);
    // Writing in place is possible because each replacement makes the text one character shorter.
    instUnescapeNewlines(stored, std::strlen(stored) + 1);
    return stored;
}

void instUnescapeNewlines(char* text, size_t length) {
    if (!text || !length) return;
    // The work is done in a 256 byte copy, so a longer text comes back cut to 255 characters.
    char copy[kStringBytes];
    size_t out = 0;
    for (size_t i = 0; text[i] && out + 1 < sizeof copy && i < length; ++i) {
        if (text[i] == '\\' && text[i + 1] == 'n') {
            copy[out++] = '\n';
            ++i;
        } else {
            copy[out++] = text[i];
        }
    }
    copy[out] = '\0';
    // The count includes the terminator and is limited to the caller's buffer. A backslash-n pair
    // between "a" and "b" makes 4 characters into 3, so 4 bytes go back.
    size_t n = out + 1 < length ? out + 1 : length;
    std::memcpy(text, copy, n);
    text[n - 1] = '\0';
}

// Replaces the first occurrence only. It returns text unchanged when the name is absent, the
// position behind the inserted value after a replacement, and null when the result would not fit.
char* instReplaceMacro(char* text, size_t room, const char* name, const char* value) {
    char* at = std::strstr(text, name);
    if (!at) return text;
    size_t textLength = std::strlen(text), nameLength = std::strlen(name), valueLength = std::strlen(value);
    // room counts from text and includes the terminator: putting "WIN" for "%os%" in "%os%\a"
    // needs 6 - 4 + 3 + 1 = 6 bytes.
    if (textLength - nameLength + valueLength + 1 > room) return nullptr;
    // The tail, with its terminator, has to move before the value is written, or a value longer
    // than the name would overwrite it. The ranges may overlap, hence memmove.
    std::memmove(at + valueLength, at + nameLength, std::strlen(at + nameLength) + 1);
    std::memcpy(at, value, valueLength);
    return at + valueLength;
}

int instExpandMacros(char* destination, const char* source, size_t size) {
    if (!destination || !size) return 0;
    // The unexpanded text must fit as well, even if the expansion would make it shorter.
    if (std::strlen(source) + 1 > size) {
        instMessageBoxf(instGetString("MsgError"), "Buffer too small, expanding macro '%s'!\n", {source});
        return 0;
    }
    copyText(destination, source, size);
    for (int m = 0; m < 4; ++m) {
        std::string value = macroValue(m);
        // A value with a space is quoted so that it stays one name for parsers that split at
        // spaces: C:\My Game becomes "C:\My Game".
        if (value.find(' ') != std::string::npos) value = "\"" + value + "\"";
        char* from = destination;
        while (true) {
            size_t used = static_cast<size_t>(from - destination);
            // The search resumes behind the inserted value, so a value containing its own macro
            // name cannot loop forever. Macros later in the table do still search the inserted
            // text.
            char* next = instReplaceMacro(from, size - used, kMacroNames[m], value.c_str());
            if (!next) {
                instMessageBoxf(instGetString("MsgError"), "Buffer too small, expanding macro '%s'!\n", {source});
                return 0;
            }
            // An unchanged position has two meanings: no macro was left, or an empty value was put
            // in at the very start. The second search tells them apart.
            if (next == from && !std::strstr(from, kMacroNames[m])) break;
            from = next;
        }
    }
    return 1;
}

int instLoadInstallTypes() {
    debugPrint("Determining file sizes and names...\n");
    std::memset(gInstallTypes, 0, sizeof gInstallTypes);
    int count = 0;
    char** list = configSplitList(gSetupConfig, "Install", "InstallTypes", &count);
    gInstallTypeCount = count;
    // The count must stay below kInstMaxTypes; a list that reaches it is refused like a missing
    // one. The count is reset so that later loops see no types.
    if (!list || count >= kInstMaxTypes) {
        instMessageBoxf(instGetString("MsgError"), "No installation information found in script file!");
        configFreeList(list, count);
        gInstallTypeCount = 0;
        return 0;
    }
    for (int t = 0; t < count; ++t) {
        InstallType& type = gInstallTypes[t];
        copyText(type.section, list[t], sizeof type.section);
        const char* listName = nullptr;
        // A type without a list keeps its place in the table with size 0 and an empty display
        // name, so the indexes still match the settings.
        if (!configGetString(gSetupConfig, type.section, "List", &listName)) continue;
        char expanded[kInstPathBytes];
        if (!instExpandMacros(expanded, listName, sizeof expanded)) copyText(expanded, listName, sizeof expanded);
        ArchiveStream* stream = archiveOpenFile(expanded, "rt");
        if (!stream) {
            instMessageBoxf(instGetString("MsgError"), "Could not find filelist '%s' in database file.", {expanded});
            configFreeList(list, count);
            sysExit(0);
        }
        char line[kInstPathBytes];
        while (archiveGetLine(line, sizeof line, stream)) {
            size_t n = std::strlen(line);
            if (n && line[n - 1] == '\n') line[n - 1] = '\0';
            // The list states its own total in an "s=" line, in decimal bytes. If there are
            // several, the last one counts.
            if (line[0] == 's' && line[1] == '=')
                type.size = static_cast<uint32_t>(std::strtoll(line + 2, nullptr, 10));
        }
        archiveCloseFile(stream);
        debugPrint("Total size of '%s' is %d bytes.\n", type.section, static_cast<int>(type.size));
        const char* fullName = nullptr;
        // The name doubles as a format that receives the size in millions of bytes, margin
        // included. Without a FullName the section name is used.
        if (!configGetString(gSetupConfig, type.section, "FullName", &fullName)) fullName = type.section;
        textFormat(type.displayName, sizeof type.displayName, fullName,
                   {type.size * kInstSizeMargin / kBytesPerMegabyte});
    }
    configFreeList(list, count);
    return 1;
}

int instGetDriveFreeSpace(int driveNumber, uint64_t* out) {
    if (!out) return 0;
    return sysDriveFreeSpace(driveNumber, out) ? 1 : 0;
}

int instScanDrives(char letters[][3], uint64_t* freeBytes) {
    int n = 0;
    // Drive numbers start at 1 for A:, so 3 gives 'A' + 3 - 1 = 'C'. Drives that fail the query or
    // have no free space are left out.
    for (int drive = kFirstScannedDrive; drive <= kInstMaxDrives; ++drive) {
        uint64_t bytes = 0;
        if (!instGetDriveFreeSpace(drive, &bytes) || bytes == 0) continue;
        letters[n][0] = static_cast<char>('A' + drive - 1);
        letters[n][1] = ':';
        letters[n][2] = '\0';
        // The counter rises only for an accepted drive, which packs both arrays and keeps a letter
        // and its free space at the same index.
        freeBytes[n++] = bytes;
    }
    for (int i = n; i < kInstMaxDrives; ++i) letters[i][0] = '\0';
    return n;
}

int instBuildDriveLists() {
    // Old lists are released first: this frees their texts and sets the counts to 0, from which
    // the rows below are filled.
    instFreeDriveLists();
    int drives = instScanDrives(gDriveLetters, gDriveFree);
    for (int d = 0; d < drives; ++d)
        debugPrint("Drive %c has %llu bytes space free\n", gDriveLetters[d][0],
                   static_cast<unsigned long long>(gDriveFree[d]));
    for (int t = 0; t < gInstallTypeCount; ++t) {
        DriveList& list = gDriveLists[t];
        for (int d = 0; d < drives; ++d) {
            // The margin applies here as in the displayed size. A drive with exactly the needed
            // space is kept.
            if (static_cast<double>(gDriveFree[d]) < static_cast<double>(gInstallTypes[t].size) * kInstSizeMargin)
                continue;
            char text[kStringBytes];
            textFormat(text, sizeof text, instGetString("DriveListEntry"),
                       {gDriveLetters[d][0], static_cast<unsigned long>(gDriveFree[d] / 1000000)});
            list.rows[list.count].letter = gDriveLetters[d][0];
            list.rows[list.count].text = INST_STRDUP(text);
            list.texts[list.count] = list.rows[list.count].text;
            ++list.count;
        }
    }
    return 1;
}

// The returned texts belong to the list and stay valid until the lists are rebuilt or freed. A
// type with no suitable drive gives null and a count of 0.
const char* const* instGetDriveList(int type, int* count) {
    if (count) *count = 0;
    if (type < 0 || type >= kInstMaxTypes) return nullptr;
    const DriveList& list = gDriveLists[type];
    if (count) *count = list.count;
    return list.count ? list.texts : nullptr;
}

// The row is the index into the texts of instGetDriveList for the same type, so a selected line
// leads straight to its drive.
char instGetDriveLetter(int type, int row) {
    if (type < 0 || type >= kInstMaxTypes || row < 0 || row >= gDriveLists[type].count) return 0;
    return gDriveLists[type].rows[row].letter;
}

int instFreeDriveLists() {
    for (auto& list : gDriveLists) {
        for (int i = 0; i < list.count; ++i) {
            INST_FREE(list.rows[i].text);
            list.rows[i].text = nullptr;
            list.texts[i] = nullptr;
        }
        list.count = 0;
    }
    return 1;
}

// Tries the folder itself first and turns to the parent only on failure. With neither "C:\A" nor
// "C:\A\B" present, the inner call makes and logs "C:\A", then the retry makes "C:\A\B". Parents
// are thus logged before their children, which the rollback relies on.
int instMakeDirectory(const char* path) {
    if (!path || !*path) return 0;
    std::string folder(path);
    if (folder.size() > 1 && folder.back() == '\\') folder.pop_back();
    std::string host = sysDrivePath(folder.c_str());
    if (host.empty()) return 0;
    std::error_code ec;
    bool made = fs::create_directory(host, ec);
    // create_directory reports an existing folder as not made but without an error. That counts as
    // success and is not logged, so the rollback leaves the folder alone.
    if (!made && !ec) return isDirectory(host) ? 1 : 0;  // it was there already
    if (ec && ec != std::errc::file_exists && ec != std::errc::permission_denied) {
        size_t slash = folder.rfind('\\');
        // A path with no backslash left has no parent to make, which ends the recursion.
        if (slash == std::string::npos) return 0;
        std::string parent = folder.substr(0, slash);
        if (!instMakeDirectory(parent.c_str())) {
            debugPrint("Couldn't make directory '%s'!\n", parent.c_str());
            return 0;
        }
        // One more try with the parent in place; a lasting error gives up.
        ec.clear();
        made = fs::create_directory(host, ec);
        if (!made && !ec) return isDirectory(host) ? 1 : 0;
    }
    if (ec) {
        // Creation may be denied although the folder is there, so its presence decides before the
        // error does.
        if (isDirectory(host)) return 1;
        debugPrint("CreateDir errno: %d!\n", ec.value());
        return 0;
    }
    debugPrint("Made directory %s...\n", folder.c_str());
    logWrite("MadeDir %s", folder.c_str());
    return 1;
}

int instFileExists(const char* path) {
    std::string host = sysDrivePath(path);
    std::error_code ec;
    return !host.empty() && fs::exists(host, ec) ? 1 : 0;
}

int instHasInvalidPathChars(const char* path) {
    if (!path) return 1;
    for (char c : {':', '*', '?', '"', '<', '>', '|'}) {
        const char* last = std::strrchr(path, c);
        if (!last) continue;
        // A colon passes only as the second character and only once: "C:\Game" is accepted,
        // "C:\a:b" is not.
        if (c == ':' && last == path + 1 && std::strchr(path, ':') == last) continue;
        return 1;
    }
    return 0;
}

// Trailing slashes are ignored, so "C:" and "C:\" both count as a root while "C:\Game" does not.
// Null, empty and slash-only paths count as roots too.
int instIsDriveRoot(const char* path) {
    if (!path) return 1;
    std::string p(path);
    while (!p.empty() && (p.back() == '\\' || p.back() == '/')) p.pop_back();
    if (p.empty()) return 1;
    return p.size() == 2 && p[1] == ':' ? 1 : 0;
}

int instIsSafeRelativePath(const char* name) {
    if (!name || !*name || name[0] == '\\' || name[0] == '/' || std::strchr(name, ':')) return 0;
    std::string n(name);
    size_t start = 0;
    // The limit includes the text's full length so that a trailing slash yields an empty last part
    // and is refused. "data\a.bin" passes; "a\\b", "a\." and "a\..\b" do not.
    while (start <= n.size()) {
        size_t end = n.find_first_of("\\/", start);
        if (end == std::string::npos) end = n.size();
        std::string part = n.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return 0;
        start = end + 1;
    }
    return 1;
}

// Reads the log from the destination folder, so logClose must have moved it there. Files are
// deleted while reading and folders afterwards. The result is the number of failed deletions,
// though 0 is also returned when the log cannot be read.
int instRollback() {
    setupShowInfoText("Strings", "DeinstallWait", "Installing", "Translucency");
    std::string logName = logPathIn(gDestDir);
    const char* logPath = logName.c_str();
    std::string host = sysDrivePath(logPath);
    std::vector<LogEntry> entries;
    if (host.empty() || !uninstallReadLog(host, &entries)) {
        instMessageBoxf(instGetString("MsgError"), instGetString("ErrFindUninstLog"), {logPath});
        return 0;
    }
    int errors = 0;
    std::vector<std::string> folders;  // newest last
    for (const LogEntry& e : entries) {
        const char* argument = e.argument.c_str();
        if (strcasecmp(e.keyword.c_str(), kLogCopied) == 0) {
            // Only files this run wrote, and none that was there before it.
            if (!logWroteThisRun(kLogCopied, argument) || logIsExistingFile(argument)) continue;
            std::string file = sysDrivePath(argument);
            std::error_code ec;
            if (file.empty() || !fs::remove(file, ec)) ++errors;
        } else if (strcasecmp(e.keyword.c_str(), kLogMadeDir) == 0) {
            // Folders are only collected here, because they can be removed only once the files
            // inside them are gone.
            if (logWroteThisRun(kLogMadeDir, argument)) folders.emplace_back(argument);
        }
    }
    // The log lies in the destination folder and has to go before the folders: fs::remove deletes
    // a directory only when it is empty. A log that this run did not place stays.
    if (logPlacedThisRun(logPath)) std::remove(host.c_str());
    // Going backwards removes "C:\A\B" before "C:\A". A folder that still holds other files is
    // kept and counted as an error.
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
        std::string folder = sysDrivePath(it->c_str());
        std::error_code ec;
        if (folder.empty() || !fs::remove(folder, ec)) ++errors;
    }
    setupCloseInfoWindow();
    if (errors) instMessageBoxf(instGetString("MsgError"), instGetString("ErrDeinstall"));
    return errors;
}

int instCopyUninstaller() {
    std::string name = std::string(gLanguage) + "\\" + kUninstallerName;
    debugPrint("Copying uninstall %s...\n", name.c_str());
    // The copy in the language's folder is preferred; the one in the root of the database is the
    // fallback. name keeps whichever was opened, as the load below uses it again.
    ArchiveStream* stream = archiveOpenFile(name.c_str(), "rb");
    if (!stream) {
        debugPrint("Error: Could not find %s.  Trying in root of database.\n", name.c_str());
        name = kUninstallerName;
        stream = archiveOpenFile(name.c_str(), "rb");
    }
    if (!stream) {
        instMessageBoxf(instGetString("MsgError"), instGetString("ErrUninstOpen"));
        return 0;
    }
    // The stream serves only to find the length for the buffer; archiveLoadFile then reads the
    // file by name.
    long length = archiveGetLength(stream);
    archiveCloseFile(stream);
    bool ok = false;
    void* buffer = length > 0 ? INST_MALLOC(static_cast<size_t>(length)) : nullptr;
    if (buffer && archiveLoadFile(name.c_str(), buffer) == 0) {
        std::string windows = sysWindowsFolder();
        std::string target = windows + (windows.back() == '\\' ? "" : "\\") + kUninstallerName;
        const std::string host = sysDrivePath(target.c_str());
        std::FILE* out = host.empty() ? nullptr : std::fopen(host.c_str(), "wb");
        if (out) {
            ok = std::fwrite(buffer, 1, static_cast<size_t>(length), out) == static_cast<size_t>(length);
            // fclose stands first so that it runs even after a short write; the other way round
            // the file would stay open.
            ok = std::fclose(out) == 0 && ok;
        }
        // It is a program on this system: whoever may read it may run it.
        std::error_code ec;
        if (ok) fs::permissions(host, kProgramPermissions, fs::perm_options::add, ec);
    }
    if (buffer) INST_FREE(buffer);
    if (!ok) instMessageBoxf(instGetString("MsgError"), instGetString("ErrUninstWrite"));
    return ok ? 1 : 0;
}

uint32_t instGetTotalMemoryKb() { return static_cast<uint32_t>(sysPhysicalMemory() / 1024); }

void instMessageBoxf(const char* title, const char* text, std::initializer_list<TextArg> args) {
    char message[kMessageBytes];
    textFormat(message, sizeof message, text, args);
    // The mouse is hidden while files are copied, so it is shown for the box and afterwards put
    // back as it was.
    bool hidden = mouseIsInitialized() && mouseIsHidden();
    if (hidden) mouseShow();
    msgBox(message, title, kMsgBoxOk);
    if (hidden) mouseHide();
}

// Sends the text to both the debug output and the platform's own message box, without using the
// installer's windows.
void instSystemMessage(const char* text, std::initializer_list<TextArg> args) {
    char message[kSystemMessageBytes];
    textFormat(message, sizeof message, text, args);
    debugPrint("OSMSG: %s\n", message);
    sysMessageBox("", message, false);
}
