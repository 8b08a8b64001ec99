// The online service's pictures: the four screens' backgrounds, buttons, list panels and
// thumbs, placed from the screens' own button tables.
#include "tools/gamedata/onlineart.h"

#include <array>
#include <vector>

#include "core/resourceids.h"
#include "multiplayer/chatroom.h"
#include "multiplayer/onlinemenu.h"
#include "tools/artcanvas/artcanvas.h"
#include "tools/gamedata/menuart.h"

namespace {

constexpr uint8_t kSteel = ArtCube(1, 1, 2);
constexpr uint8_t kSteelLight = ArtCube(2, 2, 3);
constexpr uint8_t kSteelDark = ArtCube(0, 0, 1);
constexpr uint8_t kRust = ArtCube(2, 1, 0);
constexpr uint8_t kRustLight = ArtCube(4, 2, 1);
constexpr uint8_t kRustDark = ArtCube(1, 0, 0);
constexpr uint8_t kScreenBlack = ArtCube(0, 0, 0);
constexpr uint8_t kScreenGreen = ArtCube(0, 1, 0);
constexpr int kScreenW = 640, kScreenH = 480;

constexpr int32_t kChannelPicture = 3403, kRoomPicture = 3405, kLogonPicture = 3406, kServerPicture = 3407;
constexpr int32_t kServerList = 1317, kServerThumb = 1318, kChannelList = 1329, kChannelThumb = 1330;
constexpr int32_t kRoomThumb = 1365, kRoomList = 1366, kPlayerList = 1367;

/** The button faces by first image: the logon dialog's, the server choice's, both channel
 *  screens', the chat room's. */
constexpr MenuButtonSize kButtons[] = {
    {1301, 86, 36}, {1303, 86, 36}, {1305, 86, 36}, {1307, 40, 16},
    {1309, 86, 36}, {1311, 86, 36}, {1313, 22, 20}, {1315, 22, 20},
    {1319, 100, 36}, {1321, 100, 36}, {1323, 22, 20}, {1325, 22, 20},
    {1331, 100, 36}, {1333, 100, 36}, {1335, 22, 20}, {1337, 22, 20},
    {1343, 80, 26}, {1357, 22, 20}, {1359, 22, 20}, {1361, 22, 20}, {1363, 22, 20},
};

const MenuButtonSize* sizeOf(int32_t image) {
    for (const MenuButtonSize& s : kButtons)
        if (s.image == image) return &s;
    return nullptr;
}

void plate(Picture& p, int x, int y, int w, int h, bool sunken) {
    p.fill(x, y, w, h, sunken ? kSteelDark : kRust);
    p.bevel(x, y, w, h, 2, sunken ? kSteelDark : kRustLight, sunken ? kSteelLight : kRustDark, sunken);
}

/** A black well under a field or label drawn by the game. */
void well(Picture& p, int left, int top, int right, int bottom) {
    plate(p, left - 3, top - 3, right - left + 7, bottom - top + 7, true);
    p.fill(left, top, right - left + 1, bottom - top + 1, kScreenBlack);
}

/** A screen: steel, a raised panel, the title plate round its box (none without a width),
 *  wells under the rows' fields and seats under their picture buttons. */
Picture screen(const std::array<int, 4>& panel, const std::array<int, 4>& title, const OnlineButtonRow* rows,
               int count) {
    Picture p = MenuSteelBackground();
    plate(p, panel[0], panel[1], panel[2], panel[3], false);
    if (title[2] > 0) {
        plate(p, title[0] - 6, title[1] - 6, title[2] + 12, title[3] + 12, true);
        p.fill(title[0], title[1], title[2], title[3], kScreenBlack);
    }
    for (int i = 0; i < count; ++i) {
        const OnlineButtonRow& r = rows[i];
        if (r.picture < 0) {
            well(p, r.x, r.y, r.right, r.bottom);
        } else if (const MenuButtonSize* s = sizeOf(r.picture)) {
            plate(p, r.x - 4, r.y - 4, s->w + 8, s->h + 8, true);
        }
    }
    return p;
}

/** A list panel: black rows in a sunken frame, the track a darker strip at its right. */
Picture listPanel(int w, int h, int trackX, int trackTop, int trackH) {
    Picture p(w, h, kScreenBlack);
    p.bevel(0, 0, w, h, 2, kSteelDark, kSteelLight, true);
    p.fill(2, 2, w - 4, 12, kRustDark);
    p.fill(trackX, trackTop, 22, trackH, kSteelDark);
    return p;
}

Picture thumb() {
    Picture p(22, 20, kRust);
    p.bevel(0, 0, 22, 20, 2, kRustLight, kRustDark, false);
    p.fill(6, 9, 10, 2, kScreenGreen);
    return p;
}

constexpr int kPictureIds[] = {kChannelPicture, kRoomPicture,  kLogonPicture, kServerPicture, kServerList,
                               kServerThumb,    kChannelList,  kChannelThumb, kRoomThumb,     kRoomList,
                               kPlayerList};

}  // namespace

