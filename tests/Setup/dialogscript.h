// Scripted input for the library's modal dialogs: one step per inputPoll pass, run from a
// background process inside the dialog's own loop (a code queued, and/or an action such as
// a look at the open window), then Esc on every pass so that each dialog ends. Golden frames
// of the dialogs are kept as 8-bit PGM pictures of palette indexes in tests/Setup/golden/
// (QEL2_UPDATE_GOLDEN=1 writes them anew).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "VRK/rectlist.h"
#include "tests/Setup/screenfixture.h"

struct DialogStep {
    int32_t code = -1;              // queued when not -1
    std::function<void()> action;  // run first, when set
};

/** Installs the script; it runs from the next inputPoll on. */
void dialogScript(std::vector<DialogStep> steps);
/** The steps of codes alone. */
void dialogScriptCodes(const std::vector<int32_t>& codes);
/** Passes the script has run (the Esc passes after it included). */
int dialogScriptPasses();

/** The top-most window's id and its screen rectangle. */
int32_t dialogTopWindow(ScreenRect* rect = nullptr);
/** The shown frame's pixels under a screen rectangle, row by row. */
std::vector<uint8_t> dialogFramePixels(const ScreenRect& rect);
/** Compares the frame under the top-most window with the golden picture of that name. */
void dialogExpectGoldenTopWindow(const std::string& name);

/** The screen fixture with a palette of a 6 x 6 x 6 colour cube and 40 greys in the colour
 *  tables, so that the interface colours and their darkened forms have palette indexes of
 *  their own. */
class PaletteScreenTest : public SetupScreenTest {
protected:
    void SetUp() override;
};
