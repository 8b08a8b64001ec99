// Button::create, in its steps:
// 1. A down picture whose size differs from the button's is padded: a button-sized picture
//    of the window's pixels under the button with the old down picture's common top-left
//    block copied over it (no colour key) replaces it.
// 2. The library is given the up and down pictures when enabled; when disabled the
//    disabled pictures, else the normal ones.
// 3. With a press or release handler, the Button's handle stands in both code places (the
//    library hands it back to the callbacks); otherwise the press and release codes.
// 4. buttonCreate without enter, exit or hover; a disabled Button is then put into the
//    library's disabled state as setEnabled(false) does; its own flags stay.
// 5. With a handler, the library calls onPress and onRelease.
// 6. The window and the library id are kept; the id is returned (-1 when refused).
#include "ui/button.h"

#include <algorithm>
#include <map>

#include "VRK/button.h"
#include "VRK/font.h"
#include "media/soundmanager.h"
#include "ui/imagedraw.h"
#include "ui/textdraw.h"
#include "ui/window.h"
#include "world/neighbours.h"

namespace {

/** Every live Button by handle: the library is given handles, never pointers, so a code
 *  whose Button is gone finds nothing. */
struct ButtonHandles {
    std::map<int32_t, Button*> live;
    int32_t next = 1;
};
ButtonHandles& handles() {
    // Never destroyed: Buttons held by statics of other files (the main menu's rows) are
    // destroyed at exit after this file's statics, and still take themselves out.
    static ButtonHandles* const table = new ButtonHandles;
    return *table;
}

uint32_t colourValue(const CaptionColors& c) { return uint32_t(c.edge) | (uint32_t(c.body) << 16); }

}  // namespace

Button::Button(int16_t x, int16_t y, int16_t w, int16_t h) : fX(x), fY(y), fWidth(w), fHeight(h) {
    fHandle = handles().next++;
    handles().live[fHandle] = this;
}

Button::Button(int32_t upId, int32_t downId, int16_t x, int16_t y) : Button(x, y, 0, 0) {
    auto up = std::make_unique<ImageBuffer>();
    if (!up->loadResource(upId, x, y)) return;
    fX = up->x();
    fY = up->y();
    fWidth = up->width();
    fHeight = up->height();
    fPictures[kUp] = std::move(up);
    fPictures[kDown] = loaded(downId);
}

Button::~Button() {
    if (const int32_t id = ownLibraryButton()) buttonDelete(id);
    handles().live.erase(fHandle);
}

Button* Button::fromHandle(int32_t handle) {
    const auto found = handles().live.find(handle);
    return found == handles().live.end() ? nullptr : found->second;
}

std::unique_ptr<ImageBuffer> Button::loaded(int32_t id) const {
    auto picture = std::make_unique<ImageBuffer>();
    if (!picture->loadResource(id, fX, fY)) return nullptr;
    return picture;
}

std::unique_ptr<ImageBuffer> Button::copied(const Pixel* pixels) const {
    auto picture = std::make_unique<ImageBuffer>(fX, fY, fWidth, fHeight);
    if (Pixel* p = picture->writablePixels(); p && pixels)
        std::copy(pixels, pixels + size_t(fWidth) * size_t(fHeight), p);
    return picture;
}

void Button::replace(int which, std::unique_ptr<ImageBuffer> picture) {
    fPictures[which] = std::move(picture);
    refreshLibraryImages();
}

void Button::loadDownImage(int32_t id) { replace(kDown, loaded(id)); }
void Button::loadDisabledImage(int32_t id) { replace(kDisabledUp, loaded(id)); }
void Button::loadDisabledDownImage(int32_t id) { replace(kDisabledDown, loaded(id)); }

void Button::scaleDisabledImage(const RlePicture& picture) {
    replace(kDisabledUp, std::make_unique<ImageBuffer>(picture, fX, fY, fWidth, fHeight));
}

void Button::setUpPixels(const Pixel* pixels) { replace(kUp, copied(pixels)); }
void Button::setDownPixels(const Pixel* pixels) { replace(kDown, copied(pixels)); }