const int* OnlineArtIds(int* count) {
    static const std::vector<int> ids =
        MenuArtIdList(kPictureIds, int(std::size(kPictureIds)), kButtons, int(std::size(kButtons)));
    *count = int(ids.size());
    return ids.data();
}

void gamedataAddOnlineArt(ResourceFileWriter& w, const Bytes& palette) {
    // The logon dialog: its panel round the title, the labels, the fields and the buttons;
    // the black strips under the labels where the game writes them.
    Picture logon = screen({150, 110, 340, 370}, {226, 132, 187, 48}, LogonButtons, kLogonButtonCount);
    for (const std::array<int, 4>& b : {std::array<int, 4>{170, 261, 264, 276}, {170, 294, 264, 309},
                                        {270, 325, 427, 340}})
        logon.fill(b[0], b[1], b[2] - b[0] + 1, b[3] - b[1] + 1, kSteel);
    w.addPicture(kResourceNameTable[kLogonPicture], 0, 0, kScreenW, kScreenH, palette, logon.px);

    Picture server = screen({190, 110, 260, 370}, {225, 132, 189, 49}, ServerListButtons, kServerButtonCount);
    w.addPicture(kResourceNameTable[kServerPicture], 0, 0, kScreenW, kScreenH, palette, server.px);
    ArtAddImage(w, kServerList, listPanel(211, 186, 211 - 22, 225 - 211, 172));
    ArtAddImage(w, kServerThumb, thumb());

    // Both channel screens share the background; their buttons' faces differ.
    Picture channel = screen({30, 150, 350, 170}, {124, 173, 189, 49}, ChannelMenuButtons[0], kChannelButtonCount);
    for (const std::array<int, 4>& b : {std::array<int, 4>{54, 243, 153, 259}, {54, 275, 153, 291}})
        channel.fill(b[0], b[1], b[2] - b[0] + 1, b[3] - b[1] + 1, kSteel);
    plate(channel, 386, 60, 226, 360, true);
    w.addPicture(kResourceNameTable[kChannelPicture], 0, 0, kScreenW, kScreenH, palette, channel.px);
    ArtAddImage(w, kChannelList, listPanel(211, 346, 211 - 22, 79 - 66, 319));
    ArtAddImage(w, kChannelThumb, thumb());

    Picture room = screen({8, 60, 412, 376}, {0, 0, 0, 0}, ChatRoomButtons, kChatRoomButtonCount);
    // The conversation at the left, the players under their title at the right.
    plate(room, 419, 60, 216, 376, true);
    w.addPicture(kResourceNameTable[kRoomPicture], 0, 0, kScreenW, kScreenH, palette, room.px);
    ArtAddImage(w, kRoomList, listPanel(394, 307, 394 - 22, 93 - 81, 283));
    ArtAddImage(w, kPlayerList, listPanel(211, 347, 211 - 22, 93 - 79, 320));
    ArtAddImage(w, kRoomThumb, thumb());

    MenuAddButtonFaces(w, kButtons, int(std::size(kButtons)));
}
