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

}  // namespace

const char* FatalExitMessage(int code) {
    if (code == kExitScreenInit) return kScreenInitText;
    return (code > 0 && code < kExitMessageCount) ? kExitMessages[code] : "";
}

void FatalExit(int code) {
    if (code == 0 || code == kExitNormal) sysExit(0);
    // The exit handlers give the screen back before the message shows over the desktop.
    sysRunExitHandlers();
    const char* text = FatalExitMessage(code);
    if (*text) sysMessageBox(kGameTitle, text, true);
    // A fatal end is reported to whoever started the program: the status is the code.
    sysExit(code);
}
