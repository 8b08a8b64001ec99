// Fuzz target: the set-up menus' summary and rating graph drawn from an arbitrary game
// description (the 250-byte settings block a listed game carries; shorter inputs leave the
// rest zero, longer ones are cut as the session list cuts them), into an off-screen frame.
// The first byte beyond the block, when there is one, gives the listed game's flags.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "multiplayer/remoteplay.h"
#include "multiplayer/setupmenu.h"
#include "multiplayer/setupviews.h"
#include "ui/drawtarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<Pixel> frame(640 * 480);
    static DrawTarget target = BufferTarget(frame.data(), 640, 480);
    static NetSetupMenu menu;
    menu.target = &target;
    menu.isHost = 0;
    menu.settings.fill(0);
    const size_t n = std::min(size, menu.settings.size());
    if (n) std::memcpy(menu.settings.data(), data, n);
    DrawSetupSummary(menu);
    const uint32_t flags = size > n ? data[n] | (uint32_t(data[n]) << 8) : 1u;
    gOurCallback.sessions.clear();
    gOurCallback.sessions.emplace_back(iString("game"), 1, flags, 6, 1, data, int32_t(std::min<size_t>(size, 400)));
    DrawRatingGraph(menu);
    gOurCallback.sessions.clear();
    return 0;
}
