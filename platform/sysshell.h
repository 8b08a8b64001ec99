/** @file sysshell.h What the installer asks of the system shell: Start-menu shortcuts (as
 *  freedesktop desktop-entry files in the user's applications folder), starting programs
 *  (posix_spawn by full path, never through a shell), the administrator check, the system
 *  version and the versions of the display, input and sound components. Main thread. */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

/** A shortcut: the menu entry's name, the program (host path), its working folder (host
 *  path) and its arguments. */
struct SysShortcut {
    std::string name;
    std::string target;
    std::string workingFolder;
    std::vector<std::string> arguments;
};

/** Sets the applications folder (tests); null goes back to $XDG_DATA_HOME/applications or
 *  ~/.local/share/applications. */
void sysShellSetApplicationsFolder(const char* hostFolder);
std::string sysShellApplicationsFolder();
/** Writes the desktop entry of a shortcut; id names its file ("<id>.desktop", characters
 *  other than letters, digits, '-' and '_' become '_'). The entry's host path, or "" when
 *  it cannot be written. */
std::string sysShellCreateShortcut(const std::string& id, const SysShortcut& shortcut);
/** Removes the desktop entry written under id; false when there is none or it cannot be
 *  removed. */
bool sysShellRemoveShortcut(const std::string& id);
/** True when desktop entries can be written: the applications folder exists (it is made
 *  when missing) and may be written. */
bool sysShellShortcutsWritable();
/** The Exec line of a desktop entry for a program and its arguments, quoted and escaped as
 *  the desktop-entry format asks. */
std::string sysShellExecLine(const std::string& program, const std::vector<std::string>& arguments);

/** Splits a command line as Windows programs do: at spaces and tabs outside double quotes;
 *  quotes group and are removed. */
std::vector<std::string> sysShellSplitArguments(const std::string& line);
/** Starts a program by host path with the arguments (argv[0] is the program), in the
 *  current working folder. With wait, waits for it to end. False when it cannot be started. */
bool sysShellSpawn(const std::string& program, const std::vector<std::string>& arguments, bool wait);

/** True when the process may write where the installer must: the drive prefix (the
 *  registry and drive C:). */
bool sysShellIsAdministrator();

/** The system version the installer checks: platform 0 Win32s, 1 Windows 95 family, 2 NT
 *  family; the major version; the service-pack text. This layer reports an NT-family
 *  system, version 5. */
struct SysOsVersion {
    int platformId;
    int major;
    std::string servicePack;
    bool known = true;  // false when the version could not be asked for
};
SysOsVersion sysShellOsVersion();
/** Tests: the version to report (null: this layer's own). */
void sysShellSetOsVersion(const SysOsVersion* version);

/** Product version (four numbers) of a system component by file name ("ddraw.dll", any
 *  case); this layer reports its own, new enough for every check. False for other names. */
bool sysShellComponentVersion(const char* fileName, uint16_t version[4]);
/** Tests: the version a component reports (null version: the layer's own again). */
void sysShellSetComponentVersion(const char* fileName, const uint16_t* version);
/** True when the library "name" offers the entry point (the display, input and sound
 *  components this layer provides: DDRAW.DLL, DINPUT.DLL, DSOUND.DLL). */
bool sysShellHasEntryPoint(const char* library, const char* entryPoint);

/** A message box with a row of buttons; the index of the button pressed. Without a real
 *  display the title and text go to standard error and escapeIndex is the answer. */
int sysShellChoiceBox(const char* title, const char* text, const std::vector<std::string>& buttons,
                      int defaultIndex, int escapeIndex);
