// The scrolling credits: the lines rise through a strip that is laid over the credits'
// pictures, one row a frame.
#include "session/menus/credits.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "VRK/font.h"
#include "VRK/input.h"
#include "VRK/mouse.h"
#include "VRK/window.h"
#include "core/colortables.h"
#include "platform/systime.h"
#include "session/menus/mainmenu.h"
#include "ui/cursors.h"
#include "ui/gamescreen.h"
#include "ui/imagedraw.h"
#include "ui/textdraw.h"

namespace {

constexpr int kCreditsFont = 1;
constexpr int kHiddenPointer = 0;
constexpr int32_t kScreenPitch = 640;
constexpr int32_t kCreditsColumns = 4;
/** A line is written into the strip's bottom rows, below the part the screen shows. */
constexpr int32_t kLineBoxHeight = kCreditsStripHeight - kCreditsAreaHeight;

Pixel kindColour(int kind, Pixel previous) {
    if (kind == 0) return gColorText;
    if (kind == 1) return gColorYellow;
    return previous;
}

}  // namespace

void ShowCredits() {
    SetCursorShape(kHiddenPointer);
    DrawTarget* screen = GetLayoutRegion(kRegionWholeScreen);
    if (!screen || !screen->pixels) return;
    for (int n = 0; n < kCreditsCells; ++n)
        DrawImageResource(CreditsCellPicture(n), screen, kScreenPitch, false, (n % kCreditsColumns) * kCreditsCellWidth,
                          (n / kCreditsColumns) * kCreditsCellHeight);
    windowDraw(screen->window);

    std::vector<Pixel> background(size_t(kCreditsAreaWidth) * kCreditsAreaHeight);
    CopyBlockFromTarget(*screen, kCreditsAreaX, kCreditsAreaY, background.data(), kCreditsAreaWidth,
                        kCreditsAreaHeight, kCreditsAreaWidth);
    std::vector<Pixel> strip(size_t(kCreditsAreaWidth) * kCreditsStripHeight, Pixel(kCreditsClear));
    std::vector<Pixel> frame(background.size());
    const int previousFont = fontGetCurrent();
    fontSet(kCreditsFont);
    Pixel colour = gColorText;
    int next = 0;
    // The last line has scrolled out once the whole strip has passed after it.
    const int frames = kCreditsLineCount * kCreditsLineRows + kCreditsStripHeight;
    for (int row = 0; row < frames; ++row) {
        std::memmove(strip.data(), strip.data() + kCreditsAreaWidth,
                     sizeof(Pixel) * size_t(kCreditsAreaWidth) * (kCreditsStripHeight - 1));
        std::fill(strip.end() - kCreditsAreaWidth, strip.end(), Pixel(kCreditsClear));
        if (row % kCreditsLineRows == 0 && next < kCreditsLineCount) {
            const CreditsLine& line = kCreditsLines[next++];
            colour = kindColour(line.kind, colour);
            // The box leaves the text's shadow column and row inside the strip.
            DrawTextInBox(strip.data(), kCreditsAreaWidth, line.text, 0, kCreditsAreaHeight, kCreditsAreaWidth - 1,
                          kLineBoxHeight - 1, colour, true, true);
        }
        frame = background;
        for (size_t i = 0; i < frame.size(); ++i)
            if (strip[i] != kCreditsClear) frame[i] = strip[i];
        CopyBlockToTarget(*screen, kCreditsAreaX, kCreditsAreaY, frame.data(), kCreditsAreaWidth, kCreditsAreaHeight,
                          kCreditsAreaWidth);
        windowDrawRect(screen->window, ScreenRect{kCreditsAreaX, kCreditsAreaY, kCreditsAreaX + kCreditsAreaWidth - 1,
                                                  kCreditsAreaY + kCreditsAreaHeight - 1});
        const bool input = inputPoll() != kInputNone;
        sysSleep(kCreditsFrameMs);
        if (input) break;
    }
    fontSet(previousFont);
}
