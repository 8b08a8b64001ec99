/*
 * Draws the multiplayer menu, its three action pages and the Host and Join set-up screens, with
 * their buttons and the chat help text, and adds them to the resource file. The backgrounds take
 * button positions from the menus' own tables and sizes from kButtons, the table that also sizes
 * the faces, so seats and faces agree. The steel plate and the button faces come from menuart.
 * MultiplayerArtIds lists the picture and image ids from separate tables, so an id added in
 * gamedataAddMultiplayerArt has to be entered there too.
 */
#include "tools/gamedata/multiplayerart.h"

#include <string>
#include <vector>

#include "core/resourceids.h"
#include "multiplayer/multiplayermenu.h"
#include "multiplayer/setupmenu.h"
#include "tools/artcanvas/artcanvas.h"
#include "tools/gamedata/menuart.h"

namespace {

constexpr uint8_t kClear = 0;
constexpr uint8_t kSteel = ArtCube(1, 1, 2);
constexpr uint8_t kSteelLight = ArtCube(2, 2, 3);
constexpr uint8_t kSteelDark = ArtCube(0, 0, 1);
constexpr uint8_t kRust = ArtCube(2, 1, 0);
constexpr uint8_t kRustLight = ArtCube(4, 2, 1);
constexpr uint8_t kRustDark = ArtCube(1, 0, 0);
constexpr uint8_t kScreenGreen = ArtCube(0, 1, 0);
constexpr uint8_t kSlotFace = ArtCube(1, 2, 1);
constexpr uint8_t kSlotLit = ArtCube(1, 4, 1);
constexpr int kScreenW = 640, kScreenH = 480;

constexpr int32_t kMenuPicture = 3398;
constexpr int32_t kHostPicture = 3421, kJoinPicture = 3422;
constexpr int32_t kSlotDown = 1012, kSlotDisabledDown = 1013, kStartSeat = 1016, kClanButton = 1893;

/** The sizes of the button pictures by first image. */
using ButtonSize = MenuButtonSize;
// An entry stands for a raised face at its id and a pressed one at id + 1. A button picture
// missing here gets neither a face nor a seat.
constexpr ButtonSize kButtons[] = {
    // The multiplayer menu: protocols, Cancel, the action pages.
    {1271, 190, 44}, {1273, 190, 44}, {1275, 180, 44}, {1277, 190, 44}, {1279, 190, 44}, {1281, 134, 36},
    {1283, 272, 44}, {1285, 272, 44}, {1287, 272, 44}, {1289, 267, 44}, {1291, 267, 44}, {1293, 267, 44},
    {1295, 267, 44}, {1297, 267, 44}, {1299, 267, 44},
    // The set-up menus: Announce, Start, Cancel, Maps, Load, Scenarios, Options, the views,
    // the chat arrows; the join menu's own faces.
    {953, 104, 30}, {955, 104, 30}, {959, 104, 30}, {961, 110, 30}, {963, 110, 30}, {965, 110, 30},
    {967, 110, 30}, {969, 70, 20}, {971, 70, 20}, {973, 70, 20}, {981, 24, 26}, {983, 24, 26},
    {985, 104, 30}, {987, 104, 30}, {991, 104, 30}, {993, 110, 30}, {995, 66, 20}, {997, 66, 20},
    {999, 66, 20}, {1001, 24, 26}, {1003, 24, 26}, {1933, 104, 30}, {kClanButton, 91, 91},
};

// Both states have the same sunken rim; only the fill tells them apart. The corner is cleared last
// because the bevel paints over it.
Picture slotPicture(bool lit) {
    Picture p(52, 60, lit ? kSlotLit : kSlotFace);
    p.bevel(0, 0, 52, 60, 3, kSteelLight, kSteelDark, true);
    p.set(0, 0, kClear);
    return p;
}

void plate(Picture& p, int x, int y, int w, int h, bool sunken) {
    p.fill(x, y, w, h, sunken ? kSteelDark : kRust);
    p.bevel(x, y, w, h, 2, sunken ? kSteelDark : kRustLight, sunken ? kSteelLight : kRustDark, sunken);
}

/** The multiplayer menu's background: the title box at (201, 161) and seats under the
 *  protocol buttons and Cancel. */
void addMenuBackground(ResourceFileWriter& w, const Bytes& palette) {
    Picture p = MenuSteelBackground();
    plate(p, 191, 153, 257, 34, false);
    // The colour key serves as plain black in a full-screen picture. The plate shows 10 pixels at
    // the box's sides and 8 above and below it.
    p.fill(201, 161, 237, 18, kClear);
    // Only the protocol buttons and Cancel get seats here; the action buttons' seats are painted
    // on the pages by addPage.
    for (int i : {0, 1, 2, 3, 4, kButtonMultiplayerCancel}) {
        const MultiplayerMenuButtonRow& r = MultiplayerMenuButtons[i];
        for (const ButtonSize& s : kButtons)
            if (s.image == r.picture) plate(p, r.x - 4, r.y - 4, s.w + 8, s.h + 8, true);
    }
    w.addPicture(kResourceNameTable[kMenuPicture], 0, 0, kScreenW, kScreenH, palette, p.px);
}

/** A page: a sunken plate under its buttons, at its own offset. */
void addPage(ResourceFileWriter& w, const Bytes& palette, int32_t id, const std::vector<int>& rows) {
    // The page's place on the screen. The rows hold screen positions, so this origin is taken off
    // before drawing: a button at x 100 gets its seat at 100 - 12 - 4 = 84. The same origin is
    // stored with the picture, which puts the seat back under the button.
    const int x0 = 12, y0 = 302, width = kScreenW - 24, height = 122;
    Picture p(width, height, kSteel);
    p.bevel(0, 0, width, height, 2, kSteelDark, kSteelLight, true);
    for (int row : rows) {
        const ProtocolPageRow& r = ProtocolPageButtons[row];
        for (const ButtonSize& s : kButtons)
            if (s.image == r.picture) plate(p, r.x - x0 - 4, r.y - y0 - 4, s.w + 8, s.h + 8, true);
    }
    w.addPicture(kResourceNameTable[id], x0, y0, width, height, palette, p.px);
}

/** A set-up menu's background: the fields, the clan seat, the game list or summary, the
 *  six slot seats, the world picture's frame, the chat area and line. */
void addSetupBackground(ResourceFileWriter& w, const Bytes& palette, int32_t id) {
    Picture p = MenuSteelBackground();
    plate(p, 18, 2, 348, 26, false);
    for (int y : {48, 84, 121}) plate(p, 120, y, 156, 16, true);
    // The clan button's 91 x 91 face and a rim of 2 on each side make 95.
    plate(p, 296, 47, 95, 95, true);
    plate(p, 396, 14, 233, 178, true);
    p.fill(400, 18, 225, 170, kScreenGreen);
    // The slots' rows have to follow one another from kSetupButtonFirstSlot, one for each team.
    for (int i = 0; i < kNetTeams; ++i) {
        const SetupButtonRow& r = gSetupButtonRows[kSetupButtonFirstSlot + i];
        // The right and bottom edges count as exclusive here, so a slot from 100 to 152 is 52 wide
        // and its seat 60.
        plate(p, r.left - 4, r.top - 4, r.right - r.left + 8, r.bottom - r.top + 8, true);
        p.fill(r.left, r.top, r.right - r.left, r.bottom - r.top, kSlotFace);
    }
    plate(p, 450, 214, 161, 129, true);
    plate(p, 125, 368, 472, 66, true);
    p.fill(129, 372, 464, 58, kScreenGreen);
    plate(p, 127, 449, 504, 19, true);
    w.addPicture(kResourceNameTable[id], 0, 0, kScreenW, kScreenH, palette, p.px);
}

constexpr const char* kHelpText =
    "Chat commands:\r\n"
    "/set color <red> <green> <blue> - your chat colour\r\n"
    "/set history <lines> - lines of chat kept\r\n"
    "/set limit <players> - the host's player limit\r\n"
    "/clear - empty the chat\r\n"
    "/whisper <player> <text> - to one player\r\n"
    "/ban <player> - the host bans a player\r\n"
    "/version - the program's version\r\n"
    "/? - this help";

// The ids that have no pressed partner at id + 1. The slot's two pictures have neighbouring ids
// but are listed one by one, since they are not a raised and pressed pair.
constexpr int kPictureIds[] = {kMenuPicture, 3400, 3401, 3402, kHostPicture, kJoinPicture,
                               kSlotDown, kSlotDisabledDown, kStartSeat};
std::vector<int> allIds() {
    std::vector<int> ids(std::begin(kPictureIds), std::end(kPictureIds));
    for (const ButtonSize& s : kButtons) {
        ids.push_back(s.image);
        ids.push_back(s.image + 1);
    }
    return ids;
}

}  // namespace