void Button::makeDisabledImagesFrom(const DrawTarget& target) {
    auto under = std::make_unique<ImageBuffer>(fX, fY, fWidth, fHeight);
    under->grab(target);
    fPictures[kDisabledDown] = std::make_unique<ImageBuffer>(*under);
    replace(kDisabledUp, std::move(under));
}

void Button::clearDisabledImages() {
    auto blank = std::make_unique<ImageBuffer>(fX, fY, fWidth, fHeight);
    blank->clear();
    fPictures[kDisabledDown] = std::make_unique<ImageBuffer>(*blank);
    replace(kDisabledUp, std::move(blank));
}

void Button::blendOverBackground(int32_t libraryWindow) {
    ImageBuffer background(fX, fY, fWidth, fHeight);
    background.grab(LibraryWindowTarget(libraryWindow));
    for (auto& picture : fPictures) {
        if (!picture) continue;
        auto blended = std::make_unique<ImageBuffer>(background);
        blended->overlay(*picture);
        picture = std::move(blended);
    }
    refreshLibraryImages();
}

void Button::drawIcon(int32_t pictureId, int32_t x, int32_t y) {
    if (fPictures[kUp]) {
        const DrawTarget t = fPictures[kUp]->target();
        DrawImageResourceAt(pictureId, x, y, true, &t);
    }
    if (fPictures[kDown]) {
        const DrawTarget t = fPictures[kDown]->target();
        DrawImageResourceAt(pictureId, x, y + 1, true, &t);
    }
    refreshLibraryImages();
}

void Button::drawCaption(const char* text, int32_t marginX, int32_t marginY, const CaptionColors& up,
                         const CaptionColors& down, const CaptionColors& disabledUp,
                         const CaptionColors& disabledDown) {
    drawCaptionInRect(text, Rect{0, 0, fWidth - marginX, fHeight - marginY}, up, down, disabledUp, disabledDown);
}

void Button::drawCaptionInRect(const char* text, const Rect& rect, const CaptionColors& up, const CaptionColors& down,
                               const CaptionColors& disabledUp, const CaptionColors& disabledDown) {
    if (!text || !gTextHeight) return;
    const int32_t y = rect.top + ((rect.bottom - rect.top) - gTextHeight()) / 2;
    const CaptionColors* colours[kPictureCount] = {&up, &down, &disabledUp, &disabledDown};
    for (int which = 0; which < kPictureCount; ++which) {
        if (!fPictures[which]) continue;
        const int32_t lower = (which == kDown || which == kDisabledDown) ? 1 : 0;
        DrawTextLine(fPictures[which]->target(), text, rect.left, y + lower, rect.right - rect.left, true,
                     colourValue(*colours[which]), colours[which]->shadow);
    }
    refreshLibraryImages();
}

void Button::drawOutlinedCaption(const char* text, int32_t marginX, int32_t marginY, const CaptionColors& up,
                                 const CaptionColors& down, const CaptionColors& disabledUp,
                                 const CaptionColors& disabledDown) {
    const CaptionColors* colours[kPictureCount] = {&up, &down, &disabledUp, &disabledDown};
    for (int which = 0; which < kPictureCount; ++which) {
        if (!fPictures[which]) continue;
        const int32_t lower = (which == kDown || which == kDisabledDown) ? 1 : 0;
        DrawOutlinedText(fPictures[which]->target(), text, 0, lower, fWidth - marginX, fHeight - marginY, true, true,
                         colourValue(*colours[which]), colours[which]->shadow);
    }
    refreshLibraryImages();
}

void Button::setReleaseHandler(ButtonHandler handler, int32_t value) {
    fReleaseHandler = handler;
    fReleaseCode = value;
}

const ImageBuffer* Button::picture(int which) const {
    return which >= 0 && which < kPictureCount ? fPictures[which].get() : nullptr;
}

const Pixel* Button::upPixels() const { return fPictures[kUp] ? fPictures[kUp]->pixels() : nullptr; }
const Pixel* Button::downPixels() const { return fPictures[kDown] ? fPictures[kDown]->pixels() : nullptr; }
const Pixel* Button::disabledUpPixels() const {
    return fPictures[kDisabledUp] ? fPictures[kDisabledUp]->pixels() : upPixels();
}
const Pixel* Button::disabledDownPixels() const {
    return fPictures[kDisabledDown] ? fPictures[kDisabledDown]->pixels() : downPixels();
}

