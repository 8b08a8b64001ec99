/** @file setupmain.h The installer's main line, from the command line to the process exit:
 *  options, database, language and script, system checks, video, the panel sequence, and
 *  the clean-up at exit that starts the programs of the script's [End] section after a
 *  completed installation. setupMain is called once by the library's entry point in the
 *  installer's build. Main thread. */
#pragma once
#include <cstdint>

#include "Setup/config.h"
#include "Setup/instutil.h"

extern char gScriptFile[kInstPathBytes];
extern char gDatabaseFile[kInstPathBytes];
extern char gLanguage[kInstLanguageBytes];
/** The media folder ("D:\\"), and the destination folder the options panel chose. */
extern char gSrcDir[kInstPathBytes];
extern char gDestDir[kInstPathBytes];
/** The script settings (null until setupSetDefaults succeeded). */
extern Config* gSetupConfig;
/** A string of the script's settings, or the fallback when the key is missing. */
const char* setupSetting(const char* section, const char* key, const char* fallback = nullptr);
/** An integer of the script's settings, or the fallback when the key is missing. */
int setupSettingInt(const char* section, const char* key, int fallback);
/** 1 once the panel sequence ended with a completed installation. */
extern int32_t gInstallDone;

/** A panel of the sequence: 1 ends the sequence; the finish panel answers 3 for a
 *  completed installation. */
using SetupPanelFn = int (*)();
constexpr int kSetupPanelCount = 3;
/** The options, installing and finish panels, in that order; the panel modules fill the
 *  table, and an empty entry ends the sequence. */
extern SetupPanelFn gSetupPanels[kSetupPanelCount];

/** Runs the installer from its argument vector (argv[0] is its own path); 0. */
int setupMain(int argc, char** argv);
/** Reads the options -c=, -d=, -l= and -? / -h ("-" or "/", either case). */
void setupParseCommandLine(int argc, char** argv);
/** The usage box; the program's name is the part of path after its last separator. */
void setupShowUsage(const char* programPath);
/** Language, script, system checks, DirectX: 1 ready, 0 the installer must end. */
int setupInit();
int setupChooseLanguage(const char* listFile, char* language, int size, int ask);
int setupReadRegistryLanguage();
int setupUseLanguageScript(char* name, int size);
void setupFreeLanguages();
/** Creates gSetupConfig with the script's defaults and reads the script over them. */
int setupSetDefaults(const char* scriptName);
void setupFreeSettings();
int setupCheckOs();
/** 3 Win32s, 4 Windows 95 family, 5 NT before 4, 6 NT 4, 7 later NT, 1 other. */
int setupGetOsKind();
int setupSupportsNT();
int setupHasServicePack3();
int setupIsAdministrator();
int setupCheckDirectX();
int setupLoadDirectX();
void setupFreeDirectX();
/** Runs the panels in order; with an empty table the first screen stays up until Esc or
 *  Enter is pressed or the window is closed (at once when no real display is there). */
void setupRunPanels();
/** The first screen on the current window ("Main"): the [Startup] Mouse cursor, the
 *  installer's fonts registered with the library, and the [Install] Background picture. */
void setupShowStartScreen();
/** Loads the installer's fonts and registers them with the library, once; 1 when they are
 *  registered. */
int setupLoadFonts();
/** The panel text, highlight and focus-frame colours from the section's TextColor,
 *  TextHighlightColor and ControlHighlightColor names (defaults where a name is unknown);
 *  button labels then get transparent text with a drop shadow. */
void setupSetTextColors(Config* config, const char* section);
/** The name of the picture now on the background window ("" when none). */
const char* setupGetBackgroundName();
/** Loads a background picture onto the current window unless it is already there (names
 *  compared without regard to case); 1 when it is there afterwards. */
int setupLoadBackground(const char* name);

/** The status window: text word-wrapped in a translucent window in the middle of the
 *  screen, at brightness (0-1) of the picture behind; 1, or 0 without text or window. */
int setupShowInfoWindow(const char* text, float brightness);
/** The same for [section] key of the script, at the brightness [brightnessSection]
 *  brightnessKey percent (0.6 when no names are given); 0 when a key is missing. */
int setupShowInfoText(const char* section, const char* key, const char* brightnessSection,
                      const char* brightnessKey);
/** Closes the status window; 1, or 0 when none is open. */
int setupCloseInfoWindow();
/** Runs at process exit: frees the installer's resources and, after a completed
 *  installation, starts the [End] programs. */
void setupCleanup();
/** Starts the program of [End] key with its arguments expanded; 1 when it was started. */
int setupRunProgram(const char* key, int wait);
/** Appends value to text (kInstPathBytes), in double quotes when it holds a space. */
void setupAppendQuoted(char* text, const char* value);
/** The 5-bit components of a colour name ("darkred", "white", ...; any case); false for
 *  an unknown name. */
bool setupFindColor(const char* name, int* red, int* green, int* blue);