const int* MultiplayerArtIds(int* count) {
    // Built on the first call and kept until the program ends, so the pointer stays valid and the
    // caller must not free it.
    static const std::vector<int> ids = allIds();
    *count = int(ids.size());
    return ids.data();
}

void gamedataAddMultiplayerArt(ResourceFileWriter& w, const Bytes& palette) {
    addMenuBackground(w, palette);
    // The numbers are rows of ProtocolPageButtons; each of the rows 0 to 8 belongs to just one
    // page.
    addPage(w, palette, 3400, {0, 1});
    addPage(w, palette, 3401, {6, 7, 8});
    addPage(w, palette, 3402, {2, 3, 4, 5});
    addSetupBackground(w, palette, kHostPicture);
    addSetupBackground(w, palette, kJoinPicture);
    for (const ButtonSize& s : kButtons) {
        ArtAddImage(w, s.image, MenuButtonFace(s.w, s.h, false));
        ArtAddImage(w, s.image + 1, MenuButtonFace(s.w, s.h, true));
    }
    ArtAddImage(w, kSlotDown, slotPicture(true));
    ArtAddImage(w, kSlotDisabledDown, slotPicture(false));
    // A 104 x 30 button face with 4 pixels on each side. It is added as a picture with its own
    // position and palette, not as an image, and its corner is not cleared.
    Picture seat(112, 38, kRust);
    seat.bevel(0, 0, 112, 38, 2, kRustLight, kRustDark, false);
    ArtAddPicture(w, palette, kStartSeat, 6, 405, seat);
    w.addText(kResourceNameTable[CHATHELP_ENGLISH], kHelpText);
}
