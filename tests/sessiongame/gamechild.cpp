/*
 * Plays the real program in a forked child and drives it from a timer, so that a test sees only
 * the exit status and the files left in the scratch folder. The parent starts the child and waits
 * for it; in the child the timer calls the test's step, which reads the game's globals and injects
 * keys and clicks. The other helpers find points on the map view to click, and prepare or read the
 * files and settings. Globals set in the child after the fork do not reach the parent.
 */
#include "tests/sessiongame/gamechild.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "VRK/mouse.h"
#include "VRK/winmain.h"
#include "core/settings.h"
#include "platform/sysinput.h"
#include "platform/sysnet.h"
#include "session/input/gameinput.h"
#include "ui/layouttable.h"
#include "world/mapstate.h"
#include "world/terrain.h"
#include "world/worldgen.h"
#include "platform/sysexit.h"
#include "session/gamemain.h"
#include "session/game/savedgame.h"
#include "ui/chatmenu.h"
#include "ui/gamescreen.h"
#include "ui/modalloop.h"
#include "ui/movie.h"

namespace {

int gStepTimer = -1;
SysTimerFn gStep = nullptr;
bool gScriptDuringMovie = false;

// The script starts once the start-up movie is over: a key during it would end it instead
// of reaching the menus the script drives.
void stepAfterTheMovie(void* user) {
    if ((gScriptDuringMovie || !gMoviePlaying) && gStep) gStep(user);
}

}  // namespace

int RunGameInChild(const std::string& folder, uint32_t periodMs, SysTimerFn step,
                   const std::function<void()>& prepare) {
    const int child = StartGameInChild(folder, periodMs, step, prepare);
    return child < 0 ? -1 : WaitGameChild(child);
}

int WaitGameChild(int pid) {
    int status = -1;
    waitpid(pid_t(pid), &status, 0);
    // A normal exit gives its own status, 0 to 255. A child ended by a signal gives 1000 or more,
    // so the two cannot be confused: an unhandled SIGALRM, 14, gives 1014.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + status;
}

int StartGameInChild(const std::string& folder, uint32_t periodMs, SysTimerFn step,
                     const std::function<void()>& prepare, bool realClock) {
    namespace fs = std::filesystem;
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        // The settings file is not linked, so that the child writes its own in the folder and not
        // the data set's through a link. A folder that already holds one of the linked names makes
        // create_symlink throw.
        for (const fs::directory_entry& e : fs::directory_iterator(QEL2_TEST_GAME_DIR))
            if (e.path().filename() != "qel2.ini") fs::create_symlink(e.path(), fs::path(folder) / e.path().filename());
        // From here relative names lie in the scratch folder, for prepare and for the steps alike.
        if (chdir(folder.c_str()) != 0) _exit(126);
        if (prepare) prepare();
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);  // its own single-instance locks
        if (!realClock) sysClockSetVirtual(true, 1000);
        gStep = step;
        gStepTimer = sysTimerStart(periodMs, stepAfterTheMovie, nullptr);
        sysAtExit([] { sysTimerStop(gStepTimer); });  // the oldest handler: it runs last
        char name[] = "qel2";
        char* argv[] = {name, nullptr};
        vrkMain(1, argv, GameMain);  // as the program's main does
        _exit(125);  // the game never returns
    }
    return int(child);
}

// A child takes its copy of the flag at the fork, so a call in the parent counts only for children
// started later.
void ScriptDuringMovie(bool on) { gScriptDuringMovie = on; }

// One click takes three calls with the same phase variable, which starts at 0: move, press,
// release. The third returns true and leaves phase at 0 for the next click.
bool ClickStep(int32_t x, int32_t y, int& phase) {
    if (phase == 0) {
        int32_t cx = 0, cy = 0;
        mouseGetPosition(&cx, &cy);
        // The injected motion is relative: from x 100 to a target at 149 it is 49.
        sysInjectMouseMotion(x - cx, y - cy);
    } else {
        sysInjectMouseButton(0, phase == 1);
    }
    // The input is polled within each step, so the press is taken in before the release is
    // injected.
    mousePoll();
    PollMouseButtons();
    phase = (phase + 1) % 3;
    return phase == 0;
}

// The pointer moves at once; the press and release wait for the next goesOn, which gives the game
// time between them.
void ScriptedClick::start(int32_t px, int32_t py) {
    x = px;
    y = py;
    phase = 0;
    goesOn();
}

bool ScriptedClick::goesOn() {
    // A negative x marks that no click is under way, so a target must have x of 0 or more.
    if (x < 0) return false;
    if (phase == 0) {
        ClickStep(x, y, phase);
        return true;
    }
    // Phase is 1 here: the first pass presses and returns false, the second releases and ends the
    // loop.
    while (!ClickStep(x, y, phase)) {}
    x = y = -1;
    return true;
}

