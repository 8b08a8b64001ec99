/*
 * Assembles an installer's media folder from a game folder, a program and extra files. The loose
 * copies are made first and the scan runs over them, so the file lists cover the program and the
 * read-me as well as the game's files. Fixed line tables become the scripts, and the scanned names
 * become one list of all files and one of the top level. Scripts, lists and extras go into the
 * archive, and the two scripts are also written beside it. The folder on disk links the steps, so
 * their order keeps lists and copies in agreement.
 */
#include "tools/installset/installset.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "tools/archivewriter/archivewriter.h"

namespace fs = std::filesystem;

namespace {

// Serves both as the folder the copies go into and as the prefix of each "f=" source name, so the
// lists still point at the files when it changes.
constexpr const char* kLooseFolder = "GAME";

// The script: section, then key and value lines. Every key the installer reads is here.
constexpr const char* kScriptLines[] = {
    "[Startup]",
    "Mouse=cursor.pcx",
    "Font=100",
    "SupportNT=yes",
    "TextColor=nearwhite",
    "TextHighlightColor=yellow",
    "ControlHighlightColor=yellow",
    "[Install]",
    "Background=install.pcx",
    "TitleFont=101",
    "Title=Q.E.L. 2",
    "DefaultDirectory=\\QEL2",
    "InstallTypes=Typical, Minimal",
    "InstallTypesDisplay=3",
    "Translucency=60",
    "[Typical]",
    "List=TYPICAL.LST",
    "FullName=Typical (%.1f MB)",
    "Description=Everything the game needs, with all its maps and movies.",
    "[Minimal]",
    "List=MINIMAL.LST",
    "FullName=Minimal (%.1f MB)",
    "Description=The game's program and main files only.",
    "[Installing]",
    "Background=instalng.pcx",
    "ProgressEmpty=progempt.pcx",
    "ProgressFull=progfull.pcx",
    "Progressx=170",
    "Progressy=400",
    "Translucency=60",
    "[AllDone]",
    "Message=Installation Complete.",
    "Background=alldone.pcx",
    "Translucency=60",
    "[End]",
    "ConfigExe=",
    "Run=",
    "Run2=",
    "RunWait1=",
    "RunWait2=",
    "RunNoWait1=",
    "RunNoWait2=",
    "[InstallDX]",
    "Version=5",
    "[Registry]",
    "Company=Glimmerax",
    "Title=Q.E.L. 2",
    "Version=1.0",
    "Executable=qel2",
    "[Shortcuts]",
    "Folder=Q.E.L. 2",
    "ProductTitle=Q.E.L. 2",
    "ProductExe=qel2",
    "Readme=Read Me",
    "ReadmeFile=README.txt",
    "Uninstall=Uninstall Q.E.L. 2",
    "[Strings]",
    "MsgError=Error",
    "MsgWarning=Warning",
    "MsgQuestion=Question",
    "Error=Error",
    "ProgramName=Q.E.L. 2 Setup",
    "ButtonOK=OK",
    "ButtonCancel=Cancel",
    "ButtonYes=Yes",
    "ButtonNo=No",
    "ButtonNext=Next",
    "ButtonExit=Exit",
    "InvalidOS=This program needs a newer operating system.",
    "NeedNTSP3=This program needs service pack 3 or later.",
    "NoAdminRights=You need the rights to write the program folders to install this program.",
    "DemoDirectXErr=The display, sound or input components are missing or too old.",
    "ErrInitVideo=Could not start the %d x %d video mode.",
    "ErrInitBig=The screen is too big.",
    "ErrInitFont=Could not load the fonts.",
    "ErrInitInit=Could not start the display.",
    "ErrInitMem=Not enough memory.",
    "ErrInitTwice=The display was started twice.",
    "ErrInitUnknown=Start-up error %d.",
    "ErrInput=Could not start the keyboard and mouse.",
    "ErrInstance=Setup is running already.",
    "ErrSpawn=Could not start %s.",
    "DriveListEntry=%c:  %lu MB free",
    "ErrFindUninstLog=Could not find the install log %s.",
    "ErrDeinstall=Some files or folders could not be removed.",
    "DeinstallWait=Removing the installed files...",
    "CreateRegKeys=Writing registry entries...",
    "CreateShortcuts=Creating shortcuts...",
    "ErrUninstOpen=The uninstaller is missing from the install set.",
    "ErrUninstWrite=Could not copy the uninstaller.",
    "ErrCreateRegKey=Could not create the registry key %s.",
    "ErrMovingUninst=Could not move the install log",
    "InstSizeStr=Installation size",
    "SelectDriveStr=Select a drive",
    "SelectDirStr=Select a folder",
    "ErrNoDrivesFree=No drive has room enough for this installation.",
    "ErrRootDir=Please choose a folder, not the root of a drive.",
    "ErrInvalidChar=The folder name holds a character that is not allowed.",
    "ErrNoDrive=Please select a drive.",
    "ErrFreeSpace=Drive %c: has not room enough.",
    "ErrCreateDir=Could not create the folder %s.",
    "ErrNoSpace=No drive has room enough.",
    "ErrProgress=Could not show the progress bar.",
    "ErrFileList=The file list is missing from the install set.",
    "ErrReadFile=Could not read %s.",
    "ErrOpenWriteFile=Could not create %s.",
    "ErrWriteFile=Write error %d on %s.",
    "InstallCancelStr=Do you want to cancel the installation?",
    "ErrNoShortcuts=Could not create the shortcuts.",
};

// ConfigFile has to match the name installSetWrite gives the loose script, and the [Registry]
// values repeat those of the script's own section.
constexpr const char* kLanguageLines[] = {
    "[Languages]", "Sections=English", "[English]", "Display=English", "ConfigFile=setup.ini",
    "[Registry]",  "Company=Glimmerax", "Title=Q.E.L. 2", "Version=1.0",
};

// The script's ReadmeFile key holds this same name, so the two change together.
constexpr const char* kReadmeName = "README.txt";
// The menu entry names and the command repeat ProductTitle, Uninstall and ProductExe from the
// script's [Shortcuts] section.
constexpr const char* kReadmeLines[] = {
    "Q.E.L. 2",
    "",
    "Start the game from the Q.E.L. 2 entry of the desktop's application menu, or run qel2 in",
    "the folder it was installed into. The Uninstall Q.E.L. 2 entry of the same menu removes the",
    "game again.",
};

// The last line gets its CR LF too: the lines "[End]" and "Run=" become "[End]\r\nRun=\r\n". The
// callers pass the count from std::size, since a pointer no longer knows the length of its table.
std::string joinLines(const char* const* lines, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += std::string(lines[i]) + "\r\n";
    return text;
}

// A blank separates the two names of an "f=" line, so a name that holds one needs quotes: My
// Map.dat becomes "My Map.dat", while map.dat stays bare.
std::string quoted(const std::string& name) {
    return name.find(' ') != std::string::npos ? "\"" + name + "\"" : name;
}

// Copies the characters as they are, with no closing zero byte.
std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

bool readHostFile(const std::string& path, std::vector<uint8_t>* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Binary mode matters on Windows, where text mode would turn each CR LF of the joined lines into
// CR CR LF.
bool writeHostFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace

std::vector<InstallSetFile> installSetScan(const std::string& gameFolder) {
    std::vector<InstallSetFile> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(gameFolder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // Folders are passed over, so an empty one leaves no trace in the lists.
        if (!it->is_regular_file()) continue;
        std::string name = fs::relative(it->path(), gameFolder).generic_string();
        std::replace(name.begin(), name.end(), '/', '\\');
        files.push_back({name, static_cast<uint64_t>(it->file_size())});
    }
    // The order in which a folder is walked is unspecified, so sorting is what makes the lists
    // repeatable. The comparison goes by character code: README.txt comes before maps\a.dat.
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return files;
}

std::string installSetScript() { return joinLines(kScriptLines, std::size(kScriptLines)); }

std::string installSetReadme() { return joinLines(kReadmeLines, std::size(kReadmeLines)); }

std::string installSetLanguageList() { return joinLines(kLanguageLines, std::size(kLanguageLines)); }

// With maps\east\a.dat of 10 bytes and b.dat of 5, the full list has s=15, d=maps, d=maps\east and
// both files; with rootOnly it has s=5 and b.dat alone.
std::string installSetFileList(const std::vector<InstallSetFile>& files, bool rootOnly) {
    uint64_t total = 0;
    std::set<std::string> folders;
    std::string entries;
    for (const auto& f : files) {
        size_t slash = f.name.rfind('\\');
        // Skipped before the size is added and the folders are collected, so the total and the
        // "d=" lines cover just the listed files.
        if (rootOnly && slash != std::string::npos) continue;
        total += f.size;
        // Each backslash ends one parent path, so a folder in between gets a line even when it
        // holds no file itself. The set drops the repeats.
        for (size_t at = f.name.find('\\'); at != std::string::npos; at = f.name.find('\\', at + 1))
            folders.insert(f.name.substr(0, at));
        entries += "f=" + quoted(std::string(kLooseFolder) + "\\" + f.name) + " " + quoted(f.name) + "\r\n";
    }
    std::string text = "; generated install list\r\ns=" + std::to_string(total) + "\r\n";
    for (const auto& d : folders) text += "d=" + d + "\r\n";  // sorted: parents first
    return text + entries;
}

bool installSetWrite(const std::string& mediaFolder, const std::string& gameFolder, const std::string& program,
                     const std::vector<std::string>& extraMembers) {
    std::error_code ec;
    fs::create_directories(mediaFolder, ec);
    fs::path loose = fs::path(mediaFolder) / kLooseFolder;
    // Files left by an earlier run would otherwise be scanned into the lists below.
    fs::remove_all(loose, ec);
    fs::create_directories(loose, ec);
    fs::copy(gameFolder, loose, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    // The program lands at the top of the loose folder, over a game file of the same name, and so
    // belongs to the minimal list too. An empty path skips this step.
    if (!ec && !program.empty())
        fs::copy_file(program, loose / fs::path(program).filename(), fs::copy_options::overwrite_existing, ec);
    // Written before the scan, so that the read-me gets its own list entry.
    if (ec || !writeHostFile((loose / kReadmeName).string(), installSetReadme())) {
        std::fprintf(stderr, "installset: cannot copy the game's files: %s\n", ec.message().c_str());
        return false;
    }
    std::vector<InstallSetFile> files = installSetScan(loose.string());
    // Each text is built once, so the archive member and the loose file hold identical bytes.
    std::string script = installSetScript(), languages = installSetLanguageList();
    ArchiveWriter writer;
    // The chain stops at the first member that fails, but the result is tested after the extras,
    // so a bad extra is reported first.
    bool ok = writer.add("SETUP.INI", bytesOf(script), ArchiveWriter::Storage::Packed) &&
              writer.add("LANGUAGE.INI", bytesOf(languages), ArchiveWriter::Storage::Packed) &&
              writer.add("TYPICAL.LST", bytesOf(installSetFileList(files, false)), ArchiveWriter::Storage::Packed) &&
              writer.add("MINIMAL.LST", bytesOf(installSetFileList(files, true)), ArchiveWriter::Storage::Packed);
    for (const auto& extra : extraMembers) {
        std::vector<uint8_t> bytes;
        std::string name = fs::path(extra).filename().string();
        // toupper is undefined for most negative values, which a plain char can hold, hence the
        // cast. The extra data/title.fnt becomes the member TITLE.FNT.
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (!readHostFile(extra, &bytes) || !writer.add(name, bytes, ArchiveWriter::Storage::Stored)) {
            std::fprintf(stderr, "installset: cannot add %s\n", extra.c_str());
            return false;
        }
    }
    // The archive goes to disk once the members are in; if that fails, the loose scripts are not
    // written.
    if (!ok || !writer.write((fs::path(mediaFolder) / "setup.dat").string()) ||
        !writeHostFile((fs::path(mediaFolder) / "setup.ini").string(), script) ||
        !writeHostFile((fs::path(mediaFolder) / "LANGUAGE.INI").string(), languages)) {
        std::fprintf(stderr, "installset: cannot write the install set into %s\n", mediaFolder.c_str());
        return false;
    }
    return true;
}
