// The game's numbered fatal exits.
#include "platform/fatalexit.h"

#include "platform/sysexit.h"
#include "platform/sysmsgbox.h"

namespace {

constexpr const char* kGameTitle = "Q.E.L. 2";
constexpr int kExitNormal = 1;
constexpr int kExitScreenInit = 5;

const char* const kExitMessages[] = {
    "",
    "",
    "\nNo mouse driver found.\n\n",
    "\nNot enough memory for buffers.\n\n",
    "\nSound card not found.\n\n",
    "\nScreen Init failed.\n\n",
    "\nUnable to find game resource file.\n\n",
    "\nError reading resource file.\n\n",
    "\nInvalid resource file ID.\n\n",
    "\nInvalid Directory name.\n\n",
    "\nInvalid script file.\n\n",
    "\nError reading script file.\n\n",
    "\nQEL2.INI not found. \n\n",
    "",
    "",
    "",
    "\nToo many files open or .WRL file not found.\n\n",
};
constexpr int kExitMessageCount = sizeof kExitMessages / sizeof kExitMessages[0];
const char* const kScreenInitText =
    "Unable to initialize screen.\nBe sure DirectX 5.0 or above has been properly installed.";

bool gRegistered = false;
int gStoredCode = 0;

}  // namespace

const char* FatalExitTableMessage(int code) {
    return (code > 0 && code < kExitMessageCount) ? kExitMessages[code] : "";
}

const char* FatalExitMessage(int code) {
    if (code == kExitScreenInit) return kScreenInitText;
    return FatalExitTableMessage(code);
}

int FatalExitStatus(int code) { return (code == 0 || code == kExitNormal) ? 0 : code; }

void FatalExitSetRegistered(bool registered) {
    gRegistered = registered;
    if (!registered) gStoredCode = 0;
}
bool FatalExitRegistered() { return gRegistered; }
int FatalExitStoredCode() { return gStoredCode; }

void FatalExit(int code) {
    if (gRegistered) {
        // The session's exit handler, the newest, shows what the code asks for.
        gStoredCode = code;
        sysExit(FatalExitStatus(code));
    }
    if (code == 0 || code == kExitNormal) sysExit(0);
    // The exit handlers give the screen back before the message shows over the desktop.
    sysRunExitHandlers();
    const char* text = FatalExitMessage(code);
    if (*text) sysMessageBox(kGameTitle, text, true);
    // A fatal end is reported to whoever started the program: the status is the code.
    sysExit(code);
}
