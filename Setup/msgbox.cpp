// The installer's modal message boxes: msgBox asks with OK, OK and Cancel.
#include "Setup/msgbox.h"

#include <string>
#include <vector>

#include "Setup/instutil.h"
#include "VRK/memory.h"
#include "platform/sysmsgbox.h"
#include "platform/sysshell.h"

namespace {

// Turns the style bits into button labels and a parallel list of answer codes, then maps the index
// of the pressed button back to its answer. A hook, when one is set, answers msgBox in place of
// the system box. The error box goes straight to the system and does not consult the hook.
MsgBoxHook gHook = nullptr;

}  // namespace

void msgBoxSetHook(MsgBoxHook hook) { gHook = hook; }

int msgBox(const char* text, const char* title, int style) {
    if (!text && !title) return 0;
    debugPrint("msgBox: %s\n", text ? text : "");
    // The hook gets the raw pointers, so it must accept a null text or a null title.
    if (gHook) return gHook(text, title, style);
    // The first style bit set decides; a box without any of them offers OK.
    std::vector<std::string> labels;
    std::vector<int> answers;
    int escape = 0;
    if (style & kMsgBoxOk || !(style & (kMsgBoxOkCancel | kMsgBoxYesNo))) {
        labels = {instGetString("ButtonOK")};
        answers = {kMsgBoxAnswerOk};
    } else if (style & kMsgBoxOkCancel) {
        labels = {instGetString("ButtonOK"), instGetString("ButtonCancel")};
        answers = {kMsgBoxAnswerOk, kMsgBoxAnswerCancel};
        escape = 1;
    } else {
        labels = {instGetString("ButtonYes"), instGetString("ButtonNo")};
        answers = {kMsgBoxAnswerYes, kMsgBoxAnswerNo};
        escape = 1;
    }
    int pressed = sysShellChoiceBox(title ? title : "", text ? text : "", labels, 0, escape);
    // An index outside the list counts as the escape button: -1 gives No in a Yes/No box, and OK
    // where OK is the single button.
    return answers[pressed >= 0 && pressed < static_cast<int>(answers.size()) ? pressed : escape];
}

void setupErrorBox(const char* text, const char* caption) {
    debugPrint("Error box: %s\n", text ? text : "");
    sysMessageBox(caption ? caption : "", text ? text : "", true);
}
