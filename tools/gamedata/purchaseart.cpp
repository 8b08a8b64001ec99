#include "tools/gamedata/purchaseart.h"

#include <string>

#include "core/resourceids.h"
#include "tools/artcanvas/artcanvas.h"
#include "ui/cargomenu.h"
#include "ui/settingsdialog.h"

namespace {

constexpr uint8_t kClear = 0;  // transparent in images; black in pictures
constexpr uint8_t kInk = 216;
constexpr uint8_t kMetal = ArtCube(2, 2, 2);
constexpr uint8_t kMetalLight = ArtCube(3, 3, 3);
constexpr uint8_t kMetalDark = ArtCube(1, 1, 1);
constexpr uint8_t kBrass = ArtCube(4, 3, 1);
constexpr uint8_t kBrassLight = ArtCube(5, 4, 2);
constexpr uint8_t kBrassDark = ArtCube(2, 1, 0);
constexpr uint8_t kPressed = ArtCube(3, 2, 1);
constexpr uint8_t kKnobColour = ArtCube(5, 5, 4);
constexpr uint8_t kLamp = ArtCube(0, 5, 1);
constexpr int kScreenW = 640, kScreenH = 480;



/** A button face, raised or sunken, its corner pixel the colour key. */
Picture face(int width, int height, bool down) {
    Picture p(width, height, down ? kPressed : kBrass);
    p.bevel(0, 0, width, height, width > 8 && height > 8 ? 2 : 1, kBrassLight, kBrassDark, down);
    p.set(0, 0, kClear);
    return p;
}
/** The up and down faces of a button at id and id + 1. */
void pair(ResourceFileWriter& w, int id, int width, int height) {
    ArtAddImage(w, id, face(width, height, false));
    ArtAddImage(w, id + 1, face(width, height, true));
}
/** A small arrow button pair pointing up or down. */
void arrowPair(ResourceFileWriter& w, int id, int width, int height, bool up) {
    for (int down = 0; down < 2; ++down) {
        Picture p = face(width, height, down != 0);
        for (int row = 0; row < height / 3; ++row) {
            const int y = up ? height / 3 + row : 2 * height / 3 - row;
            p.fill(width / 2 - row, y + down, 2 * row + 1, 1, kInk);
        }
        ArtAddImage(w, id + down, p);
    }
}
/** A switch: its up face with a dark lamp, its down face with the lamp lit. A wide switch
 *  carries its caption centred on the face, so its lamp is a narrow bar along the left edge
 *  that the caption stays clear of; a small one has a round lamp. */
void switchPair(ResourceFileWriter& w, int id, int width, int height) {
    constexpr int kCaptionedWidth = 60, kBarWidth = 4, kInset = 3;
    for (int down = 0; down < 2; ++down) {
        Picture p = face(width, height, down != 0);
        const uint8_t colour = down ? kLamp : kMetalDark;
        if (width >= kCaptionedWidth) {
            p.fill(kInset, kInset + 1, kBarWidth, height - 2 * kInset - 2, colour);
            p.bevel(kInset - 1, kInset, kBarWidth + 2, height - 2 * kInset, 1, kBrassDark, kBrassLight, false);
        } else {
            const int lamp = std::min(12, std::min(width, height) - 6);
            p.ellipse(kInset, (height - lamp) / 2, lamp, lamp, colour);
        }
        ArtAddImage(w, id + down, p);
    }
}
/** A sunken seat in a background. */
void seat(Picture& p, int left, int top, int right, int bottom) {
    p.fill(left, top, right - left + 1, bottom - top + 1, kMetalDark);
    p.bevel(left - 1, top - 1, right - left + 3, bottom - top + 3, 1, kMetalLight, kInk, true);
}
Picture screen() {
    Picture p(kScreenW, kScreenH, kMetal);
    p.bevel(0, 0, kScreenW, kScreenH, 3, kMetalLight, kMetalDark, false);
    return p;
}

void addPurchaseMenu(ResourceFileWriter& w, const Bytes& palette) {
    Picture p = screen();
    seat(p, 9, 19, 309, 240);    // the type's picture
    seat(p, 14, 295, 293, 460);  // its values
    seat(p, 333, 65, 447, 342);  // the purchased list
    seat(p, 476, 65, 619, 388);  // the available list
    seat(p, 317, 450, 442, 462);  // the credit bar
    w.addPicture(ArtResourceName(kPurchaseMenuPicture), 0, 0, kScreenW, kScreenH, palette, p.px);
    pair(w, 1048, 80, 22);  // Cancel
    pair(w, 1050, 80, 22);  // Done
    switchPair(w, 1052, 24, 20);  // the description switch
    pair(w, 1054, 56, 22);  // Buy
    pair(w, 1056, 56, 22);  // Delete
    for (int id = 1062; id <= 1068; id += 4) {
        arrowPair(w, id, 20, 16, true);
        arrowPair(w, id + 2, 20, 16, false);
    }
    Picture bar(126, 13, kLamp);
    for (int x = 0; x < bar.w; ++x) bar.fill(x, 0, 1, bar.h, ArtCube(0, 1 + 4 * x / bar.w, 1));
    bar.bevel(0, 0, bar.w, bar.h, 1, kMetalLight, kInk, false);
    ArtAddImage(w, kCreditBarPicture, bar);
}

/** A settings background: grooves under the sliders, seats under the fields. */
void addSettingsBackground(ResourceFileWriter& w, const Bytes& palette, int id, const SettingsDialog::SettingsRow* rows,
                           int count) {
    Picture p = screen();
    for (int i = 1; i < count; ++i) {
        const SettingsDialog::SettingsRow& r = rows[i];
        if (r.kind == SettingsDialog::kSlider || r.kind == SettingsDialog::kSpeedSlider) {
            const int mid = (r.top + r.bottom) / 2;
            seat(p, r.left, mid - 1, r.right, mid + 1);
        } else if (r.kind == SettingsDialog::kNumber || r.kind == SettingsDialog::kText) {
            seat(p, r.left, r.top, r.right, r.bottom);
        }
    }
    w.addPicture(ArtResourceName(id), 0, 0, kScreenW, kScreenH, palette, p.px);
}

void addSettingsDialogs(ResourceFileWriter& w, const Bytes& palette) {
    addSettingsBackground(w, palette, SettingsDialog::kMainBackground, kMainSettingsRows, 16);
    addSettingsBackground(w, palette, SettingsDialog::kGameBackground, kGameSettingsRows, 32);
    pair(w, 1085, 80, 22);  // the game dialog's Cancel and Done
    pair(w, 1087, 80, 22);
    pair(w, 1129, 100, 26);  // the main dialog's Done and Cancel
    pair(w, 1131, 100, 26);
    for (const auto* rows : {kMainSettingsRows, kGameSettingsRows}) {
        const int count = rows == kMainSettingsRows ? 16 : 32;
        for (int i = 1; i < count; ++i) {
            const SettingsDialog::SettingsRow& r = rows[i];
            if (r.kind == SettingsDialog::kSwitch)
                switchPair(w, r.picture, r.right - r.left + 1, r.bottom - r.top + 1);
            else if (r.kind == SettingsDialog::kStepUp || r.kind == SettingsDialog::kStepDown)
                arrowPair(w, r.picture, 15, 16, r.kind == SettingsDialog::kStepUp);
        }
    }
    Picture knob(12, 16, kKnobColour);
    knob.bevel(0, 0, knob.w, knob.h, 1, ArtCube(5, 5, 5), kBrassDark, false);
    knob.set(0, 0, kClear);
    ArtAddImage(w, SettingsDialog::kKnobPicture, knob);
}

}  // namespace

void gamedataAddPurchaseArt(ResourceFileWriter& w, const Bytes& palette) {
    addPurchaseMenu(w, palette);
    addSettingsDialogs(w, palette);
}