int32_t Button::ownLibraryButton() const {
    if (fLibraryId <= 0) return 0;
    int32_t window = 0;
    const ButtonRecord* record = buttonFind(fLibraryId, &window);
    if (!record || window != fWindow || record->rect.left != fX || record->rect.top != fY ||
        record->up != fHandedUp) {
        return 0;
    }
    return fLibraryId;
}

void Button::handImages(bool disabledState, bool redraw, bool disabledToo) {
    const int32_t id = ownLibraryButton();
    if (!id) return;
    const Pixel* up = disabledState ? disabledUpPixels() : upPixels();
    const Pixel* down = disabledState ? disabledDownPixels() : downPixels();
    fHandedUp = up;
    buttonSetImages(id, up, down, nullptr, redraw ? 1 : 0);
    if (disabledToo) buttonSetDisabledImages(id, up, down, nullptr);
}

void Button::refreshLibraryImages() { handImages(!fEnabled, false, !fEnabled); }

int32_t Button::create(int32_t libraryWindow) {
    if (const int32_t old = ownLibraryButton()) buttonDelete(old);
    fLibraryId = -1;
    fWindow = libraryWindow;
    if (fWidth <= 0 || fHeight <= 0) return -1;
    // 1. A down picture of another size is padded with the window's pixels.
    if (fPictures[kDown] && (fPictures[kDown]->width() != fWidth || fPictures[kDown]->height() != fHeight)) {
        auto padded = std::make_unique<ImageBuffer>(fX, fY, fWidth, fHeight);
        padded->grab(LibraryWindowTarget(libraryWindow));
        padded->copyFrom(*fPictures[kDown]);
        fPictures[kDown] = std::move(padded);
    }
    // 2, 3. Pictures and codes.
    const Pixel* up = fEnabled ? upPixels() : disabledUpPixels();
    const Pixel* down = fEnabled ? downPixels() : disabledDownPixels();
    const int32_t press = hasHandler() ? fHandle : fPressCode;
    const int32_t release = hasHandler() ? fHandle : fReleaseCode;
    // 4.
    const int32_t id =
        buttonCreate(libraryWindow, fX, fY, fWidth, fHeight, -1, -1, press, release, up, down, nullptr, fFlags);
    fLibraryId = id;
    fHandedUp = up;
    if (id > 0 && !fEnabled) {
        handImages(true, true, true);
        buttonDisable(id);
    }
    // 5.
    if (id > 0 && hasHandler()) buttonSetCallbacks(id, nullptr, nullptr, &Button::onPress, &Button::onRelease);
    return id;
}

void Button::setEnabled(bool on, bool redraw) {
    if (on == fEnabled) return;
    if (on) {
        if (const int32_t id = ownLibraryButton()) {
            buttonEnable(id);
            handImages(false, redraw, false);
        }
    } else if (const int32_t id = ownLibraryButton()) {
        handImages(true, true, true);
        buttonDisable(id);
    }
    fEnabled = on;
}

void Button::disable(bool redraw) {
    if (!fEnabled) return;
    if (const int32_t id = ownLibraryButton()) {
        handImages(true, redraw, redraw);
        buttonDisable(id);
    }
    fEnabled = false;
}

void Button::setPressed(bool on) {
    fPressed = on;
    if (const int32_t id = ownLibraryButton()) buttonSetDown(id, on ? 1 : 0, 0);
}

// The sound manager directly: the world's PlayEffectSound lives with the unit sounds.
void Button::playSound() const { gSoundManager.playEffect(fSound); }

void Button::onPress(int32_t libraryId, int32_t handle) {
    Button* b = fromHandle(handle);
    if (!b) return;
    if (!b->fPressed) {
        b->fPressed = true;
        if (b->fSound != -1) b->playSound();
    }
    if (b->fPressHandler) b->fPressHandler(libraryId, b->fPressCode);
}

void Button::onRelease(int32_t libraryId, int32_t handle) {
    Button* b = fromHandle(handle);
    if (!b) return;
    b->fPressed = false;
    if (b->fReleaseHandler) b->fReleaseHandler(libraryId, b->fReleaseCode);
}
