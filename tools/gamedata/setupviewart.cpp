/*
 * Draws the file chooser's background and arrow buttons and the set-up list's background, scroll
 * track and thumb, then adds them to a resource file. gamedataAddSetupViewArt is the entry; it
 * places the button seats from gChooserButtonRows, so the art follows that table. SetupViewArtIds
 * reports the ids from kPictureIds and kButtons, which must be kept in step with what the entry
 * adds.
 */
#include "tools/gamedata/setupviewart.h"

#include <vector>

#include "core/resourceids.h"
#include "multiplayer/setupviews.h"
#include "tools/artcanvas/artcanvas.h"
#include "tools/gamedata/menuart.h"

namespace {

constexpr uint8_t kClear = 0;
constexpr uint8_t kSteelLight = ArtCube(2, 2, 3);
constexpr uint8_t kSteelDark = ArtCube(0, 0, 1);
constexpr uint8_t kRust = ArtCube(2, 1, 0);
constexpr uint8_t kRustLight = ArtCube(4, 2, 1);
constexpr uint8_t kRustDark = ArtCube(1, 0, 0);
constexpr uint8_t kScreenGreen = ArtCube(0, 1, 0);
constexpr uint8_t kScreenLine = ArtCube(0, 2, 0);
constexpr uint8_t kPanelDark = ArtCube(0, 0, 1);
constexpr uint8_t kArrow = ArtCube(5, 4, 2);
constexpr int kScreenW = 640, kScreenH = 480;

constexpr int32_t kListPicture = 1005, kTrackPicture = 1018, kThumbPicture = 1318;
constexpr int32_t kStart = 845, kCancel = 847, kPreviousPage = 849, kNextPage = 851, kDescriptionUp = 853,
                  kDescriptionDown = 855;
constexpr int kArrowSize = 18;

constexpr MenuButtonSize kButtons[] = {{kStart, 75, 22}, {kCancel, 73, 22}};

// A sunken plate bevels with the dark colour first and the light one second, a raised plate the
// other way round. The fill comes first because the bevel covers its outer 2 pixels.
void plate(Picture& p, int x, int y, int w, int h, bool sunken) {
    p.fill(x, y, w, h, sunken ? kSteelDark : kRust);
    p.bevel(x, y, w, h, 2, sunken ? kSteelDark : kRustLight, sunken ? kSteelLight : kRustDark, sunken);
}

/** The chooser's background: the rows on the left, the description on the right, seats under
 *  the arrows and the two buttons. */
void addChooserBackground(ResourceFileWriter& w, const Bytes& palette) {
    Picture p = MenuSteelBackground();
    plate(p, 24, 98, 275, 292, true);
    p.fill(30, 104, 263, 280, kPanelDark);
    // Ten rows at a pitch of 28 fill the 280-pixel panel. The loop starts at 1 because row 0
    // begins at the panel's own top edge; the first line falls at y = 132.
    for (int row = 1; row < kChooserRows; ++row) p.fill(30, 104 + 28 * row, 263, 1, kSteelLight);
    plate(p, 324, 98, 294, 292, true);
    p.fill(330, 104, 282, 280, kPanelDark);
    for (int i : {kChooserPrevious, kChooserNext, kChooserUp, kChooserDown}) {
        const ChooserButtonRow& r = gChooserButtonRows[i];
        plate(p, r.left - 2, r.top - 2, kArrowSize + 4, kArrowSize + 4, true);
    }
    for (int i : {kChooserCancelButton, kChooserStartButton}) {
        const ChooserButtonRow& r = gChooserButtonRows[i];
        plate(p, r.left - 3, r.top - 3, r.right - r.left + 6, r.bottom - r.top + 6, true);
    }
    w.addPicture(kResourceNameTable[kChooserPicture], 0, 0, kScreenW, kScreenH, palette, p.px);
}

/** An arrow button's face: a triangle pointing left, right, up or down. */
Picture arrowFace(int direction, bool down) {
    Picture p = MenuButtonFace(kArrowSize, kArrowSize, down);
    // The 18-pixel face has its centre at 9; a pressed face uses 10, which moves the arrow one
    // pixel right and down.
    const int c = kArrowSize / 2 + (down ? 1 : 0);
    // Row i is 2 * i + 1 pixels long, so the rows run 1, 3, 5, 7, 9 from the tip. A left arrow has
    // its tip at c - 3 and its base at c + 1.
    for (int i = 0; i < 5; ++i)
        for (int j = -i; j <= i; ++j) {
            switch (direction) {
                case 0: p.set(c - 3 + i, c + j, kArrow); break;  // left
                case 1: p.set(c + 2 - i, c + j, kArrow); break;  // right
                case 2: p.set(c + j, c - 3 + i, kArrow); break;  // up
                default: p.set(c + j, c + 2 - i, kArrow); break;  // down
            }
        }
    return p;
}

Picture listBackground() {
    Picture p(kSetupAreaRight - kSetupAreaX - 16, 151, kScreenGreen);
    for (int y = 12; y < p.h; y += 12) p.fill(0, y - 1, p.w, 1, kScreenLine);
    p.set(0, 0, kClear);
    return p;
}

Picture track() {
    Picture p(20, 155, kSteelDark);
    p.bevel(0, 0, 20, 155, 2, kSteelDark, kSteelLight, true);
    p.fill(3, 20, 14, 117, kPanelDark);
    p.set(0, 0, kClear);
    return p;
}

Picture thumb() {
    Picture p(14, 12, kRust);
    p.bevel(0, 0, 14, 12, 2, kRustLight, kRustDark, false);
    p.set(0, 0, kClear);
    return p;
}

constexpr int kPictureIds[] = {kChooserPicture, kListPicture, kTrackPicture, kThumbPicture,
                               kPreviousPage, kPreviousPage + 1, kNextPage, kNextPage + 1,
                               kDescriptionUp, kDescriptionUp + 1, kDescriptionDown, kDescriptionDown + 1};

}  // namespace

const int* SetupViewArtIds(int* count) {
    // Static, so the returned pointer stays valid after the call and the list is built once.
    static const std::vector<int> ids =
        MenuArtIdList(kPictureIds, int(std::size(kPictureIds)), kButtons, int(std::size(kButtons)));
    *count = int(ids.size());
    return ids.data();
}

void gamedataAddSetupViewArt(ResourceFileWriter& w, const Bytes& palette) {
    addChooserBackground(w, palette);
    MenuAddButtonFaces(w, kButtons, int(std::size(kButtons)));
    // The position in this array is the direction handed to arrowFace: 0 left, 1 right, 2 up, 3
    // down. Reordering it would put the wrong arrow on a button.
    const int32_t arrows[] = {kPreviousPage, kNextPage, kDescriptionUp, kDescriptionDown};
    for (int d = 0; d < 4; ++d) {
        ArtAddImage(w, arrows[d], arrowFace(d, false));
        ArtAddImage(w, arrows[d] + 1, arrowFace(d, true));
    }
    ArtAddImage(w, kListPicture, listBackground());
    ArtAddImage(w, kTrackPicture, track());
    ArtAddImage(w, kThumbPicture, thumb());
}
