// The connect menus' pictures: background, mode pages, list panel and buttons.
#include "tools/gamedata/connectart.h"

#include <array>
#include <vector>

#include "core/resourceids.h"
#include "multiplayer/connectmenu.h"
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
constexpr uint8_t kScreenBlack = ArtCube(0, 0, 0);
constexpr uint8_t kScreenGreen = ArtCube(0, 1, 0);
constexpr int kScreenW = 640, kScreenH = 480;

constexpr int32_t kScreenPicture = 3408;
constexpr int32_t kModemHostPicture = 3409, kSerialPicture = 3410, kModemJoinPicture = 3411;
constexpr int32_t kJoinModemButton = 1373;
constexpr int32_t kListPanel = 1386;
/** The list panel: at (348, 215), its title strip 16 rows high, ten rows of 20 below. */
constexpr int kListX = 348, kListY = 215, kListW = 274, kListH = 16 + 10 * 20 + 4;

/** The button faces by first image: the modem and port choices, the baud rate, the phone
 *  book, the joining side's modem, Cancel and the action button. */
constexpr MenuButtonSize kButtons[] = {
    {1369, 120, 24}, {1371, 120, 24}, {kJoinModemButton, 106, 24}, {1379, 100, 28}, {1381, 100, 30}, {1383, 100, 30},
};

const MenuButtonSize& sizeOf(int32_t image) {
    for (const MenuButtonSize& s : kButtons)
        if (s.image == image) return s;
    return kButtons[0];
}

void plate(Picture& p, int x, int y, int w, int h, bool sunken) {
    p.fill(x, y, w, h, sunken ? kSteelDark : kRust);
    p.bevel(x, y, w, h, 2, sunken ? kSteelDark : kRustLight, sunken ? kSteelLight : kRustDark, sunken);
}

/** A black well round a value label or text field, as the game fills it. */
void well(Picture& p, int left, int top, int right, int bottom, int x0, int y0) {
    plate(p, left - x0 - 3, top - y0 - 3, right - left + 7, bottom - top + 7, true);
    p.fill(left - x0, top - y0, right - left + 1, bottom - top + 1, kScreenBlack);
}

/** The whole screen: the steel background, the title plate round the title box, seats under
 *  Cancel and the action button. */
void addBackground(ResourceFileWriter& w, const Bytes& palette) {
    Picture p = MenuSteelBackground();
    plate(p, 198, 155, 264, 38, false);
    p.fill(208, 163, 244, 24, kScreenBlack);
    for (int index : {kConnectCancel, kConnectDial}) {
        const ConnectMenuButtonRow& r = ConnectMenuButtons[index];
        const MenuButtonSize& s = sizeOf(r.picture);
        plate(p, r.x - 4, r.y - 4, s.w + 8, s.h + 8, true);
    }
    w.addPicture(kResourceNameTable[kScreenPicture], 0, 0, kScreenW, kScreenH, palette, p.px);
}

/** A mode page laid over the background at (8, 200): a sunken plate with seats under the
 *  page's buttons and wells under its labels; the rest of the screen shows through. */
void addPage(ResourceFileWriter& w, const Bytes& palette, int32_t id, const std::vector<int>& buttons,
             const std::vector<std::array<int, 4>>& wells) {
    const int x0 = 8, y0 = 200, width = 332, height = 244;
    Picture p(width, height, kSteel);
    p.bevel(0, 0, width, height, 2, kSteelDark, kSteelLight, true);
    for (int index : buttons) {
        const ConnectMenuButtonRow& r = ConnectMenuButtons[index];
        int32_t picture = r.picture;
        int x = r.x, y = r.y;
        if (index == kConnectModemButton && id == kModemJoinPicture) picture = kJoinModemButton, x = 69, y = 406;
        const MenuButtonSize& s = sizeOf(picture);
        plate(p, x - x0 - 3, y - y0 - 3, s.w + 6, s.h + 6, true);
    }
    for (const auto& b : wells) well(p, b[0], b[1], b[2], b[3], x0, y0);
    w.addPicture(kResourceNameTable[id], x0, y0, width, height, palette, p.px);
}

/** The list panel: a rust title strip and ten green-lined rows on black. */
Picture listPanel() {
    Picture p(kListW, kListH, kScreenBlack);
    p.bevel(0, 0, kListW, kListH, 2, kSteelDark, kSteelLight, true);
    p.fill(2, 2, kListW - 4, 14, kRustDark);
    for (int row = 0; row < kConnectRows; ++row) p.fill(2, 16 + 20 * row + 19, kListW - 4, 1, kScreenGreen);
    return p;
}

constexpr int kPictureIds[] = {kScreenPicture, kModemHostPicture, kSerialPicture, kModemJoinPicture, kListPanel};

std::vector<int> allIds() {
    std::vector<int> ids(std::begin(kPictureIds), std::end(kPictureIds));
    for (const MenuButtonSize& s : kButtons) {
        ids.push_back(s.image);
        ids.push_back(s.image + 1);
    }
    return ids;
}

}  // namespace

const int* ConnectArtIds(int* count) {
    static const std::vector<int> ids = allIds();
    *count = int(ids.size());
    return ids.data();
}

void gamedataAddConnectArt(ResourceFileWriter& w, const Bytes& palette) {
    addBackground(w, palette);
    // Value labels: the serial port and baud rate; the host's modem; the joining side's
    // opponent name, phone number and modem.
    addPage(w, palette, kSerialPicture, {kConnectPort, kConnectBaud}, {{145, 281, 300, 300}, {145, 318, 300, 337}});
    addPage(w, palette, kModemHostPicture, {kConnectModemButton}, {{145, 281, 300, 300}});
    addPage(w, palette, kModemJoinPicture, {kConnectPhoneBook, kConnectModemButton},
            {{15, 323, 163, 340}, {182, 323, 330, 340}, {181, 409, 330, 428}});
    ArtAddPicture(w, palette, kListPanel, kListX, kListY, listPanel());
    for (const MenuButtonSize& s : kButtons) {
        ArtAddImage(w, s.image, MenuButtonFace(s.w, s.h, false));
        ArtAddImage(w, s.image + 1, MenuButtonFace(s.w, s.h, true));
    }
}
