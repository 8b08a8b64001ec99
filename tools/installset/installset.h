/** @file installset.h Builds the installer's default install set: the script "setup.ini"
 *  with every key and [Strings] text the installer reads, the language list
 *  "LANGUAGE.INI", one file list per install type, and the database "setup.dat" (an archive
 *  in the library's format holding the scripts, the file lists and any further members
 *  such as fonts and the colour table). The game's files become the media's loose files
 *  under "GAME". Deterministic: the same game folder gives the same bytes. */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

/** One loose file of the media: its name relative to the game folder (backslashes) and
 *  its size. */
struct InstallSetFile {
    std::string name;
    uint64_t size;
};

/** The files of a game folder, sorted by name. */
std::vector<InstallSetFile> installSetScan(const std::string& gameFolder);
/** The script text (CR LF line ends). */
std::string installSetScript();
/** The language list text (CR LF line ends). */
std::string installSetLanguageList();
/** The read-me the media add to the game's files as "README.txt" (CR LF line ends). */
std::string installSetReadme();
/** A file list: "s=" total size, "d=" folders (parents first), "f=" source and destination
 *  names. rootOnly keeps the files at the game folder's top level. */
std::string installSetFileList(const std::vector<InstallSetFile>& files, bool rootOnly);
/** Writes the media folder: loose copies of the game folder's files and of the game program
 *  (under "GAME", with the read-me), "setup.ini", "LANGUAGE.INI" and "setup.dat" with the extra members (host
 *  files, stored under their upper-case base name). False on any failure, with a note on
 *  standard error. */
bool installSetWrite(const std::string& mediaFolder, const std::string& gameFolder, const std::string& program,
                     const std::vector<std::string>& extraMembers);