std::string CampaignMissionAsCustomGame() {
    std::ifstream in(std::string(QEL2_TEST_GAME_DIR) + "/save11.cam", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A missing or short file gives an empty string, and the header bytes written below are sure
    // to exist.
    if (bytes.size() <= kSaveHeaderSize) return {};
    bytes[kHeaderType] = char(kFileCustom);
    bytes[kHeaderMission] = bytes[kHeaderMission + 1] = 0;
    return bytes;
}

std::string FirstLineOf(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// Searches outward from the view's centre, moved by shiftX, in square rings 8 pixels apart, and
// takes the first point that passes the tests. The outputs are written only on success.
bool StartSquarePoint(int32_t* px, int32_t* py, int32_t shiftX) {
    const DrawTarget* r = GetLayoutRegion(kRegionMapView);
    if (!r || r->left < 0) return false;
    const int32_t cx = (r->left + r->right) / 2 + shiftX, cy = (r->top + r->bottom) / 2;
    constexpr int32_t kStep = 8;
    for (int32_t ring = 0; ring < 40; ++ring)
        for (int32_t dy = -ring; dy <= ring; ++dy)
            for (int32_t dx = -ring; dx <= ring; ++dx) {
                // Only the ring's edge is tried, as smaller rings covered the inside: in ring 2,
                // dx 1 with dy 0 is skipped and dx 2 with dy 0 is tried.
                if (std::abs(dx) != ring && std::abs(dy) != ring) continue;
                const int32_t x = cx + dx * kStep, y = cy + dy * kStep;
                int16_t sx = 0, sy = 0;
                if (x < r->left || x > r->right || y < r->top || y > r->bottom) continue;
                if (!PointerToMapSquare(x, y, kRegionMapView, &sx, &sy)) continue;
                // Keeps a margin to the map's edges: on a map 112 wide, sx may be 1 to 109.
                if (sx < 1 || sy < 1 || sx + 3 > gMapWidth || sy + 3 > gMapHeight) continue;
                if (!CheckAreaTerrain(sx, sy, kTerrainLand, kTerrainKind8 | kTerrainKind16 | kTerrainKind32)) continue;
                *px = x;
                *py = y;
                return true;
            }
    return false;
}

// Samples the view every 3 pixels and averages the points that fall on the square, which gives a
// point near its middle: hits at x 100, 103 and 106 give 103.
bool MapSquarePoint(int16_t sx, int16_t sy, int32_t* px, int32_t* py) {
    const DrawTarget* r = GetLayoutRegion(kRegionMapView);
    if (!r || r->left < 0) return false;
    int64_t sumX = 0, sumY = 0, n = 0;
    for (int32_t y = r->top + 2; y < r->bottom - 2; y += 3)
        for (int32_t x = r->left + 2; x < r->right - 2; x += 3) {
            int16_t qx = -1, qy = -1;
            if (PointerToMapSquare(x, y, kRegionMapView, &qx, &qy) && qx == sx && qy == sy) {
                sumX += x;
                sumY += y;
                ++n;
            }
        }
    // No sample hit the square, as when it is scrolled out of view; this also keeps the division
    // below from a zero count.
    if (n == 0) return false;
    *px = int32_t(sumX / n);
    *py = int32_t(sumY / n);
    return true;
}

namespace {

/** The chat menu's size in the data set, its Resign button from its corner, and the
 *  panel's chat button. */
constexpr int32_t kChatWidth = 432, kChatHeight = 170;
constexpr int32_t kResignX = 123 + 30, kResignY = 137 + 10;
constexpr int kChatButtonRegion = 16;
constexpr uint8_t kScanEnter = 0x1C;

}  // namespace

// The caller sets phase to 1 to begin; 3 means the resignation was confirmed, and other values do
// nothing. Since start begins a click anew, a pending click must be finished with goesOn before
// the next call, or the button is never pressed.
void ResignStep(ScriptedClick& clicking, int& phase) {
    const int depth = ModalLoopDepth();
    if (phase == 1) {
        const DrawTarget* r = GetLayoutRegion(kChatButtonRegion);
        if (depth > 0) {
            // Falls through, so the open menu is handled in this same call.
            phase = 2;
        } else if (r && r->left >= 0) {
            clicking.start((r->left + r->right) / 2, (r->top + r->bottom) / 2);
            return;
        }
    }
    if (phase != 2) return;
    const DrawTarget* r = GetLayoutRegion(kChatMenuRegion);
    // Depth 1 is the chat menu alone, 2 or more the question over it. With a region from x 0 to
    // 640 the menu starts at 104 and the click lands at 257.
    if (depth == 1 && r && r->left >= 0) {
        // The menu is centred over its region.
        clicking.start((r->right - r->left - kChatWidth) / 2 + r->left + kResignX,
                       (r->bottom - r->top - kChatHeight) / 2 + r->top + kResignY);
    } else if (depth >= 2) {
        sysInjectKey(kScanEnter, true);  // OK to "Do you wish to resign this game?"
        sysInjectKey(kScanEnter, false);
        phase = 3;
    }
}

std::string FileText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string LineStarting(const std::string& text, const std::string& start) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(start, 0) == 0) return line;
    return {};
}

// The port is only looked up, not held for the caller; 0 means that no socket opened.
uint16_t FreeLoopbackPort() {
    const auto net = sysNetCreatePosix(kSysNetLoopbackBroadcastIp);
    SysNetStatus status;
    const auto probe = net->openUdp(SysUdpOptions{}, &status);
    return probe ? probe->localEndpoint().port : 0;
}

std::string SettingsTextWith(std::initializer_list<std::pair<std::string, std::string>> values) {
    std::string text = DefaultSettingsText();
    for (const auto& [k, v] : values) {
        // The newline before the key ties the match to a line's start, so a longer key with the
        // same ending is not taken. A key that is not found is passed over silently.
        const size_t at = text.find("\n" + k + "=");
        if (at == std::string::npos) continue;
        const size_t end = text.find("\r\n", at + 1);
        // Replaces the line between its breaks: in "[A]\r\nk=3\r\n" at is 4 and end 8, so the 3
        // characters from 5 are exchanged.
        text.replace(at + 1, end - at - 1, k + "=" + v);
    }
    return text;
}
